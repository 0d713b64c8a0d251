// The Increment command: the loop counter that every run resets, its amount in the
// variable's type, its texts and traces, type changes and its record.

#include "ExpressionTestKit.h"
#include "base/Errors.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vork {
namespace {

using test::ExpressionFixture;

class IncrementTest : public ExpressionFixture {
protected:
  bool Alive(TScript* script) {
    const auto all = B->ScriptsInOrder();
    return std::find(all.begin(), all.end(), script) != all.end();
  }
};

// SetUpForRun resets N from 100 back to 5 and links the first Increment to the one after it.
TEST_F(IncrementTest, CountsFromTheInitialValueEveryRun) {
  N->SetInitialValue("5");
  TIncrementScript* inc = AddIncrement(N, "2");
  TIncrementScript* second = AddIncrement(N, "0");
  N->Value().SetAsString("100");
  ASSERT_TRUE(inc->SetUpForRun());
  EXPECT_EQ(N->Value().GetAsString(), "5");
  EXPECT_EQ(inc->Pnextscript, second);
  std::vector<std::string> seen;
  // Each Execute adds the amount to the current value, not to the initial one, so three runs from
  // 5 in steps of 2 give 7, 9 and 11.
  for (int k = 0; k < 3; ++k) {
    inc->Execute();
    seen.push_back(N->Value().GetAsString());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"7", "9", "11"}));
  // Every Increment on the variable resets it when a run is prepared.
  ASSERT_TRUE(second->SetUpForRun());
  EXPECT_EQ(N->Value().GetAsString(), "5");
  // Without an initial value the counter starts at zero.
  N->SetInitialValue("");
  inc->SetUpForRun();
  EXPECT_EQ(N->Value().GetAsString(), "0");
}

TEST_F(IncrementTest, AmountTakesTheVariablesType) {
  // N is an integer, so the text 2.9 is cut to 2, not rounded to 3; the float F keeps 0.1 as the
  // nearest single-precision value, which its text prints with fifteen significant digits.
  TIncrementScript* intInc = AddIncrement(N, "2.9");
  EXPECT_EQ(intInc->GetText(), "Increment N by 2");
  TIncrementScript* floatInc = AddIncrement(F, "0.1");
  EXPECT_EQ(floatInc->GetText(), "Increment F by 0.100000001490116");
  floatInc->SetUpForRun();
  floatInc->Execute();
  // After one step F equals the float 0.1f exactly, so the amount a run adds is that float and not
  // a double.
  EXPECT_EQ(static_cast<TValueFloat&>(F->Value()).GetValue(), 0.1f);
  // Bad text keeps the amount and reports the value's own message.
  try {
    intInc->SetIncrement(N, "abc");
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "The value is not an integer. Value is abc\rBinary value:  61 62 63h.");
  }
  // The amount is still 2, the cut-down 2.9 from the start, after abc was refused.
  EXPECT_EQ(intInc->GetIncrementText(), "2");
}

TEST_F(IncrementTest, TracesAndCommentedOut) {
  TIncrementScript* inc = AddIncrement(N, "3");
  N->Value().SetAsString("4");
  std::vector<std::string> lines;
  // The logged run writes the sum as old value plus amount and then the result, so 4+3 gives 7.
  inc->ExecuteLogged(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"N=4+3", "Current value of N=7"}));
  // When commented out, both the logged and the plain run leave N at 7, and the log holds only the
  // command's text wrapped in Comment(...).
  inc->SetCommentedOut(true);
  lines.clear();
  inc->ExecuteLogged(lines);
  inc->Execute();
  EXPECT_EQ(lines, std::vector<std::string>{"Comment(Increment N by 3)"});
  EXPECT_EQ(N->Value().GetAsString(), "7");
}

