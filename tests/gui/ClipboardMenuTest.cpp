// Cut, Copy and Paste of commands as a person reaches them: Ctrl+C and Ctrl+V with the
// pointer on the experiment view's selected node, the Edit menu, and the view's pop-up
// (with the overwrite question answered No and Yes).

#include "DrawBlockEditor.h"
#include "GuiFixture.h"
#include "NodeView.h"
#include "TreeModel.h"

#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/BlankScript.h"
#include "scripts/CommentScript.h"
#include "scripts/WaitScript.h"

#include <QCursor>

namespace vork {
namespace {

class ClipboardMenu : public test::TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Form->BlockEditor()->AddBlockClick();
    Block = Form->Experiment()->Blocks().front();
    Wait = static_cast<TWaitScript*>(Block->AddScript(WAIT));
    Wait->SetTime(1234);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (TScript* s : Block->ScriptsInOrder()) texts.push_back(s->GetText());
    return texts;
  }
  QRect RectOf(TTreeNode* node) {
    gui::TNodeView* view = Form->ExperimentView();
    QApplication::processEvents();
    return view->visualRect(view->TreeModel()->IndexOf(node));
  }
  // A left click on the node, the pointer left on it (the keys act only there).
  void Click(TTreeNode* node) {
    gui::TNodeView* view = Form->ExperimentView();
    const QRect rect = RectOf(node);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCursor::setPos(view->viewport()->mapToGlobal(rect.center()));
  }
  bool PointerMoves() {
    gui::TNodeView* view = Form->ExperimentView();
    const QPoint to = RectOf(Block->AExpNode).center();
    QCursor::setPos(view->viewport()->mapToGlobal(to));
    return view->viewport()->mapFromGlobal(QCursor::pos()) == to;
  }
  TTreeNode* Blank() { return Form->Experiment()->Pblankscript->AExpNode; }
  // Right-clicks the node and chooses `item` from the pop-up; false when it is missing or
  // disabled there.
  bool PopUp(TTreeNode* node, const QString& item) {
    gui::TNodeView* view = Form->ExperimentView();
    const QRect rect = RectOf(node);
    bool chosen = false;
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll, item, &chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll->stop();
      poll->deleteLater();
      QAction* action = test::MenuItem(menu, item);
      if (!action || !action->isEnabled()) {
        menu->close();
        return;
      }
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      chosen = true;
    });
    poll->start();
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    return chosen;
  }

  TBlock* Block = nullptr;
  TWaitScript* Wait = nullptr;
};

TEST_F(ClipboardMenu, CtrlCAndCtrlVInTheExperimentViewCopyAndPaste) {
  if (!PointerMoves()) GTEST_SKIP() << "platform cannot move the pointer";
  gui::TNodeView* view = Form->ExperimentView();
  Click(Wait->AExpNode);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Form->StatusField(2), "Modified");
  Click(Blank());
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  // The blank line moved down under the pointer: the key needs the pointer on it again.
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Texts(), std::vector<std::string>(2, "Wait 1234 milliseconds"));
  Click(Blank());
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Texts(), std::vector<std::string>(3, "Wait 1234 milliseconds"));

  // Ctrl+V on a command inserts before it; Ctrl+X cuts.
  auto* comment = static_cast<TCommentScript*>(Block->AddScript(COMMENT));
  comment->SetCommentText("note");
  Click(comment->AExpNode);
  QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Texts().size(), 3u);
  Click(Wait->AExpNode);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Texts().front(), "Comment: note");
  EXPECT_TRUE(User.Texts().empty()) << "no question when inserting";
}

TEST_F(ClipboardMenu, TheEditMenuOffersWhatTheSelectionAllows) {
  Click(Block->AExpNode);
  ASSERT_FALSE(test::ChooseMenuItem(Form.get(), {"Edit", "Copy"})) << "a block cannot be copied";
  Click(Wait->AExpNode);
  ASSERT_FALSE(test::ChooseMenuItem(Form.get(), {"Edit", "Paste"})) << "nothing copied yet";
  ASSERT_TRUE(test::ChooseMenuItem(Form.get(), {"Edit", "Cut"}));
  EXPECT_TRUE(Texts().empty());
  Click(Blank());
  ASSERT_TRUE(test::ChooseMenuItem(Form.get(), {"Edit", "Paste"}));
  ASSERT_TRUE(test::ChooseMenuItem(Form.get(), {"Edit", "Paste"}));
  EXPECT_EQ(Texts(), std::vector<std::string>(2, "Wait 1234 milliseconds"));
}

TEST_F(ClipboardMenu, ThePopUpPastesOverACommandOnlyWhenTheUserAgrees) {
  auto* comment = static_cast<TCommentScript*>(Block->AddScript(COMMENT));
  comment->SetCommentText("note");
  ASSERT_TRUE(PopUp(Wait->AExpNode, "Copy"));
  User.Answer(TAnswer::No);
  ASSERT_TRUE(PopUp(comment->AExpNode, "Paste"));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Wait 1234 milliseconds", "Comment: note"}));
  User.Answer(TAnswer::Yes);
  ASSERT_TRUE(PopUp(comment->AExpNode, "Paste"));
  EXPECT_EQ(Texts(), std::vector<std::string>(2, "Wait 1234 milliseconds"));
  EXPECT_EQ(User.Texts(), std::vector<std::string>(2, "This will overwrite the old script.\r\nDo you still wish to do this?"));
  // The blank line's Paste asks nothing.
  ASSERT_TRUE(PopUp(Blank(), "Paste"));
  EXPECT_EQ(Texts().size(), 3u);
  EXPECT_EQ(User.Texts().size(), 2u);
}

} // namespace
} // namespace vork
