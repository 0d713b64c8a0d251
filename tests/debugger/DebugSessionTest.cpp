// The debug session as the window drives it: the timer fires, buttons are pressed, commands
// are edited from the tree copy. Instrument commands run against the simulated instruments.

#include "EveryCommandExperiment.h"
#include "HeadlessHost.h"
#include "LabHost.h"
#include "Instrument.h"
#include "InstrumentServer.h"
#include "TestScript.h"
#include "communication/SerialPortTable.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "debugger/DebugSession.h"
#include "devices/DeviceList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/BlankScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/ScriptType.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <thread>

namespace vork {

// Output lines in failure messages.
void PrintTo(const TDebugFormat& line, std::ostream* os);
// gtest calls this overload to print a TDebugFormat in failure messages: the text in quotes, the
// colour in hex, then the style.
void PrintTo(const TDebugFormat& line, std::ostream* os) {
  *os << '"' << line.Text << "\" colour " << std::hex << line.Color << std::dec << " style " << line.Style;
}

namespace {

using test::TLabHost;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AddTestScript;
using test::TTestScript;
using TAction = TTestScript::TAction;

// The window's part: a one-shot timer the test fires.
class TTimerView : public TDebugSessionView {
public:
  // StartTimer only sets a flag and records the interval; nothing fires until a test calls Tick.
  void StartTimer(int intervalMs) override {
    Armed = true;
    Interval = intervalMs;
  }
  void StopTimer() override { Armed = false; }
  bool Armed = false;
  int Interval = 0;
};

// Reads in binary so that the \r\n line endings are compared exactly as written.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the first variable whose name matches exactly across all lists, or nullptr.
TData* Variable(TExperiment& x, const std::string& name) {
  std::vector<TData*> all;
  x.AllVariables(all);
  for (TData* d : all)
    if (d->Name == name) return d;
  return nullptr;
}

// Fires the timer while it is armed and lets executing commands finish, until the session rests.
void Settle(TDebugSession& session, TTimerView& view, TTaskQueue& queue) {
  // A 60 s deadline makes a session that keeps rearming its timer fail the test instead of hanging
  // it.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // Loops until no timer is armed and no command is executing. While a command runs, the host's
  // task queue is pumped in 50 ms slices; otherwise a Tick stands in for the timer firing.
  while (view.Armed || session.Executing()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the session never came to rest";
    if (session.Executing()) {
      queue.ProcessUntilFor([&] { return !session.Executing(); }, 50ms);
    } else {
      session.Tick();
    }
  }
}

// Keeps only each output line's text, without colour or style.
std::vector<std::string> Texts(const TDebugSession& session) {
  std::vector<std::string> out;
  for (const TDebugFormat& line : session.Output()) out.push_back(line.Text);
  return out;
}

// gpiblink reads its configuration once per process: its emulated board 0 holds the bus
// instruments of the every-command experiment before the first test runs.
class TEmulatedBoard : public ::testing::Environment {
public:
  void SetUp() override {
    // Each process gets its own directory, so parallel test processes do not share the board files
    // or locks.
    FDir = fs::temp_directory_path() / ("vork-debug-board-" + std::to_string(::getpid()));
    fs::create_directories(FDir);
    std::ofstream(FDir / "instruments.yaml") << test::kEveryCommandInstruments;
    std::ofstream(FDir / "MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE="
                                       << (FDir / "instruments.yaml").string() << "\n[GPIB0]\nTIMEOUT=2000\n";
    ::setenv("MBX488_INI", (FDir / "MBX488.INI").c_str(), 1);
    ::setenv("MBX488_LOCKDIR", FDir.c_str(), 1);
  }
  // Removes the board directory and everything in it after all tests.
  void TearDown() override { fs::remove_all(FDir); }

private:
  fs::path FDir;
};
// gtest takes ownership of the environment. The constant exists only so that registration happens
// during static initialisation, before any test runs.
[[maybe_unused]] const auto* const kBoard = ::testing::AddGlobalTestEnvironment(new TEmulatedBoard);

// --- the examples against the simulated instruments -----------------------------------------

struct TExampleCase {
  // File is the example under the examples directory; StartBlock is the text expected on the first
  // output line.
  const char* File;
  const char* StartBlock;
  // Traced names the variable whose writes are traced and checked in the newest trace line.
  const char* Traced;
  std::vector<std::pair<std::string, std::string>> Values; // what the worker's run gives too
};

class DebugExampleTest : public ::testing::TestWithParam<TExampleCase> {};

TEST_P(DebugExampleTest, StartRunsToTheEndWithItsColouredTrace) {
  const TExampleCase& c = GetParam();
  // Only removed at the end; this test writes nothing there that it reads back.
  const fs::path dir = fs::temp_directory_path() / ("vork-debug-example-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // AnyFreePort lets the server choose its ports; the serial paths of instruments 1 and 2 then go
  // into table entries 0 and 1.
  sim::TInstrumentServer server(sim::TInstrumentSet::FromFile(std::string(VORK_EXAMPLES_DIR) + "/sweep.yaml"),
                                sim::TServerOptions{.AnyFreePort = true});
  // Set in the table itself: it reads its file only once per process.
  TSerialPortTable::Instance().SetPath(0, server.SerialPath(1));
  TSerialPortTable::Instance().SetPath(1, server.SerialPath(2));
  {
    // The inner scope destroys the session, files and host before the table paths are reset and
    // the directory is removed.
    TLabHost host;
    TExperimentFiles files(host);
    ASSERT_TRUE(files.ReadExperimentFile(std::string(VORK_EXAMPLES_DIR) + "/" + c.File))
        << ::testing::PrintToString(host.User.Texts());
    TExperiment& x = files.Experiment();
    TTimerView view;
    TDebugSession session(x, view);
    // Opening counts as a run for the host and takes the blank line away for as long as the
    // debugger is open.
    ASSERT_TRUE(session.Open());
    EXPECT_TRUE(host.ExperimentRunning) << "an open debugger counts as a run";
    EXPECT_EQ(x.Pblankscript, nullptr);
    TData* traced = Variable(x, c.Traced);
    ASSERT_NE(traced, nullptr);
    // Tracing the variable makes each of its writes appear as an italic trace line.
    session.ToggleTrace(traced);

    session.Start();
    // Start arms the timer, and Settle keeps firing it until the run is over.
    Settle(session, view, host.Queue);
    EXPECT_FALSE(session.RunInProgress());
    EXPECT_TRUE(session.StopDown());
    EXPECT_TRUE(session.StartEnabled());

    const auto& out = session.Output();
    ASSERT_GE(out.size(), 3u);
    // The first line is the start block's name, underlined; the last is the finish message in
    // bold.
    EXPECT_EQ(out.front(), (TDebugFormat{c.StartBlock, kDebugBlockColor, TDebugFormat::fsUNDERLINE}));
    EXPECT_EQ(out.back(), (TDebugFormat{"Experiment Finished", kDebugFinishedColor, TDebugFormat::fsBOLD}));
    // Every command line is followed by the command's own trace lines before the next command.
    int commands = 0, traces = 0;
    for (const TDebugFormat& line : out) {
      // Command lines are those in command colour with no style; trace lines are the italic ones.
      if (line.Color == kDebugCommandColor && line.Style == TDebugFormat::fsNONE) ++commands;
      if (line.Style == TDebugFormat::fsITALIC) ++traces;
      EXPECT_NE(line.Color, kDebugErrorColor) << line.Text;
    }
    EXPECT_GT(commands, 10);
    EXPECT_GT(traces, 0);
    // The example's variables must end with the same values a worker run gives.
    for (const auto& [name, value] : c.Values) EXPECT_EQ(Variable(x, name)->GetValueString(), value) << name;
    // The newest trace line is the last write of the traced variable.
    ASSERT_FALSE(session.TraceLines().empty());
    // TraceLines keeps the newest line at the front, so it shows the last write: the name, "New
    // value", the value, then ": ".
    const std::string& newest = session.TraceLines().front();
    EXPECT_EQ(newest.rfind(std::string(c.Traced) + " New value " + traced->GetValueString() + ": ", 0), 0u) << newest;

    session.Close();
    EXPECT_FALSE(host.ExperimentRunning);
    EXPECT_NE(x.Pblankscript, nullptr) << "the editor gets its insertion point back";
    EXPECT_TRUE(host.User.Texts().empty()) << ::testing::PrintToString(host.User.Texts());
  }
  // Both entries are cleared so later tests in the process do not reach this server's paths.
  TSerialPortTable::Instance().SetPath(0, "");
  TSerialPortTable::Instance().SetPath(1, "");
  fs::remove_all(dir);
}

// Each case is named by the first letter of its file name.
INSTANTIATE_TEST_SUITE_P(
    Examples, DebugExampleTest,
    ::testing::Values(TExampleCase{"flow-demo.vke", "Start Block", "total",
                                   {{"count", "3"}, {"high", "1"}, {"low", "0"}, {"total", "4"}}},
                      TExampleCase{"sweep-serial.vke", "Start Block", "reading",
                                   {{"volts", "5"}, {"points", "5"}, {"ack", "OK"}, {"reading", "0.0040,4.0000"}}}),
    [](const auto& c) { return std::string(c.param.File[0] == 'f' ? "Flow" : "SerialSweep"); });

// --- every command kind against the simulated laboratory --------------------------------

TEST(DebugEveryCommandTest, StepsThroughTheStartBlockThenRunsToTheEndWithTheInstruments) {
  const fs::path dir = fs::temp_directory_path() / ("vork-debug-every-" + std::to_string(::getpid()));
  // Removed first so files left by an earlier run cannot satisfy the file checks.
  fs::remove_all(dir);
  fs::create_directories(dir);
  sim::TInstrumentServer server(sim::TInstrumentSet::FromText(test::kEveryCommandInstruments),
                                sim::TServerOptions{.AnyFreePort = true});
  TSerialPortTable::Instance().SetPath(0, server.SerialPath(1));
  // The experiment file is written with the TCP port the server chose for the socket instrument.
  ASSERT_TRUE(test::WriteEveryCommandExperiment(dir.string(), server.TcpPort(test::kEveryCommandSocket)));
  {
    TLabHost host;
    TExperimentFiles files(host);
    ASSERT_TRUE(files.ReadExperimentFile((dir / "every-command.vke").string()))
        << ::testing::PrintToString(host.User.Texts());
    TExperiment& x = files.Experiment();
    // The experiment really holds every kind there is (the blank line is the editor's).
    std::set<int> kinds;
    // Collects the type of every script; each type below kScriptTypeCount except BLANK must occur
    // at least once.
    for (TBlock* block : x.Blocks())
      for (TScript* s : block->ScriptsInOrder()) kinds.insert(s->GetScriptType());
    for (int kind = 0; kind < kScriptTypeCount; ++kind)
      if (kind != BLANK) {
        EXPECT_TRUE(kinds.count(kind)) << "no command of kind " << kind;
      }

    // The second block must be the instruments block, and stepping ends when the run reaches it.
    TBlock* instruments = x.Blocks()[1];
    ASSERT_EQ(instruments->BlockName, "Instruments");
    TTimerView view;
    TDebugSession session(x, view);
    ASSERT_TRUE(session.Open());
    session.ToggleTrace(Variable(x, "reading"));

    // Step by step through the start block: one command per Step, paused before the next.
    session.Step();
    ASSERT_NE(session.NextScript(), nullptr);
    int steps = 0;
    // Each pass runs one command and checks that the new output starts with that command's line in
    // command colour; the run stays paused while it is in progress. The 100-step limit stops a run
    // that never leaves the start block.
    while (session.RunInProgress() && session.RunBlock() != instruments) {
      ASSERT_LT(++steps, 100) << "the start block never ended";
      TScript* next = session.NextScript();
      const std::size_t before = session.Output().size();
      session.Step();
      Settle(session, view, host.Queue);
      ASSERT_GT(session.Output().size(), before);
      EXPECT_EQ(session.Output()[before], (TDebugFormat{next->GetText(), kDebugCommandColor, TDebugFormat::fsNONE}));
      if (session.RunInProgress()) {
        EXPECT_TRUE(session.PauseDown());
      }
    }
    // 3 + 4 passes of the loops, the If with its branch and the Decision among them.
    EXPECT_GT(steps, 25);
    ASSERT_TRUE(session.RunInProgress());
    EXPECT_EQ(session.RunBlock(), instruments);

    // From the pause, Start runs the rest without stopping, since no stops are set.
    session.Start();
    Settle(session, view, host.Queue);
    EXPECT_FALSE(session.RunInProgress());
    const std::vector<std::string> texts = Texts(session);
    for (const TDebugFormat& line : session.Output()) EXPECT_NE(line.Color, kDebugErrorColor) << line.Text;
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Experiment Finished");
    // Every command of the two blocks run was written in green but the branch not taken; the
    // block the Decision did not choose never shows.
    std::set<std::string> commandLines;
    // A set is enough because only presence is checked.
    for (const TDebugFormat& line : session.Output())
      if (line.Color == kDebugCommandColor) commandLines.insert(line.Text);
    for (TBlock* block : x.Blocks())
      for (TScript* s : block->ScriptsInOrder()) {
        // Commands of block "Never" and the branch "Increment low by 1" must be absent; every
        // other command text must be present.
        const bool skipped = block->BlockName == "Never" || s->GetText() == "Increment low by 1";
        EXPECT_EQ(commandLines.count(s->GetText()), skipped ? 0u : 1u) << s->GetText();
      }
    // The stale reply was taken out of the meter before the measurement was read.
    const auto cleared = std::find(texts.begin(), texts.end(), "Clear Read Buffer: MBX GPIB-Device Address: 7: Meter");
    ASSERT_NE(cleared, texts.end());
    // The line after the clear reports the bytes removed, 18 here.
    EXPECT_EQ(*std::next(cleared), "Cleared 18 bytes from read buffer of MBX GPIB-Device Address: 7: Meter");
    const std::vector<std::string> blocks{"Start Block", "Instruments"};
    std::vector<std::string> written;
    for (const TDebugFormat& line : session.Output())
      if (line.Color == kDebugBlockColor) written.push_back(line.Text);
    // Only the two blocks that ran are written in block colour, in order.
    EXPECT_EQ(written, blocks);

    struct TValueCase {
      const char* Name;
      const char* Value;
    };
    // The final values each kind of command leaves in its variables.
    for (const TValueCase& c : {TValueCase{"x", "7"}, {"n", "3"}, {"m", "4"}, {"high", "1"}, {"low", "0"},
                                {"label", "x=7"}, {"count", "3"}, {"points", "1.5,2.5,3.5"}, {"reading", "2.5"},
                                {"status", "65"}, {"ack", "OK"}, {"idn", "VORK,BOX,1"}}) {
      TData* d = Variable(x, c.Name);
      ASSERT_NE(d, nullptr) << c.Name;
      EXPECT_EQ(d->GetValueString(), c.Value) << c.Name;
    }
    // The instruments heard the commands; the data files were written and closed by the end.
    const std::vector<std::string> heard{"VSET 7"};
    // The serial instrument received exactly one message, "VSET 7".
    EXPECT_EQ(server.Instrument("ASRL1::INSTR")->Messages(), heard);
    // Each data file holds one \r\n-terminated line.
    EXPECT_EQ(ReadAll(dir / "levels.csv"), "3,7\r\n");
    EXPECT_EQ(ReadAll(dir / "run_0.txt"), "x=7\r\n");
    ASSERT_FALSE(session.TraceLines().empty());
    // The traced variable's newest trace line reports its last value, 2.5.
    EXPECT_EQ(session.TraceLines().front().rfind("reading New value 2.5: ", 0), 0u) << session.TraceLines().front();
    session.Close();
    // No message was shown to the user during the whole run.
    EXPECT_TRUE(host.User.Texts().empty()) << ::testing::PrintToString(host.User.Texts());
  }
  TSerialPortTable::Instance().SetPath(0, "");
  fs::remove_all(dir);
}

// --- the state machine on test commands ---------------------------------------------------

class DebugSessionTest : public ::testing::Test {
protected:
  // B1 is the first block, and selecting it puts the blank line there.
  DebugSessionTest() {
    // The blank line sits where the editor left it, as in the window.
    B1 = AddBlock("one");
    X.SelectBlock(B1->AExpNode);
  }
  // Closing in the destructor ends any run still going before the members are destroyed.
  ~DebugSessionTest() override { Session.Close(); }

  TBlock* AddBlock(const std::string& title) {
    TBlock* b = X.AddBlock(X.Diagram().AddBlock(title, 10, 10));
    b->SetBlockName(title);
    return b;
  }
  // Both the diagram line and the block link are made.
  void Link(TBlock* from, TBlock* to) {
    X.Diagram().AddLine(from->Pdrawblock, to->Pdrawblock);
    from->LinkTo(to);
  }
  void Settle() { vork::Settle(Session, View, Host.Queue); }
  // Unlike Settle, stops as soon as the condition holds. It ticks only while the timer is armed
  // and nothing is executing, and pumps pending tasks about every millisecond for up to 30 s.
  void Until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "condition never held";
      // The window's timer fires meanwhile.
      if (View.Armed && !Session.Executing()) Session.Tick();
      Host.Queue.ProcessPending();
      std::this_thread::sleep_for(1ms);
    }
  }

