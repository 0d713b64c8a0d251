// The main window as the user meets it: run controls, refusals during a run, the
// "Modified" indicator, dropped files, the reopen list and the settings.

#include "DrawBlockEditor.h"
#include "diagram/DrawParts.h"
#include "GuiFixture.h"
#include "IniregVORK.h"
#include "NodeView.h"
#include "PreferencesForm.h"
#include "StartUp.h"
#include "TestScript.h"
#include "TreeModel.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/BlankScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QAbstractButton>
#include <QAction>
#include <QSettings>
#include <QApplication>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace vork::test {
namespace {

// Fixture for the main window tests. WaitingExperiment stores its command in Waiting, and
// StartAndWaitRunning polls that command, so WaitingExperiment must be called before
// StartAndWaitRunning. TouchFile creates its files in the fixture's Dir.
class MainWindow : public TGuiFixture {
protected:
  // Adds a block through the block editor only when the experiment has none, so repeated calls
  // keep returning the same first block. Tests that need a second block add it themselves.
  TBlock* StartBlock() {
    TExperiment* e = Form->Experiment();
    if (!e->HasBlocks()) Form->BlockEditor()->AddBlockClick();
    return e->Blocks().front();
  }
  // A one-block experiment whose only command waits until Stop.
  TTestScript* WaitingExperiment() {
    // Kept in Waiting so the start helper and the test lambdas can read its execution count.
    Waiting = AddTestScript(*StartBlock(), TTestScript::TAction::Wait, "wait");
    // At 60000 ms the command is still executing when the tests look at the running state, so the
    // run ends through Stop rather than on its own.
    Waiting->WaitMilliseconds = 60000;
    return Waiting;
  }
  // Starts with the tool button and returns once the waiting command is executing.
  void StartAndWaitRunning() {
    ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
    // ExperimentRunning alone could already be true before the worker reaches the command. Also
    // requiring Executions > 0 means the wait command has been entered, so every later check sees
    // a run in mid-command.
    ASSERT_TRUE(WaitUntil([&] { return Form->ExperimentRunning.load() && Waiting->Executions.load() > 0; }));
  }
  // Null until WaitingExperiment sets it; StartAndWaitRunning and the lambdas that use it
  // dereference it without a check.
  TTestScript* Waiting = nullptr;
  void StopAndWaitStopped() {
    ASSERT_TRUE(ClickToolButton(Form.get(), "StopButton"));
    // Waits on the run controller's Busy flag, so checks after this call see the state once the
    // run has fully ended, not merely after the click.
    ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy(); }));
  }
  // Opening with WriteOnly creates the file, or empties it if it already exists. The QFile closes
  // it at the end of the scope, so the returned path names an empty file.
  QString TouchFile(const QString& name) {
    const QString path = Dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
};

TEST_F(MainWindow, AnEmptyExperimentDisablesStartDebugSaveAndTheAddButtonsAndIsNeverModified) {
  // A new form starts with nothing in the experiment view.
  EXPECT_EQ(Form->Experiment()->ExperimentView().TopCount(), 0);
  for (const char* name : {"Start", "Debug", "Save", "AddOutput", "AddVariable"})
    EXPECT_FALSE(Form->Action(name)->isEnabled()) << name;
  EXPECT_FALSE(Form->Action("Stop")->isEnabled());
  // Marking an experiment with no blocks as changed must still leave status field 2 empty;
  // "Modified" appears only once a block exists.
  Form->ExperimentChanged(true);
  EXPECT_TRUE(Form->StatusField(2).isEmpty());
  EXPECT_EQ(Form->StatusField(0), "Stopped");
  EXPECT_EQ(Form->windowTitle(), "VORK Current Experiment: Experiment 1");

  // The first block both marks the experiment modified and becomes the start block named in field
  // 1, which enables the five actions that were disabled above.
  Form->BlockEditor()->AddBlockClick();
  EXPECT_EQ(Form->StatusField(2), "Modified");
  EXPECT_EQ(Form->StatusField(1), "Start Block");
  for (const char* name : {"Start", "Debug", "Save", "AddOutput", "AddVariable"})
    EXPECT_TRUE(Form->Action(name)->isEnabled()) << name;
}

