// Conditions: evaluation over the operand types, texts, the type-change answers, deletion
// of their variables and their records.

#include "VariableTestKit.h"
#include "base/Errors.h"
#include "values/Value.h"
#include "values/ValueArray.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddCommand;
using test::CommandCount;
using test::TCondUser;

// Every test shares one block and one condition command. Each Set...Condition call replaces the
// command's previous condition.
class ConditionTest : public ::testing::Test, public test::TVarFixture {
protected:
  TBlock* B = AddBlock("b");
  TCondUser* Cmd = AddCommand<TCondUser>(*B);
};

TEST_F(ConditionTest, EvaluatesOverEveryOperandPair) {
  struct Case {
    TExpAttType t1;
    const char* v1;
    TExpAttType t2; // eatNOTDEFINED: compare with the constant v2 instead of a variable
    const char* v2;
    TComparisonType op;
    bool expected;
  };
  // The cases cover integer against float, float against float, numeric constants, and text
  // compared by exact case.
  const Case cases[] = {
      {eatINTEGER, "3", eatFLOAT, "3.0", EQUAL, true},
      {eatINTEGER, "2", eatFLOAT, "2.5", LESSTHAN, true},
      {eatFLOAT, "2.5", eatINTEGER, "2", GREATERTHAN, true},
      {eatFLOAT, "2.5", eatINTEGER, "2", LESSEQUAL, false},
      {eatINTEGER, "7", eatINTEGER, "7", GREATEREQUAL, true},
      {eatINTEGER, "7", eatINTEGER, "8", GREATEREQUAL, false},
      // An integer meets a float exactly: 16777217 is not the single 16777216.
      {eatINTEGER, "16777217", eatFLOAT, "16777216", EQUAL, false},
      {eatFLOAT, "0.1", eatFLOAT, "0.1", EQUAL, true},
      {eatFLOAT, "0.1", eatNOTDEFINED, "0.1", EQUAL, true},
      {eatFLOAT, "0.1", eatNOTDEFINED, "0.10000001", LESSTHAN, true},
      {eatINTEGER, "-4", eatNOTDEFINED, "-4", LESSEQUAL, true},
      {eatINTEGER, "-4", eatNOTDEFINED, "-5", LESSTHAN, false},
      {eatSTRING, "abc", eatSTRING, "ABC", EQUAL, false},
      {eatSTRING, "abc", eatSTRING, "abc", EQUAL, true},
      {eatSTRING, "b", eatSTRING, "a", GREATERTHAN, false},
      {eatSTRING, "abc", eatNOTDEFINED, "abc", EQUAL, true},
      {eatSTRING, "abc", eatNOTDEFINED, "abd", EQUAL, false},
  };
  // n gives every case new names (a0, b0, a1 and so on), because all the variables are created in
  // the same block.
  int n = 0;
  for (const Case& c : cases) {
    // The trace prints the comparison as its integer value.
    SCOPED_TRACE(std::string(c.v1) + " " + std::to_string(c.op) + " " + c.v2);
    TDataSingle* a = Single(B, "a" + std::to_string(n), c.t1);
    a->Value().SetAsString(c.v1);
    if (c.t2 == eatNOTDEFINED) {
      // The constant is passed as text together with the variable and the operator.
      Cmd->SetConstantCondition(a, c.v2, c.op);
    } else {
      TDataSingle* b = Single(B, "b" + std::to_string(n), c.t2);
      b->Value().SetAsString(c.v2);
      Cmd->SetVariableCondition(a, b, c.op);
    }
    // Evaluation reads the values that SetAsString just stored in the variables.
    EXPECT_EQ(Cmd->EvaluateCondition(), c.expected);
    ++n;
  }
}

TEST_F(ConditionTest, TextsNameTheOperandsAndValuesShowThem) {
  TDataSingle* x = Single(B, "x", eatINTEGER);
  TDataSingle* s = Single(B, "s", eatSTRING);
  TDataArray* a = Array(B, "a", eatFLOAT);
  x->Value().SetAsString("4");
  Cmd->SetVariableCondition(a, x, GREATEREQUAL);
  // The index variable is set after the condition is built, and the text then shows a[x].
  static_cast<TVariableDataArray&>(*Cmd->ACondition->AVariable1).ArrayIndex().SetIndexVariable(x);
  EXPECT_EQ(Cmd->AExpNode->Text(), "If a[x]>=x");
  // This sets element 4 of a. Because x holds 4, a[x] reads 2.50, the value text shows "2.50>=4",
  // and 2.5 >= 4 evaluates false.
  a->ValueArray().SetAsString("2.50", 4);
  EXPECT_EQ(Cmd->ACondition->GetValueText(), "2.50>=4");
  EXPECT_FALSE(Cmd->EvaluateCondition());
  // Replacing a variable condition by a constant one, and renaming, reach the text.
  Cmd->SetConstantCondition(s, "on", EQUAL);
  // The new constant condition releases a and x, which the counts below confirm.
  EXPECT_EQ(Cmd->AExpNode->Text(), "If s==\"on\"");
  s->Rename("state");
  // The text follows the renamed variable, so it is built from the variable rather than stored as
  // a copy.
  EXPECT_EQ(Cmd->AExpNode->Text(), "If state==\"on\"");
  // s was never given a value, so only the operator and the constant appear.
  EXPECT_EQ(Cmd->ACondition->GetValueText(), "==on");
  EXPECT_EQ(a->UseCount(), 0);
  EXPECT_EQ(x->UseCount(), 0);
  // After clearing, the text is "none", s is released, and evaluation gives false.
  Cmd->ClearCondition();
  EXPECT_EQ(Cmd->AExpNode->Text(), "none");
  EXPECT_EQ(s->UseCount(), 0);
  EXPECT_FALSE(Cmd->EvaluateCondition());
}

