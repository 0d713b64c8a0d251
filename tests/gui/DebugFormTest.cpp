// The debugger window as a person uses it: opened from the main window's Debug button,
// stepped and run with its tool buttons, a stop set with F5, closed from its menu.

#include "DebugForm.h"
#include "EveryCommandExperiment.h"
#include "GuiFixture.h"
#include "InstrumentServer.h"
#include "InteractiveForm.h"
#include "NodeView.h"
#include "QtText.h"
#include "Screenshots.h"
#include "communication/SerialPortTable.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/Script.h"
#include "variables/Data.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QMenuBar>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <map>

namespace vork::test {
namespace {

QTreeWidgetItem* ItemWithText(QTreeWidget* tree, const QString& text) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}

QString LastLine(QListWidget* list) { return list->count() ? list->item(list->count() - 1)->text() : QString(); }

class DebugFormTest : public TGuiFixture {};

TEST_F(DebugFormTest, StepStopAndRunThroughTheExampleFromTheButtons) {
  gui::BuildExampleExperiment(*Form);
  bool opened = false;
  WhenModal<gui::TDebugForm>(Form.get(), [&](gui::TDebugForm* debug) {
    opened = true;
    EXPECT_EQ(debug->windowTitle(), "Debug Experiment");
    EXPECT_TRUE(Form->Running()) << "an open debugger counts as a run";
    QTreeWidget* tree = debug->DebugTreeView();
    QListWidget* output = debug->DebugListBox();
    EXPECT_EQ(tree->topLevelItemCount(), 3);

    // Step from idle: paused before the first command, nothing run yet.
    ASSERT_TRUE(ClickToolButton(debug, "DebugStep"));
    ASSERT_TRUE(WaitUntil([&] { return debug->Session().PauseDown(); }));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "Comment: Measure the sample three times");
    EXPECT_EQ(output->count(), 1);
    EXPECT_EQ(output->item(0)->text(), "Start Block");
    EXPECT_TRUE(output->item(0)->font().underline());

    // A stop on the Wait inside the loop, set with F5 on the selected line.
    QTreeWidgetItem* wait = ItemWithText(tree, "Wait 200 milliseconds");
    ASSERT_NE(wait, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(wait).center());
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_FALSE(wait->icon(0).isNull());

    ASSERT_TRUE(ClickToolButton(debug, "DebugStart"));
    ASSERT_TRUE(WaitUntil([&] { return debug->Session().PauseDown(); }));
    EXPECT_EQ(tree->currentItem(), wait);
    // The commented-out Wait was traced, not waited for.
    EXPECT_FALSE(output->findItems("Comment(Wait 5000 milliseconds)", Qt::MatchExactly).isEmpty());

    // F5 again takes the stop away; the run goes to its end.
    QTest::keyClick(tree, Qt::Key_F5);
    ASSERT_TRUE(ClickToolButton(debug, "DebugStart"));
    ASSERT_TRUE(WaitUntil([&] { return debug->Session().StopDown(); }, 20000));
    EXPECT_EQ(LastLine(output), "Experiment Finished");
    EXPECT_TRUE(output->item(output->count() - 1)->font().bold());
    EXPECT_EQ(output->findItems("Slept 200ms", Qt::MatchExactly).size(), 3);

    // The output is cleared from its menu; the window closes from its own.
    ASSERT_TRUE(ChooseWindowMenuItem(debug, {"Debug Output", "Clear"}));
    EXPECT_EQ(output->count(), 0);
    ASSERT_TRUE(ChooseWindowMenuItem(debug, {"Debug", "Close"}));
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "Debug"));
  EXPECT_TRUE(opened);
  EXPECT_FALSE(Form->Running());
  EXPECT_NE(Form->Experiment()->Pblankscript, nullptr) << "the editor has its insertion point again";
  EXPECT_TRUE(User.Texts().empty()) << ::testing::PrintToString(User.Texts());
}

