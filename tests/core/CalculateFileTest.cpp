// Calculate and Increment records through the experiment file and the block file: what is
// read back shows the same texts and computes the same values.

#include "HeadlessHost.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "files/ExperimentFiles.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

class CalculateFileTest : public ::testing::Test {
protected:
  CalculateFileTest() {
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Start", 10, 10));
    auto single = [&](const char* name, TExpAttType type, const char* initial) {
      auto* v = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(B, type, 1, name));
      v->SetInitialValue(initial);
      return v;
    };
    single("T", eatFLOAT, "30");
    TDataSingle* i = single("I", eatINTEGER, "4");
    single("STATUS", eatINTEGER, "4660");
    TDataSingle* count = single("COUNT", eatINTEGER, "5");
    TDataSingle* gain = single("GAIN", eatFLOAT, "0.1");
    // Read back, an array of any size holds its initial value again.
    auto* offset = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(B, eatFLOAT, 12, "OFFSET"));
    offset->SetInitialValue("2.5");

    AddCalculate("2*sin(t)+offset[i]", gain, false);
    TCalculateScript* element = AddCalculate("float(binary(status)&0x0f)", offset, true);
    static_cast<TVariableDataArray&>(*element->Pstoredvariable).ArrayIndex().SetIndexVariable(i);
    TCalculateScript* constant = AddCalculate("ln(gain)*-1", offset, true);
    static_cast<TVariableDataArray&>(*constant->Pstoredvariable).ArrayIndex().SetIndex(9);
    constant->SetCommentedOut(true);
    auto* inc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
    inc->SetIncrement(count, "3");
    auto* floatInc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
    floatInc->SetIncrement(gain, "0.1");
  }

  // Parses the text with the experiment's token list into an expression and a postfix form, builds
  // the evaluation list from the postfix, and hands both to the command together with the result
  // variable. The radians flag is fixed at parse time.
  TCalculateScript* AddCalculate(const std::string& text, TData* variable, bool radians) {
    auto* calc = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
    auto expression = std::make_unique<TMathExpression>(calc);
    auto list = std::make_unique<TVORKMathList>(calc);
    TVORKMathTokenList parser(&Files.Experiment());
    TMathPostfix postfix;
    parser.Parse(radians, text, *expression, postfix);
    list->Build(postfix);
    calc->SetCalculation(std::move(list), std::move(expression), variable);
    return calc;
  }

  // Texts of the commands of the first block, and what running them once leaves behind.
  static std::vector<std::string> Outcome(TExperiment& x) {
    std::vector<std::string> out;
    TBlock* block = x.Blocks().front();
    for (TScript* s : block->ScriptsInOrder()) {
      out.push_back(s->GetText() + (s->AbCommentedOut ? " (off)" : ""));
      EXPECT_TRUE(s->SetUpForRun());
    }
    for (TScript* s : block->ScriptsInOrder()) s->Execute();
    std::vector<TData*> all;
    x.AllVariables(all);
    for (TData* v : all) out.push_back(v->Name + "=" + v->GetValueString());
    return out;
  }

  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  TBlock* B = nullptr;
};

// The file is written before Outcome runs the commands, so it holds the starting values. Reading
// it back replaces the experiment, and running again must reproduce the same texts and values.
TEST_F(CalculateFileTest, ExperimentFileRoundTrip) {
  const std::string path = ::testing::TempDir() + "/calculate-roundtrip.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  const std::vector<std::string> before = Outcome(Files.Experiment());
  ASSERT_TRUE(Files.ReadExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  const std::vector<std::string> after = Outcome(Files.Experiment());
  EXPECT_EQ(after, before);
  EXPECT_EQ(before.front(), "Calculate(GAIN=2*sin(T)+OFFSET[I])");
  EXPECT_EQ(before[2], "Calculate(OFFSET[9]=ln(GAIN)*-1) (off)");
  // The amount 0.1 is held as a float, so its text shows the float's value to 15 significant
  // digits.
  EXPECT_EQ(before[4], "Increment GAIN by 0.100000001490116");
  EXPECT_TRUE(Host.User.Texts().empty()) << ::testing::PrintToString(Host.User.Texts());
}

// Saving a block file asks a question, which is answered Yes beforehand. NewExperiment clears
// everything, and the block is read back at position 0,0 before the same outcome is compared.
TEST_F(CalculateFileTest, BlockFileRoundTrip) {
  const std::string path = ::testing::TempDir() + "/calculate-roundtrip.blk";
  Host.User.Answer(TAnswer::Yes); // "Save Block Start?"
  ASSERT_TRUE(Files.SaveBlockFile(B, path)) << ::testing::PrintToString(Host.User.Texts());
  const std::vector<std::string> before = Outcome(Files.Experiment());
  Files.NewExperiment();
  ASSERT_NE(Files.ReadBlockFile(path, 0, 0), nullptr) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Outcome(Files.Experiment()), before);
}

} // namespace
} // namespace vork
