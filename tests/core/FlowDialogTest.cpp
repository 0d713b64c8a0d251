// The dialogs of the flow commands through their presenters, driven by a scripted view.

#include "HeadlessHost.h"
#include "dialogs/CommentPresenter.h"
#include "dialogs/DecisionPresenter.h"
#include "dialogs/IfThenPresenter.h"
#include "dialogs/LabelPresenter.h"
#include "dialogs/RepeatPresenter.h"
#include "dialogs/WaitPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/BlankScript.h"
#include "scripts/DecScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/WaitScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

// A view that runs a script of edits and clicks until the dialog closes (or the script ends).
template <class View, class Presenter>
class TScriptedView : public View {
public:
  // Each step gets the presenter that ShowModal receives. The steps run in order, and one step
  // usually ends with an OK click.
  std::vector<std::function<void(Presenter&)>> Steps;
  int Focused = 0;
  // Runs the steps until one leaves a modal result other than mrNone. A refused OK keeps the
  // result at mrNone, so the next step runs. If the steps run out with the dialog still open,
  // CancelClicked closes it. A test whose only OK is refused therefore gets mrCancel back.
  void ShowModal(Presenter& p) override {
    for (auto& step : Steps) {
      step(p);
      if (p.ModalResult() != mrNone) return;
    }
    p.CancelClicked();
  }
};

class FlowDialogTest : public ::testing::Test {
protected:
  // Adds a block to the diagram at (10,10), registers it with the experiment, and returns the
  // experiment's block.
  TBlock* AddBlock(const std::string& title) { return X.AddBlock(X.Diagram().AddBlock(title, 10, 10)); }
  // Renders the block's commands through TListing as plain text, with one tab per nesting level,
  // as the expected strings below show.
  std::string Listing(TBlock& b) {
    TListing l;
    b.ListBlock(l);
    return l.PlainText();
  }
  // Host is declared before X, so it is constructed first and X{Host} receives a live host.
  test::THeadlessHost Host;
  TExperiment X{Host};
};

TEST_F(FlowDialogTest, WaitValidatesTheTime) {
  TWaitPresenter p(Host);
  TScriptedView<TWaitView, TWaitPresenter> view;
  // With no block selected, the add ends at once with mrNone and leaves the message below.
  EXPECT_EQ(p.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(), "You must select a block before you can add a script.");
  TBlock* b = AddBlock("b");
  // Empty, zero, negative, non-numeric, trailing garbage, and a number too large for a 32-bit int:
  // each must be refused with the same single message.
  for (const char* bad : {"", "0", "-5", "abc", "12x", "99999999999"}) {
    // Cleared on each pass, so the comparison below sees only this pass's message.
    Host.User.Clear();
    view.Steps = {[&](TWaitPresenter& w) { w.WaitEdit = bad; w.OkClicked(); }};
    // The only OK is refused and the steps run out, so ShowModal cancels.
    EXPECT_EQ(p.ExecuteAdd(X, &view), mrCancel) << bad;
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"You must enter a time greater than 0"}) << bad;
  }
  // The blank line is still the block's first script, so no Wait was inserted.
  EXPECT_EQ(b->FirstScript(), X.Pblankscript); // nothing was added
  // A leading space is accepted; the stored time is 250.
  view.Steps = {[](TWaitPresenter& w) { w.WaitEdit = " 250"; w.OkClicked(); }};
  EXPECT_EQ(p.ExecuteAdd(X, &view), mrOk);
  auto* wait = dynamic_cast<TWaitScript*>(b->FirstScript());
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->AExpNode->Text(), "Wait 250 milliseconds");
  EXPECT_TRUE(Host.Modified);
  // Editing loads the command and changes it in place.
  view.Steps = {[](TWaitPresenter& w) {
    // The edit dialog is loaded from the command, without the leading space that was typed.
    EXPECT_EQ(w.WaitEdit, "250");
    w.WaitEdit = "40";
    w.OkClicked();
  }};
  EXPECT_EQ(p.ExecuteEdit(*wait, &view), mrOk);
  EXPECT_EQ(wait->ATime, 40);
  // Still one script, because the edit changed the existing Wait rather than adding a second.
  EXPECT_EQ(b->ScriptsInOrder().size(), 1u);
  // While an experiment runs, OK is disabled. The flag is reset so the fixture ends in a stopped
  // state.
  Host.ExperimentRunning = true;
  EXPECT_FALSE(p.OkEnabled());
  Host.ExperimentRunning = false;
}

