// Outputs: Plot and Clear Plot through the real runner into the headless windows (on the
// main thread), channel checks, run-start clearing, and the outputs section of experiment
// and block files: byte-exact round trips and bad records refused.

#include "HeadlessHost.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "outputs/Output.h"
#include "outputs/OutputForm.h"
#include "outputs/TextOutput.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Headless windows that note every call that did not arrive on the main thread.
TMainThread* GMain = nullptr;
// Number of window calls made off the main thread; the fixture resets it for each test.
int GOffMainCalls = 0;

// With GMain null (outside a fixture) nothing is counted.
void NoteThread() {
  if (GMain && !GMain->IsMainThread()) ++GOffMainCalls;
}

// A text window that counts off-main-thread calls to PlotValue and ClearOutput before doing the
// normal work.
class TCheckedText : public TTextOutput {
public:
  void PlotValue(TPlotScript& script) override {
    NoteThread();
    TTextOutput::PlotValue(script);
  }
  void ClearOutput() override {
    NoteThread();
    TTextOutput::ClearOutput();
  }
};

// The same thread check for the big-number window.
class TCheckedBigNum : public TBigNumOutput {
public:
  void PlotValue(TPlotScript& script) override {
    NoteThread();
    TBigNumOutput::PlotValue(script);
  }
  void ClearOutput() override {
    NoteThread();
    TBigNumOutput::ClearOutput();
  }
};

// Fixture with real experiment files, a real run controller, and a float V and an integer C in
// block "b". Text and big-number outputs get the thread-checking windows.
class OutputTest : public ::testing::Test {
protected:
  OutputTest() {
    Dir = fs::temp_directory_path() / ("vork-output-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    // The host queue is the main-thread marker, and every window call is checked against it.
    GMain = &Host.Queue;
    GOffMainCalls = 0;
    // The maker is set before any output exists. Text and big-number outputs get checked windows;
    // other kinds get null.
    SetOutputFormMaker([](TExpAttType kind) -> std::unique_ptr<TOutputForm> {
      if (kind == eatTEXT) return std::make_unique<TCheckedText>();
      if (kind == eatBIGNUM) return std::make_unique<TCheckedBigNum>();
      return nullptr;
    });
    B = X().AddBlock(X().Diagram().AddBlock("b", 10, 10));
    V = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatFLOAT, 1, "V"));
    C = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "C"));
  }
  // Removes the maker and the pointer to this fixture's queue, so later tests neither use these
  // windows nor a queue that no longer exists.
  ~OutputTest() override {
    SetOutputFormMaker(nullptr);
    GMain = nullptr;
    fs::remove_all(Dir);
  }

  TExperiment& X() { return Files.Experiment(); }
  TOutputList& Outputs() { return OutputListOf(X()); }
  template <class Cmd>
  Cmd* Add(TScriptType type) {
    X().SelectBlock(B->AExpNode);
    return dynamic_cast<Cmd*>(B->AddScript(type));
  }
  // Adds a Plot on channel 0 of output, with y, an optional x and the counter flag passed as
  // given.
  TPlotScript* Plot(TOutput* output, TData* y, bool counter = true, TData* x = nullptr) {
    auto* plot = Add<TPlotScript>(PLOT);
    plot->SetOutput(output);
    plot->PlotIndex().SetFixedIndex(0);
    plot->SetVariables(y, x, counter);
    return plot;
  }
  TClearPlotScript* ClearPlot(TOutput* output) {
    auto* clear = Add<TClearPlotScript>(CLEARPLOT);
    clear->SetOutput(output);
    return clear;
  }
  // Label, C += 1, Plot C (against the counter) on text, Plot C on big number, Repeat n.
  void Loop(TOutput* text, TOutput* big, int n) {
    // Each pass adds 1 to C and plots it twice. With C starting at 0 and n = 3, the text window
    // gets "0, 1", "1, 2", "2, 3" and the big number ends on "3".
    auto* label = Add<TLabelScript>(LABEL);
    label->SetLabelName("again");
    Add<TIncrementScript>(INCREMENT)->SetIncrement(C, "1");
    Plot(text, C);
    Plot(big, C, false);
    Add<TRepeatScript>(REPEAT)->SetLabelAndCount(label, n);
  }
  // Starts a run and pumps the host queue here until the runner is idle, so work posted to the
  // main thread is done on this thread. It fails after 30 seconds.
  void RunToEnd() {
    Run.SetExperiment(&X());
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
  }
  // The casts hold because the fixture's maker creates TTextOutput and TBigNumOutput subclasses
  // for these kinds.
  static std::vector<std::string>& Lines(TOutput* output) {
    return static_cast<TTextOutput*>(output->OutputForm())->Lines;
  }
  static std::string Label(TOutput* output) { return static_cast<TBigNumOutput*>(output->OutputForm())->Label; }
  // A listing with every section switched on, used to compare an experiment before and after a
  // file round trip.
  std::string Listing() {
    TListing listing;
    X().ListExperiment(listing, true, true, true, true, true, true);
    return listing.PlainText();
  }

  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
  TDataSingle* V = nullptr;
  TDataSingle* C = nullptr;
  fs::path Dir;
};

