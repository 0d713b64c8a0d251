// If / Else / End If, Repeat Until and the Decision: execution, structure, deletion,
// commenting out, the block links that make and remove the Decision.

#include "HeadlessHost.h"
#include "TestScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "run/RunController.h"
#include "scripts/BlankScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatUntilScript.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vork {
namespace {

using test::AddTestScript;
using test::TTestScript;
using TAction = TTestScript::TAction;
using namespace std::chrono_literals;

// Adds one to an integer variable each time it runs.
class TBumpScript : public TScript {
public:
  TBumpScript(TTreeNode* node, TBlock* block, TDataSingle* target) : TScript(node, block), Target(target) {
    RefreshNodeText();
  }
  TScript* Execute() override {
    Target->Value().SetAsString(std::to_string(std::stoi(Target->Value().GetAsString()) + 1));
    return Pnextscript;
  }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return Execute(); }
  bool CanMakeCopyScript() override { return false; }
  std::string GetText() override { return "bump"; }
  TScriptType GetScriptType() const override { return COMMENT; }
  TDataSingle* Target;
};

class FlowBranchTest : public ::testing::Test {
protected:
  FlowBranchTest() { Run.SetExperiment(&X); }
  TBlock* AddBlock(const std::string& title) { return X.AddBlock(X.Diagram().AddBlock(title, 10, 10)); }
  TDataSingle* Int(TBlock* b, const std::string& name, int value) {
    auto* d = dynamic_cast<TDataSingle*>(X.DataSingleList->CreateNamed(b, eatINTEGER, 1, name));
    d->Value().SetAsString(std::to_string(value));
    return d;
  }
  // If n op constant, with the branches' commands; returns the If.
  TIfThenScript* If(TBlock& b, TData* n, TComparisonType op, const std::string& constant, bool withElse) {
    X.SelectBlock(b.AExpNode);
    auto* s = dynamic_cast<TIfThenScript*>(b.AddScript(IFTHEN));
    s->SetConstantCondition(n, constant, op);
    s->CreateClosing(withElse);
    return s;
  }
  // Moves the blank line into a container (as the dialogs do) so that added lines go there.
  void Into(TScript* container) {
    TTreeNode* next = container->AExpNode->GetNextSibling();
    X.MoveBlankBefore(next);
  }
  void RunToEnd() {
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
  }
  std::string Listing(TBlock& b) {
    TListing l;
    b.ListBlock(l);
    return l.PlainText();
  }

  test::THeadlessHost Host;
  TExperiment X{Host};
  TRunController Run{Host};
};

TEST_F(FlowBranchTest, IfRunsOneBranchAndContinuesAfterEndIf) {
  struct TCase {
    int Value;
    bool WithElse;
    int Then, Else;
  };
  for (const TCase& c : {TCase{3, false, 1, 0}, TCase{1, false, 0, 0}, TCase{3, true, 1, 0}, TCase{1, true, 0, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.Value << (c.WithElse ? " with else" : ""));
    TExperiment x(Host);
    Run.SetExperiment(&x);
    TBlock* b = x.AddBlock(x.Diagram().AddBlock("b", 0, 0));
    auto* n = dynamic_cast<TDataSingle*>(x.DataSingleList->CreateNamed(b, eatINTEGER, 1, "n"));
    n->Value().SetAsString(std::to_string(c.Value));
    auto* s = dynamic_cast<TIfThenScript*>(b->AddScript(IFTHEN));
    s->SetConstantCondition(n, "2", GREATERTHAN);
    s->CreateClosing(c.WithElse);
    EXPECT_EQ(s->GetText(), "If n>2");
    x.MoveBlankBefore(s->Pendpointscript->AExpNode);
    TTestScript* thenPart = AddTestScript(*b, TAction::Count, "then");
    TTestScript* elsePart = nullptr;
    if (c.WithElse) {
      x.MoveBlankBefore(s->EndIf()->AExpNode);
      elsePart = AddTestScript(*b, TAction::Count, "else");
    }
    x.SelectBlock(b->AExpNode);
    x.MoveBlankBefore(nullptr);
    TTestScript* after = AddTestScript(*b, TAction::Count, "after");
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s));
    EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
    EXPECT_EQ(thenPart->Executions, c.Then);
    if (elsePart) {
      EXPECT_EQ(elsePart->Executions, c.Else);
    }
    EXPECT_EQ(after->Executions, 1);
    Run.SetExperiment(&X);
  }
}

