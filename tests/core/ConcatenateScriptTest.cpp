// The Concatenate command: templates split and resolved into pieces, numbers formatted with
// the command's format, array elements chosen at run time, its texts and traces, its record
// (refused when broken) and an experiment file holding it, saved again byte for byte.

#include "ExpressionTestKit.h"
#include "base/Errors.h"
#include "files/ExperimentFiles.h"
#include "scripts/ConcatenateParse.h"
#include "scripts/ConcatenateScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vork {
namespace {

// Adds the OUT text result and the text arrays WORDS (4 elements) and NAMES (3 elements, with
// NAMES[1] = "volt") to the expression fixture's variables.
class ConcatenateTest : public test::ExpressionFixture {
protected:
  ConcatenateTest() {
    OUT = Single("OUT", eatSTRING, "");
    WORDS = Array("WORDS", eatSTRING, 4);
    NAMES = Array("NAMES", eatSTRING, 3);
    NAMES->ValueArray().SetAsString("volt", 1);
  }

  // Builds a command on B from a parsed template. The check flag is also passed on negated as the
  // command's disable-checking setting, which WithoutCheckingUnknownPlaceholdersStayAsText reads
  // back as DisableVariableChecking.
  TConcatenateScript* Add(const std::string& text, TData* result = nullptr, TNotationType notation = ntSTANDARD,
                          std::int32_t decimals = 0, bool check = true) {
    auto* script = static_cast<TConcatenateScript*>(B->AddScript(CONCATENATE));
    const TParseList list = ParseTemplate(text, X, check);
    script->SetConcatenate(&list, result ? result : OUT, notation, decimals, !check, true);
    return script;
  }
  std::string Run(TConcatenateScript* script) {
    script->Execute();
    // Returns the result variable's value as text after one run.
    return script->Pvariable->GetAsString();
  }

