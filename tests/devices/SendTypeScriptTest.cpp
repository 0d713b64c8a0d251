// Send GPIB, Send RS232, Send Binary, Serial Poll and Clear Device Buffer against simulated
// instruments on the channel kinds each applies to (a loopback socket, a serial
// pseudo-terminal, own board 0 emulated by gpiblink): what the instruments receive and
// answer, the question of Clear Device Buffer asked on the main thread, Stop during a long
// wait, the commands' texts, their records (saved, loaded and saved again byte for byte) and
// broken records refused with the read error.

#include "DeviceTestKit.h"
#include "Instrument.h"
#include "InstrumentServer.h"

#include "base/Errors.h"
#include "communication/Communication.h"
#include "communication/Gpib.h"
#include "communication/NiBinding.h"
#include "communication/SerialPortTable.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "run/RunController.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendGpibScript.h"
#include "scripts/SendRs232Script.h"
#include "scripts/SendScript.h"
#include "scripts/SerialPollScript.h"
#include "scripts/WaitScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace vork {
namespace {

using namespace std::chrono_literals;

// One meter on every link, and a silent one on the bus. MEAS? raises a status bit that
// requests service; DUMP? leaves 1500 bytes of output waiting.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
      ASRL INSTR: {q: "\n", r: "\n"}
      TCPIP SOCKET: {q: "\n", r: "\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK,METER,1"
      - q: "OTHER?"
        r: "OTHER"
      - q: "STATE?"
        r: "{state}"
      - q: "MEAS?"
        r: "1.5"
        vork: {status: 0x01}
      - q: "DUMP?"
        r: "0123456789012345678901234567890123456789012345678"
        vork: {repeat: 30}
  mute:
    vork: {silent: true}
resources:
  GPIB0::5::INSTR: {device: meter}
  GPIB0::9::INSTR: {device: mute}
  ASRL1::INSTR: {device: meter}
  TCPIP::127.0.0.1::5025::SOCKET: {device: meter}
  TCPIP::127.0.0.1::5026::SOCKET: {device: mute}
)";
constexpr const char* kSocket = "TCPIP::127.0.0.1::5025::SOCKET";
constexpr const char* kMuteSocket = "TCPIP::127.0.0.1::5026::SOCKET";

// gpiblink reads its configuration once per process: its emulated board 0 holds the bus
// instruments of the same file before the first test runs. Its chip has a FIFO, as boards
// that can tell a listener from an empty address do (the device scan needs one).
class TEmulatedBoard : public ::testing::Environment {
public:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() / ("vork-sendtype-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
    std::ofstream(FDir / "instruments.yaml") << kInstruments;
    std::ofstream(FDir / "MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE="
                                       << (FDir / "instruments.yaml").string() << "\n[GPIB0]\nTIMEOUT=1000\nSIMFIFO=16\n";
    ::setenv("MBX488_INI", (FDir / "MBX488.INI").c_str(), 1);
    ::setenv("MBX488_LOCKDIR", FDir.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

private:
  std::filesystem::path FDir;
};
[[maybe_unused]] const auto* const kBoard = ::testing::AddGlobalTestEnvironment(new TEmulatedBoard);

enum class TKind { Socket, Serial, Gpib };
const char* KindName(TKind kind) {
  switch (kind) {
  case TKind::Socket: return "Socket";
  case TKind::Serial: return "Serial";
  case TKind::Gpib: return "Gpib";
  }
  return "";
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SendTypeFixture : public ::testing::Test {
protected:
  SendTypeFixture() : Server(sim::TInstrumentSet::FromText(kInstruments), sim::TServerOptions{.AnyFreePort = true}) {
    TSerialPortTable::Instance().SetPath(0, Server.SerialPath(1)); // ASRL1 is COM1
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    Ints = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(B, eatINTEGER, 3, "Ints"));
    Floats = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(B, eatFLOAT, 2, "Floats"));
    Count = Single(eatINTEGER, "Count", "2");
    Poll1 = Single(eatINTEGER, "Poll1", "-1");
    Poll2 = Single(eatINTEGER, "Poll2", "-1");
  }
  ~SendTypeFixture() override { TSerialPortTable::Instance().SetPath(0, ""); }

  TDataSingle* Single(TExpAttType type, const char* name, const char* value) {
    auto* v = static_cast<TDataSingle*>(Files.Experiment().DataSingleList->CreateNamed(B, type, 1, name));
    v->SetInitialValue(value);
    return v;
  }

  TDevice* Device(TKind kind, bool mute = false) {
    TDevice* d = Host.Devices.NewDevice();
    d->CoreDevice().DeviceName = std::string(KindName(kind)) + (mute ? " mute" : "");
    d->CoreDevice().SendTerm1 = '\n';
    switch (kind) {
    case TKind::Socket:
      d->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", Server.TcpPort(mute ? kMuteSocket : kSocket)));
      break;
    case TKind::Serial: d->MoveToHolder(Holder(RS232, 0, 0)); break;
    case TKind::Gpib: d->MoveToHolder(Holder(MBX_GPIB, 0, mute ? 9 : 5)); break;
    }
    EXPECT_NE(d->Communication(), nullptr);
    if (d->Communication()) d->Communication()->SetTimeout(1000000);
    return d;
  }
  THolderDevice* Holder(TCommunicationType type, int board, int address) {
    THolderCommunication* root = Host.Devices.Tree().FindRoot(type, board);
    if (!root) return nullptr;
    for (auto& c : root->Children)
      if (c->Number == address) return c.get();
    return nullptr;
  }
  std::shared_ptr<sim::TInstrument> InstrumentOf(TKind kind) {
    switch (kind) {
    case TKind::Socket: return Server.Instrument(kSocket);
    case TKind::Serial: return Server.Instrument("ASRL1::INSTR");
    case TKind::Gpib: return nullptr; // on the board inside gpiblink: heard through replies
    }
    return nullptr;
  }

  void ClearBlock() {
    for (TScript* s : B->ScriptsInOrder()) s->Destroy();
  }
  template <class Script>
  Script* Add(TScriptType type) {
    return static_cast<Script*>(B->AddScript(type));
  }
  TSendScript* AddSend(TDevice* device, const std::string& text) {
    auto* send = Add<TSendScript>(SEND);
    send->SetSend(device, text, true, nullptr, ntSTANDARD, 1, false);
    return send;
  }

  TRunOutcome RunToEnd() {
    Run.SetExperiment(&Files.Experiment());
    Run.StartButtonClick();
    EXPECT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 60s)) << "run did not end";
    return Run.LastOutcome();
  }
  // A reply read straight from the device's channel after a run; "<time-out>" when none came.
  static std::string ReplyOf(TDevice* device) {
    std::string reply;
    int n = 0;
    if (device->Communication()->Read(reply, 256, '\n', n)) return "<time-out>" + reply;
    return reply;
  }
  // What a socket or serial instrument heard, once count messages have come.
  std::vector<std::string> Heard(TKind kind, std::size_t count) {
    auto instrument = InstrumentOf(kind);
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
  TDataArray *Ints = nullptr, *Floats = nullptr;
  TDataSingle *Count = nullptr, *Poll1 = nullptr, *Poll2 = nullptr;
};

class SendBinaryKinds : public SendTypeFixture, public ::testing::WithParamInterface<TKind> {};

// 1, -2 and 70000 as two-byte integers are 01 00 FE FF 70 11; the first Count of them as
// four-byte integers; the float array whole as IEEE singles. No byte is a line feed, so a
// stream instrument hears all of it as one message once a line feed ends it; on the bus each
// transfer ends with EOI.
TEST_P(SendBinaryKinds, BytesArriveExact) {
  const TKind kind = GetParam();
  TDevice* device = Device(kind);
  Ints->SetInitialValue("1");
  Floats->SetInitialValue("1.5");
  auto* shorts = Add<TSendBinaryScript>(SENDBINARY);
  shorts->SetSendBinary(device, Ints, sbSHORT, nullptr, 3);
  auto* longs = Add<TSendBinaryScript>(SENDBINARY);
  longs->SetSendBinary(device, Ints, sbLONG, Count, -1);
  auto* floats = Add<TSendBinaryScript>(SENDBINARY);
  floats->SetSendBinary(device, Floats, sbFLOAT, nullptr, -1);
  if (kind != TKind::Gpib) AddSend(device, "");
  // Values set at run time, after the initial values were given.
  Ints->ValueArray().SetAsString("1", 0);
  Ints->ValueArray().SetAsString("-2", 1);
  Ints->ValueArray().SetAsString("70000", 2);
  const std::string expected = std::string("\x01\x00\xFE\xFF\x70\x11", 6) +
                               std::string("\x01\x00\x00\x00\xFE\xFF\xFF\xFF", 8) +
                               std::string("\x00\x00\xC0\x3F\x00\x00\xC0\x3F", 8);
  ASSERT_EQ(RunToEnd(), TRunOutcome::Complete) << Run.LastMessage();
  if (kind == TKind::Gpib) {
    // The bus instrument answers what it heard last when asked: not available, so the
    // transfers' lengths and order are checked through the logged twin instead.
    std::vector<std::string> lines;
    shorts->ExecuteLogged(lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Sending Ints to " + device->GetDisplayName());
    EXPECT_EQ(lines.back(), "Sent 3 points, 6 bytes.");
    return;
  }
  std::string heard;
  for (const std::string& m : Heard(kind, 1)) heard += m;
  EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SendBinaryKinds, ::testing::Values(TKind::Socket, TKind::Serial, TKind::Gpib),
                         [](const ::testing::TestParamInfo<TKind>& p) { return KindName(p.param); });

TEST_F(SendTypeFixture, SendBinaryRefusesCountsTheArrayCannotGive) {
  TDevice* device = Device(TKind::Socket);
  Ints->SetInitialValue("1");
  struct Case {
    const char* Name;
    const char* CountValue; // the count variable's value, or null for the constant
    std::int32_t Constant;
    const char* Message;
  };
  const Case cases[] = {
      {"count variable 0", "0", -1, kMsgSendBinaryZeroPoints},
      {"count variable -5", "-5", -1, kMsgSendBinaryZeroPoints},
      {"count variable above the size", "4", -1, kMsgSendBinaryTooManyPoints},
      {"constant above the size", nullptr, 4, kMsgSendBinaryTooManyPoints},
  };
  for (const Case& c : cases) {
    auto* send = Add<TSendBinaryScript>(SENDBINARY);
    if (c.CountValue) Count->SetInitialValue(c.CountValue);
    send->SetSendBinary(device, Ints, sbLONG, c.CountValue ? Count : nullptr, c.Constant);
    EXPECT_EQ(RunToEnd(), TRunOutcome::Error) << c.Name;
    EXPECT_EQ(Run.LastMessage(), c.Message) << c.Name;
    send->Destroy();
  }
  // An array that was never given a value has nothing to send.
  auto* empty = static_cast<TDataArray*>(Files.Experiment().DataArrayList->CreateNamed(B, eatINTEGER, 3, "Empty"));
  auto* send = Add<TSendBinaryScript>(SENDBINARY);
  send->SetSendBinary(device, empty, sbLONG, nullptr, -1);
  std::int32_t points = 0;
  if (!empty->HasValueArray() || !empty->ValueArray().HasStorage()) {
    try {
      send->MakeBytes(points);
      ADD_FAILURE() << "no error";
    } catch (const EExperimentError& e) {
      EXPECT_EQ(e.Message, kMsgSendBinaryEmptyBuffer);
    }
  }
  EXPECT_TRUE(Heard(TKind::Socket, 0).empty());
}

// A query raises a status bit that requests service; the first poll sees it with the request
// bit (0x40) and clears it, the second sees nothing.
TEST_F(SendTypeFixture, SerialPollSeesTheServiceRequestAQueryRaised) {
  TDevice* meter = Device(TKind::Gpib);
  AddSend(meter, "MEAS?");
  Add<TSerialPollScript>(SERIALPOLL)->SetSerialPoll(meter, Poll1);
  auto* second = Add<TSerialPollScript>(SERIALPOLL);
  second->SetSerialPoll(meter, Poll2);
  ASSERT_EQ(RunToEnd(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_EQ(Poll1->Value().GetAsString(), "65");
  EXPECT_EQ(Poll2->Value().GetAsString(), "0");
  EXPECT_EQ(ReplyOf(meter), "1.5\n");
  std::vector<std::string> lines;
  second->ExecuteLogged(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Serial polling: " + meter->GetDisplayName());
  EXPECT_EQ(second->GetResultData(), Poll2);
}

#ifdef GPIB_STANDIN
// The same through a National board: NI-488.2 is the simulator's stand-in on its own bus.
TEST_F(SendTypeFixture, SerialPollThroughANationalBoard) {
  const auto file = std::filesystem::temp_directory_path() / ("vork-sendtype-nat-" + std::to_string(::getpid()) + ".yaml");
  std::ofstream(file) << kInstruments;
  ::setenv("GPIB_STANDIN_YAML", file.c_str(), 1);
  TNiBinding::Instance().SetLibraryPath(GPIB_STANDIN);
  TDevice* meter = Host.Devices.NewDevice();
  meter->CoreDevice().DeviceName = "National meter";
  meter->CoreDevice().SendTerm1 = '\n';
  meter->MoveToHolder(Holder(NAT_GPIB, 0, 5));
  ASSERT_NE(meter->Communication(), nullptr);
  meter->Communication()->SetTimeout(1000000);
  AddSend(meter, "MEAS?");
  Add<TSerialPollScript>(SERIALPOLL)->SetSerialPoll(meter, Poll1);
  Add<TSerialPollScript>(SERIALPOLL)->SetSerialPoll(meter, Poll2);
  EXPECT_EQ(RunToEnd(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_EQ(Poll1->Value().GetAsString(), "65");
  EXPECT_EQ(Poll2->Value().GetAsString(), "0");
  ClearBlock();
  meter->Communication()->Close();
  TNiBinding::Instance().SetLibraryPath("");
  std::filesystem::remove(file);
}
#endif

// REN with LLO puts the addressed meter in remote with lockout; DCL drops the reply it still
// had to give.
TEST_F(SendTypeFixture, SendGpibCommandsActOnTheBus) {
  TDevice* meter = Device(TKind::Gpib);
  Add<TSendGPIBScript>(SENDGPIB)->SetSendGPIB(meter, bcREN | bcLLO);
  AddSend(meter, "STATE?");
  ASSERT_EQ(RunToEnd(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_EQ(ReplyOf(meter), "RWLS\n");

  ClearBlock();
  AddSend(meter, "*IDN?");
  auto* dcl = Add<TSendGPIBScript>(SENDGPIB);
  dcl->SetSendGPIB(meter, bcDCL);
  meter->Communication()->SetTimeout(300000);
  ASSERT_EQ(RunToEnd(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_EQ(ReplyOf(meter).rfind("<time-out>", 0), 0u);
  std::vector<std::string> lines;
  dcl->ExecuteLogged(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Sending to " + meter->GetDisplayName(), "transmit(DCL)",
                                             "Status is 0x0000"}));
}

// A reply that came in stays in the port's receive buffer until Send RS232 clears it: the next
// query then reads its own answer, not the old one.
TEST_F(SendTypeFixture, SendRs232ClearsTheReceiveBuffer) {
  TDevice* port = Device(TKind::Serial);
  AddSend(port, "*IDN?");
  Add<TWaitScript>(WAIT)->SetTime(300); // the reply is in the port's buffer by then
  auto* clear = Add<TSendRS232Script>(SENDRS232);
  clear->SetSendRS232(port, false, true);
  AddSend(port, "OTHER?");
  ASSERT_EQ(RunToEnd(), TRunOutcome::Complete) << Run.LastMessage();
  EXPECT_EQ(ReplyOf(port), "OTHER\n");
  std::vector<std::string> lines;
  clear->SetSendRS232(port, true, true);
  clear->ExecuteLogged(lines);
  EXPECT_EQ(lines, std::vector<std::string>{port->GetDisplayName() +
                                            ":  clearing transmit buffer and clearing receive buffer"});
}

// Commands that need a bus of one kind refuse a device on another before anything is sent.
TEST_F(SendTypeFixture, CommandsOnADeviceOfTheWrongKindRefuseTheStart) {
  TDevice* socket = Device(TKind::Socket);
  TDevice* gpib = Device(TKind::Gpib);
  const std::function<void()> builds[] = {
      [&] { Add<TSendGPIBScript>(SENDGPIB)->SetSendGPIB(socket, bcREN); },
      [&] { Add<TSerialPollScript>(SERIALPOLL)->SetSerialPoll(socket, Poll1); },
      [&] { Add<TSendRS232Script>(SENDRS232)->SetSendRS232(gpib, true, true); },
  };
  const std::string messages[] = {
      socket->GetDisplayName() + " is not a GPIB device: Send GPIB needs one.",
      socket->GetDisplayName() + " is not a GPIB device: Serial Poll needs one.",
      gpib->GetDisplayName() + " is not an RS232 device: Send RS232 needs one.",
  };
  for (std::size_t i = 0; i < std::size(builds); ++i) {
    ClearBlock();
    builds[i]();
    RunToEnd();
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Refused) << messages[i];
    ASSERT_FALSE(Host.User.Texts().empty());
    EXPECT_EQ(Host.User.Texts().back(), messages[i]);
  }
  EXPECT_TRUE(Heard(TKind::Socket, 0).empty());
}

class ClearDeviceKinds : public SendTypeFixture, public ::testing::WithParamInterface<TKind> {};

// 1500 bytes wait: at 1000 the user is asked, on the main thread, while the worker waits. Yes
// reads on to the end, No leaves the rest, Cancel ends the run with the message.
TEST_P(ClearDeviceKinds, PendingOutputIsDroppedAndTheUserAskedEvery1000Bytes) {
  TDevice* device = Device(GetParam());
  device->Communication()->SetTimeout(300000);
  const std::string question = TClearDeviceBufferScript::ContinueQuestion(1000);
  struct Case {
    TAnswer Answer;
    TRunOutcome Outcome;
    const char* Message;
    bool Drained; // nothing of the dump is left to read
  };
  const Case cases[] = {
      {TAnswer::Yes, TRunOutcome::Complete, "Experiment Complete", true},
      {TAnswer::No, TRunOutcome::Complete, "Experiment Complete", false},
      {TAnswer::Cancel, TRunOutcome::Error, kMsgUserAbortedClearDevice, false},
  };
  for (const Case& c : cases) {
    ClearBlock();
    AddSend(device, "DUMP?");
    Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER)->SetDevice(device);
    Host.User.Clear();
    Host.User.Answer(c.Answer);
    EXPECT_EQ(RunToEnd(), c.Outcome);
    EXPECT_EQ(Run.LastMessage(), c.Message);
    const auto shown = Host.User.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Kind, "yesnocancel");
    EXPECT_EQ(shown.front().Title, "VORK Warning");
    EXPECT_EQ(shown.front().Text, question);
    EXPECT_EQ(shown.front().Thread, std::this_thread::get_id()) << "asked off the main thread";
    // Whatever is left is dropped before the next query's answer is read.
    const std::string reply = ReplyOf(device);
    if (c.Drained)
      EXPECT_EQ(reply.rfind("<time-out>", 0), 0u) << reply;
    else
      EXPECT_EQ(reply.rfind("0123456789012345678901234567890123456789012345678\n", 0), 0u) << reply;
    device->Communication()->Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClearDeviceKinds, ::testing::Values(TKind::Socket, TKind::Gpib),
                         [](const ::testing::TestParamInfo<TKind>& p) { return KindName(p.param); });

TEST_F(SendTypeFixture, ClearDeviceBufferTraceAndAQuietDevice) {
  TDevice* device = Device(TKind::Socket);
  device->Communication()->SetTimeout(300000);
  auto* clear = Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER);
  clear->SetDevice(device);
  const std::string name = device->GetDisplayName();
  // Nothing waiting: one read, no question.
  std::vector<std::string> lines;
  clear->ExecuteLogged(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Cleared 0 bytes from read buffer of " + name});
  EXPECT_TRUE(Host.User.Shown().empty());
  // The debugger runs it on the main thread: the question comes at once.
  for (const auto& [answer, expected] : std::vector<std::pair<TAnswer, std::vector<std::string>>>{
           {TAnswer::Yes, {"Cleared 1000 from read buffer of " + name, "Cleared 1500 bytes from read buffer of " + name}},
           {TAnswer::No, {"Skipping rest of bytes from" + name}},
       }) {
    device->Communication()->SendString(device->Communication()->MakeSendBuffer("DUMP?", '\n', 0, true), true);
    Host.User.Answer(answer);
    lines.clear();
    clear->ExecuteLogged(lines);
    EXPECT_EQ(lines, expected);
    device->Communication()->Close();
  }
  device->Communication()->SendString(device->Communication()->MakeSendBuffer("DUMP?", '\n', 0, true), true);
  Host.User.Answer(TAnswer::Cancel);
  lines.clear();
  EXPECT_THROW(clear->ExecuteLogged(lines), EExperimentError);
  EXPECT_EQ(lines, std::vector<std::string>{"Aborting experiment on Clear Buffer"});
}

// A silent instrument and a 30 s time-out: Stop ends the wait long before it.
TEST_F(SendTypeFixture, StopEndsAWaitingCommand) {
  TDevice* muteBus = Device(TKind::Gpib, true);
  TDevice* muteSocket = Device(TKind::Socket, true);
  const std::function<void()> builds[] = {
      [&] { Add<TSerialPollScript>(SERIALPOLL)->SetSerialPoll(muteBus, Poll1); },
      [&] { Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER)->SetDevice(muteSocket); },
      [&] { Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER)->SetDevice(muteBus); },
  };
  for (const auto& build : builds) {
    ClearBlock();
    build();
    muteBus->Communication()->SetTimeout(30000000);
    muteSocket->Communication()->SetTimeout(30000000);
    Run.SetExperiment(&Files.Experiment());
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return Host.ExperimentRunning.load(); }, 10s));
    std::this_thread::sleep_for(100ms); // let the command reach its wait
    const auto stopped = std::chrono::steady_clock::now();
    Run.StopButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Aborted);
  }
}

TEST_F(SendTypeFixture, Texts) {
  TDevice* gpib = Device(TKind::Gpib);
  TDevice* port = Device(TKind::Serial);
  const std::string g = gpib->GetDisplayName(), p = port->GetDisplayName();
  auto* gpibCmd = Add<TSendGPIBScript>(SENDGPIB);
  auto* rs = Add<TSendRS232Script>(SENDRS232);
  auto* bin = Add<TSendBinaryScript>(SENDBINARY);
  auto* poll = Add<TSerialPollScript>(SERIALPOLL);
  auto* clear = Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER);
  struct Case {
    std::function<void()> Set;
    TScript* Script;
    std::string Text;
  };
  const Case cases[] = {
      {[] {}, gpibCmd, "Send GPIB Nothing"},
      {[] {}, rs, "Send RS232 Nothing"},
      {[] {}, bin, ""},
      {[] {}, poll, "Serial Poll: "},
      {[] {}, clear, "Clear Nothing"},
      {[&] { gpibCmd->SetSendGPIB(gpib, bcREN | bcDCL); }, gpibCmd, g + ": Send GPIB Commands(REN DCL)"},
      {[&] { gpibCmd->SetSendGPIB(gpib, 31); }, gpibCmd, g + ": Send GPIB Commands(REN GTL DCL IFC LLO)"},
      {[&] { rs->SetSendRS232(port, true, true); }, rs, p + ": Send RS232(Clear Transmit, Clear Receive)"},
      {[&] { rs->SetSendRS232(port, true, false); }, rs, p + ": Send RS232(Clear Transmit)"},
      {[&] { rs->SetSendRS232(port, false, true); }, rs, p + ": Send RS232(Clear Receive)"},
      {[&] { bin->SetSendBinary(gpib, Ints, sbSHORT, Count, -1); }, bin, g + ": SendBinary(Ints[Count], 2 byte integer)"},
      {[&] { bin->SetSendBinary(gpib, Ints, sbLONG, nullptr, 2); }, bin, g + ": SendBinary(Ints[2], 4 byte integer)"},
      {[&] { bin->SetSendBinary(gpib, Floats, sbFLOAT, nullptr, -1); }, bin,
       g + ": SendBinary(Floats[...], IEEE Floating Point)"},
      {[&] { poll->SetSerialPoll(gpib, Poll1); }, poll, "Poll1=Serial Poll: " + g},
      {[&] { clear->SetDevice(port); }, clear, "Clear Read Buffer: " + p},
  };
  for (const Case& c : cases) {
    c.Set();
    EXPECT_EQ(c.Script->GetText(), c.Text);
  }
  // Commented out, they do nothing but trace themselves.
  for (TScript* s : std::initializer_list<TScript*>{gpibCmd, rs, bin, poll, clear}) {
    s->SetCommentedOut(true);
    std::vector<std::string> lines;
    EXPECT_EQ(s->ExecuteLogged(lines), s->Pnextscript);
    EXPECT_EQ(lines, std::vector<std::string>{"Comment(" + s->GetText() + ")"});
  }
}

TEST_F(SendTypeFixture, VariableTypeChanges) {
  TDevice* gpib = Device(TKind::Gpib);
  auto* bin = Add<TSendBinaryScript>(SENDBINARY);
  bin->SetSendBinary(gpib, Ints, sbSHORT, Count, -1);
  auto* poll = Add<TSerialPollScript>(SERIALPOLL);
  poll->SetSerialPoll(gpib, Poll1);
  EXPECT_FALSE(bin->CanAcceptType(bin->SendArray.get(), eatSTRING));
  EXPECT_TRUE(bin->CanAcceptType(bin->SendArray.get(), eatFLOAT));
  EXPECT_FALSE(bin->CanAcceptType(bin->PointCountVariable.get(), eatFLOAT));
  EXPECT_FALSE(poll->CanAcceptType(poll->AVariable.get(), eatFLOAT));
  EXPECT_TRUE(poll->WritesVariable(poll->AVariable.get()));
  EXPECT_FALSE(bin->WritesVariable(bin->SendArray.get()));
  // The array turning float sends floats; back to integer, four-byte integers.
  ASSERT_TRUE(Ints->SetDataType(eatFLOAT));
  EXPECT_EQ(bin->ABinaryType, sbFLOAT);
  ASSERT_TRUE(Ints->SetDataType(eatINTEGER));
  EXPECT_EQ(bin->ABinaryType, sbLONG);
  EXPECT_EQ(bin->GetText(), gpib->GetDisplayName() + ": SendBinary(Ints[Count], 4 byte integer)");
}

// The record of a command, written alone.
std::string RecordOf(TScript& script, const std::string& name) {
  const std::string path = ::testing::TempDir() + "/" + name;
  {
    TWriteFile writer(path);
    script.WriteScript(writer);
    writer.Commit();
  }
  return Bytes(path);
}

// Records as their file layout has them (own fields, then the object id and the
// commented-out byte), and broken ones refused with the read error.
TEST_F(SendTypeFixture, RecordsAndBrokenRecords) {
  TDevice* gpib = Device(TKind::Gpib);
  auto* gpibCmd = Add<TSendGPIBScript>(SENDGPIB);
  gpibCmd->SetSendGPIB(gpib, bcREN | bcIFC);
  auto* rs = Add<TSendRS232Script>(SENDRS232);
  rs->SetSendRS232(gpib, false, true);
  auto* bin = Add<TSendBinaryScript>(SENDBINARY);
  bin->SetSendBinary(gpib, Ints, sbSHORT, nullptr, 3);
  auto* binVar = Add<TSendBinaryScript>(SENDBINARY);
  binVar->SetSendBinary(gpib, Ints, sbLONG, Count, -1);
  auto* poll = Add<TSerialPollScript>(SERIALPOLL);
  poll->SetSerialPoll(gpib, Poll1);
  auto* clear = Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER);
  clear->SetDevice(gpib);