TEST_F(ConditionTest, ConstantFollowsTypeChanges) {
  TDataSingle* v = Single(B, "v", eatINTEGER);
  Cmd->SetConstantCondition(v, "3", LESSTHAN);
  // An integer constant can follow a float variable without a question.
  EXPECT_TRUE(v->SetDataType(eatFLOAT));
  EXPECT_TRUE(Texts().empty());
  ASSERT_EQ(CommandCount(*B), 1);
  auto& constant = *static_cast<TConditionConstant&>(*Cmd->ACondition).AConstant2;
  EXPECT_EQ(constant.AExpAttType, eatFLOAT);

  Cmd->SetConstantCondition(v, "2.7", LESSTHAN);
  const std::string question = "You have changed the type to integer.  The old value was the float value 2.7 the new "
                               "value will have to be 2.  Do you wish to use the new value.\rSelecting No will delete "
                               "the command.";
  Host.User.Answer(TAnswer::Yes);
  // With Yes, the constant 2.7 becomes 2 for the integer type, and the command's text shows "If
  // v<2".
  EXPECT_TRUE(v->SetDataType(eatINTEGER));
  ASSERT_EQ(Texts(), std::vector<std::string>{question});
  EXPECT_EQ(Cmd->AExpNode->Text(), "If v<2");
  EXPECT_EQ(constant.AExpAttType, eatINTEGER);

  EXPECT_TRUE(v->SetDataType(eatFLOAT));
  Cmd->SetConstantCondition(v, "2.7", LESSTHAN);
  Host.User.Answer(TAnswer::No);
  // With No, the command is deleted and v is released. The type change itself still returns true.
  EXPECT_TRUE(v->SetDataType(eatINTEGER));
  EXPECT_EQ(CommandCount(*B), 0);
  EXPECT_EQ(v->UseCount(), 0);
}

TEST_F(ConditionTest, TextConstantThatIsNoNumberMakesTheChangeAQuestion) {
  TDataSingle* v = Single(B, "v", eatSTRING);
  Cmd->SetConstantCondition(v, "abc", EQUAL);
  Host.User.Answer(TAnswer::No);
  // "abc" cannot become an integer. Answering No refuses the change, so SetDataType returns false
  // and the command stays.
  EXPECT_FALSE(v->SetDataType(eatINTEGER));
  EXPECT_EQ(CommandCount(*B), 1);
  Host.User.Answer(TAnswer::Yes);
  // Answering Yes makes the change and deletes the command instead.
  EXPECT_TRUE(v->SetDataType(eatINTEGER));
  EXPECT_EQ(CommandCount(*B), 0);
}

TEST_F(ConditionTest, NumericVariablesAskAboutEqualOnly) {
  TDataSingle* x = Single(B, "x", eatINTEGER);
  TDataSingle* y = Single(B, "y", eatINTEGER);
  TCondUser* greater = AddCommand<TCondUser>(*B);
  // The GREATERTHAN command on the same pair is not asked about. Only the EQUAL command raises the
  // one warning.
  greater->SetVariableCondition(x, y, GREATERTHAN);
  Cmd->SetVariableCondition(x, y, EQUAL);
  Host.User.Answer(TAnswer::No);
  EXPECT_TRUE(y->SetDataType(eatFLOAT));
  ASSERT_EQ(Host.User.Shown().size(), 1u);
  EXPECT_EQ(Host.User.Shown()[0].Title, "VORK Warning");
  EXPECT_EQ(Host.User.Shown()[0].Text, "x is of type Integer and y is of type Float.  These values may never be "
                                       "equal\r.Do you wish to do this?  Selecting No will cause the command to be "
                                       "deleted.");
  // Answering No deleted only the Equal command; the Greater Than command is the one left.
  ASSERT_EQ(CommandCount(*B), 1);
  EXPECT_EQ(B->FirstScript(), greater);
}