TEST_F(OutputTest, PlotAndClearPlotRunOnTheMainThreadIntoTheWindows) {
  TOutput* text = Outputs().AddOutput("Log", eatTEXT, 1);
  TOutput* big = Outputs().AddOutput("Now", eatBIGNUM, 1);
  Loop(text, big, 3);
  RunToEnd();
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"0, 1", "1, 2", "2, 3"}));
  EXPECT_EQ(Label(big), "3");
  // Every plot reached the windows through the main-thread queue.
  EXPECT_EQ(GOffMainCalls, 0);

  // Clear Plot empties the window, also from the worker's run.
  ClearPlot(text);
  // The Clear commands follow the loop, so this second run ends with both windows empty.
  ClearPlot(big);
  // C is reset to 0 before the second run.
  C->Value().SetAsString("0");
  RunToEnd();
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_TRUE(Lines(text).empty());
  EXPECT_EQ(Label(big), "");
  EXPECT_EQ(GOffMainCalls, 0) << "a window was touched from the worker thread";
}

// V is 1.5 and C is 0. The first Plot shows V alone, and the second shows "1.5, 0".
TEST_F(OutputTest, AnOutputIsClearedOnceAtRunStartAndKeepsItsDataAfterTheRun) {
  TOutput* text = Outputs().AddOutput("Log", eatTEXT, 1);
  V->Value().SetAsString("1.5");
  Plot(text, V, false);
  Plot(text, C, true, V);
  RunToEnd();
  ASSERT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
  const std::vector<std::string> once{"1.5", "1.5, 0"};
  EXPECT_EQ(Lines(text), once);
  RunToEnd();
  // Two lines rather than four show that the window is emptied at the start of each run.
  EXPECT_EQ(Lines(text), once) << "the second run did not start from an empty window";
}

