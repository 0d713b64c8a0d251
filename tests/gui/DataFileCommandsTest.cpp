// Data files and the commands that use them, the way a user makes them: the Add Single File
// and Add Multiple File buttons, the attribute view's pop-up ("Output To File", "Create New
// File") and double click, the command tool bar's Read From File, the device pop-up's
// "Commands..."; then runs from the Start button, checked on the files.

#include "DataFileForms.h"
#include "FileCommandForms.h"
#include "GuiFixture.h"
#include "NodeView.h"
#include "ReadScriptForm.h"
#include "SendScriptForm.h"
#include "TreeModel.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "DevicePanel.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/ReadScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/SendScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace vork::test {
namespace {

// Fixture with block "b", integer C and float F, and the start of a loop. CloseLoop appends the
// Repeat that ends the loop, so each case adds its own commands in between.
class DataFileCommands : public TGuiFixture {
protected:
  // Block "b" with C (integer) and F (float, 0.5) and the start of a loop: Label, C += 1.
  void SetUp() override {
    TGuiFixture::SetUp();
    TExperiment* x = Form->Experiment();
    // The block is drawn at (10, 10) in the diagram, and that diagram part is then added to the
    // experiment.
    B = x->AddBlock(x->Diagram().AddBlock("b", 10, 10));
    // Both casts assume that CreateNamed on the single list returns TDataSingle objects.
    C = static_cast<TDataSingle*>(x->DataSingleList->CreateNamed(B, eatINTEGER, 1, "C"));
    F = static_cast<TDataSingle*>(x->DataSingleList->CreateNamed(B, eatFLOAT, 1, "F"));
    // F's initial value of 0.5 is what the output file shows as 0.50.
    F->SetInitialValue("0.5");
    x->SelectBlock(B->AExpNode);
    // Label "again" opens the loop, and the Increment after it adds 1 to C on each pass, so C
    // reads 1, 2, 3 over three passes.
    Loop = static_cast<TLabelScript*>(B->AddScript(LABEL));
    Loop->SetLabelName("again");
    static_cast<TIncrementScript*>(B->AddScript(INCREMENT))->SetIncrement(C, "1");
    // The experiment is flagged as changed once the commands are in place.
    Form->ExperimentChanged(true);
  }
  void CloseLoop(int count) {
    // The block is selected again so that the Repeat is appended to B after whatever the case
    // added.
    Form->Experiment()->SelectBlock(B->AExpNode);
    // The count is the number of passes the cases rely on: 3 writes three lines, 2 writes two
    // files, 1 reads the file once.
    static_cast<TRepeatScript*>(B->AddScript(REPEAT))->SetLabelAndCount(Loop, count);
  }
  // Opens the attribute view's pop-up on node with a right click and chooses item.
  void ChooseFromAttributePopup(TTreeNode* node, const QString& item) {
    gui::TNodeView* view = Form->AttributeView();
    QApplication::processEvents();
    // The node's model index is mapped to its on-screen rectangle. An invalid rectangle means the
    // node is not shown, and ASSERT then returns from the helper.
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(node));
    ASSERT_TRUE(rect.isValid());
    bool chosen = false;
    // The pop-up is reached by a timer polling every 5 ms, because the pop-up runs while the right
    // click is being handled.
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll, item, &chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // No pop-up yet, so polling continues.
      if (!menu) return;
      // On the first pop-up seen, the poll stops and is deleted later, so it acts on exactly one
      // menu.
      poll->stop();
      poll->deleteLater();
      QAction* action = MenuItem(menu, item);
      // If the item is missing or disabled, the menu is closed so the right click returns, and
      // chosen stays false.
      if (!action || !action->isEnabled()) {
        menu->close();
        return;
      }
      chosen = true;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    poll->start();
    // A right-button press at the centre of the node's rectangle is what opens the view's pop-up.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    // The item text is printed if it could not be chosen.
    EXPECT_TRUE(chosen) << item.toStdString();
  }
  void DoubleClick(TTreeNode* node) {
    gui::TNodeView* view = Form->AttributeView();
    QApplication::processEvents();
    // Unlike the pop-up helper, this does not check that the rectangle is valid.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->TreeModel()->IndexOf(node)).center());
  }
  // Picks the item with text in a drop-down list with the keyboard, as a user does.
  static void Pick(QComboBox* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    const int at = box->findText(text);
    QStringList items;
    // The list of items is built only for the failure message below.
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    ASSERT_GE(at, 0) << text.toStdString() << " not in " << items.join(" | ").toStdString();
    box->setFocus();
    // Home goes to the first item, then one Down per step; for example, index 2 takes Home, Down,
    // Down.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < at; ++i) QTest::keyClick(box, Qt::Key_Down);
    // This confirms that the key presses reached the wanted item.
    ASSERT_EQ(box->currentText(), text);
  }
  // Returns the texts of B's commands in their order in the block.
  std::vector<std::string> Commands() const {
    std::vector<std::string> texts;
    for (TScript* s : B->ScriptsInOrder()) texts.push_back(s->GetText());
    return texts;
  }
  void RunWithStartButton() {
    User.Clear();
    ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
    // The wait needs both an idle run controller and a message, since either one can come first.
    // Exactly "Experiment Complete" must follow.
    ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
    EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  }
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    // "(missing)" stands in for a file that cannot be opened, so the comparison fails showing a
    // readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

