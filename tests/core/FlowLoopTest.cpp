// Wait, Comment, Label and Repeat: execution, structure in the tree, deletion and
// commenting out.

#include "HeadlessHost.h"
#include "TestScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "run/RunController.h"
#include "scripts/BlankScript.h"
#include "scripts/CommentScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/WaitScript.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vork {
namespace {

using test::AddTestScript;
using test::TTestScript;
using TAction = TTestScript::TAction;
using namespace std::chrono_literals;

class FlowLoopTest : public ::testing::Test {
protected:
  // The controller is bound to the experiment before any test starts a run.
  FlowLoopTest() { Run.SetExperiment(&X); }
  TBlock* AddBlock(const std::string& title) { return X.AddBlock(X.Diagram().AddBlock(title, 10, 10)); }
  // Adds a command of the given type and records a failure when it is not a Cmd.
  template <class Cmd>
  Cmd* Add(TBlock& b, TScriptType type) {
    auto* s = dynamic_cast<Cmd*>(b.AddScript(type));
    EXPECT_NE(s, nullptr);
    return s;
  }
  // Label L, the given body, Repeat L count times.
  TRepeatScript* Loop(TBlock& b, TLabelScript*& label, int count, const std::vector<std::string>& body,
                      std::vector<TTestScript*>* made = nullptr) {
    label = Add<TLabelScript>(b, LABEL);
    label->SetLabelName("L");
    for (const auto& text : body) {
      TTestScript* t = AddTestScript(b, TAction::Count, text);
      if (made) made->push_back(t);
    }
    auto* repeat = Add<TRepeatScript>(b, REPEAT);
    repeat->SetLabelAndCount(label, count);
    return repeat;
  }
  // Pumps the host queue until the controller is idle, for at most 30 s. The ASSERT only returns
  // from this helper.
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

TEST_F(FlowLoopTest, RepeatRunsTheBodyCountTimesOnEveryRun) {
  TBlock* b = AddBlock("b");
  TLabelScript* label = nullptr;
  std::vector<TTestScript*> body;
  TRepeatScript* repeat = Loop(*b, label, 3, {"one", "two"}, &body);
  TTestScript* after = AddTestScript(*b, TAction::Count, "after");
  // The body is the Label's children; the Repeat is the Label's next sibling.
  EXPECT_EQ(label->AExpNode->Count(), 2);
  EXPECT_EQ(label->AExpNode->GetNextSibling(), repeat->AExpNode);
  EXPECT_EQ(repeat->GetText(), "Repeat L 3 times");
  EXPECT_EQ(Listing(*b), "Start Block\n\tL\n\t\tone\n\t\ttwo\n\tRepeat L 3 times\n\tafter\n");

  RunToEnd();
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
  EXPECT_EQ(body[0]->Executions, 3);
  EXPECT_EQ(body[1]->Executions, 3);
  EXPECT_EQ(after->Executions, 1);
  // Executions accumulate across runs, so 6 means the second run again made three passes.
  RunToEnd(); // the counter starts again
  EXPECT_EQ(body[0]->Executions, 6);
}

TEST_F(FlowLoopTest, NestedLoopsAndAnEmptyBody) {
  TBlock* b = AddBlock("b");
  TLabelScript* outer = Add<TLabelScript>(*b, LABEL);
  outer->SetLabelName("outer");
  TLabelScript* inner = nullptr;
  std::vector<TTestScript*> body;
  // Added while the blank line is inside "outer", so the inner loop nests one level down.
  TRepeatScript* innerRepeat = Loop(*b, inner, 2, {"x"}, &body);
  auto* outerRepeat = Add<TRepeatScript>(*b, REPEAT);
  outerRepeat->SetLabelAndCount(outer, 3);
  EXPECT_EQ(inner->AExpNode->Parent(), outer->AExpNode);
  EXPECT_EQ(innerRepeat->AExpNode->Level(), 2);
  TLabelScript* empty = nullptr;
  Loop(*b, empty, 4, {});
  // Listing and saving take the commands in tree order, the run steps from one to the next:
  // the two orders must be the same, through the nesting.
  std::vector<TScript*> chain;
  for (TScript* s = b->FirstScript(); s; s = TScript::FromNode(s->GetNextNode())) chain.push_back(s);
  // outer, inner, x, the inner Repeat, the outer Repeat, the empty Label and its Repeat, plus the
  // blank line.
  EXPECT_EQ(chain.size(), 8u); // seven commands and the blank line
  EXPECT_EQ(b->ScriptsInOrder(true), chain);
  RunToEnd();
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
  // The inner loop runs 2 times for each of the outer loop's 3 passes: 2 × 3 = 6.
  EXPECT_EQ(body[0]->Executions, 6);
}

TEST_F(FlowLoopTest, DeletingTheLabelRemovesTheRepeatButKeepsTheBody) {
  TBlock* b = AddBlock("b");
  TLabelScript* label = nullptr;
  std::vector<TTestScript*> body;
  TRepeatScript* repeat = Loop(*b, label, 2, {"one", "two"}, &body);
  TTestScript* after = AddTestScript(*b, TAction::Count, "after");
  X.ExperimentView().Select(label->AExpNode);
  // Removing the Label also removes its Repeat and lifts the body one level. The selection moves
  // to "after".
  b->DeleteScript(label);
  EXPECT_EQ(Listing(*b), "Start Block\n\tone\n\ttwo\n\tafter\n");
  EXPECT_EQ(X.ExperimentView().Selected(), after->AExpNode);
  (void)repeat;

  // Deleting a Repeat lets its Label go back to an ordinary line.
  TLabelScript* l2 = nullptr;
  TRepeatScript* r2 = Loop(*b, l2, 2, {"three"});
  // Commenting out the Label comments out its Repeat too, as the ASSERT checks.
  l2->SetCommentedOut(true);
  ASSERT_TRUE(r2->AbCommentedOut);
  // Removing the Repeat uncomments the Label and lifts "three" out of it.
  b->DeleteScript(r2);
  EXPECT_FALSE(l2->HasRepeat());
  EXPECT_FALSE(l2->AbCommentedOut);
  EXPECT_FALSE(l2->AExpNode->HasChildren());
  EXPECT_EQ(Listing(*b), "Start Block\n\tone\n\ttwo\n\tafter\n\tL\n\tthree\n");
}

TEST_F(FlowLoopTest, CommentingOutFollowsThePartners) {
  TBlock* b = AddBlock("b");
  TLabelScript* lone = Add<TLabelScript>(*b, LABEL);
  // A Label without a Repeat cannot be commented out, and the request is ignored.
  EXPECT_FALSE(lone->CanCommentOut());
  lone->SetCommentedOut(true);
  EXPECT_FALSE(lone->AbCommentedOut);

  TLabelScript* label = nullptr;
  std::vector<TTestScript*> body;
  TRepeatScript* repeat = Loop(*b, label, 3, {"one"}, &body);
  repeat->SetCommentedOut(true);
  EXPECT_TRUE(label->AbCommentedOut);
  label->SetCommentedOut(false);
  EXPECT_FALSE(repeat->AbCommentedOut);

  // A commented-out loop runs its body once.
  repeat->SetCommentedOut(true);
  auto* comment = Add<TCommentScript>(*b, COMMENT);
  comment->SetCommentText("note");
  EXPECT_FALSE(comment->CanCommentOut());
  EXPECT_EQ(comment->GetText(), "Comment: note");
  RunToEnd();
  EXPECT_EQ(body[0]->Executions, 1);
}

TEST_F(FlowLoopTest, SlotAnswersOfTheLoopCommands) {
  TBlock* b = AddBlock("b");
  TLabelScript* label = nullptr;
  TRepeatScript* repeat = Loop(*b, label, 2, {"x"});
  EXPECT_TRUE(label->AcceptsChildren());
  EXPECT_TRUE(label->OpensStructure());
  EXPECT_TRUE(label->IsNested());      // level 1 + 1
  EXPECT_EQ(label->GetNestColor(), clRed);
  EXPECT_TRUE(repeat->ClosesStructure());
  EXPECT_EQ(repeat->GetNestColor(), clRed);
  EXPECT_FALSE(repeat->CanMakeCopyScript());
  EXPECT_TRUE(label->CanMakeCopyScript());
  std::vector<std::string> trace;
  // Resets the counter. With count 2, the first execution reaches 1 and jumps back to the Label.
  // The second reaches 2 and returns the next script.
  repeat->SetUpForRun();
  EXPECT_EQ(repeat->ExecuteLogged(trace), label);
  EXPECT_EQ(repeat->ExecuteLogged(trace), repeat->Pnextscript);
  EXPECT_EQ(trace, (std::vector<std::string>{"Counter at 1 :", "Go to L", "Counter at 2 :", "Finished repeat"}));
}

TEST(WaitScriptTest, SlicesOfAWait) {
  using V = std::vector<long>;
  // 400 and 500 stay whole, 700 splits into 500 and 200, 1000 into two 500s, and 1100 into 500 and
  // 600.
  EXPECT_EQ(TWaitScript::Slices(400), V{400});
  EXPECT_EQ(TWaitScript::Slices(1000), (V{500, 500}));
  EXPECT_EQ(TWaitScript::Slices(700), (V{500, 200}));
  EXPECT_EQ(TWaitScript::Slices(1100), (V{500, 600}));
  EXPECT_EQ(TWaitScript::Slices(500), V{500});
}

TEST_F(FlowLoopTest, StopEndsALongWaitPromptly) {
  TBlock* b = AddBlock("b");
  auto* wait = Add<TWaitScript>(*b, WAIT);
  wait->SetTime(10000);
  EXPECT_EQ(wait->GetText(), "Wait 10000 milliseconds");
  const auto start = std::chrono::steady_clock::now();
  Run.StartButtonClick();
  // Waits until the run has really started, so the Stop lands during the 10 s Wait.
  ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return Host.ExperimentRunning.load(); }, 10s));
  Run.StopButtonClick();
  ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s));
  EXPECT_EQ(Run.LastMessage(), "Aborted");
  // Not a timing assertion on speed: only that the 10 s wait did not run to its end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 9s);
}

} // namespace
} // namespace vork