  // The members are declared in the order they are built from one another, so they are destroyed
  // in reverse, after the destructor has closed the session.
  test::THeadlessHost Host;
  TExperiment X{Host};
  TTimerView View;
  TDebugSession Session{X, View};
  TBlock* B1 = nullptr;
};

TEST_F(DebugSessionTest, StepFromIdlePausesBeforeTheFirstCommandAcrossAnEmptyStartBlock) {
  TBlock* b2 = AddBlock("two");
  Link(B1, b2);
  TTestScript* first = AddTestScript(*b2, TAction::Count, "first");
  TTestScript* second = AddTestScript(*b2, TAction::Count, "second");
  ASSERT_TRUE(Session.Open());
  // A Step from idle writes block "one", which is empty, and block "two", then pauses at first
  // without running it.
  Session.Step();
  EXPECT_FALSE(View.Armed);
  EXPECT_EQ(first->Executions, 0) << "nothing is addressed before the user sees the command";
  EXPECT_TRUE(Session.PauseDown());
  EXPECT_EQ(Session.Tree().Selected(), first->DebugNode);
  EXPECT_EQ(Texts(Session), (std::vector<std::string>{"one", "two"}));

  // The second Step runs first, which writes its command line and its italic trace line, both
  // "first", then pauses before second.
  Session.Step();
  Settle();
  EXPECT_EQ(first->Executions, 1);
  EXPECT_EQ(second->Executions, 0);
  EXPECT_TRUE(Session.PauseDown());
  EXPECT_EQ(Session.Tree().Selected(), second->DebugNode);
  EXPECT_EQ(Texts(Session), (std::vector<std::string>{"one", "two", "first", "first"}));
  EXPECT_EQ(Session.Output()[3].Style, TDebugFormat::fsITALIC);
}

TEST_F(DebugSessionTest, StopsHoldTheRunBeforeTheirCommandIncludingTheFirst) {
  TBlock* b2 = AddBlock("two");
  Link(B1, b2);
  TTestScript* a = AddTestScript(*B1, TAction::Count, "a");
  TTestScript* b = AddTestScript(*b2, TAction::Count, "b");
  ASSERT_TRUE(Session.Open());
  // A stopped node shows kStopImage.
  Session.ToggleStop(a->DebugNode);
  Session.ToggleStop(b->DebugNode);
  EXPECT_EQ(a->DebugNode->ImageIndex, TDebugSession::kStopImage);
  // A stop on the very first command holds the run before that command.
  Session.Start();
  Settle();
  EXPECT_EQ(a->Executions, 0);
  EXPECT_EQ(Session.Tree().Selected(), a->DebugNode);
  // Start from the stop runs a, and then the stop on b holds the run before b.
  Session.Start();
  Settle();
  EXPECT_EQ(a->Executions, 1);
  EXPECT_EQ(b->Executions, 0) << "the stop on the second block's first command holds";
  EXPECT_TRUE(Session.PauseDown());
  Session.Start();
  Settle();
  EXPECT_EQ(b->Executions, 1);
  EXPECT_EQ(Texts(Session).back(), "Experiment Finished");
  // Removing a stop clears its image.
  Session.ToggleStop(b->DebugNode);
  EXPECT_FALSE(Session.HasStop(b->DebugNode));
  // Without a stop the image index goes back to -1.
  EXPECT_EQ(b->DebugNode->ImageIndex, -1);
}

// A command that fails with something other than an experiment error.
class TFaultScript : public TTestScript {
public:
  using TTestScript::TTestScript;
  // Writes its trace line and then throws a std::out_of_range, so failures that are not experiment
  // errors go through the session too.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override {
    lines.push_back(Text);
    throw std::out_of_range(Text);
  }
};

TEST_F(DebugSessionTest, FailuresAreRedAfterTheTraceLinesAndLeaveStartEnabled) {
  // Runs the same checks for an experiment error and for a standard exception.
  for (const bool experimentError : {true, false}) {
    SCOPED_TRACE(experimentError);
    // With TAction::Throw the command text becomes the error message. The TFaultScript node is
    // inserted at the blank line.
    TTestScript* bad = experimentError ? AddTestScript(*B1, TAction::Throw, "The plot index of 7 is invalid.")
                                       : CreateOnNode<TFaultScript>(X.ExperimentView().Insert(X.Pblankscript->AExpNode, "x"),
                                                                    B1, TAction::Count, "vector index");
    TTestScript* after = AddTestScript(*B1, TAction::Count, "after");
    ASSERT_TRUE(Session.Open());
    Session.Start();
    Settle();
    const auto& out = Session.Output();
    // The five lines are the block name, the command, its trace line, the error in bold error
    // colour, and "Experiment Aborted".
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1], (TDebugFormat{bad->Text, kDebugCommandColor, TDebugFormat::fsNONE}));
    EXPECT_EQ(out[2], (TDebugFormat{bad->Text, kDebugTraceColor, TDebugFormat::fsITALIC}));
    EXPECT_EQ(out[3], (TDebugFormat{bad->Text, kDebugErrorColor, TDebugFormat::fsBOLD}));
    EXPECT_EQ(out[4], (TDebugFormat{"Experiment Aborted", kDebugErrorColor, TDebugFormat::fsBOLD}));
    EXPECT_EQ(after->Executions, 0);
    // LastNode stays on the command that failed.
    EXPECT_EQ(Session.LastNode(), bad->DebugNode);
    EXPECT_TRUE(Session.StartEnabled());
    EXPECT_FALSE(Session.RunInProgress());
    // Closing and then destroying both commands leaves B1 empty for the next pass.
    Session.Close();
    bad->Destroy();
    after->Destroy();
  }
}