TEST_F(ConditionTest, TextAgainstNumberIsAskedBeforeTheCommandGoes) {
  TDataSingle* x = Single(B, "x", eatINTEGER);
  TDataSingle* y = Single(B, "y", eatFLOAT);
  Cmd->SetVariableCondition(x, y, LESSTHAN);
  // The comparison could not survive y becoming text: the change is a question first.
  Host.User.Answer(TAnswer::No);
  // Text against a number: No keeps the old type and the command, and SetDataType returns false.
  EXPECT_FALSE(y->SetDataType(eatSTRING));
  EXPECT_EQ(CommandCount(*B), 1);
  Host.User.Answer(TAnswer::Yes);
  // Yes changes y to text, deletes the command and releases x.
  EXPECT_TRUE(y->SetDataType(eatSTRING));
  EXPECT_EQ(CommandCount(*B), 0);
  EXPECT_EQ(x->UseCount(), 0);
}

TEST_F(ConditionTest, SameArrayOnBothSidesFollowsTogether) {
  TDataArray* a = Array(B, "a", eatINTEGER);
  Cmd->SetVariableCondition(a, a, LESSTHAN);
  auto& cond = static_cast<TConditionVariable&>(*Cmd->ACondition);
  // The two sides use different indices (0 and 1) of the one array.
  static_cast<TVariableDataArray&>(*cond.AVariable1).ArrayIndex().SetIndex(0);
  static_cast<TVariableDataArray&>(*cond.AVariable2).ArrayIndex().SetIndex(1);
  // Both sides change type together, so they stay comparable. No question is asked, the command
  // survives, and the use count stays 2.
  EXPECT_TRUE(a->SetDataType(eatSTRING));
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(CommandCount(*B), 1);
  EXPECT_EQ(a->UseCount(), 2);
}

TEST_F(ConditionTest, DeletedVariableTakesIfButDecisionOnlyLosesItsCondition) {
  TDataSingle* x = Single(B, "x", eatINTEGER);
  TDataArray* a = Array(B, "a", eatINTEGER);
  // The second argument true gives the Decision kind of command, which the later checks treat
  // differently from the If.
  TCondUser* decision = AddCommand<TCondUser>(*B, true);
  decision->SetVariableCondition(a, x, EQUAL);
  // x is the Decision's array index and is also the If's constant operand.
  static_cast<TVariableDataArray&>(*decision->ACondition->AVariable1).ArrayIndex().SetIndexVariable(x);
  Cmd->SetConstantCondition(x, "1", EQUAL);
  Host.User.Answer(TAnswer::Yes);
  // The Yes answer is primed for the question ConfirmDelete may ask before x is destroyed.
  ASSERT_TRUE(x->ConfirmDelete());
  x->Destroy();
  // Deleting x removed the If command. The Decision remains without a condition, and a is
  // released.
  ASSERT_EQ(CommandCount(*B), 1);
  EXPECT_EQ(B->FirstScript(), decision);
  EXPECT_FALSE(decision->HasCondition());
  EXPECT_EQ(decision->AExpNode->Text(), "none");
  EXPECT_EQ(a->UseCount(), 0);

  // A type change the Decision cannot follow also costs it only its condition.
  TDataSingle* s = Single(B, "s", eatSTRING);
  decision->SetConstantCondition(s, "word", EQUAL);
  Host.User.Answer(TAnswer::Yes);
  // The constant "word" cannot follow the change to integer. The Decision loses only its
  // condition, and the block still holds one command.
  EXPECT_TRUE(s->SetDataType(eatINTEGER));
  EXPECT_EQ(CommandCount(*B), 1);
  EXPECT_FALSE(decision->HasCondition());
}