TEST_F(FlowDialogTest, CommentAndLabelTexts) {
  TBlock* b = AddBlock("b");
  TCommentPresenter c(Host);
  TScriptedView<TCommentView, TCommentPresenter> cv;
  // The all-space comment is refused and the dialog stays open, so the second step adds " spaced
  // ". Only one message results.
  cv.Steps = {[](TCommentPresenter& p) { p.CommentEdit = "   "; p.OkClicked(); },
              [](TCommentPresenter& p) { p.CommentEdit = " spaced "; p.OkClicked(); }};
  EXPECT_EQ(c.ExecuteAdd(X, &cv), mrOk);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"You must enter a comment or press cancel"});
  TLabelPresenter l(Host);
  TScriptedView<TLabelView, TLabelPresenter> lv;
  lv.Steps = {[](TLabelPresenter& p) { p.LabelEdit = ""; p.OkClicked(); },
              [](TLabelPresenter& p) { p.LabelEdit = " top "; p.OkClicked(); }};
  EXPECT_EQ(l.ExecuteAdd(X, &lv), mrOk);
  EXPECT_EQ(Host.User.Texts().back(), "You must enter a label title");
  // Neither text is trimmed: the comment keeps both spaces and the label keeps its spaces.
  EXPECT_EQ(Listing(*b), "Start Block\n\tComment:  spaced \n\t top \n");
}

TEST_F(FlowDialogTest, RepeatOffersTheFreeLabelsBeforeIt) {
  TBlock* b = AddBlock("b");
  TRepeatPresenter p(Host);
  TScriptedView<TRepeatView, TRepeatPresenter> view;
  // With no Label in the block, the add stops at once.
  EXPECT_EQ(p.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(), "No labels to repeat from.");
  auto* a = dynamic_cast<TLabelScript*>(b->AddScript(LABEL));
  a->SetLabelName("a");
  b->AddScript(WAIT);
  auto* c = dynamic_cast<TLabelScript*>(b->AddScript(LABEL));
  c->SetLabelName("c");
  view.Steps = {[](TRepeatPresenter& r) {
                  // Both Labels are offered, and the first one ("a") is selected by default.
                  EXPECT_EQ(r.LabelBox.Count(), 2);
                  EXPECT_EQ(r.LabelBox.Text, "a");
                  r.CountEdit = "0";
                  r.OkClicked();
                },
                [](TRepeatPresenter& r) {
                  r.CountEdit = "2";
                  r.LabelBox.Select(-1);
                  r.OkClicked();
                },
                [](TRepeatPresenter& r) {
                  // The count of 2 carries over from the previous step, because the presenter's
                  // fields persist between steps.
                  r.LabelBox.Select(0);
                  r.OkClicked();
                }};
  ASSERT_EQ(p.ExecuteAdd(X, &view), mrOk);
  // Index 0 is the earlier "No labels" message, so this run's two refusals are at 1 and 2.
  EXPECT_EQ(Host.User.Texts()[1], "You must enter an integer value greater than 0");
  EXPECT_EQ(Host.User.Texts()[2], "You must select a label to repeat from");
  // The Repeat makes "a" a loop: the Wait and "c" become its body. The Wait was added with time 0.
  EXPECT_EQ(Listing(*b), "Start Block\n\ta\n\t\tWait 0 milliseconds\n\t\tc\n\tRepeat a 2 times\n");
  // A Label that closes a loop is offered no more; editing offers the free Labels inside.
  view.Steps = {[](TRepeatPresenter& r) {
    // "a" now closes this loop but is still offered because this Repeat is being edited; "c" is
    // free.
    ASSERT_EQ(r.LabelBox.Count(), 2);
    EXPECT_EQ(r.LabelBox.Text, "a");
    r.LabelBox.Select(1);
    r.CountEdit = "5";
    r.OkClicked();
  }};
  ASSERT_EQ(p.ExecuteEdit(*p.Script(), &view), mrOk);
  // Retargeting to "c" turns "a" back into an ordinary line. The loop body is empty, because
  // nothing lies between "c" and the Repeat.
  EXPECT_EQ(Listing(*b), "Start Block\n\ta\n\tWait 0 milliseconds\n\tc\n\tRepeat c 5 times\n");
}