TEST_F(DebugSessionTest, WhileACommandExecutesOnlyStopActsAndItEndsTheRunAfterTheCommand) {
  TTestScript* slow = AddTestScript(*B1, TAction::Transfer, "slow");
  // A 600 s wait keeps the command executing for as long as the test needs.
  slow->WaitMilliseconds = 600000;
  TTestScript* next = AddTestScript(*B1, TAction::Count, "next");
  ASSERT_TRUE(Session.Open());
  Session.Start();
  // Until pumps the queue until the command has started on its own.
  Until([&] { return slow->Executions == 1; });
  ASSERT_TRUE(Session.Executing());
  // Another tick, a Step, a Start again, an edit: none runs the command again or frees it.
  Session.Tick();
  Session.Step();
  Session.Start();
  EXPECT_FALSE(Session.DeleteNode(slow->DebugNode));
  EXPECT_FALSE(Session.ToggleCommentOut(slow->DebugNode));
  // None of the calls made while the command runs ran it a second time.
  EXPECT_EQ(slow->Executions, 1);
  // The run stays in progress until the executing command returns; no further command runs after
  // it.
  Session.Stop();
  EXPECT_TRUE(Session.RunInProgress()) << "the run ends once the command has returned";
  Settle();
  EXPECT_FALSE(Session.RunInProgress());
  EXPECT_EQ(slow->Executions, 1);
  EXPECT_EQ(next->Executions, 0);
  EXPECT_EQ(Texts(Session).back(), "Experiment Aborted");
  // A new run starts from the start block and is not stopped by the last one's Stop.
  slow->WaitMilliseconds = 1;
  Session.Start();
  Settle();
  EXPECT_EQ(next->Executions, 1);
  EXPECT_EQ(Texts(Session).back(), "Experiment Finished");
}

