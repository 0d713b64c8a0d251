/*
 * Runs small experiments made of test scripts through the run controller on a headless host. It
 * checks how each run ends (complete, error, aborted or refused), the exact messages the user
 * sees, and the editing state restored afterwards. Each test adds blocks, links them, presses
 * Start, and handles the host's main-thread queue until the controller is idle. Stop is exercised
 * against an endless cycle, a long wait and an instrument transfer. Refused starts cover an
 * unreachable block, a start block without a link, and a command whose preparation throws.
 */
#include "HeadlessHost.h"
#include "base/Assert.h"
#include "base/Errors.h"
#include "communication/StopSignal.h"
#include "TestScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "run/ExperimentThread.h"
#include "run/RunController.h"
#include "scripts/BlankScript.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddTestScript;
using test::TTestScript;
using TAction = TTestScript::TAction;
using namespace std::chrono_literals;

class RunTest : public ::testing::Test {
public:
  RunTest() { Run.SetExperiment(&X); }

  TBlock* AddBlock(const std::string& title) { return X.AddBlock(X.Diagram().AddBlock(title, 10, 10)); }
  // A link takes both the diagram line and the block's own link. The start-block case below shows
  // that a line alone is not enough.
  void Link(TBlock* from, TBlock* to) {
    X.Diagram().AddLine(from->Pdrawblock, to->Pdrawblock);
    from->LinkTo(to);
  }
  // Runs the main thread's work until the run has ended and its thread has been reaped.
  void FinishRun() {
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
  }
  // Handles pending main-thread work about every millisecond until condition holds, failing after
  // 30 seconds. Tests use it to act in the middle of a run.
  void Until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "condition never held";
      Host.Queue.ProcessPending();
      std::this_thread::sleep_for(1ms);
    }
  }

  test::THeadlessHost Host;
  TExperiment X{Host};
  TRunController Run{Host};
};

TEST_F(RunTest, RunsToCompletionAndRestoresTheEditingState) {
  TBlock* b = AddBlock("b");
  TTestScript* one = AddTestScript(*b, TAction::Count, "one");
  TTestScript* two = AddTestScript(*b, TAction::Count, "two");
  Run.StartButtonClick();
  // The blank line is removed as soon as Start is pressed, and comes back after the run.
  EXPECT_EQ(X.Pblankscript, nullptr) << "no blank line while running";
  FinishRun();
  EXPECT_EQ(one->Executions, 1);
  EXPECT_EQ(two->Executions, 1);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Experiment Complete"});
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Complete);
  EXPECT_FALSE(Host.ExperimentRunning);
  EXPECT_TRUE(Host.ControlsStopped);
  EXPECT_EQ(Host.Status[0], "Stopped");
  ASSERT_NE(X.Pblankscript, nullptr);
  EXPECT_EQ(X.SelectedBlock(), b);
  EXPECT_FALSE(X.Running);
}

TEST_F(RunTest, EmptyStartBlockIsSkipped) {
  TBlock* empty = AddBlock("empty");
  TBlock* work = AddBlock("work");
  Link(empty, work);
  TTestScript* s = AddTestScript(*work, TAction::Count, "s");
  Run.StartButtonClick();
  FinishRun();
  EXPECT_EQ(s->Executions, 1);
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
}

TEST_F(RunTest, ErrorEndsTheRunWithExactlyItsMessage) {
  TBlock* b1 = AddBlock("b1");
  TBlock* b2 = AddBlock("b2");
  Link(b1, b2);
  // The thrown text is the whole message. Neither the command after it in b1 nor the next block
  // ever runs.
  AddTestScript(*b1, TAction::Throw, "The plot index of 7 is invalid.");
  TTestScript* after = AddTestScript(*b1, TAction::Count, "after");
  TTestScript* next = AddTestScript(*b2, TAction::Count, "next");
  Run.StartButtonClick();
  FinishRun();
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"The plot index of 7 is invalid."});
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Error);
  EXPECT_EQ(after->Executions, 0);
  EXPECT_EQ(next->Executions, 0);
  EXPECT_NE(X.Pblankscript, nullptr);
}

