// A later start of the program hands its file to the first window. The hand-over reaches a
// real main window whatever it is doing: showing a message box, or a dialog that holds
// parts of the experiment.

#include "DrawBlockEditor.h"
#include "FlowForms.h"
#include "GuiFixture.h"
#include "QtText.h"
#include "SingleInstance.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"

#include <QAbstractButton>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QUuid>

namespace vork::test {
namespace {

class HandOver : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Dir.path()));
    Key = QStringLiteral("vork-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    First = std::make_unique<gui::TSingleInstance>(Key);
    ASSERT_TRUE(First->TryBecomeFirst());
    // The real message boxes, wired as the program wires them.
    gui::TVORKFormOptions options;
    options.SettingsFile = Dir.filePath("settings.ini");
    Form = std::make_unique<gui::TVORKForm>(options);
    QObject::connect(First.get(), &gui::TSingleInstance::StartedAgain, Form.get(), &gui::TVORKForm::StartedAgain);
    Form->Initialise();
    Form->resize(1600, 900);
    Form->show();
  }
  void TearDown() override {
    Form.reset();
    First.reset();
    qunsetenv("XDG_RUNTIME_DIR");
  }
  bool Hand(const QString& path) { return gui::TSingleInstance(Key).HandOver(path); }
  QString SavedExperiment(const QString& name) {
    Form->BlockEditor()->AddBlockClick();
    const QString path = Dir.filePath(name);
    EXPECT_TRUE(Form->Files().SaveExperimentFile(gui::PathFromQ(path)));
    return path;
  }
  std::size_t Sockets() const { return First->findChildren<QLocalSocket*>().size(); }

  QTemporaryDir Dir;
  QString Key;
  std::unique_ptr<gui::TSingleInstance> First;
  std::unique_ptr<gui::TVORKForm> Form;
};

TEST_F(HandOver, AMessageBoxOfTheHandlingOutlivesTheSocketAndTheWindowCarriesOn) {
  const QString broken = Dir.filePath("broken.vke");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("VORK Experiment but nothing more");
  }
  const QString good = SavedExperiment("good.vke");
  Form->Files().NewExperiment();
  QString boxText;
  bool socketsGoneWhileShown = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    boxText = box->text();
    // The box's event loop handles the rest of the connection meanwhile.
    socketsGoneWhileShown = WaitUntil([&] { return Sockets() == 0; }, 5000);
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  ASSERT_TRUE(Hand(broken));
  ASSERT_TRUE(WaitUntil([&] { return !boxText.isEmpty() && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(socketsGoneWhileShown);
  EXPECT_FALSE(Form->Experiment()->HasBlocks());
  // The window still takes the next start.
  ASSERT_TRUE(Hand(good));
  ASSERT_TRUE(WaitUntil([&] { return Form->Experiment()->ExperimentFileName == gui::PathFromQ(good); }));
  EXPECT_EQ(Form->Experiment()->Blocks().size(), 1u);
}

TEST_F(HandOver, AFileHandedOverWhileADialogIsOpenWaitsUntilTheDialogCloses) {
  const QString handed = SavedExperiment("handed.vke");
  Form->Files().NewExperiment();
  Form->BlockEditor()->AddBlockClick();
  TExperiment* under = Form->Experiment();
  Form->ExperimentChanged(false); // nothing to save: the hand-over needs no prompt
  QSignalSpy started(First.get(), &gui::TSingleInstance::StartedAgain);
  bool keptWhileOpen = false;
  std::size_t queuedWhileOpen = 0;
  WhenModal<gui::TTextForm>(Form.get(), [&](gui::TTextForm* wait) {
    EXPECT_TRUE(Hand(handed));
    EXPECT_TRUE(WaitUntil([&] { return started.count() == 1; }));
    // Give the window every chance to route it now.
    QApplication::processEvents();
    keptWhileOpen = Form->Experiment() == under && Form->Experiment()->ExperimentFileName.empty();
    queuedWhileOpen = Form->QueuedFiles();
    wait->findChild<QPushButton*>("Cancel")->click();
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdWait"));
  EXPECT_TRUE(keptWhileOpen);
  EXPECT_EQ(queuedWhileOpen, 1u);
  ASSERT_TRUE(WaitUntil([&] { return Form->Experiment()->ExperimentFileName == gui::PathFromQ(handed); }));
  EXPECT_EQ(Form->QueuedFiles(), 0u);
}

} // namespace
} // namespace vork::test