TEST_F(DebugSessionTest, CloseDuringACommandWaitsForItAndGivesTheExperimentBack) {
  TTestScript* slow = AddTestScript(*B1, TAction::Transfer, "slow");
  slow->WaitMilliseconds = 600000;
  ASSERT_TRUE(Session.Open());
  EXPECT_EQ(X.Pblankscript, nullptr);
  Session.Start();
  Until([&] { return slow->Executions == 1; });
  // Close waits for the command, then releases the debug nodes, clears the running flag and gives
  // the blank line back.
  Session.Close();
  EXPECT_FALSE(Session.Executing());
  EXPECT_FALSE(Host.ExperimentRunning);
  EXPECT_EQ(slow->DebugNode, nullptr);
  ASSERT_NE(X.Pblankscript, nullptr);
  // Reopened, the next run starts from the start block.
  slow->WaitMilliseconds = 1;
  // After reopening, the first Step pauses at slow, the start block's first command.
  ASSERT_TRUE(Session.Open());
  Session.Step();
  EXPECT_EQ(Session.NextScript(), slow);
}

TEST_F(DebugSessionTest, ACycleOfEmptyBlocksEndsTheWalk) {
  TBlock* b2 = AddBlock("two");
  Link(B1, b2);
  Link(b2, B1);
  ASSERT_TRUE(Session.Open());
  Session.Start();
  Settle();
  EXPECT_FALSE(Session.RunInProgress());
  EXPECT_EQ(Texts(Session).back(), "Experiment Finished");
  // The cycle of two empty blocks ends after a few lines instead of looping.
  EXPECT_LE(Session.Output().size(), 5u);
}