// The cycle b1 to b2 to b1 never ends by itself. Stop is pressed only after s1 has run more than
// 100 times, so the run really looped.
TEST_F(RunTest, CycleRunsUntilStop) {
  TBlock* b1 = AddBlock("b1");
  TBlock* b2 = AddBlock("b2");
  Link(b1, b2);
  Link(b2, b1);
  TTestScript* s1 = AddTestScript(*b1, TAction::Count, "s1");
  AddTestScript(*b2, TAction::Count, "s2");
  Run.StartButtonClick();
  Until([&] { return s1->Executions > 100; });
  Run.StopButtonClick();
  FinishRun();
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Aborted"});
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Aborted);
}

TEST_F(RunTest, StopEndsALongWaitAndASecondStartIsIgnored) {
  TBlock* b = AddBlock("b");
  TTestScript* wait = AddTestScript(*b, TAction::Wait, "wait");
  wait->WaitMilliseconds = 600000;
  Run.StartButtonClick();
  Until([&] { return wait->Executions == 1 && Host.ExperimentRunning; });
  TExperimentThread* thread = Run.ExperimentThread();
  // A second Start during a run keeps the same thread and leaves the controls in their running
  // state.
  Run.StartButtonClick();
  EXPECT_EQ(Run.ExperimentThread(), thread);
  EXPECT_FALSE(Host.ControlsStopped);
  Run.StopButtonClick();
  FinishRun();
  EXPECT_EQ(wait->Executions, 1);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Aborted"});
}

TEST_F(RunTest, StopEndsAnInstrumentTransferAndTheNextRunWaitsAgain) {
  TBlock* b = AddBlock("b");
  TTestScript* transfer = AddTestScript(*b, TAction::Transfer, "transfer");
  transfer->WaitMilliseconds = 600000;
  for (int run = 1; run <= 2; ++run) {
    Run.StartButtonClick();
    // Executions counts across both runs, so the second pass waits for the second transfer.
    Until([&] { return transfer->Executions == run && Host.ExperimentRunning; });
    // The second run must not inherit the first run's Stop.
    EXPECT_FALSE(TStopSignal::Run().Raised());
    Run.StopButtonClick();
    FinishRun();
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Aborted);
    EXPECT_EQ(Host.User.Texts().back(), "Aborted");
  }
}

TEST_F(RunTest, MainThreadCommandsRunOnTheMainThread) {
  TBlock* b = AddBlock("b");
  // plot must run on the thread that handles the queue, which is the test's thread. work runs on
  // the run's own thread.
  TTestScript* plot = AddTestScript(*b, TAction::OnMainThread, "plot");
  TTestScript* work = AddTestScript(*b, TAction::Count, "work");
  Run.StartButtonClick();
  FinishRun();
  EXPECT_EQ(plot->LastThread, std::this_thread::get_id());
  EXPECT_NE(work->LastThread, std::this_thread::get_id());
}

TEST_F(RunTest, StartIsRefusedWithTheReason) {
  struct Case {
    const char* Name;
    std::function<void(RunTest&)> Build;
    std::string Message;
  };
  const Case cases[] = {
      {"unreachable block",
       [](RunTest& t) {
         TBlock* b1 = t.AddBlock("b1");
         TBlock* b2 = t.AddBlock("Lonely");
         TBlock* b3 = t.AddBlock("b3");
         t.Link(b1, b3);
         (void)b2;
       },
       "Error: Block Lonely has no paths to it."},
      {"start block without a link",
       [](RunTest& t) {
         TBlock* b1 = t.AddBlock("b1");
         TBlock* b2 = t.AddBlock("b2");
         t.X.Diagram().AddLine(b2->Pdrawblock, b1->Pdrawblock);
         t.X.Diagram().AddLine(b1->Pdrawblock, b2->Pdrawblock); // a line but no link
       },
       "Start block must point to the next block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every block is destroyed and the shown texts cleared, so each case builds its diagram from
    // nothing.
    for (TBlock* b : X.Blocks()) b->Destroy();
    Host.User.Clear();
    c.Build(*this);
    // The selected block is recorded so the check can see the blank line come back where it was.
    TBlock* current = X.SelectedBlock();
    Run.StartButtonClick();
    EXPECT_FALSE(Run.Busy());
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Refused);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{c.Message});
    EXPECT_TRUE(Host.ControlsStopped);
    EXPECT_EQ(X.SelectedBlock(), current) << "the blank line comes back";
  }
}