  // B, C, F and Loop point into the experiment and own nothing; SetUp sets them.
  TBlock* B = nullptr;
  TDataSingle* C = nullptr;
  TDataSingle* F = nullptr;
  TLabelScript* Loop = nullptr;
};

TEST_F(DataFileCommands, ASingleFileWrittenByOutputToFileMadeFromTheAttributeView) {
  const QString path = Dir.filePath("points.csv");
  WhenModal<gui::TSingleExpFileForm>(Form.get(), [&](gui::TSingleExpFileForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Single File");
    EXPECT_FALSE(dialog->findChild<QPushButton*>("Add")->isVisible()); // only for Add Many
    QTest::keyClicks(dialog->findChild<QLineEdit*>("FileName"), path);
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "AddSingleFile"));
  std::vector<TExperimentFile*> files;
  // GetAllFiles fills the vector, which must hold exactly one file whose long name is the full
  // path typed.
  SingleFilesOf(*Form->Experiment()).GetAllFiles(files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]->GetLongName(), path.toStdString());

  // From the variable's pop-up: C is in the list already; F is added after it, with ";"
  // between the fields and a fixed format of two decimals.
  WhenModal<gui::TOutputToFileForm>(Form.get(), [&](gui::TOutputToFileForm* dialog) {
    auto* list = dialog->findChild<QListWidget*>("OutputList");
    // The dialog is opened from C's node, so its list already starts with C.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "C");
    // FileBox starts on the one single file, shown by its short name.
    EXPECT_EQ(dialog->findChild<QComboBox*>("FileBox")->currentText(), "points.csv");
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("NumEdit")->isVisible());
    Pick(dialog->findChild<QComboBox*>("VariableCombo"), QString::fromStdString(F->DisplayText()));
    QTest::mouseClick(dialog->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    ASSERT_EQ(list->count(), 2);
    auto* delimiter = dialog->findChild<QLineEdit*>("DelEdit");
    // selectAll makes the typed ";" replace the delimiter the field already holds.
    delimiter->selectAll();
    QTest::keyClicks(delimiter, ";");
    Pick(dialog->findChild<QComboBox*>("NoteTypeBox"), "Fixed");
    // The decimals are asked for before OK goes through.
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->findChild<QLineEdit*>("NumEdit"), "2");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  // Output To File is opened from C's attribute node.
  ChooseFromAttributePopup(C->AExpAttNode, "Output To File");
  // Shown checks that the decimals message was displayed when the first OK was refused.
  EXPECT_TRUE(Shown("You must enter a number of decimal places"));
  EXPECT_EQ(Commands().back(), "Output To File (points.csv)");
  EXPECT_TRUE(Form->IsModified());

  CloseLoop(3);
  RunWithStartButton();
  // Three passes write C as 1.00, 2.00, 3.00 and F as 0.50, with ";" between fields and CR LF
  // after each line.
  EXPECT_EQ(Contents(path), QByteArray("1.00;0.50\r\n2.00;0.50\r\n3.00;0.50\r\n"));

  // A double click opens the file's own dialog on its values.
  WhenModal<gui::TSingleExpFileForm>(Form.get(), [&](gui::TSingleExpFileForm* dialog) {
    EXPECT_EQ(dialog->findChild<QLineEdit*>("FileName")->text(), path);
    // The file's dialog opens with Overwrite checked.
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("OverwriteCheck")->isChecked());
    QTest::mouseClick(dialog->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
  });
  DoubleClick(files[0]->AExpAttNode);
}

