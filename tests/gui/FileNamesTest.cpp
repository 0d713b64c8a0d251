// File names are the file system's bytes (UTF-8 here) from the file dialog, the command
// line, a drop or the settings to the call that opens the file; only text inside files is
// Windows-1252. Names outside ASCII and outside Windows-1252 show whether anything
// converts them on the way.

#include "DrawBlockEditor.h"
#include "GuiFixture.h"
#include "QtText.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

namespace vork::test {
namespace {

class FileNames : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Müller")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("数据")));
    German = Dir.filePath(QStringLiteral("Müller/Lösung.vke"));
    Chinese = Dir.filePath(QStringLiteral("数据/a.vke"));
  }
  // The name exactly as UTF-8 bytes on disk.
  static bool OnDisk(const QString& path) { return std::filesystem::exists(std::filesystem::path(path.toUtf8().toStdString())); }
  static std::string Bytes(const QString& path) { return path.toUtf8().toStdString(); }
  void SaveAsThroughTheMenu(const QString& path) {
    FileAnswers << path;
    ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Save As"}));
    ASSERT_TRUE(OnDisk(path)) << path.toStdString();
  }
  QString German;
  QString Chinese;
};

TEST_F(FileNames, SaveAsOpenTheReopenListAndTheSettingsKeepTheNames) {
  Form->BlockEditor()->AddBlockClick();
  SaveAsThroughTheMenu(German);
  SaveAsThroughTheMenu(Chinese);
  EXPECT_EQ(Form->Experiment()->ExperimentFileName, Bytes(Chinese));
  EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("?") + QStringLiteral("?/a.vke"))));

  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "New Experiment"}));
  FileAnswers << German;
  ASSERT_TRUE(ClickToolButton(Form.get(), "Open"));
  EXPECT_TRUE(User.Texts().empty()) << User.Texts().front();
  EXPECT_EQ(Form->Experiment()->ExperimentFileName, Bytes(German));
  EXPECT_EQ(Form->Experiment()->Blocks().size(), 1u);
  const QStringList entries = {"&0 " + Chinese, "&1 " + German};
  EXPECT_EQ(Form->ReopenEntries(), entries);

  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Reopen Experiment", Plain(entries[0])}));
  EXPECT_EQ(Form->Experiment()->ExperimentFileName, Bytes(Chinese));
  EXPECT_TRUE(User.Texts().empty()) << User.Texts().front();

  // The next start finds both files again.
  Form->WriteSettings();
  gui::TVORKFormOptions options;
  options.SettingsFile = Dir.filePath("settings.ini");
  options.UI = &User;
  gui::TVORKForm next(options);
  next.Initialise();
  EXPECT_EQ(next.ReopenEntries(), entries);
}

TEST_F(FileNames, BlockFilesDroppedFilesAndTheCommandLineKeepTheNames) {
  Form->BlockEditor()->AddBlockClick();
  SaveAsThroughTheMenu(Chinese);
  const QString block = Dir.filePath(QStringLiteral("Müller/Zählung.blk"));
  User.Answer(TAnswer::Yes); // "Save Block Start Block?"
  FileAnswers << block;
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Save...", "Block"}));
  ASSERT_TRUE(OnDisk(block));
  FileAnswers << block;
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Open...", "Block"}));
  EXPECT_EQ(Form->Experiment()->Blocks().size(), 2u);
  EXPECT_EQ(User.Texts().size(), 1u); // the question only

  // A dropped experiment.
  User.Answer(TAnswer::No); // the changed experiment is not saved
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Chinese)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form.get(), &drop);
  ASSERT_TRUE(WaitUntil([&] { return Form->Experiment()->Blocks().size() == 1u; }));
  EXPECT_EQ(Form->Experiment()->ExperimentFileName, Bytes(Chinese));
  EXPECT_EQ(User.Texts().size(), 2u); // the two questions

  // The command line.
  gui::TVORKFormOptions options;
  options.SettingsFile = Dir.filePath("other.ini");
  options.UI = &User;
  gui::TVORKForm started(options);
  started.Initialise(Chinese);
  EXPECT_EQ(started.Experiment()->ExperimentFileName, Bytes(Chinese));
  EXPECT_EQ(started.Experiment()->Blocks().size(), 1u);
}

} // namespace
} // namespace vork::test