TEST_F(MainWindow, StartRunsOnTheWorkerAndStopEndsWithAbortedAfterWhichTheControlsReturn) {
  TTestScript* wait = WaitingExperiment();
  StartAndWaitRunning();
  EXPECT_EQ(Form->StatusField(0), "Running");
  // During a run, field 1 no longer shows the start block's name.
  EXPECT_TRUE(Form->StatusField(1).isEmpty());
  EXPECT_FALSE(Form->Action("Start")->isEnabled());
  EXPECT_TRUE(Form->Action("Stop")->isEnabled());
  EXPECT_FALSE(Form->Action("Debug")->isEnabled());
  EXPECT_FALSE(Form->Action("DevAdd")->isEnabled());
  StopAndWaitStopped();
  EXPECT_TRUE(Shown("Aborted"));
  // Exactly one execution: the wait command was entered once before Stop ended the run.
  EXPECT_EQ(wait->Executions.load(), 1);
  // The command recorded a thread other than the test's, so it ran on the worker and not on the
  // GUI thread.
  EXPECT_NE(wait->LastThread, std::this_thread::get_id());
  EXPECT_EQ(Form->StatusField(0), "Stopped");
  EXPECT_TRUE(Form->Action("Start")->isEnabled());
  EXPECT_FALSE(Form->Action("Stop")->isEnabled());
  EXPECT_FALSE(Form->ExperimentRunning.load());
  // The blank line is back for editing.
  EXPECT_NE(Form->Experiment()->Pblankscript, nullptr);
}

TEST_F(MainWindow, EveryRefusalDuringARunShowsItsMessage) {
  WaitingExperiment();
  StartAndWaitRunning();
  // Empties the recorded messages, so the comparison below sees only the refusals and in the order
  // of the calls.
  User.Clear();
  Form->CommandEntry("Wait");
  Form->CommandEntry("SendAndRead");
  Form->CommandEntry("OutputToFile");
  Form->Action("AddOutput")->trigger();
  Form->Action("AddVariable")->trigger();
  Form->Action("AddArray")->trigger();
  Form->Action("AddSingleFile")->trigger();
  Form->Action("AddMultipleFile")->trigger();
  Form->PreferencesClick();
  Form->ReportClick();
  Form->OpenExperimentClick();
  Form->SaveClick();
  // One message per refused call, in the same order as the calls above; adding or reordering a
  // call means editing this list to match.
  const std::vector<std::string> expected = {
      "Cannot add wait command while running an experiment.",
      "Cannot add send and read commands while running an experiment.",
      "Cannot add Output To File command while running an experiment.",
      "Cannot add output while running an experiment.",
      "Cannot add variable while running an experiment.",
      "Cannot add array while running an experiment.",
      "Cannot add single file while running an experiment.",
      "Cannot add multifile while running an experiment.",
      "Experiment running, you cannot change preferences.",
      "An experiment is running you cannot produce a report",
      "Experiment Running, cannot open a new experiment.",
      "Experiment Running, cannot save the experiment.",
  };
  EXPECT_EQ(User.Texts(), expected);
  // Nothing was changed by the refused commands.
  EXPECT_EQ(Form->Experiment()->Blocks().front()->ScriptsInOrder().size(), 1u);
  // Ends the run this test started.
  StopAndWaitStopped();
}

TEST_F(MainWindow, TheFileMenuDisablesItsItemsDuringARunButKeepsExit) {
  WaitingExperiment();
  StartAndWaitRunning();
  QMenu* file = Form->findChild<QMenu*>("FileMenu");
  ASSERT_NE(file, nullptr);
  // The File menu sets its items' state when aboutToShow fires, so the signal is emitted by hand
  // instead of opening the menu.
  emit file->aboutToShow();
  EXPECT_FALSE(Form->Action("NewExperiment")->isEnabled());
  EXPECT_FALSE(Form->Action("OpenExperiment")->isEnabled());
  EXPECT_TRUE(Form->Action("Exit")->isEnabled());
  EXPECT_TRUE(Form->Action("SaveExperiment")->isEnabled()); // the save refusal applies instead
  StopAndWaitStopped();
  // Emitted again after the stop, so the items are refreshed for the stopped state.
  emit file->aboutToShow();
  EXPECT_TRUE(Form->Action("NewExperiment")->isEnabled());
}

TEST_F(MainWindow, TheEndMessageIsAModalBoxAndTheWorkerWaitsUntilItIsClosed) {
  // The real message boxes instead of the scripted user.
  gui::TVORKFormOptions options;
  // A separate settings file keeps this form away from the fixture's settings.ini.
  options.SettingsFile = Dir.filePath("real.ini");
  gui::TVORKForm form(options);
  form.Initialise();
  form.show();
  form.BlockEditor()->AddBlockClick();
  // A Count command lets the block finish by itself, so the run ends normally and shows its end
  // message.
  AddTestScript(*form.Experiment()->Blocks().front(), TTestScript::TAction::Count, "count");
  // The box runs its own event loop; a timer inside that loop looks at it and closes it.
  QString text;
  bool busyWhileShown = false;
  QString statusWhileShown;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // activeModalWidget returns the box only while it is open, so the ticks before it appears
    // return at once.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Stopped first, so the timer does not fire again while the box is being handled and closed.
    poll.stop();
    text = box->text();
    // Read while the box is still open; these values show what the run was doing as the user
    // looked at the message.
    busyWhileShown = form.RunController().Busy();
    statusWhileShown = form.StatusField(0);
    // Clicking OK ends the box's event loop; only after that may the worker finish the run.
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  form.Action("Start")->trigger();
  // Both conditions are needed: the text shows the box was seen, and Busy false shows the run
  // ended after it was closed.
  ASSERT_TRUE(WaitUntil([&] { return !text.isEmpty() && !form.RunController().Busy(); }));
  EXPECT_EQ(text, "Experiment Complete");
  // While the box was open the run had not ended: the worker waited for the user.
  EXPECT_TRUE(busyWhileShown);
  EXPECT_EQ(statusWhileShown, "Running");
  EXPECT_EQ(form.StatusField(0), "Stopped");
}