TEST_F(DataFileCommands, AMultipleFileMovesOnWithCreateNewFileFromItsPopup) {
  WhenModal<gui::TMultiExpFileForm>(Form.get(), [&](gui::TMultiExpFileForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Multiple File");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("Directory"), Dir.path());
    QTest::keyClicks(dialog->findChild<QLineEdit*>("BaseEdit"), "run");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("ExtEdit"), "txt");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "AddMultipleFile"));
  std::vector<TExperimentFile*> files;
  MultiFilesOf(*Form->Experiment()).GetAllFiles(files);
  ASSERT_EQ(files.size(), 1u);

  // The file's pop-up: Output To File with the file chosen and C picked by the user, then
  // Create New File, which needs no dialog.
  WhenModal<gui::TOutputToFileForm>(Form.get(), [&](gui::TOutputToFileForm* dialog) {
    // The multiple file is named run_X.txt; the run writes it as run_0.txt, run_1.txt and so on.
    EXPECT_EQ(dialog->findChild<QComboBox*>("FileBox")->currentText(), "run_X.txt");
    EXPECT_EQ(dialog->findChild<QListWidget*>("OutputList")->count(), 0);
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible()); // nothing to write yet
    Pick(dialog->findChild<QComboBox*>("VariableCombo"), QString::fromStdString(C->DisplayText()));
    QTest::mouseClick(dialog->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ChooseFromAttributePopup(files[0]->AExpAttNode, "Output To File");
  // The refusal from the empty list was displayed.
  EXPECT_TRUE(Shown("You must specify variables to output."));
  // Create New File needs no dialog, so no handler is registered before it.
  ChooseFromAttributePopup(files[0]->AExpAttNode, "Create New File");
  EXPECT_EQ(Commands().back(), "Create New File(run_X.txt)");

  CloseLoop(2);
  RunWithStartButton();
  // On pass 1, C=1 goes to run_0.txt and Create New File moves on to the next file. On pass 2, C=2
  // goes to run_1.txt.
  EXPECT_EQ(Contents(Dir.filePath("run_0.txt")), QByteArray("1\r\n"));
  EXPECT_EQ(Contents(Dir.filePath("run_1.txt")), QByteArray("2\r\n"));
}

TEST_F(DataFileCommands, ReadFromFileFillsAnArrayAndItsCount) {
  const QString path = Dir.filePath("values.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds one line with three blank-separated values, ended by CR LF.
    file.write("1.5 2.5 3.5\r\n");
  }
  TExperiment* x = Form->Experiment();
  // A is a float array of 10 that receives the values; N is an integer that receives their count.
  auto* a = static_cast<TDataArray*>(x->DataArrayList->CreateNamed(B, eatFLOAT, 10, "A"));
  auto* n = static_cast<TDataSingle*>(x->DataSingleList->CreateNamed(B, eatINTEGER, 1, "N"));
  // A read-only variable keeps its value: the command, which writes its count, is not offered it.
  auto* fixed = static_cast<TDataSingle*>(x->DataSingleList->CreateNamed(B, eatINTEGER, 1, "R"));
  fixed->SetInitialValue("5");
  // The ASSERT requires that marking R read-only succeeds before the dialog lists variables.
  ASSERT_TRUE(fixed->SetReadOnly(true));
  x->SelectBlock(B->AExpNode);
  WhenModal<gui::TReadFromFileForm>(Form.get(), [&](gui::TReadFromFileForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Read From File");
    // The array is shown with its size, "A[10]".
    EXPECT_EQ(dialog->findChild<QComboBox*>("VariableComboBox")->currentText(), "A[10]");
    // findText gives -1 because R is not among the size variables.
    EXPECT_EQ(dialog->findChild<QComboBox*>("SizeComboBox")->findText("R"), -1);
    // A float array: blanks always split, D exponents are changed.
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("WSDelimiter")->isVisible());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("DoCleanString")->isChecked());
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    // The first OK, with no file name, is refused, and the dialog stays open.
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->findChild<QLineEdit*>("FileName"), path);
    // N is chosen as the count variable, which appears as "SC(N)" in the command text.
    Pick(dialog->findChild<QComboBox*>("SizeComboBox"), "N");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdReadFile"));
  EXPECT_TRUE(Shown("You must name a file to read"));
  EXPECT_EQ(Commands().back(), "Read values.txt into A SC(N)");

  CloseLoop(1);
  RunWithStartButton();
  // After one pass, the three values fill A[0] to A[2], and N holds the count 3.
  EXPECT_EQ(a->ValueArray().GetAsString(0), "1.5");
  EXPECT_EQ(a->ValueArray().GetAsString(2), "3.5");
  EXPECT_EQ(n->Value().GetAsString(), "3");
}

