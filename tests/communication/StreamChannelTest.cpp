// The byte-stream kinds (serial port on a pseudo-terminal, TCP socket on loopback) against an
// instrument served by the test: queries, time-outs, Stop, hang-up.

#include "Peers.h"

#include "base/Errors.h"
#include "communication/Rs232.h"
#include "communication/SerialPortTable.h"
#include "communication/StopSignal.h"
#include "communication/TcpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vork {
namespace {

using test::TPeer;
using test::TPtyPeer;
using test::TTcpPeer;

// The instrument: *IDN? answers, HALF? answers without its terminator, anything else is
// silent.
std::string Instrument(const std::string& message) {
  if (message == "*IDN?")
    return "VORK,TEST,1\n";
  if (message == "HALF?")
    return "12.5";
  return {};
}

enum class TKind { Serial, Tcp };
constexpr int kComPort = 7; // COM8: a table entry the tests own

struct TConnected {
  std::unique_ptr<TPeer> Peer;
  std::unique_ptr<TCommunication> Channel;
};

TConnected Connect(TKind kind, TStopSignal& stop) {
  TConnected c;
  if (kind == TKind::Serial) {
    auto peer = std::make_unique<TPtyPeer>(Instrument);
    TSerialPortTable::Instance().SetPath(kComPort, peer->SlavePath());
    auto channel = std::make_unique<TRS232>(nullptr, kComPort);
    c.Peer = std::move(peer);
    c.Channel = std::move(channel);
  } else {
    auto peer = std::make_unique<TTcpPeer>(Instrument);
    c.Channel = std::make_unique<TTCPSocket>(nullptr, "127.0.0.1", peer->Port());
    c.Peer = std::move(peer);
  }
  c.Channel->SetStopSignal(&stop);
  c.Channel->SetTimeout(2000000); // 2 s
  return c;
}

class StreamChannelTest : public ::testing::TestWithParam<TKind> {
protected:
  TStopSignal Stop;
};

TEST_P(StreamChannelTest, QueryGetsTheReplyUpToItsTerminator) {
  TConnected c = Connect(GetParam(), Stop);
  c.Channel->SendString(c.Channel->MakeSendBuffer("*IDN?", '\n', 0, true), true);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(c.Channel->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(c.Peer->Messages(), std::vector<std::string>{"*IDN?"});

  TTraceLines log;
  c.Channel->SendStringLogged(c.Channel->MakeSendBuffer("*IDN?", '\n', 0, true), true, log);
  EXPECT_FALSE(c.Channel->ReadLogged(reply, 256, '\n', n, log));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "Transmit OK");
  EXPECT_EQ(log[3], "Read 12 bytes");
}

TEST_P(StreamChannelTest, ReplyCutShortByTheDeadlineIsATimeOut) {
  TConnected c = Connect(GetParam(), Stop);
  c.Channel->SetTimeout(300000);
  c.Channel->SendString(c.Channel->MakeSendBuffer("HALF?", '\n', 0, true), true);
  std::string reply;
  int n = 0;
  EXPECT_TRUE(c.Channel->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "12.5"); // what came is kept

  // Without a terminator the bytes that came are the reply.
  c.Channel->SendString(c.Channel->MakeSendBuffer("HALF?", '\n', 0, true), true);
  EXPECT_FALSE(c.Channel->Read(reply, 256, kNoTerminator, n));
  EXPECT_EQ(reply, "12.5");
}

TEST_P(StreamChannelTest, SilentInstrumentTimesOut) {
  TConnected c = Connect(GetParam(), Stop);
  c.Channel->SetTimeout(200000);
  c.Channel->SendString(c.Channel->MakeSendBuffer("MUTE", '\n', 0, true), true);
  std::string reply;
  int n = -1;
  EXPECT_TRUE(c.Channel->Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
}

// A 30 s time-out, and "no limit": Stop after 1 s ends the wait, far from the time-out.
TEST_P(StreamChannelTest, StopEndsALongWait) {
  for (const std::int64_t timeout : {std::int64_t{30000000}, std::int64_t{0}}) {
    Stop.Clear();
    TConnected c = Connect(GetParam(), Stop);
    c.Channel->SetTimeout(timeout);
    c.Channel->SendString(c.Channel->MakeSendBuffer("MUTE", '\n', 0, true), true);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    int n = 0;
    EXPECT_THROW(c.Channel->Read(reply, 256, '\n', n), ETransferStopped);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Stopped, nothing more goes out.
    EXPECT_THROW(c.Channel->SendString("*IDN?\n", true), ETransferStopped);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamChannelTest, ::testing::Values(TKind::Serial, TKind::Tcp),
                         [](const ::testing::TestParamInfo<TKind>& p) { return p.param == TKind::Serial ? "Serial" : "Tcp"; });

TEST(SerialChannelTest, PortThatCannotOpenTellsTheUserOnTheMainThread) {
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
  TSerialPortTable::Instance().SetPath(kComPort, "/nonexistent/ttyVORK");
  TRS232 channel(nullptr, kComPort);
  channel.User = {&ui, &main};
  try {
    channel.SendString("x", true);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "COM port not initialized");
  }
  EXPECT_EQ(ui.Shown, std::vector<std::string>{"COM port not connected."});
  EXPECT_EQ(main.Runs, 1);
}

TEST(SerialChannelTest, ClearBuffersDropsWaitingBytes) {
  TStopSignal stop;
  TConnected c = Connect(TKind::Serial, stop);
  auto& serial = dynamic_cast<TRS232&>(*c.Channel);
  serial.SendString("*IDN?\n", true);
  // Wait until the reply is there, then drop it.
  std::string reply;
  int n = 0;
  for (int i = 0; i < 100 && c.Peer->Messages().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  serial.ClearBuffers(true, true);
  serial.SetTimeout(100000);
  EXPECT_TRUE(serial.Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
}

TEST(SerialPortTableTest, PresenceAndTheTableFile) {
  TSerialPortTable table;
  EXPECT_EQ(table.Path(0), "/dev/ttyS0");
  test::TPtyPeer peer(Instrument);
  EXPECT_FALSE(table.IsPresent(3)); // a pseudo-terminal counts only when the table names it
  table.SetPath(3, peer.SlavePath());
  EXPECT_TRUE(table.IsPresent(3));
  table.SetPath(4, "/dev/null"); // a character device, but no terminal
  EXPECT_FALSE(table.IsPresent(4));
  table.SetPath(5, "/nonexistent");
  EXPECT_FALSE(table.IsPresent(5));

  const auto entries = TSerialPortTable::Parse(
      "; written by vork-sim\nCOM1=/dev/pts/4\r\n\nCOM12=/dev/ttyUSB0\nCOM0=/bad\nCOMx=/bad\nCOM3=\nrubbish\n");
  EXPECT_EQ(entries, (std::map<int, std::string>{{0, "/dev/pts/4"}, {11, "/dev/ttyUSB0"}}));
}

TEST(TcpChannelTest, HangUpIsReportedAndTheNextTransferConnectsAgain) {
  TStopSignal stop;
  TConnected c = Connect(TKind::Tcp, stop);
  auto& peer = dynamic_cast<TTcpPeer&>(*c.Peer);
  c.Channel->SendString("MUTE\n", true);
  for (int i = 0; i < 100 && c.Peer->Messages().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  peer.HangUp();
  std::string reply;
  int n = 0;
  try {
    c.Channel->Read(reply, 256, '\n', n);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Connection to 127.0.0.1:" + std::to_string(peer.Port()) + " closed");
  }
  c.Channel->SendString("*IDN?\n", true);
  EXPECT_FALSE(c.Channel->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,TEST,1\n");
}

TEST(TcpChannelTest, NobodyListeningIsAnError) {
  TTCPSocket channel(nullptr, "127.0.0.1", 1);
  TStopSignal stop;
  channel.SetStopSignal(&stop);
  EXPECT_THROW(channel.SendString("x", true), EExperimentError);
}

} // namespace
} // namespace vork