TEST_F(OutputTest, AChannelOutsideTheOutputStopsTheRun) {
  TOutput* text = Outputs().AddOutput("Log", eatTEXT, 1);
  struct TCase {
    const char* name;
    std::function<void(TPlotScript&)> channel;
  };
  const TCase cases[] = {
      {"fixed channel 1 of 1", [](TPlotScript& p) { p.PlotIndex().SetFixedIndex(1); }},
      {"variable channel -1", [this](TPlotScript& p) {
         C->Value().SetAsString("-1");
         p.PlotIndex().SetVariable(C);
       }},
      {"variable channel 1", [this](TPlotScript& p) {
         C->Value().SetAsString("1");
         p.PlotIndex().SetVariable(C);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Host.User.Clear();
    TPlotScript* plot = Plot(text, V, true);
    c.channel(*plot);
    // The message is built before the run, because the error names the command by its text.
    const std::string message = "The plot index of " + plot->GetText() + " is invalid.";
    RunToEnd();
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Error);
    EXPECT_EQ(Run.LastMessage(), message);
    // The run stopped before any value reached the window.
    EXPECT_TRUE(Lines(text).empty());
    // Destroys this case's Plot, so the next case has only its own bad command.
    plot->Destroy();
  }
}

TEST_F(OutputTest, CommandTextsAndListing) {
  TOutput* text = Outputs().AddOutput("Log", eatTEXT, 1);
  TPlotScript* plot = Plot(text, V, true);
  EXPECT_EQ(plot->GetText(), "Log(0): Plot(Counter, V)");
  // A channel taken from C shows as "Log(C)". With the counter off, the x variable C is named
  // first.
  plot->PlotIndex().SetVariable(C);
  plot->SetVariables(V, C, false);
  EXPECT_EQ(plot->GetText(), "Log(C): Plot(C, V)");
  EXPECT_EQ(ClearPlot(text)->GetText(), "Clear Log");
  Outputs().AddOutput("Unused", eatBIGNUM, 1);
  TListing listing;
  X().ListExperiment(listing, false, true, false, false, false, false);
  // The columns are name, type and the number of commands using the output. Log counts its Plot
  // and its Clear; Unused counts none.
  EXPECT_EQ(listing.PlainText(), "Output Listing\nName\t\tType\tCommands Using\nLog\t\tText\t2\nUnused\t\tBignum\t0\n");
}

TEST_F(OutputTest, ExperimentsWithOutputsSaveLoadAndSaveByteForByte) {
  TOutput* text = Outputs().AddOutput("Log", eatTEXT, 1);
  // Non-ASCII bytes in the title and the log file name must be written and read unchanged.
  TOutput* big = Outputs().AddOutput("Now \xB5V", eatBIGNUM, 1);
  Outputs().AddOutput("Unused", eatTEXT, 1);
  auto* bigForm = static_cast<TBigNumOutput*>(big->OutputForm());
  bigForm->LogEnabled = true;
  bigForm->LogFileName = "/tmp/log \xE9.txt";
  bigForm->TimeStamp = true;
  bigForm->CloseAfterWrite = true;
  bigForm->Notation = ntSCIENTIFIC;
  bigForm->Decimals = 3;
  bigForm->Control.SetString("font", "Arial");
  bigForm->Control.SetNumber("size", 48);
  Loop(text, big, 2);
  ClearPlot(big);
  Plot(text, V, false, C)->PlotIndex().SetVariable(C);
  // Window lines are not part of the file. After the read the text window is empty.
  Lines(text).push_back("data is not saved");
  const std::string before = Listing();

  // Saving from two different folders makes the byte comparison show that the file does not depend
  // on its location.
  fs::create_directories(Dir / "a");
  fs::create_directories(Dir / "b");
  const fs::path first = Dir / "a" / "out.vke", second = Dir / "b" / "out.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(first.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(first.string())) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Listing(), before);
  ASSERT_TRUE(Files.SaveExperimentFile(second.string()));
  EXPECT_EQ(Bytes(first), Bytes(second));

  // Outputs are looked up again after the read. Index 1 is the big number, the second output
  // added.
  TOutput* read = Outputs().Output(1);
  ASSERT_NE(read, nullptr);
  auto* readForm = static_cast<TBigNumOutput*>(read->OutputForm());
  EXPECT_EQ(readForm->Caption, "Now \xB5V Active");
  EXPECT_EQ(readForm->LogFileName, "/tmp/log \xE9.txt");
  EXPECT_EQ(readForm->Control.GetString("font"), "Arial");
  EXPECT_TRUE(Lines(Outputs().Output(0)).empty());
  // Only the Plot from Loop is counted for the big number; its Clear Plot command is not among its
  // plot scripts.
  EXPECT_EQ(read->PlotScripts().size(), 1u);
}

TEST_F(OutputTest, ABlockFileCarriesOnlyTheOutputsItsPlotsUse) {
  TOutput* used = Outputs().AddOutput("Used", eatTEXT, 1);
  Outputs().AddOutput("Other", eatBIGNUM, 1);
  Plot(used, V);
  const fs::path blk = Dir / "b.blk";
  // Answers Yes to the question SaveBlockFile asks.
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(B, blk.string()));
  // The experiment is emptied first, so every output afterwards came from the block file.
  Files.NewExperiment();
  ASSERT_NE(Files.ReadBlockFile(blk.string(), 10, 10), nullptr) << ::testing::PrintToString(Host.User.Texts());
  // "Other" has no Plot in the block, so the block file does not carry it.
  ASSERT_EQ(Outputs().OutputCount(), 1);
  EXPECT_EQ(Outputs().Output(0)->AttributeName, "Used");
  EXPECT_EQ(Outputs().Output(0)->PlotScripts().size(), 1u);
}

TEST_F(OutputTest, TheExampleWithoutOutputsIsWrittenAsItWasRead) {
  const fs::path example = fs::path(VORK_EXAMPLES_DIR) / "flow-demo.vke";
  // Reading the example and saving it again must reproduce its bytes exactly.
  ASSERT_TRUE(Files.ReadExperimentFile(example.string())) << ::testing::PrintToString(Host.User.Texts());
  const fs::path again = Dir / "flow-demo.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(again.string()));
  EXPECT_EQ(Bytes(again), Bytes(example));
}

