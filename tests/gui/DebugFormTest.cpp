// The debugger window as a person uses it: opened from the main window's Debug button,
// stepped and run with its tool buttons, a stop set with F5, closed from its menu.

#include "DebugForm.h"
#include "GuiFixture.h"
#include "Screenshots.h"
#include "experiment/Experiment.h"

#include <QListWidget>
#include <QMenuBar>
#include <QTreeWidget>

namespace vork::test {
namespace {

// Chooses title → item in a window's own menu bar with the mouse.
bool ChooseWindowMenu(QWidget* window, const QString& title, const QString& text) {
  auto* bar = window->findChild<QMenuBar*>();
  if (!bar) return false;
  for (QAction* a : bar->actions())
    if (Plain(a->text()) == title && a->menu()) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
      if (!WaitUntil([&] { return a->menu()->isVisible(); }, 5000)) return false;
      QAction* item = MenuItem(a->menu(), text);
      if (!item || !item->isEnabled()) {
        a->menu()->close();
        return false;
      }
      QTest::mouseClick(a->menu(), Qt::LeftButton, {}, a->menu()->actionGeometry(item).center());
      return true;
    }
  return false;
}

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
    ASSERT_TRUE(ChooseWindowMenu(debug, "Debug Output", "Clear"));
    EXPECT_EQ(output->count(), 0);
    ASSERT_TRUE(ChooseWindowMenu(debug, "Debug", "Close"));
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "Debug"));
  EXPECT_TRUE(opened);
  EXPECT_FALSE(Form->Running());
  EXPECT_NE(Form->Experiment()->Pblankscript, nullptr) << "the editor has its insertion point again";
  EXPECT_TRUE(User.Texts().empty()) << ::testing::PrintToString(User.Texts());
}

} // namespace
} // namespace vork::test