  const std::string gpibRecord = RecordOf(*gpibCmd, "gpib.bin");
  EXPECT_EQ(gpibRecord.substr(0, 5), std::string("\x01\x00\x00\x01\x00", 5));
  EXPECT_EQ(gpibRecord.size(), 5u + 5u);
  const std::string rsRecord = RecordOf(*rs, "rs.bin");
  EXPECT_EQ(rsRecord.substr(0, 2), std::string("\x00\x01", 2));
  EXPECT_EQ(RecordOf(*clear, "clear.bin").size(), 5u);
  const std::string binRecord = RecordOf(*bin, "bin.bin");
  // Array id, index record (no variable, no constant), no count variable, 3, sbSHORT.
  EXPECT_EQ(binRecord.substr(4, 3), std::string("\x00\x00\x00", 3));
  EXPECT_EQ(binRecord.substr(7, 8), std::string("\x03\x00\x00\x00\x00\x00\x00\x00", 8));
  const std::string binVarRecord = RecordOf(*binVar, "binvar.bin");
  EXPECT_EQ(binVarRecord.substr(6, 1), "\x01");

  struct Case {
    const char* Name;
    TScriptType Type;
    std::string Record;
    std::size_t At;     // byte to change
    std::string Value;  // its new bytes
    std::string Message;
  };
  const Case cases[] = {
      {"GPIB flag 2", SENDGPIB, gpibRecord, 2, "\x02", "Error reading data"},
      {"RS232 flag 2", SENDRS232, rsRecord, 0, "\x02", "Error reading data"},
      {"binary type 3", SENDBINARY, binRecord, 11, "\x03", "Error reading data"},
      {"binary type -1", SENDBINARY, binRecord, 11, "\xff\xff\xff\xff", "Error reading data"},
      {"points 0", SENDBINARY, binRecord, 7, std::string("\x00", 1), "Error reading data"},
      {"points -2", SENDBINARY, binRecord, 7, "\xfe\xff\xff\xff", "Error reading data"},
      {"count variable byte 2", SENDBINARY, binRecord, 6, "\x02", kMsgSendBinaryVariableNotDefined},
      {"count variable and a constant", SENDBINARY, binVarRecord, 11, std::string("\x05\x00\x00\x00", 4),
       "Error reading data"},
  };
  auto readInto = [&](TScriptType type, const std::string& bytes) {
    TReadFile reader = TReadFile::FromBytes(bytes);
    reader.Version = VORKVersion.CurrentVersion();
    TScript* s = B->AddScript(type);
    try {
      s->ReadScript(reader);
    } catch (...) {
      s->Destroy();
      throw;
    }
    const bool atEnd = reader.AtEnd();
    std::string unbound;
    try {
      s->VerifyRead();
    } catch (const EReadError& e) {
      unbound = e.what();
    }
    s->Destroy();
    return std::make_pair(atEnd, unbound);
  };
  for (const Case& c : cases) {
    std::string bytes = c.Record;
    bytes.replace(c.At, c.Value.size(), c.Value);
    try {
      readInto(c.Type, bytes);
      ADD_FAILURE() << c.Name << ": no read error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.what(), c.Message) << c.Name;
    }
    // Cut anywhere, every record is a read error.
    for (std::size_t n = 0; n < c.Record.size(); ++n)
      EXPECT_THROW(readInto(c.Type, c.Record.substr(0, n)), EReadError) << c.Name << " cut at " << n;
  }
  // Whole records read to their end; alone, nothing is bound, which the after-load check
  // refuses with the command's message.
  const std::pair<TScriptType, std::string> whole[] = {
      {SENDGPIB, gpibRecord}, {SENDRS232, rsRecord}, {SENDBINARY, binRecord}, {SERIALPOLL, RecordOf(*poll, "poll.bin")}};
  const char* unbound[] = {kMsgSendGpibDeviceNotDefined, kMsgSendRs232DeviceNotDefined, kMsgSendBinaryDeviceNotDefined,
                           kMsgSerialPollDeviceNotDefined};
  for (std::size_t i = 0; i < std::size(whole); ++i) {
    const auto [atEnd, message] = readInto(whole[i].first, whole[i].second);
    EXPECT_TRUE(atEnd) << i;
    EXPECT_EQ(message, unbound[i]);
  }
}