// An output list section written field by field, for records no program writes.
struct TRecord {
  // The defaults make a sound record: one output, text kind, 0 decimals, notation 0 and 1 channel.
  std::int32_t count = 1;
  std::int32_t kind = eatTEXT;
  std::int32_t decimals = 0;
  std::int32_t notation = 0;
  std::int32_t channels = 1;
};

// Writes count, name, user count and the kind twice. Text and big-number records then add a title,
// an empty component, an extra byte for big numbers only, decimals and notation. The channel count
// comes last. Returns the bytes for an in-memory reader.
std::string Section(const fs::path& dir, const TRecord& r) {
  const fs::path p = dir / "section.bin";
  {
    TWriteFile w(p.string());
    w.WriteInt32(r.count);
    w.WriteString("Out");
    w.WriteInt32(0); // no users
    w.WriteInt32(r.kind);
    w.WriteInt32(r.kind);
    if (r.kind == eatTEXT || r.kind == eatBIGNUM) {
      w.WriteString("Out");
      w.WriteComponent({});
      if (r.kind == eatBIGNUM) w.WriteByte(0);
      w.WriteInt32(r.decimals);
      w.WriteInt32(r.notation);
    }
    w.WriteInt32(r.channels);
    w.Commit();
  }
  return Bytes(p);
}

TEST_F(OutputTest, BadOutputRecordsAreRefusedAndLeaveNoOutput) {
  ASSERT_EQ(Outputs().OutputCount(), 0);
  // Each case spoils one field of the sound default record. A text output with 2 or 0 channels is
  // refused, and a count of 0x7fffffff claims more outputs than the bytes hold.
  struct TCase {
    const char* name;
    TRecord record;
  } const cases[] = {
      {"kind below the outputs", {.kind = eatFLOAT}},
      {"kind above the outputs", {.kind = 7}},
      {"kind far out", {.kind = -2000000000}},
      {"text with 2 channels", {.channels = 2}},
      {"text with 0 channels", {.channels = 0}},
      {"big number with -1 channels", {.kind = eatBIGNUM, .channels = -1}},
      {"a count of outputs the file does not hold", {.count = 0x7fffffff}},
      {"negative decimal places", {.decimals = -1}},
      {"notation 3", {.notation = 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReadFile reader = TReadFile::FromBytes(Section(Dir, c.record));
    // Version "VORK 1.5" makes the reader expect the decimals and notation fields.
    reader.SetVersion("VORK 1.5");
    try {
      Outputs().ReadAll(reader);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      // Every bad record gives the same message.
      EXPECT_STREQ(e.what(), "Error opening output.");
    }
    // A refused section leaves no output behind, not even the ones read before the failure.
    EXPECT_EQ(Outputs().OutputCount(), 0);
  }
  // A section cut inside its count is the same error.
  TReadFile cut = TReadFile::FromBytes(std::string("\x01\x00", 2));
  try {
    Outputs().ReadAll(cut);
    ADD_FAILURE() << "accepted";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Error opening output.");
  }
  // The record itself is sound.
  TReadFile reader = TReadFile::FromBytes(Section(Dir, {}));
  reader.SetVersion("VORK 1.5");
  Outputs().ReadAll(reader);
  EXPECT_EQ(Outputs().OutputCount(), 1);
}

} // namespace
} // namespace vork

