// The byte-stream kinds (serial port on a pseudo-terminal, TCP socket on loopback) against the
// simulator's instruments served in this process: queries, time-outs, Stop, hang-up. The
// USB-TMC channel runs over the serial instrument's pseudo-terminal too: without the kernel
// driver behind its file it reads a plain stream, which exercises everything but the driver's
// own calls.

#include "InstrumentServer.h"
#include "Instrument.h"

#include "base/Errors.h"
#include "communication/Rs232.h"
#include "communication/RunHooks.h"
#include "communication/SerialLine.h"
#include "communication/SerialPortTable.h"
#include "communication/StopSignal.h"
#include "communication/TcpSocket.h"
#include "communication/UsbTmc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace vork {
namespace {

// *IDN? answers, HALF? answers without its terminator, MUTE gets no reply, BYE hangs up.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      ASRL INSTR: {q: "\n", r: "\n"}
      TCPIP SOCKET: {q: "\n", r: "\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK,TEST,1"
      - q: "HALF?"
        r: "12.5"
        vork: {cut: 4}
      - q: "TWICE?"
        r: "A"
        vork: {repeat: 2}
      - q: "MUTE"
      - q: "BYE"
        vork: {hang_up: true}
resources:
  ASRL1::INSTR: {device: meter}
  TCPIP::127.0.0.1::5025::SOCKET: {device: meter}
)";
constexpr const char* kSerialResource = "ASRL1::INSTR";
constexpr const char* kSocketResource = "TCPIP::127.0.0.1::5025::SOCKET";

enum class TKind { Serial, Tcp, UsbTmcOnPty };

class StreamChannelFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Server = std::make_unique<sim::TInstrumentServer>(sim::TInstrumentSet::FromText(kInstruments),
                                                      sim::TServerOptions{.AnyFreePort = true});
    TSerialPortTable::Instance().SetPath(0, Server->SerialPath(1)); // ASRL1 is COM1
  }
  void TearDown() override { TSerialPortTable::Instance().SetPath(0, ""); }

  std::unique_ptr<TCommunication> Channel(TKind kind, std::int64_t timeoutUs = 2000000) {
    std::unique_ptr<TCommunication> c;
    if (kind == TKind::Serial) {
      c = std::make_unique<TRS232>(nullptr, 0);
    } else if (kind == TKind::Tcp) {
      c = std::make_unique<TTCPSocket>(nullptr, "127.0.0.1", Server->TcpPort(kSocketResource));
    } else {
      auto tmc = std::make_unique<TUSBTMC>(nullptr, 0);
      tmc->PathOverride = Server->SerialPath(1);
      c = std::move(tmc);
    }
    c->SetStopSignal(&Stop);
    c->SetTimeout(timeoutUs);
    return c;
  }
  std::shared_ptr<sim::TInstrument> Instrument(TKind kind) const {
    return Server->Instrument(kind == TKind::Tcp ? kSocketResource : kSerialResource);
  }

  std::unique_ptr<sim::TInstrumentServer> Server;
  TStopSignal Stop;
};

class StreamChannelTest : public StreamChannelFixture, public ::testing::WithParamInterface<TKind> {};

TEST_P(StreamChannelTest, QueryGetsTheReplyUpToItsTerminator) {
  auto c = Channel(GetParam());
  c->SendString(c->MakeSendBuffer("*IDN?", '\n', 0, true), true);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(Instrument(GetParam())->Messages(), std::vector<std::string>{"*IDN?"});

  TTraceLines log;
  c->SendStringLogged(c->MakeSendBuffer("*IDN?", '\n', 0, true), true, log);
  EXPECT_FALSE(c->ReadLogged(reply, 256, '\n', n, log));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "Transmit OK");
  EXPECT_EQ(log[3], "Read 12 bytes");
  if (GetParam() == TKind::Serial) {
    EXPECT_EQ(log[0], "COM1 PutString(*IDN?\n , Length=6 bytes, Timeout=2000ms)");
  }
}

// Bytes that come after a terminator are the next reply, not lost and not joined to this one.
TEST_P(StreamChannelTest, RepliesThatArriveTogetherAreReadOneByOne) {
  auto c = Channel(GetParam(), 300000);
  c->SendString("TWICE?\n", true);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "A\n");
  EXPECT_FALSE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "A\n");
  EXPECT_TRUE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
  // A count shorter than the reply takes that many bytes; the rest follows.
  c->SendString("*IDN?\n", true);
  EXPECT_FALSE(c->Read(reply, 4, '\n', n));
  EXPECT_EQ(reply, "VORK");
  EXPECT_FALSE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, ",TEST,1\n");
}

