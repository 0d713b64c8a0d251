// The Send command: what an instrument on a loopback socket receives from real runs (text
// alone, text with a variable's value with and without the blank, the value alone, array
// elements, no ending characters), its texts and traces, its record (refused when broken)
// and an experiment file holding it, saved again byte for byte.

#include "DeviceTestKit.h"
#include "InstrumentServer.h"
#include "Instrument.h"

#include "base/Errors.h"
#include "communication/Communication.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "run/RunController.h"
#include "scripts/SendScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "variables/Data.h"
#include "values/Value.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace vork {
namespace {

using namespace std::chrono_literals;

// Answers nothing: the test reads what the instrument received.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  source:
    eom:
      TCPIP SOCKET: {q: "\n", r: "\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK,SOURCE,1"
resources:
  TCPIP::127.0.0.1::5025::SOCKET: {device: source}
)";
// Tests the Send command against a simulated instrument server on a loopback socket, comparing the
// instrument's message log with what Send commands should produce. The fixture builds one block
// with a socket device and three variables, and each test adds Send commands through SetSend.
// Tests then run the experiment through the run controller, execute commands directly, or write
// and read the binary record, including corrupted copies. The last test saves an experiment file,
// reloads it and saves it again. Build needs the server already listening, because the device's
// socket holder takes the port the server reports.
constexpr const char* kResource = "TCPIP::127.0.0.1::5025::SOCKET";

// Binary mode and iterator reading keep every byte as stored, so record and file comparisons are
// exact.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SendScriptTest : public ::testing::Test {
protected:
  // With AnyFreePort the listening port is not taken from the resource name, so Build looks it up
  // with TcpPort. Server is the first member, so it exists before Build runs in the constructor
  // body.
  SendScriptTest()
      : Server(sim::TInstrumentSet::FromText(kInstruments), sim::TServerOptions{.AnyFreePort = true}) {
    Build();
  }

  // N is an integer holding 5, F a float holding 1.5, and A a three-element float array whose
  // elements read 0.25 in the tests below. SendTerm1 of 10 is a line feed, which matches the
  // instrument's query terminator, so each ended send arrives as one message.
  void Build() {
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    Source = Host.Devices.NewDevice();
    Source->CoreDevice().DeviceName = "Source";
    Source->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", Server.TcpPort(kResource)));
    Source->Communication()->SetTimeout(2000000);
    Source->CoreDevice().SendTerm1 = 10;
    N = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(B, eatINTEGER, 1, "N"));
    N->SetInitialValue("5");
    F = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(B, eatFLOAT, 1, "F"));
    F->SetInitialValue("1.5");
    A = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(B, eatFLOAT, 3, "A"));
    A->SetInitialValue("0.25");
  }

  // With the defaults this is plain text, no variable and with end characters. The parameter order
  // differs from SetSend, which takes endChars before the variable and forceSpace last.
  TSendScript* Add(const std::string& text, TData* variable = nullptr, bool forceSpace = false,
                   TNotationType notation = ntSTANDARD, std::int32_t decimals = 1, bool endChars = true) {
    auto* send = static_cast<TSendScript*>(B->AddScript(SEND));
    send->SetSend(Source, text, endChars, variable, notation, decimals, forceSpace);
    return send;
  }

  // A run through the runner; the messages the instrument received, once count have come.
  std::vector<std::string> RunAndHear(std::size_t count) {
    Run.SetExperiment(&Files.Experiment());
    Run.StartButtonClick();
    // The run advances only while the host queue is processed, so this drives the queue until the
    // runner is idle or 30 s pass.
    EXPECT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
    auto instrument = Server.Instrument(kResource);
    // Messages reach the server asynchronously, so this polls until count have arrived or 10 s
    // pass. With a count of 0 it returns at once.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (instrument->Messages().size() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    return instrument->Messages();
  }

  sim::TInstrumentServer Server;
  test::TDeviceHost Host;
  TExperimentFiles Files{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
  TDevice* Source = nullptr;
  TDataSingle *N = nullptr, *F = nullptr;
  TDataArray* A = nullptr;
};

// A variable is appended straight after the text, or after a blank when forceSpace is set. With no
// text only the formatted value is sent: F at fixed 3 decimals gives "1.500".
TEST_F(SendScriptTest, InstrumentReceivesTextAndValuesFromARun) {
  Add("*RST");
  Add("FREQ", N);
  Add("FREQ", N, true);
  Add("", F, false, ntFIXED, 3);
  TSendScript* element = Add("AMPL", A, true, ntSCIENTIFIC, 2);
  // Selects element 2 of A, which scientific notation with 2 decimals sends as 2.50E-1.
  static_cast<TVariableDataArray&>(*element->Pvariable).ArrayIndex().SetIndex(2);
  // A commented-out command sends nothing, so the instrument sees six messages, not seven.
  Add("SKIPPED")->SetCommentedOut(true);
  // Without ending characters the message is ended by the next one's terminator.
  Add("VOLT", nullptr, false, ntSTANDARD, 1, false);
  Add(";ON");
  EXPECT_EQ(RunAndHear(6), (std::vector<std::string>{"*RST", "FREQ5", "FREQ 5", "1.500", "AMPL 2.50E-1",
                                                       "VOLT;ON"}));
}