namespace vork {
namespace {

TEST_F(OutputTest, VorkRunSavesEveryOutputAsTextAndSaysWhere) {
  // A slash cannot appear in a file name, so this output is saved as "Log_1.txt".
  TOutput* text = Outputs().AddOutput("Log/1", eatTEXT, 1);
  TOutput* big = Outputs().AddOutput("Now \xB5V", eatBIGNUM, 1);
  Loop(text, big, 3);
  const fs::path experiment = Dir / "run.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(experiment.string()));
  const fs::path out = Dir / "out";
  fs::create_directories(out);
  // A longer file of an earlier run is replaced whole, not overwritten from its start.
  std::ofstream(out / "Log_1.txt") << "an old file that was much longer than the new one\r\n";
  const fs::path err = Dir / "stderr.txt";
  // Runs the command-line runner through the shell with quoted paths. Standard output is
  // discarded, and standard error is kept in a file for the checks.
  const std::string command = std::string("'") + VORK_RUN_PATH + "' --outputs '" + out.string() + "' '" +
                              experiment.string() + "' >/dev/null 2>'" + err.string() + "'";
  // Exit status 0 means success; on failure the captured standard error is printed.
  ASSERT_EQ(std::system(command.c_str()), 0) << Bytes(err);
  EXPECT_EQ(Bytes(out / "Log_1.txt"), "0, 1\r\n1, 2\r\n2, 3\r\n");
  EXPECT_EQ(Bytes(out / "Now \xC2\xB5V.txt"), "3\r\n");
  const std::string said = Bytes(err);
  // Each saved file is announced on standard error as "Output saved to" followed by its path.
  EXPECT_NE(said.find("Output saved to " + (out / "Log_1.txt").string() + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("Output saved to " + (out / "Now \xC2\xB5V.txt").string() + "\n"), std::string::npos) << said;

  // A folder that cannot take the files is a failure, said on standard error.
  const std::string bad = std::string("'") + VORK_RUN_PATH + "' --outputs '" + (Dir / "missing").string() + "' '" +
                          experiment.string() + "' >/dev/null 2>'" + err.string() + "'";
  // A folder that does not exist makes the runner exit with a nonzero status.
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_NE(Bytes(err).find("cannot save the outputs"), std::string::npos) << Bytes(err);
}

} // namespace
} // namespace vork

namespace vork {
namespace {

TEST_F(OutputTest, TheBigNumberLogStartsWithEachRunAndAppendsWithinIt) {
  TOutput* big = Outputs().AddOutput("Now", eatBIGNUM, 1);
  auto* form = static_cast<TBigNumOutput*>(big->OutputForm());
  const fs::path log = Dir / "log.txt";
  form->LogEnabled = true;
  form->LogFileName = log.string();
  // CloseAfterWrite closes the log after each value.
  form->CloseAfterWrite = true;
  auto* label = Add<TLabelScript>(LABEL);
  label->SetLabelName("again");
  Add<TIncrementScript>(INCREMENT)->SetIncrement(C, "1");
  Plot(big, C, false);
  Add<TRepeatScript>(REPEAT)->SetLabelAndCount(label, 3);
  RunToEnd();
  // Repeat 3 with C starting at 0 logs 1, 2 and 3, one line each.
  EXPECT_EQ(Bytes(log), "1\r\n2\r\n3\r\n");
  std::ofstream(log, std::ios::app) << "written after the run\r\n";
  // The line appended between runs must be gone after the next run.
  RunToEnd();
  EXPECT_EQ(Bytes(log), "1\r\n2\r\n3\r\n") << "the next run starts a new file";

  // Between writes the file shrank: the next value is appended, not written at the old end
  // (which left a run of zero bytes in front of it).
  std::ofstream(log, std::ios::trunc) << "x\r\n";
  // PlotValue is called directly, outside a run, and each call logs the current value 3.
  TPlotScript* plot = big->PlotScripts().front();
  form->PlotValue(*plot);
  // The file is cut back between the two direct writes. The second value must follow "x\r\n", not
  // land at the offset where the first write ended.
  std::ofstream(log, std::ios::trunc) << "x\r\n";
  form->PlotValue(*plot);
  EXPECT_EQ(Bytes(log), "x\r\n3\r\n");

  // tm_mon counts from 0 and tm_year from 1900, so month 2 prints as 3. The 42 is printed after
  // the seconds, and the fields are not zero-padded ("9:5:7").
  std::tm t{};
  t.tm_mon = 2, t.tm_mday = 4, t.tm_year = 126, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
  form->TimeStamp = true;
  EXPECT_EQ(form->LogLine(t, 42), "9:5:7:42,3\r\n");
  // With DateStamp on, month/day/year is printed before the time.
  form->DateStamp = true;
  EXPECT_EQ(form->LogLine(t, 42), "3/4/2026,9:5:7:42,3\r\n");

  // A log that cannot be written says so once and stops logging.
  form->LogFileName = (Dir / "missing" / "log.txt").string();
  RunToEnd();
  // A log that cannot be written does not fail the run.
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Complete);
  const std::vector<std::string> said = Host.User.Texts();
  // The message appears once although the loop plots three times, and logging is switched off.
  EXPECT_EQ(std::count(said.begin(), said.end(), "Error Writing to log file, abort writing."), 1);
  EXPECT_FALSE(form->LogEnabled);
}

} // namespace
} // namespace vork