// A command whose preparation fails the way a damaged one does (an assertion, a value error).
template <class TError>
class TFailingSetUp : public TTestScript {
public:
  using TTestScript::TTestScript;
  // Throws the chosen error type with the script's text as its message, the way a damaged
  // command's preparation fails.
  bool SetUpForRun() override { throw TError(Text); }
};

TEST_F(RunTest, AFailingPreparationIsARefusedStart) {
  TBlock* b1 = AddBlock("b1");
  TBlock* b2 = AddBlock("b2");
  Link(b1, b2);
  TTestScript* first = AddTestScript(*b1, TAction::Count, "first");
  TTreeNode* node = X.ExperimentView().AddChild(b2->AExpNode, "none");
  // The failing command sits in b2 while b1 has a counting command. first never runs, so
  // preparation of every command happens before any command runs.
  auto* failing = CreateOnNode<TFailingSetUp<EAssertionFailed>>(node, b2, TAction::Count, "Assertion failed: value");
  X.SelectBlock(b2->AExpNode);
  for (int attempt = 0; attempt < 2; ++attempt) { // a second Start is refused the same way
    Host.User.Clear();
    Run.StartButtonClick();
    EXPECT_FALSE(Run.Busy());
    EXPECT_EQ(Run.ExperimentThread(), nullptr);
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Refused);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Assertion failed: value"});
    EXPECT_TRUE(Host.ControlsStopped);
    EXPECT_EQ(Host.Status[0], "Stopped");
    EXPECT_FALSE(Host.ExperimentRunning);
    EXPECT_FALSE(X.Running);
    EXPECT_EQ(X.SelectedBlock(), b2) << "the blank line comes back where it was";
  }
  EXPECT_EQ(first->Executions, 0);
  // A run-time error from the preparation shows its own message.
  failing->Destroy();
  // The replacement goes at the blank line's node in b2, which is still the selected block.
  TTreeNode* fine = X.ExperimentView().Insert(X.Pblankscript->AExpNode, "none");
  CreateOnNode<TFailingSetUp<EExperimentError>>(fine, b2, TAction::Count, "The value is not an integer.");
  Host.User.Clear();
  Run.StartButtonClick();
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"The value is not an integer."});
  EXPECT_FALSE(Run.Busy());
}

TEST_F(RunTest, OneBlockNeedsNoLinkAndAnEmptyExperimentDoesNothing) {
  // With no blocks, Start neither runs nor shows anything. A single block then runs without any
  // link.
  Run.StartButtonClick();
  EXPECT_FALSE(Run.Busy());
  EXPECT_TRUE(Host.User.Texts().empty());
  AddBlock("only");
  Run.StartButtonClick();
  FinishRun();
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Experiment Complete"});
}

TEST_F(RunTest, ClosingDuringARunStopsAndFreesTheThread) {
  TBlock* b = AddBlock("b");
  TTestScript* wait = AddTestScript(*b, TAction::Wait, "wait");
  Run.StartButtonClick();
  Until([&] { return wait->Executions == 1; });
  // CloseDuringRun returns with the controller already idle and Aborted shown, without any queue
  // handling by the test.
  Run.CloseDuringRun();
  EXPECT_FALSE(Run.Busy());
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Aborted"});
  EXPECT_FALSE(Host.ExperimentRunning);
}

} // namespace
} // namespace vork
