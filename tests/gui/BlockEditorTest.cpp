// The block-diagram editor under the mouse: boxes added, selected, dragged, connected,
// bent, aligned and deleted, always over core's diagram model.

#include "DrawBlockEditor.h"
#include "EditBlockForm.h"
#include "GuiFixture.h"
#include "NodeView.h"
#include "TestScript.h"
#include "TreeModel.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QMouseEvent>

namespace vork::test {
namespace {

class BlockEditor : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Editor = Form->BlockEditor();
    QCursor::setPos(Editor->mapToGlobal(QPoint(-50, -50)));
  }
  TBlock* AddAt(int x, int y) {
    Editor->AddBlockClick();
    TBlock* b = Form->Experiment()->Blocks().back();
    b->DrawBlock()->X = x;
    b->DrawBlock()->Y = y;
    return b;
  }
  QPoint Centre(TBlock* b) { return Editor->BoxRect(b->DrawBlock()).center(); }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), Editor->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(Editor, &e);
  }
  // A left-button drag from one point to another, moving past the 10-pixel threshold.
  void Drag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(QEvent::MouseMove, from + QPoint(6, 6), Qt::LeftButton);
    Send(QEvent::MouseMove, to, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
  gui::TDrawBlockEditor* Editor = nullptr;
};

TEST_F(BlockEditor, NewBoxesAreNamedByThePartCountAndTheFirstBecomesTheStartBlock) {
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(200, 10);
  EXPECT_EQ(a->BlockName, "Start Block");
  EXPECT_TRUE(a->IsStartBlock);
  EXPECT_EQ(b->BlockName, "Block 1");
  ASSERT_TRUE(Editor->ConnectBoxes(a->DrawBlock(), b->DrawBlock()));
  TBlock* c = AddAt(10, 200);
  EXPECT_EQ(c->BlockName, "Block 3"); // two boxes and a line before it
  // A short title without an icon makes a 50 x 50 box; the start block's is ten larger.
  a->DrawBlock()->SetTitle("S");
  b->DrawBlock()->SetTitle("B");
  EXPECT_EQ(Editor->BoxRect(b->DrawBlock()).size(), QSize(50, 50));
  EXPECT_EQ(Editor->BoxRect(a->DrawBlock()).size(), QSize(60, 60));
}

TEST_F(BlockEditor, ClickSelectsADragMovesAndEmptySpaceDeselects) {
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(200, 10);
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, Centre(b));
  EXPECT_TRUE(b->DrawBlock()->Selected);
  EXPECT_FALSE(a->DrawBlock()->Selected);
  const QPoint grab = Centre(b);
  const QPoint offset = grab - QPoint(b->DrawBlock()->X, b->DrawBlock()->Y);
  Drag(grab, QPoint(300, 150));
  EXPECT_EQ(QPoint(b->DrawBlock()->X, b->DrawBlock()->Y), QPoint(300, 150) - offset);
  EXPECT_EQ(Form->StatusField(2), "Modified");
  // A short movement is a click, not a drag.
  const QPoint before(b->DrawBlock()->X, b->DrawBlock()->Y);
  Drag(Centre(b), Centre(b) + QPoint(3, 3));
  EXPECT_EQ(QPoint(b->DrawBlock()->X, b->DrawBlock()->Y), before + QPoint(3, 3));
  // Clicking empty space deselects.
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, QPoint(600, 600));
  EXPECT_EQ(Editor->GetSelectedDrawPart(), nullptr);
}

TEST_F(BlockEditor, ConnectByMouseLinksTheBlocksAndNeverOntoItsOwnBox) {
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(250, 10);
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, Centre(a));
  Editor->ConnectBlockClick();
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, Centre(a)); // its own box: nothing
  EXPECT_EQ(Form->Experiment()->Diagram().FindLine(a->DrawBlock(), a->DrawBlock()), nullptr);
  EXPECT_EQ(a->NextBlock(), nullptr);
  Editor->ConnectBlockClick();
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, Centre(b));
  TDrawLine* line = Form->Experiment()->Diagram().FindLine(a->DrawBlock(), b->DrawBlock());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(a->NextBlock(), b);

  // Dragging the middle of the line bends it; dragging the bend point onto the straight way
  // between its neighbours removes it again.
  const QPoint middle = (Centre(a) + Centre(b)) / 2;
  EXPECT_EQ(Editor->GetPartAt(middle.x(), middle.y()), line);
  Drag(middle, middle + QPoint(0, 120));
  ASSERT_EQ(line->BendPoints().size(), 1u);
  EXPECT_EQ(line->BendPoints()[0], (TPoint{middle.x(), middle.y() + 120}));
  Drag(middle + QPoint(0, 120), middle);
  EXPECT_TRUE(line->BendPoints().empty());

  // Deleting the selected line unlinks the blocks.
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, middle);
  ASSERT_EQ(Editor->GetSelectedDrawPart(), line);
  Editor->DeleteClick();
  EXPECT_EQ(a->NextBlock(), nullptr);
  EXPECT_EQ(Form->Experiment()->Diagram().Count(), 2);
}