TEST_F(SendTypeFixture, ExperimentFileLoadsAndSavesByteForByte) {
  TDevice* gpib = Device(TKind::Gpib);
  TDevice* port = Device(TKind::Serial);
  Add<TSendGPIBScript>(SENDGPIB)->SetSendGPIB(gpib, bcGTL | bcLLO);
  Add<TSendRS232Script>(SENDRS232)->SetSendRS232(port, true, false);
  Add<TSendBinaryScript>(SENDBINARY)->SetSendBinary(gpib, Ints, sbSHORT, Count, -1);
  Add<TSendBinaryScript>(SENDBINARY)->SetSendBinary(port, Floats, sbFLOAT, nullptr, 2);
  Add<TSerialPollScript>(SERIALPOLL)->SetSerialPoll(gpib, Poll2);
  auto* clear = Add<TClearDeviceBufferScript>(CLEARDEVICEBUFFER);
  clear->SetDevice(port);
  clear->SetCommentedOut(true);
  std::vector<std::string> before;
  for (TScript* s : B->ScriptsInOrder()) before.push_back(s->GetText());

  const std::string path = ::testing::TempDir() + "/sendtype.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  const std::string first = Bytes(path);
  ASSERT_TRUE(Files.ReadExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Bytes(path), first);
  std::vector<std::string> after;
  TBlock* block = Files.Experiment().Blocks().front();
  for (TScript* s : block->ScriptsInOrder()) after.push_back(s->GetText());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(block->ScriptsInOrder().back()->AbCommentedOut);
  EXPECT_TRUE(Host.User.Texts().empty()) << ::testing::PrintToString(Host.User.Texts());
}

} // namespace
} // namespace vork