TEST_F(FlowDialogTest, IfMakesItsStructureAndPutsTheBlankLineInside) {
  TBlock* b = AddBlock("b");
  TIfThenPresenter p(Host);
  TScriptedView<TIfThenView, TIfThenPresenter> view;
  EXPECT_EQ(p.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(), "You must have at least one variable to create this command");
  // Creates the integer variable n that the condition can use.
  X.DataSingleList->CreateNamed(b, eatINTEGER, 1, "n");
  view.Steps = {[](TIfThenPresenter& d) {
    // Compares the first variable with the constant 4; comparison index 1 prints as ">".
    d.Condition().SelectVariable1(0);
    d.Condition().SetVariableChosen(false);
    d.Condition().ConEdit = "4";
    d.Condition().SelectComparison(1);
    d.ElseCheckBox = true;
    d.OkClicked();
  }};
  ASSERT_EQ(p.ExecuteAdd(X, &view), mrOk) << ::testing::PrintToString(Host.User.Texts());
  TIfThenScript* s = p.Script();
  ASSERT_NE(s->Else(), nullptr);
  // The blank line now sits inside the If, so the Wait added next lands in the first branch.
  EXPECT_EQ(X.Pblankscript->AExpNode->Parent(), s->AExpNode);
  b->AddScript(WAIT);
  EXPECT_EQ(Listing(*b), "Start Block\n\tIf n>4\n\t\tWait 0 milliseconds\n\tElse\n\tEnd If\n");
  view.Steps = {[](TIfThenPresenter& d) {
    EXPECT_TRUE(d.ElseCheckBox);
    d.ElseCheckBox = false;
    d.OkClicked();
  }};
  ASSERT_EQ(p.ExecuteEdit(*s, &view), mrOk);
  // Unchecking Else on edit removes the Else command.
  EXPECT_EQ(s->Else(), nullptr);
}

TEST_F(FlowDialogTest, DecisionChoosesTheTrueBlock) {
  TBlock* b1 = AddBlock("one");
  TBlock* b2 = AddBlock("two");
  TBlock* b3 = AddBlock("three");
  X.DataSingleList->CreateNamed(b1, eatINTEGER, 1, "n");
  // Two outgoing connections make "two" and "three" the candidate blocks.
  X.Diagram().Connect(b1->Pdrawblock, b2->Pdrawblock);
  X.Diagram().Connect(b1->Pdrawblock, b3->Pdrawblock);
  TDecisionPresenter p(Host);
  TScriptedView<TDecisionView, TDecisionPresenter> view;
  view.Steps = {[](TDecisionPresenter& d) {
                  EXPECT_EQ(d.BlockCombo.Count(), 2);
                  // No block is preselected, so the first OK is refused with "You must select a
                  // block".
                  EXPECT_EQ(d.BlockCombo.ItemIndex, -1);
                  d.OkClicked();
                },
                [](TDecisionPresenter& d) {
                  // Item 1 is "three", the second connection. The other candidate becomes the
                  // false block. Comparison 0 prints as "==".
                  d.BlockCombo.Select(1);
                  d.Condition().SelectVariable1(0);
                  d.Condition().SetVariableChosen(false);
                  d.Condition().ConEdit = "1";
                  d.Condition().SelectComparison(0);
                  d.OkClicked();
                }};
  ASSERT_EQ(p.ExecuteEdit(*b1->PdecScript, &view), mrOk) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Host.User.Texts().front(), "You must select a block");
  EXPECT_EQ(b1->PdecScript->ATrueBlock, b3);
  EXPECT_EQ(b1->PdecScript->AFalseBlock, b2);
  EXPECT_EQ(b1->PdecScript->GetText(), "Decision: If n==1 goto three");
}

} // namespace
} // namespace vork