TEST_F(DebugSessionTest, StructuralEditsEndTheRunAndStopsSurviveRebuilds) {
  TTestScript* a = AddTestScript(*B1, TAction::Count, "a");
  TTestScript* b = AddTestScript(*B1, TAction::Count, "b");
  TTestScript* c = AddTestScript(*B1, TAction::Count, "c");
  ASSERT_TRUE(Session.Open());
  Session.ToggleStop(c->DebugNode);
  // The first Step pauses before a; the second runs a and pauses before b.
  Session.Step();
  Session.Step();
  Settle();
  ASSERT_EQ(Session.NextScript(), b);
  // Commenting out changes no structure: the run goes on, the tree is made again, the stop stays.
  ASSERT_TRUE(Session.ToggleCommentOut(a->DebugNode));
  EXPECT_TRUE(Session.RunInProgress());
  EXPECT_TRUE(Session.HasStop(c->DebugNode));
  EXPECT_EQ(c->DebugNode->ImageIndex, TDebugSession::kStopImage);
  // The comment-out marks the experiment as modified.
  EXPECT_TRUE(Host.Modified);
  // Deleting the next command ends the run as Stop does, through the block's own delete.
  ASSERT_TRUE(Session.DeleteNode(b->DebugNode));
  EXPECT_FALSE(Session.RunInProgress());
  EXPECT_EQ(Texts(Session).back(), "Experiment Aborted");
  EXPECT_TRUE(Session.HasStop(c->DebugNode));
  // The blank line stays away, because the session is still open.
  EXPECT_EQ(X.Pblankscript, nullptr) << "no blank line while debugging";
  // a is commented out and b is deleted, so the new run reaches c and holds at its stop.
  Session.Start();
  Settle();
  EXPECT_EQ(c->Executions, 0);
  EXPECT_EQ(Session.NextScript(), c);
}

