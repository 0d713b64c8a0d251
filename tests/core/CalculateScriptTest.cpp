// The Calculate command: storing through text, the element chosen at run time, its texts
// and traces, type changes and deletions of its variables, its record and its copy.

#include "ExpressionTestKit.h"
#include "base/Errors.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "values/NumberText.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace vork {
namespace {

using test::ExpressionFixture;

class CalculateTest : public ExpressionFixture {
protected:
  // True while the command is still among B's commands; used to see which type changes and
  // deletions removed a command.
  bool Alive(TScript* script) {
    const auto all = B->ScriptsInOrder();
    return std::find(all.begin(), all.end(), script) != all.end();
  }
};

// An integer result is truncated toward zero: 7/2 = 3.5 gives 3, and -3.5 gives -3. In a float,
// 1/3 keeps float precision and is written in fixed notation with 15 decimals.
TEST_F(CalculateTest, ResultReachesTheVariableThroughItsText) {
  TCalculateScript* toInt = AddCalculate("7/2", N);
  toInt->Execute();
  EXPECT_EQ(N->Value().GetAsString(), "3");
  TCalculateScript* negative = AddCalculate("-7/2", N);
  negative->Execute();
  EXPECT_EQ(N->Value().GetAsString(), "-3");

  AddCalculate("7/2", F)->Execute();
  EXPECT_EQ(F->Value().GetAsString(), "3.5");
  AddCalculate("1/3", F)->Execute();
  auto& value = static_cast<TValueFloat&>(F->Value());
  EXPECT_EQ(value.GetValue(), 1.0f / 3.0f);
  EXPECT_EQ(value.GetDecimals(), 15);
  EXPECT_EQ(value.GetAsString(), "0.333333300000000") << "fixed notation keeps 7 significant digits";
}

TEST_F(CalculateTest, ArrayElementIsChosenWhenTheCommandRuns) {
  TCalculateScript* calc = AddCalculate("F*2", OFFSET);
  static_cast<TVariableDataArray&>(*calc->Pstoredvariable).ArrayIndex().SetIndexVariable(I);
  EXPECT_EQ(calc->GetText(), "Calculate(OFFSET[I]=F*2)");
  calc->Execute();
  EXPECT_EQ(OFFSET->ValueArray().GetAsString(4), "3");
  I->Value().SetAsString("9");
  calc->Execute();
  EXPECT_EQ(OFFSET->ValueArray().GetAsString(9), "3");
  I->Value().SetAsString("10");
  try {
    calc->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Index 10 is out of bounds.");
  }
}

// The expression is stored normalised: lower-case f becomes F and spaces are dropped. The node
// text follows a rename without rebuilding the command.
TEST_F(CalculateTest, TextShowsCurrentNamesAndTheNormalisedExpression) {
  TCalculateScript* calc = AddCalculate("f + 1", A);
  static_cast<TVariableDataArray&>(*calc->Pstoredvariable).ArrayIndex().SetIndex(2);
  EXPECT_EQ(calc->GetText(), "Calculate(A[2]=F+1)");
  EXPECT_EQ(calc->AExpNode->Text(), "Calculate(A[2]=F+1)");
  F->Rename("Gain");
  EXPECT_EQ(calc->AExpNode->Text(), "Calculate(A[2]=Gain+1)");
  calc->Execute();
  EXPECT_EQ(A->ValueArray().GetAsString(2), "2") << "1.5+1 stored in an integer element";
  EXPECT_EQ(calc->GetResultData(), A);
  EXPECT_EQ(calc->GetSecondResultData(), nullptr);
}

// The trace shows the expression with current values substituted, then the result. A commented-out
// command only traces, with a "Comment" prefix, and stores nothing.
TEST_F(CalculateTest, TracesAndCommentedOut) {
  TCalculateScript* calc = AddCalculate("T*2+OFFSET[I]", F);
  std::vector<std::string> lines;
  calc->ExecuteLogged(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"(30*2+2.5)", "62.5"}));

  calc->SetCommentedOut(true);
  F->Value().SetAsString("0");
  lines.clear();
  calc->ExecuteLogged(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Comment (30*2+2.5)"});
  calc->Execute();
  EXPECT_EQ(F->Value().GetAsString(), "0") << "nothing evaluated";

  // An index outside the array: the commented-out line still only traces, the live one fails.
  I->Value().SetAsString("99");
  lines.clear();
  calc->ExecuteLogged(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Comment (30*2+OFFSET[I])"});
  calc->SetCommentedOut(false);
  lines.clear();
  try {
    calc->ExecuteLogged(lines);
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Index 99 is out of bounds.");
  }
}

// When evaluation fails, F keeps its earlier value 7. A result of 6000000000 does not fit a 32-bit
// integer, so storing it into N fails too.
TEST_F(CalculateTest, AnErrorStoresNothing) {
  TCalculateScript* calc = AddCalculate("1/Z", F);
  F->Value().SetAsString("7");
  EXPECT_THROW(calc->Execute(), EExperimentError);
  EXPECT_EQ(F->Value().GetAsString(), "7");
  // A result the variable cannot take: an integer beyond 32 bits.
  TCalculateScript* big = AddCalculate("3000000000*2", N);
  EXPECT_THROW(big->Execute(), EExperimentError);
}

// Changing N between numeric types keeps both commands without asking. Changing it to text asks
// first: No refuses the change, and Yes removes both the command that stores into N and the one
// that reads it.
TEST_F(CalculateTest, TypeChangesAndDeletionOfItsVariables) {
  TCalculateScript* stored = AddCalculate("T+1", N);
  TCalculateScript* reads = AddCalculate("N+F", Z);
  // A numeric change keeps both commands, without a question.
  ASSERT_TRUE(N->SetDataType(eatFLOAT));
  EXPECT_TRUE(Alive(stored));
  EXPECT_TRUE(Alive(reads));
  EXPECT_TRUE(Host.User.Shown().empty());
  // Text: asked first; No keeps everything.
  Host.User.Answer(TAnswer::No);
  EXPECT_FALSE(N->SetDataType(eatSTRING));
  EXPECT_TRUE(Alive(stored) && Alive(reads));
  Host.User.Answer(TAnswer::Yes);
  EXPECT_TRUE(N->SetDataType(eatSTRING));
  EXPECT_FALSE(Alive(stored));
  EXPECT_FALSE(Alive(reads));
  // Deleting a variable of the expression deletes the command.
  TCalculateScript* third = AddCalculate("F+1", Z);
  // Destroying a variable the expression reads removes the command as well.
  F->Destroy();
  EXPECT_FALSE(Alive(third));
}

// N, written by the command, may not be made read-only; T, only read, may.
TEST_F(CalculateTest, OnlyTheStoredVariableIsWritten) {
  TCalculateScript* calc = AddCalculate("T+1", N);
  EXPECT_FALSE(N->CanSetAsReadOnly());
  EXPECT_TRUE(T->CanSetAsReadOnly());
  EXPECT_TRUE(calc->WritesVariable(calc->Pstoredvariable.get()));
  EXPECT_TRUE(calc->CanAcceptType(calc->Pstoredvariable.get(), eatINTEGER));
  EXPECT_FALSE(calc->CanAcceptType(calc->Pstoredvariable.get(), eatSTRING));
}

// Moving the result from one array to another keeps the index, while moving it to a single drops
// the index. Each switch releases the variable left behind, so both arrays end with a use count of
// 0.
TEST_F(CalculateTest, SetStoredDataSwitchesBetweenSingleAndArray) {
  TCalculateScript* calc = AddCalculate("1", N);
  calc->SetStoredData(A);
  ASSERT_TRUE(calc->Pstoredvariable->IsArray());
  static_cast<TVariableDataArray&>(*calc->Pstoredvariable).ArrayIndex().SetIndex(1);
  calc->SetStoredData(OFFSET);
  EXPECT_EQ(calc->Pstoredvariable->GetDisplayName(), "OFFSET[1]") << "an array reference keeps its index";
  calc->SetStoredData(F);
  EXPECT_FALSE(calc->Pstoredvariable->IsArray());
  EXPECT_EQ(A->UseCount(), 0);
  EXPECT_EQ(OFFSET->UseCount(), 0);
}

// The copy is pasted into a new command, and the original is destroyed before the pasted one runs,
// so nothing is shared. Radians survive the copy: 2*sin(0)+2.5 is 2.5, stored as 2 in the integer
// array.
TEST_F(CalculateTest, CopyRebuildsAnIndependentCommand) {
  TCalculateScript* calc = AddCalculate("2*SIN(T)+OFFSET[I]", A, true);
  static_cast<TVariableDataArray&>(*calc->Pstoredvariable).ArrayIndex().SetIndexVariable(N);
  auto copy = calc->MakeCopyScript();
  copy->Enable();
  auto* pasted = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
  pasted->SetUp(*copy);
  EXPECT_EQ(pasted->GetText(), calc->GetText());
  calc->Destroy();
  T->Value().SetAsString("0");
  N->Value().SetAsString("1");
  pasted->Execute();
  EXPECT_EQ(A->ValueArray().GetAsString(1), "2") << "radians kept: 2*sin(0)+2.5 truncated";

  // Deleting a variable the copy names makes the copy unusable.
  auto* copyCalc = static_cast<TCopyCalculate*>(copy.get());
  EXPECT_FALSE(copyCalc->Disabled);
  T->Destroy();
  EXPECT_TRUE(copyCalc->Disabled);
  EXPECT_FALSE(Alive(pasted));
}

// A command may be dropped only into its own block; another block or no block is refused.
TEST_F(CalculateTest, CanDropOnlyInItsOwnBlock) {
  TCalculateScript* calc = AddCalculate("1", N);
  TBlock* other = X.AddBlock(X.Diagram().AddBlock("other", 50, 50));
  EXPECT_TRUE(calc->CanDropAt(B, nullptr));
  EXPECT_FALSE(calc->CanDropAt(other, nullptr));
  EXPECT_FALSE(calc->CanDropAt(nullptr, nullptr));
}

// A record read back holds only pending references. VerifyRead refuses it until the references are
// bound. Binding just the stored variable moves the failure on to the expression's operands.
TEST_F(CalculateTest, RecordNeedsItsVariables) {
  TCalculateScript* calc = AddCalculate("T+A[I]", OFFSET);
  static_cast<TVariableDataArray&>(*calc->Pstoredvariable).ArrayIndex().SetIndex(3);
  const std::string path = ::testing::TempDir() + "/calculate-record.bin";
  {
    TWriteFile writer(path);
    calc->WriteScript(writer);
    writer.Commit();
  }
  auto* loaded = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
  TReadFile reader(path);
  reader.Version = VORKVersion.CurrentVersion();
  loaded->ReadScript(reader);
  EXPECT_TRUE(reader.AtEnd());
  // Nothing bound the references: the load is refused.
  try {
    loaded->VerifyRead();
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Calculate script variable or variable data not defined...aborting read");
  }
  for (TVariable* ref : std::vector<TVariable*>(reader.VariableList())) {
    if (ref == loaded->Pstoredvariable.get()) ref->ResolveReference(OFFSET, ref->PendingID);
  }
  try {
    loaded->VerifyRead();
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Calculate script integer operand not defined...Aborting read");
  }
}

// A hand-built record whose only entry is a variable operand for the whole array A, with neither a
// fixed nor a variable index. It is still refused once every reference has been bound.
TEST_F(CalculateTest, AWholeArrayInAnExpressionIsARefusedRecord) {
  const std::string path = ::testing::TempDir() + "/calculate-whole-array.bin";
  {
    TWriteFile w(path);
    w.WriteInt32(100); // the command's id
    w.WriteByte(0);
    w.WriteInt32(0);   // no text pieces
    w.WriteInt32(1);   // one entry: the variable operand A with neither index kind
    w.WriteInt32(vorkmtOPERAND);
    w.WriteInt32(ocVARIABLE);
    w.WriteByte(1);
    w.WriteInt32(150);
    w.WriteByte(0);
    w.WriteByte(0);
    w.WriteByte(0); // stored into a single variable
    w.WriteInt32(151);
    w.Commit();
  }
  auto* loaded = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
  TReadFile reader(path);
  reader.Version = VORKVersion.CurrentVersion();
  loaded->ReadScript(reader);
  for (TVariable* ref : std::vector<TVariable*>(reader.VariableList())) {
    ref->ResolveReference(A, 150);
    ref->ResolveReference(N, 151);
  }
  try {
    loaded->VerifyRead();
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Calculate script integer operand not defined...Aborting read");
  }
}

TEST_F(CalculateTest, BrokenRecordsAreReadErrors) {
  // Each record starts with the id 100 and a byte, then the body under test. Reading it must throw
  // EFilerError. The command is destroyed afterwards, so B does not collect broken commands.
  auto record = [&](const std::function<void(TWriteFile&)>& fill) {
    const std::string path = ::testing::TempDir() + "/calculate-broken.bin";
    TWriteFile writer(path);
    writer.WriteInt32(100); // the command's id
    writer.WriteByte(0);
    fill(writer);
    writer.Commit();
    auto* loaded = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
    TReadFile reader(path);
    reader.Version = VORKVersion.CurrentVersion();
    EXPECT_THROW(loaded->ReadScript(reader), EFilerError);
    loaded->Destroy();
  };
  record([](TWriteFile& w) { w.WriteInt32(-1); });                          // piece count
  record([](TWriteFile& w) { w.WriteInt32(0); w.WriteInt32(1); w.WriteInt32(7); w.WriteInt32(0); }); // bad type
  record([](TWriteFile& w) { w.WriteInt32(0); w.WriteInt32(1); w.WriteInt32(0); w.WriteInt32(99); }); // bad operator
  record([](TWriteFile& w) { w.WriteInt32(0); w.WriteInt32(1); w.WriteInt32(1); w.WriteInt32(99); }); // bad operand
  record([](TWriteFile& w) { w.WriteInt32(0); w.WriteInt32(1); w.WriteInt32(0); w.WriteInt32(opADD); }); // no operands
  record([](TWriteFile& w) { w.WriteInt32(0); w.WriteInt32(0); });          // empty list
  record([](TWriteFile& w) { w.WriteInt32(0); w.WriteInt32(1000000); });    // count beyond the file
  // Functions nested beyond the bound.
  record([](TWriteFile& w) {
    w.WriteInt32(0);
    for (int k = 0; k < 200; ++k) {
      w.WriteInt32(1);
      w.WriteInt32(vorkmtOPERAND);
      w.WriteInt32(ocABS);
    }
    for (int k = 0; k < 8; ++k) w.WriteInt32(0);
  });
}

} // namespace
} // namespace vork