TEST_F(MainWindow, ClosingDuringARunStopsTheRunBeforeTheSettingsAreWritten) {
  WaitingExperiment();
  StartAndWaitRunning();
  // Queued before close so the save prompt raised by closing gets No.
  User.Answer(TAnswer::No); // the save prompt
  Form->close();
  // Checked right after close with no waiting, so close itself must have stopped the run and
  // waited for it.
  EXPECT_FALSE(Form->RunController().Busy());
  EXPECT_TRUE(Shown("Aborted"));
  EXPECT_TRUE(Shown("The experiment has been changed, do you wish to save it?"));
  // The settings file exists only because closing wrote it after the run had stopped.
  EXPECT_TRUE(QFile::exists(Dir.filePath("settings.ini")));
}

TEST_F(MainWindow, ARunWithAnUnlinkedSecondBlockIsRefusedWithTheEditorBackInPlace) {
  StartBlock();
  Form->BlockEditor()->AddBlockClick();
  User.Clear();
  PressKey(Qt::Key_G, Qt::ControlModifier);
  // The only message is the refusal naming the second block, "Block 1".
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Error: Block Block 1 has no paths to it."});
  EXPECT_FALSE(Form->RunController().Busy());
  EXPECT_EQ(Form->StatusField(0), "Stopped");
  // The blank line is restored after the refused start, just as after a run.
  EXPECT_NE(Form->Experiment()->Pblankscript, nullptr);
}

TEST_F(MainWindow, DroppedFilesAreRoutedByExtensionAndAnExperimentEndsTheList) {
  // A saved two-block experiment and a block file of its second block.
  Form->BlockEditor()->AddBlockClick();
  Form->BlockEditor()->AddBlockClick();
  const QString experiment = Dir.filePath("exp.vke");
  const QString block = Dir.filePath("second.blk");
  ASSERT_TRUE(Form->Files().SaveExperimentFile(experiment.toStdString()));
  // Answers the save question that SaveBlockFile raises for the block.
  User.Answer(TAnswer::Yes); // "Save Block ...?"
  ASSERT_TRUE(Form->Files().SaveBlockFile(Form->Experiment()->Blocks().back(), block.toStdString()));
  // Clears the form so the drops below read into an empty experiment.
  Form->NewExperimentClick();
  ASSERT_FALSE(Form->Experiment()->HasBlocks());
  User.Clear();

  // Sends the form a drag-enter and then a drop carrying the given paths as local file URLs. The
  // enter must be accepted, as in a real drag, before the drop is sent.
  auto drop = [&](const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths) urls.append(QUrl::fromLocalFile(p));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &event);
  };
  // The text file is ignored, the experiment is read and ends the list: neither the block
  // nor the device after it is looked at.
  drop({TouchFile("notes.txt"), experiment, block, TouchFile("dev.dev")});
  // Reading happens after the drop returns, so the test waits for the file name to change.
  ASSERT_TRUE(WaitUntil([&] { return Form->Experiment()->ExperimentFileName == experiment.toStdString(); }));
  // Lets the updates still queued after the read run before the checks.
  QApplication::processEvents();
  // Two blocks: only the experiment's own. The block file after it in the list was not added.
  EXPECT_EQ(Form->Experiment()->Blocks().size(), 2u);
  // No message at all, so neither the text file nor the .dev file produced a complaint.
  EXPECT_TRUE(User.Texts().empty());
  // An experiment that has just been read is not marked modified.
  EXPECT_TRUE(Form->StatusField(2).isEmpty());
  // Reading it put the file at the top of the reopen list.
  EXPECT_EQ(Form->ReopenEntries(), QStringList({"&0 " + experiment}));
  // A block file on its own adds its block.
  drop({block});
  // Dropped alone, the block file is read into the open experiment as a third block, which marks
  // it modified.
  ASSERT_TRUE(WaitUntil([&] { return Form->Experiment()->Blocks().size() == 3u; }));
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