TEST_P(StreamChannelTest, ReplyCutShortByTheDeadlineIsATimeOut) {
  auto c = Channel(GetParam(), 300000);
  c->SendString(c->MakeSendBuffer("HALF?", '\n', 0, true), true);
  std::string reply;
  int n = 0;
  EXPECT_TRUE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "12.5"); // what came is kept

  // Without a terminator the bytes that came are the reply.
  c->SendString(c->MakeSendBuffer("HALF?", '\n', 0, true), true);
  EXPECT_FALSE(c->Read(reply, 256, kNoTerminator, n));
  EXPECT_EQ(reply, "12.5");
}

TEST_P(StreamChannelTest, SilentInstrumentTimesOut) {
  auto c = Channel(GetParam(), 200000);
  c->SendString(c->MakeSendBuffer("MUTE", '\n', 0, true), true);
  std::string reply;
  int n = -1;
  EXPECT_TRUE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
}

// A 30 s time-out, and "no limit": Stop after 1 s ends the wait, far from the time-out.
TEST_P(StreamChannelTest, StopEndsALongWait) {
  for (const std::int64_t timeout : {std::int64_t{30000000}, std::int64_t{0}}) {
    Stop.Clear();
    auto c = Channel(GetParam(), timeout);
    c->SendString(c->MakeSendBuffer("MUTE", '\n', 0, true), true);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    int n = 0;
    EXPECT_THROW(c->Read(reply, 256, '\n', n), ETransferStopped);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Stopped, nothing more goes out.
    EXPECT_THROW(c->SendString("*IDN?\n", true), ETransferStopped);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamChannelTest,
                         ::testing::Values(TKind::Serial, TKind::Tcp, TKind::UsbTmcOnPty),
                         [](const ::testing::TestParamInfo<TKind>& p) {
                           return p.param == TKind::Serial ? "Serial" : p.param == TKind::Tcp ? "Tcp" : "UsbTmcOnPty";
                         });

// The runner's Stop reaches a channel that was given no signal of its own.
TEST_F(StreamChannelFixture, RunStopReachesEveryChannel) {
  auto c = std::make_unique<TTCPSocket>(nullptr, "127.0.0.1", Server->TcpPort(kSocketResource));
  c->SetTimeout(30000000);
  c->SendString("MUTE\n", true);
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    StopChannelTransfers();
  });
  std::string reply;
  int n = 0;
  EXPECT_THROW(c->Read(reply, 256, '\n', n), ETransferStopped);
  stopper.join();
  StartChannelRun(); // the next run starts with Stop cleared
  c->SendString("*IDN?\n", true);
  EXPECT_FALSE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
}

using SerialChannelTest = StreamChannelFixture;

// The exclusive mode of the port as another opener sees it (root may open it anyway).
int Exclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return 1; // refused: held exclusively
  int excl = -1;
  ::ioctl(fd, TIOCGEXCL, &excl);
  ::close(fd);
  return excl;
}

TEST_F(SerialChannelTest, PortIsTakenWhileOpenAndGivenBackOnClose) {
  auto c = Channel(TKind::Serial);
  c->SendString("*IDN?\n", true);
  EXPECT_EQ(Exclusive(Server->SerialPath(1)), 1);
  c->Close();
  EXPECT_EQ(Exclusive(Server->SerialPath(1)), 0);
}

// The line settings reach the port: any baud rate (BOTHER), two stop bits, RTS/CTS and
// XON/XOFF, read back from the pseudo-terminal, which keeps them. It drops parity bits, so
// mark parity must not make the port fail there.
TEST_F(SerialChannelTest, LineSettingsReachThePort) {
  auto c = Channel(TKind::Serial);
  auto& serial = dynamic_cast<TRS232&>(*c);
  serial.RS232Param = {1234, 2, 4, 1, 4}; // XOn/XOff in, CTS out, mark parity
  serial.SendString("*IDN?\n", true);
  serial.Close();
  const int fd = ::open(Server->SerialPath(1).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  struct termios2 t {};
  ASSERT_EQ(::ioctl(fd, TCGETS2, &t), 0);
  ::close(fd);
  EXPECT_EQ(t.c_ospeed, 1234u);
  EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), static_cast<tcflag_t>(CSTOPB | CRTSCTS));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXOFF));
  EXPECT_NO_THROW(ListMachineSerialPorts());
}

// What the pseudo-terminal drops, checked on its own: with CMSPAR the parity bit is fixed,
// PARODD making it 1 (mark) and its absence 0 (space).
TEST(SerialParityTest, EachIndexGivesItsParityBits) {
  const std::pair<int, unsigned> cases[] = {{0, 0u},
                                            {1, PARENB | PARODD},
                                            {2, PARENB},
                                            {3, PARENB | CMSPAR},           // space
                                            {4, PARENB | CMSPAR | PARODD}}; // mark
  for (auto [index, bits] : cases)
    EXPECT_EQ(SerialParityFlags(index), bits) << "parity index " << index;
}