// The saved experiment mixes variables across two blocks: initial values, an index variable, a
// constant index 19 into a 20-element array, and a Decision without a condition. It is read back
// into a fresh experiment with its own host.
TEST_F(ConditionTest, RecordsRoundTrip) {
  TBlock* other = AddBlock("other");
  TDataSingle* x = Single(B, "x", eatINTEGER);
  TDataSingle* f = Single(other, "f", eatFLOAT);
  TDataSingle* s = Single(B, "s", eatSTRING);
  TDataArray* a = Array(other, "a", eatFLOAT, 20);
  x->SetInitialValue("4");
  f->SetInitialValue("1.50");
  s->SetInitialValue("on");
  a->SetInitialValue("2.5");
  Cmd->SetVariableCondition(a, f, GREATERTHAN);
  static_cast<TVariableDataArray&>(*Cmd->ACondition->AVariable1).ArrayIndex().SetIndexVariable(x);
  AddCommand<TCondUser>(*B)->SetConstantCondition(s, "on", EQUAL);
  AddCommand<TCondUser>(*other)->SetConstantCondition(f, "1.5", LESSEQUAL);
  TCondUser* constIndex = AddCommand<TCondUser>(*other, true);
  constIndex->SetVariableCondition(x, a, LESSTHAN);
  static_cast<TVariableDataArray&>(*static_cast<TConditionVariable&>(*constIndex->ACondition).AVariable2)
      .ArrayIndex()
      .SetIndex(19);
  AddCommand<TCondUser>(*other, true); // a Decision without a condition
  const std::string path = TempPath("conditions.bin");
  WriteExperiment(*X, path);
  // Lists the command texts block by block, each block's commands in script order.
  auto texts = [](TExperiment& experiment) {
    std::vector<std::string> out;
    for (TBlock* b : experiment.Blocks())
      for (TScript* sc : b->ScriptsInOrder()) out.push_back(sc->GetText());
    return out;
  };
  const std::vector<std::string> before = texts(*X);
  // B's two commands come before other's three.
  EXPECT_EQ(before, (std::vector<std::string>{"If a[x]>f", "If s==\"on\"", "If f<=1.5", "If x<a[19]", "none"}));

  test::TVarHost host2;
  TExperiment copy(host2);
  ReadExperiment(copy, path);
  EXPECT_EQ(texts(copy), before);
  std::vector<TData*> all;
  copy.AllVariables(all);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->AExpAttNode->Text(), "Start Block: x"); // variables keep their blocks
  // x is used twice: as the first command's index and as the left side of constIndex.
  EXPECT_EQ(all[0]->UseCount(), 2);
  EXPECT_EQ(all[3]->GetSize(), 20);
  EXPECT_EQ(all[3]->GetInitialValueText(), "2.5");
  // A loaded array of any size holds its initial value.
  std::string twenty = "2.5";
  // Builds "2.5,2.5,…" with twenty entries, one per element.
  for (int i = 1; i < 20; ++i) twenty += ",2.5";
  EXPECT_EQ(all[3]->GetValueString(), twenty);
  auto* first = dynamic_cast<TCondUser*>(copy.Blocks()[0]->FirstScript());
  ASSERT_TRUE(first);
  // x loads with initial value 4, so a[x] reads element 4.
  EXPECT_TRUE(first->EvaluateCondition()); // a[4] = 2.5 > f = 1.5
  // The read raised no message for the user.
  EXPECT_TRUE(host2.User.Texts().empty());
}

// Bytes of a condition part: has-condition, type, single reference id, comparison, then the
// constant (text, type).
std::string ConditionPart(std::int32_t conditionType, std::int32_t comparison, const std::string& constant,
                          std::int32_t constantType) {
  // The bytes follow the order listed in the comment above.
  std::string bytes;
  auto int32 = [&bytes](std::int32_t v) {
    // Writes the value little-endian, low byte first; 100, for example, becomes 0x64, 0, 0, 0.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  };
  bytes.push_back(1);
  int32(conditionType);
  bytes.push_back(0);
  int32(100);
  int32(comparison);
  // The length counts the terminating zero byte appended after the text, so "2.5" is written with
  // length 4.
  int32(static_cast<std::int32_t>(constant.size() + 1));
  bytes += constant;
  bytes.push_back(0);
  int32(constantType);
  return bytes;
}

// Only the first and last rows are accepted. Comparison 5 or -1, condition type 2, constant type
// 7, "x" under type 1, and an empty constant under type 0 are all read errors.
TEST_F(ConditionTest, MalformedConditionPartsAreReadErrors) {
  struct Case {
    std::int32_t conditionType, comparison;
    const char* constant;
    std::int32_t constantType;
    bool ok;
  } const cases[] = {
      {1, 4, "3", 1, true},  {1, 5, "3", 1, false}, {1, -1, "3", 1, false}, {2, 0, "3", 1, false},
      {1, 0, "x", 1, false}, {1, 0, "", 0, false},  {1, 0, "3", 7, false},  {1, 0, "2.5", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.conditionType) + "/" + std::to_string(c.comparison) + "/" + c.constant);
    TReadFile r = TReadFile::FromBytes(ConditionPart(c.conditionType, c.comparison, c.constant, c.constantType));
    TCondUser* cmd = AddCommand<TCondUser>(*B);
    if (c.ok) {
      EXPECT_NO_THROW(cmd->ReadConditionPart(r));
      // An accepted part leaves exactly one entry in the reader's variable list.
      EXPECT_EQ(r.VariableList().size(), 1u);
    } else {
      EXPECT_THROW(cmd->ReadConditionPart(r), EReadError);
    }
    // Each row gets its own command, which is destroyed before the next row.
    cmd->Destroy();
  }
}

} // namespace
} // namespace vork