TEST_F(FlowBranchTest, StructureInTheTreeAndAnEmptyBranch) {
  TBlock* b = AddBlock("b");
  TDataSingle* n = Int(b, "n", 1);
  TIfThenScript* s = If(*b, n, EQUAL, "1", true);
  TElseScript* e = s->Else();
  TEndIfScript* end = s->EndIf();
  ASSERT_TRUE(e && end);
  EXPECT_EQ(s->Pendpointscript, e);
  EXPECT_EQ(s->AExpNode->GetNextSibling(), e->AExpNode);
  EXPECT_EQ(e->AExpNode->GetNextSibling(), end->AExpNode);
  Into(e);
  TTestScript* elsePart = AddTestScript(*b, TAction::Count, "else");
  EXPECT_EQ(Listing(*b), "Start Block\n\tIf n==1\n\tElse\n\t\telse\n\tEnd If\n");
  // The first branch is empty: the run goes from the If to the Else, which skips its branch.
  RunToEnd();
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
  EXPECT_EQ(elsePart->Executions, 0);
  std::vector<std::string> trace;
  s->SetUpForRun();
  e->SetUpForRun();
  EXPECT_EQ(s->ExecuteLogged(trace), e);
  EXPECT_EQ(e->ExecuteLogged(trace), end);
  EXPECT_EQ(end->ExecuteLogged(trace), nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"1==1 evaluates to true.", "endif"}));
}

TEST_F(FlowBranchTest, ACommentedOutIfRunsBothBranches) {
  TBlock* b = AddBlock("b");
  TIfThenScript* s = If(*b, Int(b, "n", 0), EQUAL, "1", true);
  Into(s);
  TTestScript* thenPart = AddTestScript(*b, TAction::Count, "then");
  Into(s->Else());
  TTestScript* elsePart = AddTestScript(*b, TAction::Count, "else");
  s->SetCommentedOut(true);
  EXPECT_TRUE(s->Else()->AbCommentedOut);
  EXPECT_TRUE(s->EndIf()->AbCommentedOut);
  RunToEnd();
  EXPECT_EQ(thenPart->Executions, 1);
  EXPECT_EQ(elsePart->Executions, 1);
  // Uncommenting the Else while the End If is commented out uncomments the whole structure.
  s->Else()->SetCommentedOut(false);
  EXPECT_FALSE(s->AbCommentedOut);
  EXPECT_FALSE(s->EndIf()->AbCommentedOut);
  // Otherwise only the Else changes.
  s->Else()->SetCommentedOut(true);
  EXPECT_FALSE(s->AbCommentedOut);
  EXPECT_TRUE(s->Else()->AbCommentedOut);
}

TEST_F(FlowBranchTest, DeletingPartsOfAnIfKeepsTheBranches) {
  TBlock* b = AddBlock("b");
  TDataSingle* n = Int(b, "n", 0);
  auto build = [&] {
    TIfThenScript* s = If(*b, n, EQUAL, "1", true);
    Into(s);
    AddTestScript(*b, TAction::Count, "t");
    Into(s->Else());
    AddTestScript(*b, TAction::Count, "e");
    X.SelectBlock(b->AExpNode);
    X.MoveBlankBefore(nullptr);
    return s;
  };
  TIfThenScript* s = build();
  TTestScript* after = AddTestScript(*b, TAction::Count, "after");
  X.ExperimentView().Select(s->AExpNode);
  b->DeleteScript(s);
  EXPECT_EQ(Listing(*b), "Start Block\n\tt\n\te\n\tafter\n");
  EXPECT_EQ(X.ExperimentView().Selected(), after->AExpNode);
  after->Destroy();

  s = build();
  b->DeleteScript(s->Else());
  EXPECT_EQ(s->Pendpointscript, s->EndIf());
  EXPECT_EQ(Listing(*b), "Start Block\n\tt\n\te\n\tIf n==1\n\t\tt\n\t\te\n\tEnd If\n");
  b->DeleteScript(s->EndIf());
  EXPECT_EQ(Listing(*b), "Start Block\n\tt\n\te\n\tt\n\te\n");

  s = build();
  s->SetHasElse(false);
  EXPECT_EQ(s->Else(), nullptr);
  EXPECT_EQ(s->AExpNode->Count(), 2);
  s->SetHasElse(true);
  EXPECT_NE(s->Else(), nullptr);
  // The condition's variable goes: the If goes, its branches stay.
  X.ExperimentView().Select(nullptr);
  n->Destroy();
  EXPECT_EQ(Listing(*b), "Start Block\n\tt\n\te\n\tt\n\te\n\tt\n\te\n");
}