TEST_F(MainWindow, ASecondStartWithAFileOpensItInTheFirstWindow) {
  Form->BlockEditor()->AddBlockClick();
  const QString experiment = Dir.filePath("handed.vke");
  ASSERT_TRUE(Form->Files().SaveExperimentFile(experiment.toStdString()));
  // The saved file is read back into a fresh, empty experiment.
  Form->NewExperimentClick();
  // The path handed on by a second start is opened in this window, with no message.
  Form->StartedAgain(experiment);
  ASSERT_TRUE(WaitUntil([&] { return Form->Experiment()->ExperimentFileName == experiment.toStdString(); }));
  EXPECT_EQ(Form->Experiment()->Blocks().size(), 1u);
  EXPECT_TRUE(User.Texts().empty());
  // An empty path from a second start does nothing and shows nothing.
  Form->StartedAgain(QString());
  EXPECT_TRUE(User.Texts().empty());
}

TEST_F(MainWindow, TheReopenListNumbersItsEntriesAndForgetsMissingFiles) {
  const QString a = TouchFile("a.vke");
  const QString b = TouchFile("b.vke");
  Form->AddToReopenList(a);
  Form->AddToReopenList(b);
  Form->AddToReopenList(a); // already there: no second entry
  // Newer entries are numbered first: b, added after a, is &0. Adding a again neither adds a
  // second entry nor moves it up.
  EXPECT_EQ(Form->ReopenEntries(), QStringList({"&0 " + b, "&1 " + a}));
  EXPECT_TRUE(Form->ReopenMenu()->menuAction()->isEnabled());
  // Written so that the second form below reads this list.
  Form->WriteSettings();

  // b is removed before the second form reads the list, so at load the missing file is dropped and
  // a is renumbered &0.
  QFile::remove(b);
  gui::TVORKFormOptions options;
  options.SettingsFile = Dir.filePath("settings.ini");
  options.UI = &User;
  // A second form using the same settings file and the same scripted user.
  gui::TVORKForm next(options);
  next.Initialise();
  EXPECT_EQ(next.ReopenEntries(), QStringList({"&0 " + a}));

  // Choosing an entry whose file went away says so and drops it.
  QFile::remove(a);
  User.Clear();
  // The file was removed after the list was loaded, so choosing its entry is what finds it
  // missing.
  next.ReopenMenu()->actions().at(2)->trigger();
  EXPECT_EQ(User.Texts(), std::vector<std::string>{("File " + a + " no longer exists").toStdString()});
  EXPECT_TRUE(next.ReopenEntries().isEmpty());
  // With its last entry gone, the reopen menu is disabled.
  EXPECT_FALSE(next.ReopenMenu()->menuAction()->isEnabled());
}

TEST_F(MainWindow, TheCurrentValueBoxPutsTheNewestValueOnTopAndSplitsArrays) {
  TBlock* block = StartBlock();
  auto* singles = static_cast<TDataList*>(Form->Experiment()->DataSingleList);
  auto* arrays = static_cast<TDataList*>(Form->Experiment()->DataArrayList);
  // n is a single integer and a is an integer array of three elements; ResetToInitialValue gives
  // both their starting values before they are shown.
  TData* n = singles->CreateNamed(block, eatINTEGER, 1, "n");
  TData* a = arrays->CreateNamed(block, eatINTEGER, 3, "a");
  a->ResetToInitialValue();
  n->ResetToInitialValue();
  EXPECT_FALSE(Form->CurrentValueBox()->isVisible());
  // a is shown first, then n, so n is the newest.
  Form->ShowCurrentValue(a);
  Form->ShowCurrentValue(n);
  EXPECT_TRUE(Form->CurrentValueBox()->isVisible());
  // One line for n plus one for each of a's three elements: 1 + 3 = 4.
  ASSERT_EQ(Form->CurrentValueBox()->count(), 4) << a->GetValueString();
  // The top line is the newest value, written as the display text, a space and the value.
  EXPECT_EQ(Form->CurrentValueBox()->item(0)->text().toStdString(), n->DisplayText() + " " + n->GetValueString());
  // The array follows, on the next line.
  EXPECT_TRUE(Form->CurrentValueBox()->item(1)->text().startsWith(QString::fromStdString(a->DisplayText())));
}