  TDataSingle* OUT;
  TDataArray *WORDS, *NAMES;
};

TEST_F(ConcatenateTest, TemplatesGiveTheirText) {
  // F 1.5, I 4, N 0, S "text", A = {0, 0, 7}, NAMES[1] "volt", OFFSET[4] 2.5.
  struct Case {
    const char* Template;
    TNotationType Notation;
    std::int32_t Decimals;
    const char* Expected;
  };
  // Lowercase {f} still finds F, a lone '}' is plain text, integers also take the fixed format (4
  // becomes "4.00"), and spaces inside a placeholder are ignored.
  const Case cases[] = {
      {"FREQ {F} MHZ", ntFIXED, 3, "FREQ 1.500 MHZ"},
      {"FREQ {f} MHZ", ntSTANDARD, 0, "FREQ 1.5 MHZ"},
      {"{F}", ntSCIENTIFIC, 2, "1.50E+0"},
      {"VOLT:RANGE 10}; *OPC?", ntSTANDARD, 0, "VOLT:RANGE 10}; *OPC?"},
      {"{I},{A[2]},{A[N]};{S}", ntSTANDARD, 0, "4,7,0;text"},
      {"{I};{S}", ntFIXED, 2, "4.00;text"},
      {"CH{NAMES[1]}={OFFSET[I]}", ntFIXED, 1, "CHvolt=2.5"},
      {"{ A [ 2 ] }x", ntSTANDARD, 0, "7x"},
  };
  for (const Case& c : cases) {
    // Every case writes OUT and is run right after it is added, so earlier cases do not change the
    // outcome.
    TConcatenateScript* script = Add(c.Template, OUT, c.Notation, c.Decimals);
    EXPECT_EQ(Run(script), c.Expected) << c.Template;
  }
}

TEST_F(ConcatenateTest, ElementsAreChosenWhenTheCommandRuns) {
  TConcatenateScript* script = Add("<{A[N]}>", WORDS);
  // The index variable is set after the command is built, so each Execute writes WORDS[N] using
  // N's value at that moment.
  static_cast<TVariableDataArray&>(*script->Pvariable).ArrayIndex().SetIndexVariable(N);
  EXPECT_EQ(script->GetText(), "Concatenate(WORDS[N]=<{A[N]}>)");
  for (int n = 0; n < 3; ++n) {
    N->Value().SetAsString(std::to_string(n));
    script->Execute();
  }
  EXPECT_EQ(WORDS->ValueArray().GetAsString(0), "<0>");
  EXPECT_EQ(WORDS->ValueArray().GetAsString(2), "<7>");
  // N=3 is a valid index for WORDS, which has four elements, but not for A, which has three, so
  // the error appears only when the command runs.
  N->Value().SetAsString("3");
  try {
    script->Execute();
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Index 3 is out of bounds.");
  }
}

TEST_F(ConcatenateTest, SplittingKeepsBracesWhereTheyAreText) {
  struct Case {
    const char* Template;
    std::vector<std::string> Pieces;
  };
  // A piece opens at '{' and closes at the '}' that matches it, counting nested braces. A '}' with
  // no opener stays text, an unclosed '{' runs to the end as its own piece, and an empty template
  // gives no pieces.
  const Case cases[] = {
      {"plain text", {"plain text"}},
      {"a}b", {"a}b"}},
      {"x{F}y", {"x", "{F}", "y"}},
      {"{a{b}c}d", {"{a{b}c}", "d"}},
      {"{F}{I}", {"{F}", "{I}"}},
      {"tail {F", {"tail ", "{F"}},
      {"{a{b}", {"{a{b}"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    for (const auto& piece : SplitTemplate(c.Template)) texts.push_back(piece->Text);
    EXPECT_EQ(texts, c.Pieces) << c.Template;
  }
}

TEST_F(ConcatenateTest, PlaceholdersThatNameNoValueAreRefused) {
  struct Case {
    const char* Template;
    const char* Message;
  };
  // "{A[2}" has no ']', so it counts as having no index; "{A[3]}" is past A's three elements; "-1"
  // and the non-integer S are refused as indexes.
  const Case cases[] = {
      {"{NOPE}", "NOPE is is not a variable."},
      {"{a{b}c}", "a{b}c is is not a variable."},
      {"{NOPE[1]}", "NOPE is is not a variable."},
      {"{A}", "A:You must specify an index."},
      {"{A[ ]}", "A[ ]:You must specify an index."},
      {"{A[2}", "A[2:You must specify an index."},
      {"{A[3]}", "Index 3 is outside the size of A[3]"},
      {"{A[X]}", "X is an invalid index."},
      {"{A[S]}", "S is an invalid index."},
      {"{A[-1]}", "-1 is an invalid index."},
  };
  for (const Case& c : cases) {
    try {
      ParseTemplate(c.Template, X, true);
      ADD_FAILURE() << c.Template << ": no error";
    } catch (const EConcatenateParseError& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.Template;
    }
  }
}

TEST_F(ConcatenateTest, WithoutCheckingUnknownPlaceholdersStayAsText) {
  // Placeholders that cannot be resolved become text and merge with the text around them into one
  // piece; each {F} still resolves, giving three pieces and "1.51.5".
  TConcatenateScript* script = Add("a {NOPE} b {A[9]}{A[X]} {F}{F}", OUT, ntSTANDARD, 0, false);
  ASSERT_TRUE(script->PcsString->Pieces);
  const auto& pieces = *script->PcsString->Pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_FALSE(pieces[0]->IsVariable());
  EXPECT_EQ(pieces[0]->GetDisplayText(), "a {NOPE} b {A[9]}{A[X]} ");
  EXPECT_EQ(Run(script), "a {NOPE} b {A[9]}{A[X]} 1.51.5");
  EXPECT_TRUE(script->DisableVariableChecking);
  // An unclosed placeholder is text too, whatever it would name.
  EXPECT_EQ(Run(Add("{F", OUT)), "{F");
}

TEST_F(ConcatenateTest, TextsAndTraces) {
  TConcatenateScript* script = Add("V={F} V", OUT, ntFIXED, 2);
  EXPECT_EQ(script->GetText(), "Concatenate(OUT=V={F} V)");
  std::vector<std::string> lines;
  // A traced run gives the "Concatenating" line with the template, then the result with F in Fixed
  // 2.
  script->ExecuteLogged(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Concatenating V={F} V", "V=1.50 V"}));

  script->SetCommentedOut(true);
  OUT->Value().SetAsString("kept");
  lines.clear();
  // Commented out, the trace is one comment line and Execute leaves OUT holding "kept".
  script->ExecuteLogged(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Comment:(Concatenate(OUT=V={F} V))"});
  script->Execute();
  EXPECT_EQ(OUT->Value().GetAsString(), "kept");

  TConcatenateScript* empty = Add("");
  EXPECT_EQ(empty->GetText(), "Concatenate(OUT=\"\")");
  EXPECT_EQ(Run(empty), "");
}

TEST_F(ConcatenateTest, OnlyTextVariablesMayChangeUnderIt) {
  TConcatenateScript* script = Add("{F}", OUT);
  // Only the result counts as written; a placeholder's variable is read, not written, and the
  // result accepts only the text type.
  EXPECT_TRUE(script->WritesVariable(script->Pvariable.get()));
  auto* piece = static_cast<TVariablePiece*>((*script->PcsString->Pieces)[0].get());
  EXPECT_FALSE(script->WritesVariable(piece->Pvariable.get()));
  EXPECT_FALSE(script->CanAcceptType(script->Pvariable.get(), eatINTEGER));
  EXPECT_TRUE(script->CanAcceptType(script->Pvariable.get(), eatSTRING));
}

// The record of a command, written alone.
std::string RecordOf(TScript& script, const std::string& name) {
  const std::string path = ::testing::TempDir() + "/" + name;
  {
    // The writer's scope closes before the file is read back, after Commit has written the record.
    TWriteFile writer(path);
    script.WriteScript(writer);
    writer.Commit();
  }
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ConcatenateTest, BrokenRecordsAreReadErrors) {
  TConcatenateScript* script = Add("x{F}", OUT);
  const std::string good = RecordOf(*script, "concatenate-good.bin");
  // Common record 5 bytes, count at 5, first piece kind at 9; the options sit before the
  // result's array byte and its 4-byte id: trim, disable, notation (Int32), decimals (Int32).
  const std::size_t notationAt = good.size() - 5 - 8 - 2 + 2;
  struct Case {
    const char* Name;
    std::function<void(std::string&)> Break;
  };
  const Case cases[] = {
      {"negative count", [](std::string& r) { r[5] = '\xff', r[6] = '\xff', r[7] = '\xff', r[8] = '\xff'; }},
      {"count beyond the file", [](std::string& r) { r[8] = '\x40'; }},
      {"piece kind 2", [](std::string& r) { r[9] = 2; }},
      {"notation 3", [&](std::string& r) { r[notationAt] = 3; }},
      {"array byte 2", [](std::string& r) { r[r.size() - 5] = 2; }},
      {"cut short", [](std::string& r) { r.resize(r.size() - 1); }},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.Break(bytes);
    TReadFile reader = TReadFile::FromBytes(bytes);
    reader.Version = VORKVersion.CurrentVersion();
    // Each broken record is read into a new command on B, which is destroyed afterwards so B does
    // not keep it.
    auto* loaded = static_cast<TConcatenateScript*>(B->AddScript(CONCATENATE));
    EXPECT_THROW(loaded->ReadScript(reader), EReadError) << c.Name;
    loaded->Destroy();
  }
  // The notation takes the low byte of its Int32.
  std::string high = good;
  // Byte notationAt+1 is the notation's second byte; the read still succeeds and reaches the end,
  // so only the low byte is checked.
  high[notationAt + 1] = 1;
  TReadFile reader = TReadFile::FromBytes(high);
  reader.Version = VORKVersion.CurrentVersion();
  auto* loaded = static_cast<TConcatenateScript*>(B->AddScript(CONCATENATE));
  loaded->ReadScript(reader);
  EXPECT_TRUE(reader.AtEnd());
  // Nothing bound the references: the load is refused.
  try {
    // ReadScript alone leaves the variable references unbound, and VerifyRead refuses the command.
    loaded->VerifyRead();
    ADD_FAILURE() << "no read error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Concatenate script variable or variable data not defined...aborting read");
  }
}

TEST_F(ConcatenateTest, CopyRebuildsAnIndependentCommand) {
  TConcatenateScript* script = Add("[{NAMES[1]}|{I}]", WORDS, ntFIXED, 1);
  // The result is WORDS[3], and the original is destroyed before the paste runs, so the pasted
  // command must work without it; I=4 in Fixed 1 gives "4.0".
  static_cast<TVariableDataArray&>(*script->Pvariable).ArrayIndex().SetIndex(3);
  auto copy = script->MakeCopyScript();
  auto* pasted = static_cast<TConcatenateScript*>(B->AddScript(CONCATENATE));
  pasted->SetUp(*copy);
  script->Destroy();
  EXPECT_EQ(pasted->GetText(), "Concatenate(WORDS[3]=[{NAMES[1]}|{I}])");
  EXPECT_EQ(pasted->ANotation, ntFIXED);
  EXPECT_EQ(Run(pasted), "[volt|4.0]");
}

// ---------------------------------------------------------------------------------------

class ConcatenateFileTest : public ::testing::Test {
protected:
  // The experiment file fixture builds three commands: a checked Fixed 3 one into CMD, an
  // unchecked Scientific 2 one with {NONE} into FILES[I], and an empty commented-out one.
  ConcatenateFileTest() {
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Start", 10, 10));
    auto* f = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(B, eatFLOAT, 1, "F1"));
    f->SetInitialValue("1.5");
    auto* i = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(B, eatINTEGER, 1, "I"));
    i->SetInitialValue("2");
    auto* out = x.DataSingleList->CreateNamed(B, eatSTRING, 1, "CMD");
    auto* points = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(B, eatFLOAT, 5, "PTS"));
    points->SetInitialValue("0.25");
    auto* files = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(B, eatSTRING, 3, "FILES"));

    auto add = [&](const std::string& text, TData* result, TNotationType notation, std::int32_t decimals, bool check) {
      auto* script = static_cast<TConcatenateScript*>(B->AddScript(CONCATENATE));
      const TParseList list = ParseTemplate(text, x, check);
      script->SetConcatenate(&list, result, notation, decimals, !check, false);
      return script;
    };
    add("FREQ {F1} MHZ", out, ntFIXED, 3, true);
    TConcatenateScript* element = add("run{I}_{PTS[I]}.dat {NONE}", files, ntSCIENTIFIC, 2, false);
    static_cast<TVariableDataArray&>(*element->Pvariable).ArrayIndex().SetIndexVariable(i);
    add("", out, ntSTANDARD, 0, true)->SetCommentedOut(true);
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Collects each command's text, requires SetUpForRun to succeed for each, runs them all, then
  // adds name=value for every variable; comparing these lists checks that a load changed nothing.
  std::vector<std::string> Outcome() {
    std::vector<std::string> out;
    // Only the first block is read, so after a load the block under test must come first.
    TBlock* block = Files.Experiment().Blocks().front();
    for (TScript* s : block->ScriptsInOrder()) {
      out.push_back(s->GetText());
      EXPECT_TRUE(s->SetUpForRun());
    }
    for (TScript* s : block->ScriptsInOrder()) s->Execute();
    std::vector<TData*> all;
    Files.Experiment().AllVariables(all);
    for (TData* v : all) out.push_back(v->Name + "=" + v->GetValueString());
    return out;
  }

  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  TBlock* B = nullptr;
};

TEST_F(ConcatenateFileTest, ExperimentFileLoadsAndSavesAgainByteForByte) {
  // The file holds its own name, so the second save goes over the first.
  const std::string path = ::testing::TempDir() + "/concatenate.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  const std::string first = Bytes(path);
  const std::vector<std::string> before = Outcome();
  ASSERT_TRUE(Files.ReadExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Bytes(path), first);
  const std::vector<std::string> after = Outcome();
  EXPECT_EQ(after, before);
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[0], "Concatenate(CMD=FREQ {F1} MHZ)");
  EXPECT_EQ(after[1], "Concatenate(FILES[I]=run{I}_{PTS[I]}.dat {NONE})");
  EXPECT_EQ(after[2], "Concatenate(CMD=\"\")");
  // The commented-out empty command runs last without changing CMD, which keeps F1 1.5 in Fixed 3.
  EXPECT_NE(std::find(after.begin(), after.end(), "CMD=FREQ 1.500 MHZ"), after.end()) << ::testing::PrintToString(after);
  EXPECT_TRUE(Host.User.Texts().empty()) << ::testing::PrintToString(Host.User.Texts());
}

TEST_F(ConcatenateFileTest, BlockFileRoundTrip) {
  const std::string path = ::testing::TempDir() + "/concatenate.blk";
  Host.User.Answer(TAnswer::Yes); // "Save Block Start?"
  ASSERT_TRUE(Files.SaveBlockFile(B, path)) << ::testing::PrintToString(Host.User.Texts());
  const std::vector<std::string> before = Outcome();
  // A new experiment clears everything, so the outcome after loading comes only from the block
  // file.
  Files.NewExperiment();
  ASSERT_NE(Files.ReadBlockFile(path, 0, 0), nullptr) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Outcome(), before);
}

} // namespace
} // namespace vork