TEST_F(DebugSessionTest, AStartRefusedAfterEditsStartsNothing) {
  TBlock* b2 = AddBlock("two");
  Link(B1, b2);
  TTestScript* a = AddTestScript(*B1, TAction::Count, "a");
  ASSERT_TRUE(Session.Open());
  // Unlinking after Open makes Start fail its check with the message, so no run begins, the timer
  // stays unarmed and Stop stays down.
  B1->Unlink(b2);
  Session.Start();
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Start block must point to the next block"});
  EXPECT_FALSE(Session.RunInProgress());
  EXPECT_FALSE(View.Armed);
  EXPECT_TRUE(Session.StopDown());
  EXPECT_EQ(a->Executions, 0);
  // Step starts no run either while the link is gone.
  Session.Step();
  EXPECT_FALSE(Session.RunInProgress());
}

TEST_F(DebugSessionTest, EveryEndOfARunClosesItsDataFile) {
  const fs::path dir = fs::temp_directory_path() / ("vork-debug-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "out.txt";
  // The output command writes v, whose initial value is 7, to out.txt; the stop on hold pauses
  // each run after that write.
  TSingleExpFile* file = SingleFilesOf(X).AddFile(path.string(), true, false, false);
  auto* v = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B1, eatINTEGER, 1, "v"));
  v->SetInitialValue("7");
  TVarListObject entry(v);
  std::vector<const TVarListObject*> entries{&entry};
  static_cast<TOutputToFileScript*>(B1->AddScript(OUTPUTTOFILE))->SetFromDialog(file, entries, false, false, ",", ntSTANDARD, 1);
  TTestScript* hold = AddTestScript(*B1, TAction::Count, "hold");
  ASSERT_TRUE(Session.Open());
  Session.ToggleStop(hold->DebugNode);
  // Each pass ends the run a different way: Stop, Start to the finish, or Close. Each ending must
  // leave the file closed with one line in it.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    Session.Start();
    Settle();
    ASSERT_TRUE(Session.PauseDown());
    if (run == 0) Session.Stop();                 // stopped
    else if (run == 1) Session.Start(), Settle(); // finished
    else Session.Close();                         // closed
    EXPECT_FALSE(file->IsOpen());
    // Overwritten by each run, never appended to.
    EXPECT_EQ(ReadAll(path), "7\r\n");
  }
  fs::remove_all(dir);
}