TEST(Settings, RoundTripWithTheValueNamesAndDefaultsWhenAbsent) {
  QTemporaryDir dir;
  const QString file = dir.filePath("s.ini");
  // The file does not exist yet in the fresh temporary folder, so ReadSettings leaves every value
  // at its default.
  gui::TIniregVORK defaults("vork", file);
  defaults.ReadSettings();
  EXPECT_TRUE(defaults.AutoDetect);
  EXPECT_EQ(defaults.NumberOfMBXCards, 1);
  EXPECT_EQ(defaults.NumberOfNationalCards, 1);
  EXPECT_EQ(defaults.FileCount(), 0);
  EXPECT_EQ(defaults.IconFileCount(), 0);

  gui::TIniregVORK out("vork", file);
  out.AutoDetect = false;
  out.NumberOfMBXCards = 3;
  out.AddFile("&0 /x/y.vke");
  out.AddIconFile("/icons/a.ico");
  out.BlockDirectory = "/blocks";
  ASSERT_TRUE(out.WriteSettings());
  // Reads the file with plain QSettings to check the exact key names, including "NumberofMBXCards"
  // with a lower-case o, and that AutoDetect is stored as 0.
  QSettings raw(file, QSettings::IniFormat);
  EXPECT_EQ(raw.value("AutoDetect").toInt(), 0);
  EXPECT_EQ(raw.value("NumberofMBXCards").toInt(), 3);
  EXPECT_EQ(raw.value("NumberOfFiles").toInt(), 1);
  EXPECT_EQ(raw.value("Experiment0").toString(), "&0 /x/y.vke");
  EXPECT_EQ(raw.value("IconFileName0").toString(), "/icons/a.ico");
  EXPECT_EQ(raw.value("BlockDirectory").toString(), "/blocks");

  // A fresh object reads back what was written.
  gui::TIniregVORK in("vork", file);
  in.ReadSettings();
  EXPECT_FALSE(in.AutoDetect);
  EXPECT_EQ(in.GetFile(0), "&0 /x/y.vke");
  EXPECT_EQ(in.GetIconFile(0), "/icons/a.ico");
  EXPECT_EQ(in.BlockDirectory, "/blocks");
}

TEST_F(MainWindow, AfterFloatTheMenuAndTheShortcutsStillStartAndStopAndClosingTheToolWindowBringsTheButtonsBack) {
  WaitingExperiment();
  ASSERT_TRUE(ClickToolButton(Form.get(), "Float"));
  // Waits, since the buttons leave the main tool bar only once Float has been processed.
  EXPECT_TRUE(WaitUntil([&] { return !ToolButtonOf(Form.get(), "StartButton")->isVisible(); }));
  EXPECT_FALSE(ToolButtonOf(Form.get(), "StopButton")->isVisible());
  ASSERT_TRUE(Form->FloatingStartStop()->isVisible());
  // The tool window took the buttons, not the commands: the menu still has them.
  QMenu* menu = OpenMenu(Form.get(), "Experiment");
  ASSERT_NE(menu, nullptr);
  QAction* start = MenuItem(menu, "Start");
  QAction* stop = MenuItem(menu, "Stop");
  ASSERT_TRUE(start && stop);
  EXPECT_TRUE(start->isVisible() && start->isEnabled());
  // Stop is present in the menu but disabled while nothing runs.
  EXPECT_TRUE(stop->isVisible() && !stop->isEnabled());
  menu->close();
  // And the shortcuts work.
  PressKey(Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return Form->ExperimentRunning.load() && Waiting->Executions.load() > 0; }));
  // The tool window's buttons follow the run state: Start disabled and Stop enabled during a run.
  EXPECT_FALSE(ToolButtonOf(Form->FloatingStartStop(), "FloatStart")->isEnabled());
  EXPECT_TRUE(ToolButtonOf(Form->FloatingStartStop(), "FloatStop")->isEnabled());
  PressKey(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy(); }));
  EXPECT_TRUE(Shown("Aborted"));
  // The tool window's own buttons run the same commands.
  User.Clear();
  ASSERT_TRUE(ClickToolButton(Form->FloatingStartStop(), "FloatStart"));
  // The first run counted one execution, so more than one proves the second run reached the
  // command.
  ASSERT_TRUE(WaitUntil([&] { return Waiting->Executions.load() > 1; }));
  ASSERT_TRUE(ClickToolButton(Form->FloatingStartStop(), "FloatStop"));
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy(); }));
  Form->FloatingStartStop()->close();
  // Closing the tool window puts Start back in the main tool bar.
  EXPECT_TRUE(WaitUntil([&] { return ToolButtonOf(Form.get(), "StartButton")->isVisible(); }));
  EXPECT_FALSE(Form->FloatingStartStop()->isVisible());
}

TEST_F(MainWindow, StatusField3ShowsTheLongHintOfTheButtonOrMenuItemUnderThePointer) {
  StartBlock();
  QToolButton* addOutput = ToolButtonOf(Form.get(), "AddOutput");
  QTest::mouseMove(addOutput);
  // Field 3 shows the long text of the button's hint when the pointer rests on it.
  EXPECT_TRUE(WaitUntil([&] { return Form->StatusField(3) == "Add Output To Experiment"; })) << Form->StatusField(3).toStdString();
  // The tooltip keeps only the short part of the hint.
  EXPECT_EQ(addOutput->toolTip(), "Add Output");
  // A hint without a bar is its own long hint.
  QTest::mouseMove(ToolButtonOf(Form.get(), "Open"));
  EXPECT_TRUE(WaitUntil([&] { return Form->StatusField(3) == "Open an experiment"; })) << Form->StatusField(3).toStdString();
  QMenu* menu = OpenMenu(Form.get(), "Experiment");
  ASSERT_NE(menu, nullptr);
  // Menu items under the pointer fill field 3 too.
  QTest::mouseMove(menu, menu->actionGeometry(MenuItem(menu, "Start")).center());
  EXPECT_TRUE(WaitUntil([&] { return Form->StatusField(3) == "Start the experiment"; })) << Form->StatusField(3).toStdString();
  menu->close();
}