TEST_F(IncrementTest, TypeChangesConvertTheAmountOrDeleteTheCommand) {
  TIncrementScript* inc = AddIncrement(F, "2.5");
  // Float to integer keeps the Increment and cuts its amount from 2.5 to 2.
  ASSERT_TRUE(F->SetDataType(eatINTEGER));
  ASSERT_TRUE(Alive(inc));
  EXPECT_EQ(inc->GetText(), "Increment F by 2");
  // Back to float, the amount stays 2 because the lost fraction does not return, but its value
  // object now has the float type.
  ASSERT_TRUE(F->SetDataType(eatFLOAT));
  EXPECT_EQ(inc->GetText(), "Increment F by 2");
  EXPECT_EQ(inc->Pvalue->GetDataType(), eatFLOAT);
  inc->SetUpForRun();
  inc->Execute();
  EXPECT_EQ(F->Value().GetAsString(), "2");
  // The change to a string type asks the user, and the queued Yes lets it go ahead, which removes
  // the Increment from B.
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(F->SetDataType(eatSTRING));
  EXPECT_FALSE(Alive(inc));
}

TEST_F(IncrementTest, WritesItsVariableAndTextWithoutOne) {
  TIncrementScript* inc = AddIncrement(N, "1");
  // A variable that an Increment writes cannot be made read-only, and the command reports N as the
  // data it produces.
  EXPECT_FALSE(N->CanSetAsReadOnly());
  EXPECT_EQ(inc->GetResultData(), N);
  // A command added with no variable has the text none, an empty amount text and no result data.
  auto* bare = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
  EXPECT_EQ(bare->GetText(), "none");
  EXPECT_EQ(bare->GetIncrementText(), "");
  EXPECT_EQ(bare->GetResultData(), nullptr);
}

TEST_F(IncrementTest, CopyPastesTheSameIncrementAndDiesWithItsVariable) {
  TIncrementScript* inc = AddIncrement(F, "0.25");
  auto copy = inc->MakeCopyScript();
  copy->Enable();
  auto* pasted = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
  pasted->SetUp(*copy);
  EXPECT_EQ(pasted->GetText(), "Increment F by 0.25");
  auto* incCopy = static_cast<TCopyIncrement*>(copy.get());
  // Destroying F disables the copy so it can no longer be pasted, and it also removes the
  // Increment pasted from that copy.
  EXPECT_TRUE(incCopy->CanPaste(B->AExpNode));
  F->Destroy();
  EXPECT_TRUE(incCopy->Disabled);
  EXPECT_FALSE(Alive(pasted));
}

TEST_F(IncrementTest, RecordKeepsTheAmountExactly) {
  TIncrementScript* inc = AddIncrement(F, "0.1");
  // The command is commented out so that the record is checked for its flag as well as for its
  // amount.
  inc->SetCommentedOut(true);
  const std::string path = ::testing::TempDir() + "/increment-record.bin";
  {
    TWriteFile writer(path);
    inc->WriteScript(writer);
    writer.Commit();
  }
  auto* loaded = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
  TReadFile reader(path);
  reader.Version = VORKVersion.CurrentVersion();
  loaded->ReadScript(reader);
  // ReadScript consumes the whole record and leaves nothing after it.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(loaded->AbCommentedOut);
  // The float amount comes back equal to 0.1f exactly.
  EXPECT_EQ(static_cast<TValueFloat&>(*loaded->Pvalue).GetValue(), 0.1f);
  try {
    loaded->VerifyRead();
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Variable not defined for Increment script...aborting read");
  }
  // The pending reference is bound to F by its stored id, after which VerifyRead passes and the
  // text names F again.
  ASSERT_TRUE(loaded->Pvariable->ResolveReference(F, loaded->Pvariable->PendingID));
  loaded->VerifyRead();
  EXPECT_EQ(loaded->GetText(), "Increment F by 0.100000001490116");

  // Records with read type 0 and 3 are each followed by an amount text, two ints and a zero byte,
  // and ReadScript refuses both; the broken command is destroyed after each attempt.
  for (std::int32_t type : {0, 3}) {
    SCOPED_TRACE(type);
    const std::string bad = ::testing::TempDir() + "/increment-bad.bin";
    {
      TWriteFile writer(bad);
      writer.WriteInt32(type);
      writer.WriteString("1");
      writer.WriteInt32(100);
      writer.WriteInt32(101);
      writer.WriteByte(0);
      writer.Commit();
    }
    auto* broken = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
    TReadFile badReader(bad);
    badReader.Version = VORKVersion.CurrentVersion();
    EXPECT_THROW(broken->ReadScript(badReader), EReadError);
    broken->Destroy();
  }
}

} // namespace
} // namespace vork