// Executes directly, without the runner, and changes N between the two calls. The second message
// carries 7, so the value is read at each execution, not at setup.
TEST_F(SendScriptTest, ValueIsTakenAnewOnEveryExecution) {
  TSendScript* send = Add("CH", N);
  ASSERT_TRUE(send->SetUpForRun());
  std::vector<std::string> lines;
  send->Execute();
  N->Value().SetAsString("7");
  send->ExecuteLogged(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Sending to " + Source->GetDisplayName());
  auto instrument = Server.Instrument(kResource);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (instrument->Messages().size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(instrument->Messages(), (std::vector<std::string>{"CH5", "CH7"}));
}

TEST_F(SendScriptTest, CommandWithoutAChannelRefusesTheStart) {
  // The device gets no holder, so it has no communication channel, and the run is refused before
  // anything is sent.
  TDevice* loose = Host.Devices.NewDevice(); // never placed on a bus: no channel
  loose->CoreDevice().DeviceName = "Loose";
  auto* send = static_cast<TSendScript*>(B->AddScript(SEND));
  send->SetSend(loose, "*RST", true, nullptr, ntSTANDARD, 1, false);
  Run.SetExperiment(&Files.Experiment());
  Run.StartButtonClick();
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Refused);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Device not defined for Send script...aborting read"});
  // Commented out, it no longer stands in the way.
  send->SetCommentedOut(true);
  Host.User.Clear();
  // Once the only command is commented out, the run completes and the instrument receives nothing.
  EXPECT_TRUE(RunAndHear(0).empty());
}

TEST_F(SendScriptTest, TextsTracesAndFormatRules) {
  const std::string device = Source->GetDisplayName();
  TSendScript* plain = Add("*RST");
  // The text is the device name, then Send with the command text and variable name, then T when
  // end characters are sent or NT when they are not.
  EXPECT_EQ(plain->GetText(), device + ": Send(*RST) T");
  TSendScript* both = Add("FREQ", N, false, ntFIXED, 4, false);
  EXPECT_EQ(both->GetText(), device + ": Send(FREQ N) NT");
  // A variable that is not a float keeps no number format.
  EXPECT_EQ(both->ANotation, ntSTANDARD);
  EXPECT_EQ(both->ADecimals, 1);
  TSendScript* value = Add("", F, false, ntFIXED, 4);
  EXPECT_EQ(value->GetText(), device + ": Send(F) T");
  EXPECT_EQ(value->ANotation, ntFIXED);
  EXPECT_EQ(value->ADecimals, 4);
  // Clearing the variable also resets decimals to 1.
  value->SetSend(Source, "X", true, nullptr, ntFIXED, 4, false);
  EXPECT_EQ(value->Pvariable, nullptr);
  EXPECT_EQ(value->ADecimals, 1);
  auto* orphan = static_cast<TSendScript*>(B->AddScript(SEND));
  // A Send with no device set describes itself as "Send Nothing".
  EXPECT_EQ(orphan->GetText(), "Send Nothing");

  plain->SetCommentedOut(true);
  std::vector<std::string> lines;
  // A commented-out command logs its text inside Comment(...), returns the next script and sends
  // nothing.
  EXPECT_EQ(plain->ExecuteLogged(lines), plain->Pnextscript);
  EXPECT_EQ(lines, std::vector<std::string>{"Comment(" + device + ": Send(*RST) T)"});
  EXPECT_TRUE(Server.Instrument(kResource)->Messages().empty());

  // No type change removes the command, and it stores into nothing.
  EXPECT_TRUE(both->CanAcceptType(both->Pvariable.get(), eatSTRING));
  EXPECT_FALSE(both->TypeChanged(both->Pvariable.get()));
  EXPECT_FALSE(both->WritesVariable(both->Pvariable.get()));
}

// The record of a command, written alone.
std::string RecordOf(TScript& script, const std::string& name) {
  // The inner scope ends the writer after Commit, before the file is read back.
  const std::string path = ::testing::TempDir() + "/" + name;
  {
    TWriteFile writer(path);
    script.WriteScript(writer);
    writer.Commit();
  }
  return Bytes(path);
}

TEST_F(SendScriptTest, RecordsRoundTripAndBrokenOnesAreReadErrors) {
  TSendScript* send = Add("FREQ", F, true, ntSCIENTIFIC, 3, false);
  const std::string good = RecordOf(*send, "send-good.bin");
  // The Send's own fields come first, the common command record last.
  EXPECT_EQ(good.substr(4, 4), "FREQ");
  // Tail: end chars byte, notation Int32, decimals Int32, force-space byte, then the common
  // record (ObjectId Int32, commented-out byte).
  const std::size_t notationAt = good.size() - 5 - 9;
  {
    TReadFile reader = TReadFile::FromBytes(good);
    reader.Version = VORKVersion.CurrentVersion();
    auto* loaded = static_cast<TSendScript*>(B->AddScript(SEND));
    loaded->ReadScript(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(loaded->SendText, "FREQ");
    EXPECT_FALSE(loaded->SendEndChars);
    EXPECT_EQ(loaded->ANotation, ntSCIENTIFIC);
    EXPECT_EQ(loaded->ADecimals, 3);
    EXPECT_TRUE(loaded->ForceSpace);
    ASSERT_NE(loaded->Pvariable, nullptr);
    // Neither device nor variable is bound by a record alone.
    try {
      // A record holds no bound device or variable, so VerifyRead reports the device first and,
      // once one is set, the variable.
      loaded->VerifyRead();
      ADD_FAILURE() << "no read error";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Device not defined for Send script...aborting read");
    }
    loaded->SetDevice(Source);
    try {
      loaded->VerifyRead();
      ADD_FAILURE() << "no read error";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Variable not defined for Send script...aborting read");
    }
    loaded->Destroy();
  }
  {
    // Files before the blank was an option have no byte for it.
    // ... nor for the commented-out flag of the common record.
    std::string old = good;
    // Dropping the last byte removes the commented-out flag. The record is then S-1 bytes long, so
    // erasing at size-5 removes byte S-6, the force-space byte. Version 1 makes the reader expect
    // neither byte.
    old.resize(old.size() - 1);
    old.erase(old.size() - 5, 1);
    TReadFile reader = TReadFile::FromBytes(old);
    // The reader must then consume exactly the shortened bytes and leave ForceSpace off.
    reader.Version = 1;
    auto* loaded = static_cast<TSendScript*>(B->AddScript(SEND));
    loaded->ReadScript(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(loaded->ForceSpace);
    loaded->Destroy();
  }
  // Offset 9 follows the 4-byte length, the four text bytes and the terminator. It holds the
  // has-variable byte, and the array byte follows it.
  const std::size_t hasVariableAt = 4 + 5; // text length, "FREQ" and its zero
  struct Case {
    const char* Name;
    std::function<void(std::string&)> Break;
  };
  const Case cases[] = {
      {"variable byte 2", [&](std::string& r) { r[hasVariableAt] = 2; }},
      {"array byte 2", [&](std::string& r) { r[hasVariableAt + 1] = 2; }},
      {"notation 3", [&](std::string& r) { r[notationAt] = 3; }},
      {"cut short", [](std::string& r) { r.resize(r.size() - 1); }},
  };
  // A value of 2 in either flag, a notation of 3, or a record one byte short each make ReadScript
  // throw EReadError.
  for (const Case& c : cases) {
    std::string bytes = good;
    c.Break(bytes);
    TReadFile reader = TReadFile::FromBytes(bytes);
    reader.Version = VORKVersion.CurrentVersion();
    auto* loaded = static_cast<TSendScript*>(B->AddScript(SEND));
    EXPECT_THROW(loaded->ReadScript(reader), EReadError) << c.Name;
    loaded->Destroy();
  }
  // Only the low byte of the notation counts.
  std::string high = good;
  // Sets the last of the notation's four bytes, yet the loaded notation is still scientific, so
  // only the byte at notationAt decides it.
  high[notationAt + 3] = '\xff';
  TReadFile reader = TReadFile::FromBytes(high);
  reader.Version = VORKVersion.CurrentVersion();
  auto* loaded = static_cast<TSendScript*>(B->AddScript(SEND));
  loaded->ReadScript(reader);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(loaded->ANotation, ntSCIENTIFIC);
}

TEST_F(SendScriptTest, ExperimentFileLoadsSavesByteForByteAndRunsTheSame) {
  Add("*RST", nullptr, false, ntSTANDARD, 1, true);
  Add("FREQ", N, true);
  TSendScript* element = Add("AMPL", A, false, ntFIXED, 2, true);
  static_cast<TVariableDataArray&>(*element->Pvariable).ArrayIndex().SetIndex(1);
  const std::string path = ::testing::TempDir() + "/send.vke";
  // The file is saved, loaded and saved again, and the two saves must be byte for byte the same.
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  const std::string first = Bytes(path);
  ASSERT_TRUE(Files.ReadExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Bytes(path), first);
  TBlock* block = Files.Experiment().Blocks().front();
  std::vector<std::string> texts;
  for (TScript* s : block->ScriptsInOrder()) texts.push_back(s->GetText());
  // Exactly one device exists after loading, and every command names it.
  ASSERT_EQ(Host.Devices.Devices().size(), 1u);
  const std::string device = Host.Devices.Devices().front()->GetDisplayName();
  EXPECT_EQ(texts, (std::vector<std::string>{device + ": Send(*RST) T", device + ": Send(FREQ N) T",
                                             device + ": Send(AMPL A[1]) T"}));
  EXPECT_TRUE(Host.User.Texts().empty()) << ::testing::PrintToString(Host.User.Texts());
  // AMPL has no forced blank, and element 1 at fixed 2 decimals gives "AMPL0.25". FREQ keeps its
  // blank after the reload.
  EXPECT_EQ(RunAndHear(3), (std::vector<std::string>{"*RST", "FREQ 5", "AMPL0.25"}));
}

} // namespace
} // namespace vork