TEST_F(MainWindow, ClosingAModifiedExperimentWhoseSaveDidNotHappenLeavesTheProgramOpen) {
  StartBlock();
  ASSERT_EQ(Form->StatusField(2), "Modified");
  // "Yes", then Cancel in Save As: nothing was saved, so nothing may close.
  User.Answer(TAnswer::Yes);
  // An empty answer is a cancelled Save As.
  FileAnswers << QString();
  // Exit, Yes to the save prompt, then the cancelled Save As: the window must stay open and still
  // modified.
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Exit"}));
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->StatusField(2), "Modified");
  EXPECT_TRUE(Form->Experiment()->HasBlocks());
  // "Yes" and a file: saved, then closed.
  User.Answer(TAnswer::Yes);
  FileAnswers << Dir.filePath("kept.vke");
  // With a file chosen, the save happens and close returns true.
  EXPECT_TRUE(Form->close());
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(QFile::exists(Dir.filePath("kept.vke")));
}

TEST_F(MainWindow, NewAndAFailedReadLeaveNeitherTheOldBlockNameNorTheOldValues) {
  // ASSERTs inside this lambda return only from the lambda, not from the test.
  auto showValue = [&] {
    TBlock* block = StartBlock();
    auto* singles = static_cast<TDataList*>(Form->Experiment()->DataSingleList);
    TData* n = singles->CreateNamed(block, eatINTEGER, 1, "n");
    n->ResetToInitialValue();
    Form->ShowCurrentValue(n);
    ASSERT_EQ(Form->StatusField(1), "Start Block");
    ASSERT_EQ(Form->CurrentValueBox()->count(), 1);
  };
  showValue();
  // No to the save prompt that New raises.
  User.Answer(TAnswer::No); // the save prompt
  // New clears both the block name in field 1 and the value box.
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "New Experiment"}));
  EXPECT_TRUE(Form->StatusField(1).isEmpty());
  EXPECT_EQ(Form->CurrentValueBox()->count(), 0);

  // StartBlock adds a block again, because New left the experiment with none.
  showValue();
  const QString broken = Dir.filePath("broken.vke");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an experiment");
  }
  FileAnswers << broken;
  // No to the save prompt; the next answer read is the broken file.
  User.Answer(TAnswer::No);
  User.Clear();
  ASSERT_TRUE(ClickToolButton(Form.get(), "Open"));
  // Exactly two messages: the save prompt and the read error.
  ASSERT_EQ(User.Texts().size(), 2u); // the save prompt and the read error
  // The failed read left no blocks, no block name and no values behind.
  EXPECT_FALSE(Form->Experiment()->HasBlocks());
  EXPECT_TRUE(Form->StatusField(1).isEmpty());
  EXPECT_EQ(Form->CurrentValueBox()->count(), 0);
}

TEST_F(MainWindow, SaveAsStartsInTheFolderOfTheOpenFile) {
  StartBlock();
  ASSERT_TRUE(QDir(Dir.path()).mkdir("elsewhere"));
  const QString first = Dir.filePath("elsewhere/first.vke");
  // Two queued answers: the first Save As saves into elsewhere/first.vke, the second is cancelled.
  FileAnswers << first << QString();
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Save As"}));
  ASSERT_TRUE(QFile::exists(first));
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Save As"}));
  // SaveStarts holds the starting path of each Save As dialog; the second must start in the folder
  // of the file saved by the first.
  ASSERT_EQ(SaveStarts.size(), 2);
  EXPECT_EQ(QFileInfo(SaveStarts[1]).absolutePath(), QFileInfo(first).absolutePath());
}

TEST_F(MainWindow, ShrinkLeavesOnlyTheMenuAndTheToolBarsAndRestoreBringsTheWindowBack) {
  QApplication::processEvents();
  const int before = Form->height();
  ASSERT_TRUE(ClickToolButton(Form.get(), "Shrink"));
  // The summed heights of the menu bar and both tool bars; the shrunk window may be at most 16
  // pixels taller, and the resize is given up to 3000 ms.
  const int bars = Form->menuBar()->height() + Form->findChild<QToolBar*>("Controls")->height() +
                   Form->findChild<QToolBar*>("Commands")->height();
  EXPECT_TRUE(WaitUntil([&] { return Form->height() <= bars + 16; }, 3000)) << Form->height() << " for " << bars;
  // While shrunk, the same button offers Restore.
  EXPECT_EQ(ToolButtonOf(Form.get(), "Shrink")->toolTip(), "Restore VORK Main View");
  ASSERT_TRUE(ClickToolButton(Form.get(), "Shrink"));
  // Restore gives back exactly the height from before.
  EXPECT_TRUE(WaitUntil([&] { return Form->height() == before; }, 3000)) << Form->height() << " for " << before;
}