TEST_F(FlowBranchTest, RepeatUntilRunsTheBodyUntilTheConditionHolds) {
  TBlock* b = AddBlock("b");
  TDataSingle* n = Int(b, "n", 0);
  auto* label = dynamic_cast<TLabelScript*>(b->AddScript(LABEL));
  label->SetLabelName("top");
  CreateOnNode<TBumpScript>(X.ExperimentView().Insert(X.Pblankscript->AExpNode, "none"), b, n);
  auto* until = dynamic_cast<TRepeatUntilScript*>(b->AddScript(REPUNTIL));
  EXPECT_EQ(until->GetText(), "none");
  until->SetLabel(label);
  until->SetConstantCondition(n, "4", GREATEREQUAL);
  EXPECT_EQ(until->GetText(), "Repeat from top Until n>=4");
  EXPECT_EQ(label->AExpNode->Count(), 1);
  RunToEnd();
  EXPECT_EQ(n->Value().GetAsString(), "4");
  // Already true on the first pass: the body runs once.
  n->Value().SetAsString("10");
  RunToEnd();
  EXPECT_EQ(n->Value().GetAsString(), "11");
  // Deleting the Repeat Until lets the Label go back to a plain line; the body stays.
  b->DeleteScript(until);
  EXPECT_FALSE(label->HasRepeat());
  EXPECT_EQ(Listing(*b), "Start Block\n\ttop\n\tbump\n");
}

TEST_F(FlowBranchTest, ASecondLinkMakesTheDecisionAndUnlinkingRemovesIt) {
  TBlock* b1 = AddBlock("one");
  TBlock* b2 = AddBlock("two");
  TBlock* b3 = AddBlock("three");
  TDataSingle* n = Int(b1, "n", 5);
  TTestScript* first = AddTestScript(*b1, TAction::Count, "first");
  X.Diagram().Connect(b1->Pdrawblock, b2->Pdrawblock);
  EXPECT_EQ(b1->Pnextblock, b2);
  EXPECT_EQ(b1->PdecScript, nullptr);
  X.Diagram().Connect(b1->Pdrawblock, b3->Pdrawblock);
  TDecScript* d = b1->PdecScript;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ATrueBlock, b2);
  EXPECT_EQ(d->AFalseBlock, b3);
  // The Decision is the last command, the blank line stays the last child.
  EXPECT_EQ(d->AExpNode->GetPrevSibling(), first->AExpNode);
  EXPECT_EQ(b1->AExpNode->GetLastChild(), X.Pblankscript->AExpNode);
  EXPECT_EQ(d->GetText(), "Decision: Not Defined");
  // Lines added at the end of the block go before the Decision, which stays last.
  X.SelectBlock(b1->AExpNode);
  TScript* added = b1->AddScript(WAIT);
  EXPECT_EQ(added->AExpNode->GetNextSibling(), d->AExpNode);
  added->Destroy();
  X.Diagram().Connect(b2->Pdrawblock, b3->Pdrawblock); // three must be reachable

  // Without a condition the run is refused.
  Run.StartButtonClick();
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Refused);
  EXPECT_EQ(Host.User.Texts().back(), "You must define the Decision Scipt in Start Block.");

  d->SetConstantCondition(n, "3", GREATERTHAN);
  EXPECT_EQ(d->GetText(), "Decision: If n>3 goto two");
  TTestScript* in2 = AddTestScript(*b2, TAction::Count, "in two");
  TTestScript* in3 = AddTestScript(*b3, TAction::Count, "in three");
  RunToEnd();
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
  EXPECT_EQ(in2->Executions, 1);
  EXPECT_EQ(in3->Executions, 1); // two leads to three
  n->Value().SetAsString("1");
  RunToEnd();
  EXPECT_EQ(in2->Executions, 1);
  EXPECT_EQ(in3->Executions, 2);

  // The Decision cannot be deleted from the block.
  b1->DeleteScript(d);
  EXPECT_EQ(Host.User.Texts().back(),
            "You cannot delete a decision script.\rDelete the second line from the block to delete the decision script.");
  EXPECT_EQ(b1->PdecScript, d);
  // Deleting the condition's variable keeps the Decision without its condition.
  n->Destroy();
  ASSERT_EQ(b1->PdecScript, d);
  EXPECT_FALSE(d->HasCondition());
  // Removing one of the two lines removes the Decision and keeps the other target.
  X.Diagram().DeletePart(X.Diagram().FindLine(b1->Pdrawblock, b2->Pdrawblock));
  EXPECT_EQ(b1->PdecScript, nullptr);
  EXPECT_EQ(b1->Pnextblock, b3);
  // Deleting the target block removes the last link.
  b3->Destroy();
  EXPECT_EQ(b1->Pnextblock, nullptr);
}

} // namespace
} // namespace vork
