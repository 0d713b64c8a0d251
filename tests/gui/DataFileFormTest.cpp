// The data-file dialogs reached as a person reaches them: the tool bar's Add Single File and
// Add Multiple File buttons, typing into the fields, OK; a double click on the file in the
// attribute view edits it.

#include "DataFileForms.h"
#include "GuiFixture.h"
#include "NodeView.h"
#include "TreeModel.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Experiment.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace vork {
namespace {

using test::ClickToolButton;
using test::WaitUntil;
using test::WhenModal;

// Fixture whose DoubleClick helper maps a tree node to its on-screen rectangle in the attribute
// view, requires that rectangle to be valid, and double-clicks its centre.
class DataFileForms : public test::TGuiFixture {
protected:
  void DoubleClick(TTreeNode* node) {
    gui::TNodeView* view = Form->AttributeView();
    QApplication::processEvents();
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(node));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(DataFileForms, AddSingleFileTakesARelativeNameFromTheExperimentsFolderAndEditsByDoubleClick) {
  // With the experiment's file placed in Dir, the relative name "sweep.txt" resolves against that
  // folder.
  Form->Experiment()->ExperimentFileName = Dir.filePath("lab.vke").toStdString();
  WhenModal<gui::TSingleExpFileForm>(Form.get(), [](gui::TSingleExpFileForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Single File");
    // The dialog's defaults are checked here: Overwrite and Close are checked, and writing the
    // file name is not.
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("OverwriteCheck")->isChecked());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("CloseCheck")->isChecked());
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("WriteFileNameCheck")->isChecked());
    QTest::keyClicks(dialog->findChild<QLineEdit*>("FileName"), "sweep.txt");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "AddSingleFile"));
  ASSERT_EQ(SingleFilesOf(*Form->Experiment()).Count(), 1);
  auto* file = static_cast<TSingleExpFile*>(SingleFilesOf(*Form->Experiment()).Item(0));
  EXPECT_EQ(file->PsFileName, Dir.filePath("sweep.txt").toStdString());
  // The attribute node shows only the short name.
  EXPECT_EQ(file->AExpAttNode->Text(), "sweep.txt");

  WhenModal<gui::TSingleExpFileForm>(Form.get(), [&](gui::TSingleExpFileForm* dialog) {
    EXPECT_EQ(dialog->findChild<QLineEdit*>("FileName")->text(), Dir.filePath("sweep.txt"));
    QCheckBox* overwrite = dialog->findChild<QCheckBox*>("OverwriteCheck");
    // The click lands 8 pixels in from the left at mid-height, which unchecks Overwrite.
    QTest::mouseClick(overwrite, Qt::LeftButton, {}, QPoint(8, overwrite->height() / 2));
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  DoubleClick(file->AExpAttNode);
  // WaitUntil polls until the file's Overwrite flag reads false.
  ASSERT_TRUE(WaitUntil([&] { return !file->Overwrite; }));
}

TEST_F(DataFileForms, AddMultipleFileRefusesAnEmptyDirectoryAndKeepsTheDialogOpen) {
  const QString folder = Dir.filePath("runs");
  QDir().mkpath(folder);
  WhenModal<gui::TMultiExpFileForm>(Form.get(), [&](gui::TMultiExpFileForm* dialog) {
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    // The OK with an empty directory is refused, and exactly that one message is shown.
    EXPECT_EQ(User.Texts(), std::vector<std::string>{kMsgDirectoryEmpty});
    // Two extra slashes are typed at the end, and the stored directory is expected to equal the
    // folder without them.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("Directory"), folder + "//");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("BaseEdit"), "run");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("ExtEdit"), "dat9");
    // The edit keeps "dat" after "dat9" is typed: the digit is not accepted.
    EXPECT_EQ(dialog->findChild<QLineEdit*>("ExtEdit")->text(), "dat");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "AddMultipleFile"));
  ASSERT_EQ(MultiFilesOf(*Form->Experiment()).Count(), 1);
  auto* file = static_cast<TMultiExpFile*>(MultiFilesOf(*Form->Experiment()).Item(0));
  EXPECT_EQ(file->Directory, folder.toStdString());
  // The attribute node shows base_X.ext.
  EXPECT_EQ(file->AExpAttNode->Text(), "run_X.dat");
}

} // namespace
} // namespace vork
