// Calculate and Increment in real runs: arithmetic errors end the run with their messages,
// and Increment's counter restarts from its initial value with every run.

#include "HeadlessHost.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "run/RunController.h"
#include "CalculationText.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/VariableData.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vork {
namespace {

using namespace std::chrono_literals;

// Fixture with one block B that holds a float single V and an integer single C, and a run
// controller on the same headless host. Each test appends commands to B and runs them from start
// to end.
class CalculateRunTest : public ::testing::Test {
public:
  // The controller gets the experiment before any Start. The block is added to both the diagram
  // and the experiment, so a run has a start block to begin from.
  CalculateRunTest() {
    Run.SetExperiment(&X);
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    V = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, eatFLOAT, 1, "V"));
    C = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, eatINTEGER, 1, "C"));
  }

  // Appends a Calculate command at the end of B that stores the result of text into variable.
  // Commands run in the order the helper calls them.
  TCalculateScript* AddCalculate(const std::string& text, TData* variable) {
    auto* calc = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
    test::SetCalculationText(*calc, X, text, variable);
    return calc;
  }
  // Presses Start, then handles main-thread work on the host's queue until the controller is no
  // longer busy, failing after 30 seconds. The ASSERT leaves only this helper, not the calling
  // test.
  void RunToEnd() {
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
  }

  test::THeadlessHost Host;
  TExperiment X{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
  TDataSingle* V = nullptr;
  TDataSingle* C = nullptr;
};

// Each case names an expression that fails with V at 0, and its exact message. Worked cases:
// "LN(V-1)" becomes LN(-1), so the message ends in -1. "SQRT(V-3)" reaches -3. "(V-8)**(1/3)"
// takes a fractional power of -8.
TEST_F(CalculateRunTest, ArithmeticErrorsEndTheRunWithTheirMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"1/(V-V)", "Divide by zero error"},
      {"LN(V-V)", "Aborting: zero in ln function."},
      {"LN(V-1)", "Aborting: Negative number in ln function -1"},
      {"LOG(V-V)", "Aborting:  Zero in log function"},
      {"LOG(V-2)", "Aborting:  Negative number in log function -2"},
      {"SQRT(V-3)", "Aborting:  Negative number in square root function -3"},
      {"10**(V+5000)", "The number resulting from the exponent math is too large."},
      {"(V-8)**(1/3)", "The number resulting from the exponent math has an imaginary component."},
  };
  // The list is walked in order and B is emptied after each case, so every case runs alone with
  // one failing command and one command after it.
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    Host.User.Clear();
    // V is reset to 0 because the Calculate "7" after the failing one would store 7 in V if it
    // ran. Finding 0 after the run proves the run stopped at the error.
    V->Value().SetAsString("0");
    TCalculateScript* failing = AddCalculate(text, C);
    TCalculateScript* after = AddCalculate("7", V);
    RunToEnd();
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Error);
    EXPECT_EQ(Run.LastMessage(), message);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{message});
    EXPECT_EQ(V->Value().GetAsString(), "0") << "the commands after the error did not run";
    // Destroying both commands leaves B empty again, so the next case's failure is the first
    // command of its run.
    failing->Destroy();
    after->Destroy();
  }
}

TEST_F(CalculateRunTest, IntegerIncrementOverflowEndsTheRunNamingTheVariable) {
  const std::pair<const char*, const char*> cases[] = {
      {"2147483647", "1"},
      {"-2147483647", "-2"},
  };
  // 2147483647 + 1 goes above the 32-bit signed maximum, and -2147483647 + -2 goes below
  // -2147483648. The expected message rebuilds the text from the initial value and the amount,
  // joined with " + ".
  for (const auto& [initial, amount] : cases) {
    SCOPED_TRACE(initial);
    Host.User.Clear();
    C->SetInitialValue(initial);
    auto* inc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
    inc->SetIncrement(C, amount);
    TCalculateScript* after = AddCalculate("7", V);
    V->Value().SetAsString("0");
    RunToEnd();
    const std::string message = std::string("Integer overflow incrementing C: ") + initial + " + " + amount +
                                " is out of the integer range.";
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Error);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{message});
    // Increment restores C to its initial value at the start of the run, and the failing step
    // stores nothing. So C still reads exactly the initial string.
    EXPECT_EQ(C->Value().GetAsString(), initial) << "nothing is stored";
    EXPECT_EQ(V->Value().GetAsString(), "0") << "the commands after the error did not run";
    inc->Destroy();
    after->Destroy();
  }
  // The same limit still counts up to it.
  C->SetInitialValue("2147483646");
  // 2147483646 + 1 lands exactly on the maximum, so reaching the boundary itself is allowed and
  // the run completes.
  static_cast<TIncrementScript*>(B->AddScript(INCREMENT))->SetIncrement(C, "1");
  RunToEnd();
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
  EXPECT_EQ(C->Value().GetAsString(), "2147483647");
}

// The same expression is stored into the single V and into element 1 of a three-element array.
// Both storage paths must give the same bits. With V = 0.5, "0*(V-1)" is 0 times -0.5 and
// "(V-V)*-1" is 0 times -1. Both expect the same bits and print as "0", with no sign.
TEST_F(CalculateRunTest, FloatResultsBeyondTheSingleRangeAreInfinityAndZeroIsPositive) {
  auto* A = static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, eatFLOAT, 3, "A"));
  struct TCase {
    const char* Text;
    std::uint32_t Bits; // the single the variable holds, as a Send Binary sends it
    const char* Printed;
  };
  const TCase cases[] = {
      {"10**50", 0x7F800000u, "INF"},
      {"EXP(89)", 0x7F800000u, "INF"},
      {"-(10**50)", 0xFF800000u, "-INF"},
      {"0*(V-1)", 0x00000000u, "0"},
      {"(V-V)*-1", 0x00000000u, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Host.User.Clear();
    V->Value().SetAsString("0.5");
    TCalculateScript* single = AddCalculate(c.Text, V);
    TCalculateScript* element = AddCalculate(c.Text, A);
    // The element command must target index 1. The cast reaches the array form of the command's
    // stored-variable reference to set it, which matches GetAsBinary(1) below.
    static_cast<TVariableDataArray&>(*element->Pstoredvariable).ArrayIndex().SetIndex(1);
    RunToEnd();
    EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
    EXPECT_EQ(V->Value().GetAsBinary(), c.Bits);
    EXPECT_EQ(V->Value().GetAsString(), c.Printed);
    EXPECT_EQ(A->ValueArray().GetAsBinary(1), c.Bits);
    single->Destroy();
    element->Destroy();
  }
}

// Worked trace of one run: C starts at 5, V = 5*0+1 = 1, Increment makes C 7, then V = 1+7 = 8.
// The second run gives 7 and 8 again only because C returns to 5 first. Without that reset it
// would end with C 9 and V 10.
TEST_F(CalculateRunTest, CounterRestartsWithEveryRun) {
  C->SetInitialValue("5");
  AddCalculate("C*0+1", V);
  TIncrementScript* inc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
  inc->SetIncrement(C, "2");
  AddCalculate("V+C", V);
  RunToEnd();
  EXPECT_EQ(Run.LastMessage(), "Experiment Complete");
  EXPECT_EQ(C->Value().GetAsString(), "7");
  EXPECT_EQ(V->Value().GetAsString(), "8");
  RunToEnd();
  EXPECT_EQ(C->Value().GetAsString(), "7") << "reset to 5 before the run, then incremented";
  EXPECT_EQ(V->Value().GetAsString(), "8");
}

} // namespace
} // namespace vork