TEST(StartUp, TheRegionalNoteSaysOnlyWhatDiffersAndNothingForAPeriod) {
  // The C locale and US English both use a period for decimals, so both give an empty note.
  EXPECT_TRUE(gui::RegionalSettingsNote(QLocale::c()).isEmpty());
  EXPECT_TRUE(gui::RegionalSettingsNote(QLocale(QLocale::English, QLocale::UnitedStates)).isEmpty());
  const QString german = gui::RegionalSettingsNote(QLocale(QLocale::German, QLocale::Germany));
  // For German the note quotes the comma separator and gives an example with both forms.
  EXPECT_TRUE(german.contains("\",\"")) << german.toStdString();
  EXPECT_TRUE(german.contains("type 1.5, not 1,5")) << german.toStdString();
  // The core reads files without the locale: no claim that they cannot be read.
  EXPECT_FALSE(german.contains("not be able to read")) << german.toStdString();
}

TEST_F(MainWindow, DeleteInTheExperimentViewNeedsThePointerOnTheSelectedNode) {
  TBlock* block = StartBlock();
  AddTestScript(*block, TTestScript::TAction::Count, "doomed");
  // The block's first child node is the command just added.
  TTreeNode* node = block->AExpNode->GetFirstChild();
  Form->Experiment()->ExperimentView().Select(node);
  gui::TNodeView* view = Form->ExperimentView();
  QApplication::processEvents();
  // An invalid rect would mean the node is not laid out, so the pointer positions below would mean
  // nothing.
  const QRect rect = view->visualRect(view->TreeModel()->IndexOf(node));
  ASSERT_TRUE(rect.isValid());
  // The pointer elsewhere: nothing happens.
  QCursor::setPos(view->viewport()->mapToGlobal(QPoint(rect.right() + 500, rect.bottom() + 500)));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(block->ScriptsInOrder().size(), 1u);
  QCursor::setPos(view->viewport()->mapToGlobal(rect.center()));
  // Skipped where the platform ignores setPos, since the next key press would then prove nothing.
  if (view->viewport()->mapFromGlobal(QCursor::pos()) != rect.center()) GTEST_SKIP() << "platform cannot move the pointer";
  QTest::keyClick(view, Qt::Key_Delete);
  // With the pointer on the node, Delete removes the command and marks the experiment modified.
  EXPECT_TRUE(block->ScriptsInOrder().empty());
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

} // namespace
} // namespace vork::test

namespace vork::test {
namespace {

// Fixture whose RightClick opens a node's context menu with the mouse and returns the captions it
// offers.
class Popups : public TGuiFixture {
protected:
  QStringList RightClick(TTreeNode* node) {
    gui::TNodeView* view = Form->ExperimentView();
    QApplication::processEvents();
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(node));
    QStringList captions;
    // The menu runs its own loop inside the press, so a timer that fires inside that loop reads
    // it. Parented to the form, the timer is removed with it.
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll, &captions] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll->stop();
      poll->deleteLater();
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible()) captions.append((a->isEnabled() ? "+" : "-") + a->text());
      // Closing the menu ends its loop, so captions is filled when mousePress returns.
      menu->close();
    });
    poll->start();
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    return captions;
  }
};

TEST_F(Popups, TheExperimentViewPopUpFollowsTheNodeKindAndTheRunState) {
  Form->BlockEditor()->AddBlockClick();
  TBlock* block = Form->Experiment()->Blocks().front();
  TTestScript* command = AddTestScript(*block, TTestScript::TAction::Wait, "wait");
  command->WaitMilliseconds = 60000;
  const QStringList onBlock = RightClick(block->AExpNode);
  // A block's menu lists exactly these items, all enabled, while stopped.
  EXPECT_EQ(onBlock, QStringList({"+Edit", "+Delete", "+Set As Start", "+Save", "+Save As", "+Add Script..."}));
  const QStringList onCommand = RightClick(command->AExpNode);
  EXPECT_EQ(onCommand.mid(0, 2), QStringList({"+Edit", "+Comment Out"}));
  EXPECT_TRUE(onCommand.contains("+Insert..."));
  EXPECT_TRUE(onCommand.contains("-Paste")); // the clipboard holds nothing
  EXPECT_TRUE(onCommand.contains("+Delete"));
  const QStringList onBlank = RightClick(Form->Experiment()->Pblankscript->AExpNode);
  // The blank line's menu starts with the placement items; Paste is disabled with nothing copied.
  EXPECT_EQ(onBlank.mid(0, 3), QStringList({"+To Beginning", "+To End", "-Paste"}));
  EXPECT_TRUE(onBlank.contains("+Send And Read"));
  EXPECT_FALSE(onBlank.contains("+Delete"));

  ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
  // Waits until the wait command is executing, so the menu below is read during the run.
  ASSERT_TRUE(WaitUntil([&] { return command->Executions.load() > 0; }));
  const QStringList running = RightClick(block->AExpNode);
  // During a run the block's Delete and Add Script are disabled.
  EXPECT_TRUE(running.contains("-Delete"));
  EXPECT_TRUE(running.contains("-Add Script..."));
  ASSERT_TRUE(ClickToolButton(Form.get(), "StopButton"));
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy(); }));
}