namespace vork {
namespace {

// The store without text must leave exactly what the text route leaves.
TEST_F(CalculateTest, DirectStoreMatchesTheTextRoute) {
  // Compares StoreResultNumber with storing the same number through its 15-digit text, for
  // integer, float and array element targets.
  TDataSingle* intFast = Single("IFAST", eatINTEGER, "0");
  TDataSingle* intText = Single("ITEXT", eatINTEGER, "0");
  TDataSingle* floatFast = Single("FFAST", eatFLOAT, "0");
  TDataSingle* floatText = Single("FTEXT", eatFLOAT, "0");
  TDataArray* arrayFast = Array("AFAST", eatINTEGER, 10);
  TDataArray* arrayText = Array("ATEXT", eatINTEGER, 10);
  TVariableDataSingle refIntFast(nullptr, intFast), refIntText(nullptr, intText);
  TVariableDataSingle refFloatFast(nullptr, floatFast), refFloatText(nullptr, floatText);
  TVariableDataArray refArrayFast(nullptr, arrayFast), refArrayText(nullptr, arrayText);
  refArrayFast.ArrayIndex().SetIndex(3);
  refArrayText.ArrayIndex().SetIndex(3);

  // Hand-picked values cover signed zero, fractions, the edges of the 32-bit integer range, huge
  // values and the smallest denormal.
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.5f, 3.7f, -3.7f, 1.0f / 3.0f, 1e-5f, 1e-6f,
                               123456.789f, 1e14f, 1e15f, 1e16f, 2147483520.0f, 2147483648.0f, -2147483648.0f,
                               -2147483904.0f, 1e30f, 3.4e38f, 1.4e-45f};
  std::uint32_t bits = 12345;
  for (int k = 0; k < 3000; ++k) {
    // A linear congruential step; each set of bits is read as a float (non-finite ones are
    // skipped) and also, shifted, as an integer-valued float.
    bits = bits * 1664525u + 1013904223u;
    const float v = std::bit_cast<float>(bits);
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(static_cast<float>(static_cast<std::int32_t>(bits) >> (k % 31)));
  }
  for (float v : values) {
    SCOPED_TRACE(::testing::PrintToString(v));
    const std::string text = FormatGeneral(v, 15);
    // If the text route refuses the number, the direct store must decline it as well. If the
    // direct store declines a number the text route takes, the text is stored instead. Either way
    // both targets must then read the same, in plain and in scientific form.
    auto same = [&](TVariableData& fast, TVariableData& slow) {
      bool slowFailed = false;
      try {
        slow.SetAsString(text);
      } catch (const EExperimentError&) {
        slowFailed = true;
      }
      const bool stored = StoreResultNumber(fast, v);
      if (slowFailed) {
        EXPECT_FALSE(stored) << "the direct store took what the text route refuses";
        return;
      }
      if (!stored) fast.SetAsString(text);
      EXPECT_EQ(fast.GetAsString(), slow.GetAsString());
      EXPECT_EQ(fast.GetFormattedString(ntSCIENTIFIC, 12), slow.GetFormattedString(ntSCIENTIFIC, 12));
    };
    same(refIntFast, refIntText);
    same(refFloatFast, refFloatText);
    same(refArrayFast, refArrayText);
  }
}

} // namespace
} // namespace vork