TEST_F(BlockEditor, CtrlClickBuildsTheMultiSelectionThatAlignUses) {
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(200, 80);
  TBlock* c = AddAt(400, 150);
  User.Clear();
  Editor->AlignSelection(0, 1);
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Nothing to align"});
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, Centre(a));
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::ControlModifier, Centre(b)); // a joins first
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::ControlModifier, Centre(c));
  ASSERT_EQ(Editor->MultiSelection().size(), 3u);
  EXPECT_EQ(Editor->MultiSelection().front(), a->DrawBlock());
  Editor->AlignSelection(1, 1); // left sides, tops
  for (TBlock* moved : {b, c}) {
    EXPECT_EQ(moved->DrawBlock()->X, a->DrawBlock()->X);
    EXPECT_EQ(moved->DrawBlock()->Y, a->DrawBlock()->Y);
  }
  // A plain click ends the multi-selection.
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, QPoint(700, 700));
  EXPECT_TRUE(Editor->MultiSelection().empty());
}

TEST_F(BlockEditor, DeletingABoxDestroysItsBlockAndItsLines) {
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(200, 10);
  ASSERT_TRUE(Editor->ConnectBoxes(a->DrawBlock(), b->DrawBlock()));
  QTest::mouseClick(Editor, Qt::LeftButton, Qt::NoModifier, Centre(b));
  Editor->DeleteClick();
  EXPECT_EQ(Form->Experiment()->Blocks().size(), 1u);
  EXPECT_EQ(Form->Experiment()->Diagram().Count(), 1);
  EXPECT_EQ(a->NextBlock(), nullptr);
  EXPECT_EQ(Form->Experiment()->ExperimentView().TopCount(), 1);
}

TEST_F(BlockEditor, DraggingNodesInTheExperimentViewMovesBlocksAndCommands) {
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(200, 10);
  TBlock* c = AddAt(400, 10);
  Form->Experiment()->SelectBlock(a->AExpNode);
  TTestScript* command = AddTestScript(*a, TTestScript::TAction::Count, "moved");
  gui::TNodeDragHandler* drag = Form->ExperimentView()->DragHandler();
  ASSERT_NE(drag, nullptr);
  TTreeNodes& nodes = Form->Experiment()->ExperimentView();
  // A block is not dropped within itself; onto the first block it becomes the first.
  EXPECT_FALSE(drag->CanDrop(a->AExpNode, command->AExpNode));
  ASSERT_TRUE(drag->CanDrop(c->AExpNode, a->AExpNode));
  drag->Drop(c->AExpNode, a->AExpNode);
  EXPECT_EQ(nodes.Top(0), c->AExpNode);
  EXPECT_EQ(Form->ExperimentView()->TreeModel()->index(0, 0).data().toString().toStdString(), c->BlockName);
  // Onto empty space: after the last block.
  drag->Drop(c->AExpNode, nullptr);
  EXPECT_EQ(nodes.Top(2), c->AExpNode);
  // A command dropped on another block's node moves to that block.
  ASSERT_TRUE(drag->CanDrop(command->AExpNode, b->AExpNode));
  drag->Drop(command->AExpNode, b->AExpNode);
  EXPECT_EQ(command->Pblock, b);
  EXPECT_EQ(command->AExpNode->Parent(), b->AExpNode);
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

} // namespace
} // namespace vork::test

namespace vork::test {
namespace {

TEST_F(BlockEditor, TheEditBlockDialogChecksItsInputAndKeepsTheIconList) {
  gui::TEditBlockForm* form = Form->EditBlockForm();
  form->Load("", QString(), false, false);
  EXPECT_EQ(form->Validate(), "You must enter a title");
  form->Load("Heater", "/no/such/icon.ico", false, false); // a file name: the own-icon page
  EXPECT_EQ(form->Validate(), "You add an icon or check Use Default Icon");
  form->AddIconFile("/no/such/icon.ico"); // a missing file is not added
  EXPECT_TRUE(form->IconFiles().isEmpty());
  QTemporaryDir dir;
  const QString icon = dir.filePath("heater.ico");
  QImage(32, 32, QImage::Format_ARGB32).save(icon, "ICO");
  form->AddIconFile(icon);
  form->AddIconFile(icon); // already there: selected, not added twice
  EXPECT_EQ(form->IconFiles(), QStringList({icon}));
  EXPECT_EQ(form->IconFile(), icon);
  EXPECT_TRUE(form->Validate().isEmpty());
  form->DeleteSelectedIcon();
  EXPECT_TRUE(form->IconFiles().isEmpty());

  // OK through the block's Edit: title and start flag reach the block and its box.
  TBlock* a = AddAt(10, 10);
  TBlock* b = AddAt(200, 10);
  (void)a;
  auto* poll = new QTimer(Form.get());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, Form.get(), [poll] {
    auto* dialog = qobject_cast<gui::TEditBlockForm*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    dialog->findChild<QLineEdit*>("Title")->setText("Heater");
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->text() == "Set As Start") box->setChecked(true);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == "OK") button->click();
  });
  poll->start();
  EXPECT_EQ(b->Edit(), mrOk);
  EXPECT_EQ(b->BlockName, "Heater");
  EXPECT_EQ(b->DrawBlock()->Title, "Heater");
  EXPECT_TRUE(b->IsStartBlock);
  EXPECT_FALSE(a->IsStartBlock);
}

} // namespace
} // namespace vork::test