TEST_F(Popups, AddBlockFromTheEditorPopUpPlacesTheBoxWhereTheUserRightClicked) {
  gui::TDrawBlockEditor* editor = Form->BlockEditor();
  QApplication::processEvents();
  const QPoint at(150, 120);
  bool chosen = false;
  auto* poll = new QTimer(Form.get());
  poll->setInterval(5);
  // Only the first popup seen is handled; with no Add Block item it is closed and chosen stays
  // false.
  QObject::connect(poll, &QTimer::timeout, Form.get(), [poll, &chosen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll->stop();
    poll->deleteLater();
    QAction* add = MenuItem(menu, "Add Block");
    if (!add) {
      menu->close();
      return;
    }
    // The pointer travels to the item, as the user's does.
    const QPoint item = menu->actionGeometry(add).center();
    QCursor::setPos(menu->mapToGlobal(item));
    // The click chooses Add Block while the editor is still handling its right-click.
    QTest::mouseClick(menu, Qt::LeftButton, {}, item);
    chosen = true;
  });
  poll->start();
  QTest::mousePress(editor, Qt::RightButton, {}, at);
  // chosen set inside the menu's loop shows that the item was clicked before the press returned.
  ASSERT_TRUE(chosen);
  ASSERT_EQ(Form->Experiment()->Blocks().size(), 1u);
  const TDrawBlock* box = Form->Experiment()->Blocks().front()->DrawBlock();
  ASSERT_NE(box, nullptr);
  // The new block's box is placed at the point of the right-click, not at the item's position.
  EXPECT_EQ(QPoint(box->X, box->Y), at);
}

} // namespace
} // namespace vork::test

#include "Screenshots.h"

namespace vork::test {
namespace {

TEST(Screenshots, EveryPictureShowsItsDialogAndNotAMessageInItsPlace) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // An empty second argument makes TakeScreenshots take every picture; 0 is the expected result.
  EXPECT_EQ(gui::TakeScreenshots(folder.path(), QString()), 0);
  // Each of the five pictures must exist as a .png in the folder.
  for (const char* name : {"main-window", "calculator", "increment", "if-then", "floating-start-stop"})
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QString::fromLatin1(name) + ".png"))) << name;
}

} // namespace
} // namespace vork::test

namespace vork::test {
namespace {

TEST_F(MainWindow, TheCurrentValueBoxSavesItsLinesAsTextAndSaysWhenItCannot) {
  TBlock* block = StartBlock();
  auto* singles = static_cast<TDataList*>(Form->Experiment()->DataSingleList);
  TData* n = singles->CreateNamed(block, eatINTEGER, 1, "n");
  n->ResetToInitialValue();
  Form->ShowCurrentValue(n);
  QListWidget* box = Form->CurrentValueBox();
  // The micro sign is appended to the shown line to check how it is encoded when saved.
  box->item(0)->setText(box->item(0)->text() + QStringLiteral(" \u00b5V")); // a character of Windows-1252
  auto save = [&](const QString& path) {
    FileAnswers << path;
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll->stop();
      poll->deleteLater();
      QAction* item = MenuItem(menu, "Save");
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    poll->start();
    QApplication::processEvents();
    // The context menu is requested directly at the first line's centre; the timer then clicks
    // Save.
    emit box->customContextMenuRequested(box->visualItemRect(box->item(0)).center());
  };
  const QString file = Dir.filePath("values.txt");
  save(file);
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // The file ends with the single byte 0xB5 for the micro sign, so it is written in Windows-1252,
  // not as the two UTF-8 bytes, with a newline after the line.
  EXPECT_EQ(in.readAll(), QByteArray::fromStdString(n->DisplayText() + " " + n->GetValueString() + " \xb5V\n"));
  User.Clear();
  // A folder that does not exist makes the write fail.
  save(Dir.filePath("no such folder/values.txt"));
  ASSERT_EQ(User.Texts().size(), 1u);
  // rfind with position 0 tests only whether the message begins with the prefix.
  EXPECT_EQ(User.Texts()[0].rfind("Error writing to file:", 0), 0u) << User.Texts()[0];
}

} // namespace
} // namespace vork::test