// The experiment that holds every command kind, against the simulated laboratory: opened from
// the File menu, debugged from the Experiment menu, stepped with the Step button through its
// start block and run with Start to the end; its pop-ups, F1 and the printed output.
class DebugEveryCommandTest : public TGuiFixture {
protected:
  void SetUp() override {
    // gpiblink reads its configuration once per process, when the main window first looks for
    // boards: the case needs a process of its own (as CTest gives every case).
    ASSERT_TRUE(Lab.isValid());
    const std::string lab = Lab.path().toStdString();
    std::ofstream(lab + "/instruments.yaml") << kEveryCommandInstruments;
    std::ofstream(lab + "/MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE=" << lab
                                       << "/instruments.yaml\n[GPIB0]\nTIMEOUT=2000\n";
    ::setenv("MBX488_INI", (lab + "/MBX488.INI").c_str(), 1);
    ::setenv("MBX488_LOCKDIR", lab.c_str(), 1);
    Server = std::make_unique<sim::TInstrumentServer>(sim::TInstrumentSet::FromText(kEveryCommandInstruments),
                                                      sim::TServerOptions{.AnyFreePort = true});
    TSerialPortTable::Instance().SetPath(0, Server->SerialPath(1));
    ASSERT_TRUE(WriteEveryCommandExperiment(lab, Server->TcpPort(kEveryCommandSocket)));
    TGuiFixture::SetUp();
  }
  void TearDown() override {
    TGuiFixture::TearDown();
    Server.reset();
    TSerialPortTable::Instance().SetPath(0, "");
  }

  QTemporaryDir Lab;
  std::unique_ptr<sim::TInstrumentServer> Server;
};

// Right-clicks item and chooses the pop-up's entry text with the mouse; false when the entry
// is missing or disabled.
bool ChoosePopupItem(QTreeWidget* tree, QTreeWidgetItem* item, const QString& text) {
  bool chosen = false;
  auto* poll = new QTimer(tree);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, tree, [poll, text, &chosen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll->stop();
    poll->deleteLater();
    for (QAction* a : menu->actions())
      if (a->text() == text && a->isEnabled()) {
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return;
      }
    menu->close();
  });
  poll->start();
  tree->scrollToItem(item);
  const QPoint at = tree->visualItemRect(item).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  const QPointer<QTimer> pending(poll);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &click);
  delete pending.data(); // no pop-up came: the poll must not outlive chosen
  return chosen;
}