// A device for the device commands: an instrument on a loopback socket (nothing is sent).
class DeviceCommandEntries : public DataFileCommands {
protected:
  void SetUp() override {
    DataFileCommands::SetUp();
    // The device-adding dialog is matched as a plain QDialog.
    WhenModal<QDialog>(Form.get(), [&](QDialog* dialog) {
      auto* tree = dialog->findChild<QTreeWidget*>("CommunicationTree");
      // MatchRecursive also finds the entry when it sits below a top-level item.
      QList<QTreeWidgetItem*> found = tree->findItems("New TCP socket", Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      tree->scrollToItem(found[0]);
      // Clicking the entry selects the TCP socket kind before the name, host and port are typed.
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
      QTest::keyClicks(dialog->findChild<QLineEdit*>("DeviceName"), "Meter");
      auto* host = dialog->findChild<QLineEdit*>("SocketHost");
      // Host and port are cleared first so the typed values replace what the fields hold.
      host->clear();
      QTest::keyClicks(host, "127.0.0.1");
      auto* port = dialog->findChild<QLineEdit*>("SocketPort");
      port->clear();
      QTest::keyClicks(port, "5025");
      QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(ClickToolButton(Form.get(), "DevAdd"));
    // Exactly one device must exist; its raw pointer is taken from the list's owning pointer.
    ASSERT_EQ(Form->Devices()->List().Devices().size(), 1u);
    Device = Form->Devices()->List().Devices()[0].get();
    // B is selected again so the command made from the device pop-up goes into B.
    Form->Experiment()->SelectBlock(B->AExpNode);
  }
  TDevice* Device = nullptr;
};

TEST_F(DeviceCommandEntries, TheDevicePopupOpensACommandWithItsDeviceChosen) {
  QTreeWidget* panel = Form->findChild<QTreeWidget*>("DeviceView");
  const QPoint at = panel->visualItemRect(panel->topLevelItem(0)).center();
  WhenModal<gui::TSendScriptForm>(Form.get(), [](gui::TSendScriptForm* dialog) {
    // The combo text ends with ": Meter", after a prefix in front of the device name.
    EXPECT_TRUE(dialog->findChild<QComboBox*>("DeviceComboBox")->currentText().endsWith(": Meter"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>("CommandEdit"), "*RST");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  // This poll walks the nested menus: it opens "Commands..." and then clicks "Send" in the
  // submenu.
  auto* poll = new QTimer(Form.get());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, Form.get(), [poll] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // The submenu is opened only while it is hidden. The poll then returns to wait for the submenu
    // to appear.
    if (QAction* commands = MenuItem(menu, "Commands..."); commands && !commands->menu()->isVisible()) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(commands).center());
      return;
    }
    // Send is clicked only in a menu not named "DevicePopup"; the poll then stops and is deleted.
    if (QAction* send = MenuItem(menu, "Send"); send && menu->objectName() != "DevicePopup") {
      poll->stop();
      poll->deleteLater();
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(send).center());
    }
  });
  poll->start();
  // QTest's mouse events make no context-menu event: the request the click makes is sent.
  QTest::mouseClick(panel->viewport(), Qt::RightButton, {}, at);
  // The signal is emitted at the same point, which is the request that opens the panel's pop-up.
  emit panel->customContextMenuRequested(at);
  // The dynamic_cast gives null if the last command is not a send command.
  auto* send = dynamic_cast<TSendScript*>(B->ScriptsInOrder().back());
  ASSERT_NE(send, nullptr);
  // The send command made from the pop-up is bound to the device that was added.
  EXPECT_EQ(send->Device, Device);
}

} // namespace
} // namespace vork::test