TEST_F(DebugSessionTest, TheOutputIsSavedBesideItsTargetOrAMessageSaysWhy) {
  AddTestScript(*B1, TAction::Count, "a");
  ASSERT_TRUE(Session.Open());
  Session.Start();
  Settle();
  const fs::path dir = fs::temp_directory_path() / ("vork-debug-save-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The older, longer file must be replaced entirely, not partly overwritten.
  std::ofstream(dir / "trace.txt") << "older and longer text that must go entirely";
  ASSERT_TRUE(Session.SaveOutput((dir / "trace.txt").string()));
  // The saved text is each output line followed by \n, the same as OutputText.
  EXPECT_EQ(ReadAll(dir / "trace.txt"), "one\na\na\nExperiment Finished\n");
  EXPECT_EQ(Session.OutputText(), ReadAll(dir / "trace.txt"));
  // A directory that does not exist makes SaveOutput return false and show exactly one message.
  EXPECT_FALSE(Session.SaveOutput((dir / "missing" / "trace.txt").string()));
  ASSERT_EQ(Host.User.Texts().size(), 1u);
  EXPECT_EQ(Host.User.Texts()[0].rfind("Cannot save the debug output to ", 0), 0u);
  // ClearOutput empties the output list.
  Session.ClearOutput();
  EXPECT_TRUE(Session.Output().empty());
  fs::remove_all(dir);
}

} // namespace
} // namespace vork