TEST_F(DebugEveryCommandTest, StepAndStartRunItToTheEndAndItsOutputPrints) {
  FileAnswers << Lab.filePath("every-command.vke");
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Open Experiment"}));
  ASSERT_TRUE(User.Texts().empty()) << ::testing::PrintToString(User.Texts());
  const QString pdf = Lab.filePath("debug.pdf");
  QString printed;
  bool opened = false;
  WhenModal<gui::TDebugForm>(Form.get(), [&](gui::TDebugForm* debug) {
    opened = true;
    TDebugSession& session = debug->Session();
    QListWidget* output = debug->DebugListBox();
    auto rested = [&] { return !session.Executing() && (session.PauseDown() || session.StopDown()); };
    // Step through the start block: each click runs one command and pauses before the next.
    ASSERT_TRUE(ClickToolButton(debug, "DebugStep"));
    ASSERT_TRUE(WaitUntil([&] { return session.PauseDown(); }));
    TBlock* instruments = Form->Experiment()->Blocks()[1];
    for (int steps = 0; session.RunInProgress() && session.RunBlock() != instruments; ++steps) {
      ASSERT_LT(steps, 100);
      const QString next = gui::ToQ(session.NextScript()->GetText());
      const int before = output->count();
      ASSERT_TRUE(ClickToolButton(debug, "DebugStep"));
      ASSERT_TRUE(WaitUntil([&] { return output->count() > before && rested(); }, 20000));
      EXPECT_EQ(output->item(before)->text(), next);
      if (session.RunInProgress()) {
        ASSERT_NE(debug->DebugTreeView()->currentItem(), nullptr);
        EXPECT_EQ(debug->DebugTreeView()->currentItem()->text(0), gui::ToQ(session.NextScript()->GetText()));
      }
    }
    ASSERT_TRUE(session.RunInProgress());
    ASSERT_TRUE(ClickToolButton(debug, "DebugStart"));
    ASSERT_TRUE(WaitUntil([&] { return session.StopDown() && !session.Executing(); }, 30000));
    ASSERT_EQ(LastLine(output).toStdString(), "Experiment Finished")
        << output->item(std::max(0, output->count() - 2))->text().toStdString();
    for (const char* line : {"Instruments", "Cleared 18 bytes from read buffer of MBX GPIB-Device Address: 7: Meter",
                             " Poll result: OX0041", "Sent 3 points, 12 bytes.", "Read 11 bytes"})
      EXPECT_EQ(output->findItems(line, Qt::MatchExactly).size(), 1) << line;
    EXPECT_TRUE(output->findItems("Experiment Aborted", Qt::MatchExactly).isEmpty());

    // The output's pop-up shows its window; the device's opens the interactive window above
    // this modal one, where the mouse reaches it.
    QTreeWidget* attributes = debug->AttributeDebugView();
    QTreeWidgetItem* levels = ItemWithText(attributes, "Levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(ChoosePopupItem(attributes, levels, "Show"));
    TOutput* levelsOutput = OutputListOf(*Form->Experiment()).Output(0);
    ASSERT_NE(levelsOutput, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return levelsOutput->IsShowing(); }));
    QTreeWidget* devices = debug->DeviceDebugView();
    ASSERT_EQ(devices->topLevelItemCount(), 3);
    ASSERT_TRUE(ChoosePopupItem(devices, devices->topLevelItem(1), "Interact"));
    auto* interact = Form->findChild<gui::TInteractiveForm*>();
    ASSERT_NE(interact, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return interact->isVisible(); }));
    // Clicked through its window, as the window system delivers it, so that a window below
    // the modal one would not get it.
    QPushButton* done = interact->findChild<QPushButton*>("Done");
    QTest::mouseClick(interact->windowHandle(), Qt::LeftButton, {}, done->mapTo(interact, done->rect().center()));
    EXPECT_TRUE(WaitUntil([&] { return !interact->isVisible(); })) << "the interactive window took no click";

    // F1 opens the attribute view's topic there and the debugger's elsewhere in the window.
    debug->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == debug; }));
    QTest::mouseClick(attributes->viewport(), Qt::LeftButton, {}, attributes->visualItemRect(levels).center());
    QTest::keyClick(attributes, Qt::Key_F1);
    EXPECT_EQ(HelpPage(debug), "topic-16.html");
    debug->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == debug; }));
    debug->DebugTreeView()->setFocus();
    QTest::keyClick(debug->DebugTreeView(), Qt::Key_F1);
    EXPECT_EQ(HelpPage(debug), "topic-28.html");

    // Printed, the output reads as the window shows it.
    debug->AskPrinter = [&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    };
    debug->activateWindow();
    ASSERT_TRUE(ChooseWindowMenuItem(debug, {"Debug Output", "Print"}));
    printed = PdfText(pdf);
    ASSERT_TRUE(ChooseWindowMenuItem(debug, {"Debug", "Close"}));
  });
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Debugger"}));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(printed.contains("Debug Output from: every-command.vke")) << printed.toStdString();
  for (const char* line : {"Comment: Every command kind against the simulated laboratory", "Read input.txt into points SC(count)",
                           "Experiment Finished"})
    EXPECT_TRUE(printed.contains(QString::fromLatin1(line))) << line << "\n" << printed.toStdString();
  TExperiment& x = *Form->Experiment();
  std::vector<TData*> all;
  x.AllVariables(all);
  std::map<std::string, std::string> values;
  for (TData* d : all) values[d->Name] = d->GetValueString();
  EXPECT_EQ(values["n"], "3");
  EXPECT_EQ(values["reading"], "2.5");
  EXPECT_EQ(values["ack"], "OK");
  EXPECT_EQ(values["idn"], "VORK,BOX,1");

  // In the main window too, F1 on the attribute view opens its own topic.
  Form->activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == Form.get(); }));
  Form->AttributeView()->setFocus();
  QTest::keyClick(Form->AttributeView(), Qt::Key_F1);
  EXPECT_EQ(HelpPage(Form.get()), "topic-16.html");
  EXPECT_TRUE(User.Texts().empty()) << ::testing::PrintToString(User.Texts());
}

} // namespace
} // namespace vork::test