TEST_F(SerialChannelTest, ClearBuffersDropsWaitingBytes) {
  auto c = Channel(TKind::Serial, 100000);
  auto& serial = dynamic_cast<TRS232&>(*c);
  serial.SendString("*IDN?\n", true);
  for (int i = 0; i < 200 && Instrument(TKind::Serial)->Messages().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  serial.ClearBuffers(true, true);
  std::string reply;
  int n = 0;
  EXPECT_TRUE(serial.Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
  // Also what a read took from the port but left for the next one.
  serial.SendString("TWICE?\n", true);
  EXPECT_FALSE(serial.Read(reply, 256, '\n', n));
  serial.ClearBuffers(false, true);
  EXPECT_TRUE(serial.Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
}

TEST(SerialChannelOpenTest, PortThatCannotOpenTellsTheUserOnTheMainThread) {
  struct TRecordingUI : TUserInterface {
    std::vector<std::string> Shown;
    void Message(const std::string& text) override { Shown.push_back(text); }
    void Warning(const std::string&, const std::string&) override {}
    bool YesNo(const std::string&, const std::string&) override { return false; }
    TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
  } ui;
  struct TCountingMainThread : TMainThread {
    int Runs = 0;
    void RunAndWait(const std::function<void()>& task) override {
      ++Runs;
      task();
    }
    void Post(std::function<void()> task) override { task(); }
    bool IsMainThread() const override { return false; }
    void ProcessUntil(const std::function<bool()>&) override {}
  } main;
  TSerialPortTable::Instance().SetPath(7, "/nonexistent/ttyVORK");
  TRS232 channel(nullptr, 7);
  channel.User = {&ui, &main};
  try {
    channel.SendString("x", true);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "COM port not initialized");
  }
  EXPECT_EQ(ui.Shown, std::vector<std::string>{"COM port not connected."});
  EXPECT_EQ(main.Runs, 1);
  TSerialPortTable::Instance().SetPath(7, "");
}

TEST_F(SerialChannelTest, PresenceAndTheTableFile) {
  TSerialPortTable table;
  EXPECT_EQ(table.Path(0), "/dev/ttyS0");
  EXPECT_FALSE(table.IsPresent(3)); // a pseudo-terminal counts only when the table names it
  table.SetPath(3, Server->SerialPath(1));
  EXPECT_TRUE(table.IsPresent(3));
  table.SetPath(4, "/dev/null"); // a character device, but no terminal
  EXPECT_FALSE(table.IsPresent(4));
  table.SetPath(5, "/nonexistent");
  EXPECT_FALSE(table.IsPresent(5));

  // The simulator's table, with its comments and socket lines.
  const auto entries = TSerialPortTable::Parse(
      "; written by vork-sim\nCOM1=/dev/pts/4                      # ASRL1: serial port index 0\r\n\n"
      "TCPIP::127.0.0.1::5025::SOCKET=5025  # a socket resource\nCOM12=/dev/ttyUSB0\nCOM0=/bad\n"
      "COMx=/bad\nCOM3=\nrubbish\n");
  EXPECT_EQ(entries, (std::map<int, std::string>{{0, "/dev/pts/4"}, {11, "/dev/ttyUSB0"}}));
}

using TcpChannelTest = StreamChannelFixture;

TEST_F(TcpChannelTest, HangUpIsReportedAndTheNextTransferConnectsAgain) {
  auto c = Channel(TKind::Tcp);
  c->SendString("BYE\n", true);
  std::string reply;
  int n = 0;
  try {
    c->Read(reply, 256, '\n', n);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Connection to 127.0.0.1:" + std::to_string(Server->TcpPort(kSocketResource)) + " closed");
  }
  c->SendString("*IDN?\n", true);
  EXPECT_FALSE(c->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
}

// A host name is looked up off the calling thread: a name resolves, and a name that does not
// (or a name server that does not answer within the time-out) is the instrument not found.
TEST_F(StreamChannelFixture, HostNamesAreLookedUp) {
  auto byName = std::make_unique<TTCPSocket>(nullptr, "localhost", Server->TcpPort(kSocketResource));
  byName->SendString("*IDN?\n", true);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(byName->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
  TTCPSocket nowhere(nullptr, "no-such-instrument.invalid", 5025);
  nowhere.SetTimeout(2000000);
  try {
    nowhere.SendString("x", true);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Cannot find the instrument no-such-instrument.invalid:5025");
  }
}

TEST(TcpChannelOpenTest, NobodyListeningIsAnError) {
  TTCPSocket channel(nullptr, "127.0.0.1", 1);
  TStopSignal stop;
  channel.SetStopSignal(&stop);
  EXPECT_THROW(channel.SendString("x", true), EExperimentError);
}

} // namespace
} // namespace vork
