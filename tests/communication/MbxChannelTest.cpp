// The own-board channel through libgpiblink on its emulated board, with simulated instruments:
// what reaches the instrument, shared-board settings, time-outs and Stop.

#include "base/Errors.h"
#include "communication/MbxGpib.h"
#include "communication/StopSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vork {
namespace {

// Meter at 5 (messages end in LF), a second meter at 6 whose messages end in CR, a silent
// device at 9, a listener at 11 that never takes a byte, nobody at 7.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  lf-meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
    error: ERROR
    dialogues:
      - q: "*IDN?"
        r: "VORK,LF,1"
      - q: "A'B IFC"
        r: "QUOTED"
  cr-meter:
    eom:
      GPIB INSTR: {q: "\r", r: "\n"}
    error: ERROR
    dialogues:
      - q: "*IDN?"
        r: "VORK,CR,1"
  mute:
    vork: {silent: true}
  busy:
    vork: {busy: true}
resources:
  GPIB0::5::INSTR: {device: lf-meter}
  GPIB0::6::INSTR: {device: cr-meter}
  GPIB0::9::INSTR: {device: mute}
  GPIB0::11::INSTR: {device: busy}
)";

// gpiblink reads its configuration once per process: point it at a private emulated board
// before the first test runs.
class TEmulatedBoard : public ::testing::Environment {
public:
  // The folder name carries the process id, so parallel test processes don't share files. The
  // simulator file is written before the INI that names it, and setenv with overwrite 1 replaces
  // any value already in the environment.
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() / ("vork-mbx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
    std::ofstream(FDir / "instruments.yaml") << kInstruments;
    std::ofstream(FDir / "MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE="
                                       << (FDir / "instruments.yaml").string() << "\n[GPIB0]\nTIMEOUT=1000\n";
    ::setenv("MBX488_INI", (FDir / "MBX488.INI").c_str(), 1);
    ::setenv("MBX488_LOCKDIR", FDir.c_str(), 1);
  }
  // Runs once after the last test and removes the instrument file, the INI and anything else
  // placed in the folder.
  void TearDown() override { std::filesystem::remove_all(FDir); }

private:
  std::filesystem::path FDir;
};
// gtest takes ownership of the environment. Registering it during static initialization puts it in
// place before RUN_ALL_TESTS; the returned pointer itself is unused.
[[maybe_unused]] const auto* const kBoard = ::testing::AddGlobalTestEnvironment(new TEmulatedBoard);

class MbxChannelTest : public ::testing::Test {
protected:
  void SetUp() override { TMBXGPIB::StartRun(); }

  // Stop is attached so that raising it from another thread ends a waiting transfer. ATimeOut is
  // in milliseconds, and the Stop tests use 0 for an unlimited wait.
  std::unique_ptr<TMBXGPIB> Channel(int address, int timeoutMs = 1000) {
    auto c = std::make_unique<TMBXGPIB>(nullptr, 0, address);
    c->SetStopSignal(&Stop);
    c->ATimeOut = timeoutMs;
    return c;
  }
  // The text is sent with term1 as its terminator, plus EOI if asked, and a reply of up to 256
  // bytes ending at LF is read. Read returns true on a time-out, so the partial reply comes back
  // prefixed with "<time-out>".
  static std::string Query(TMBXGPIB& c, const std::string& text, int term1 = '\n', bool eoi = true) {
    c.SendString(c.MakeSendBuffer(text, term1, 0, eoi), eoi);
    std::string reply;
    int n = 0;
    if (c.Read(reply, 256, '\n', n))
      return "<time-out>" + reply;
    return reply;
  }
  TStopSignal Stop;
};

TEST_F(MbxChannelTest, QueryRoundTrip) {
  auto meter = Channel(5);
  EXPECT_EQ(Query(*meter, "*IDN?"), "VORK,LF,1\n");
  TTraceLines log;
  meter->SendStringLogged(meter->MakeSendBuffer("*IDN?", '\n', 0, true), true, log);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(meter->ReadLogged(reply, 256, '\n', n, log));
  EXPECT_EQ(reply, "VORK,LF,1\n");
  // The trace holds the transmit command with its status, then the rarray call and its status
  // line, in call order.
  EXPECT_EQ(log, (TTraceLines{"transmit(UNT UNL MTA LISTEN 5 DATA '*IDN?' EOI END)", "Status is 0x0000",
                              "rarray(response, 256)", " Status is 0x0020"}));
}

TEST_F(MbxChannelTest, ASecondaryAddressGoesAfterSec) {
  // 512 is primary 5, secondary 12; the transmit language takes no number above 30.
  auto meter = Channel(512);
  EXPECT_EQ(meter->GetTalkCommand(), "UNT UNL MLA TALK 5 SEC 12");
  TTraceLines log;
  meter->SendStringLogged(meter->MakeSendBuffer("*IDN?", '\n', 0, true), true, log);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(meter->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,LF,1\n");
  EXPECT_EQ(log, (TTraceLines{"transmit(UNT UNL MTA LISTEN 5 SEC 12 DATA '*IDN?' EOI END)", "Status is 0x0000"}));
  // SendBinary sends the bytes as given, so the LF the meter needs is written into the string.
  meter->SendBinary("*IDN?\n");
  EXPECT_FALSE(meter->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,LF,1\n");
}

TEST_F(MbxChannelTest, QuoteInTheTextReachesTheInstrumentAsData) {
  auto meter = Channel(5);
  // The instrument answers QUOTED only to the exact text "A'B IFC", so this reply shows the quote
  // and IFC went over as data, not as bus commands.
  EXPECT_EQ(Query(*meter, "A'B IFC"), "QUOTED\n");
}

TEST_F(MbxChannelTest, EoiAloneEndsTheMessage) {
  auto meter = Channel(5);
  // With term1 at 0, no terminator character is added, so only EOI can end the message the meter
  // is waiting for.
  EXPECT_EQ(Query(*meter, "*IDN?", 0, true), "VORK,LF,1\n");
}

TEST_F(MbxChannelTest, DevicesWithDifferentEndingsShareABoard) {
  auto lf = Channel(5);
  auto cr = Channel(6);
  const std::string toLf = lf->MakeSendBuffer("*IDN?", '\n', 0, false);
  const std::string toCr = cr->MakeSendBuffer("*IDN?", '\r', 0, false);
  // Both sends happen before either read, so two replies wait on one board at the same time, each
  // ended its own way.
  lf->SendString(toLf, false);
  cr->SendString(toCr, false);
  std::string reply;
  int n = 0;
  EXPECT_FALSE(lf->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,LF,1\n");
  EXPECT_FALSE(cr->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,CR,1\n");
}

TEST_F(MbxChannelTest, ASecondDeviceDoesNotClearTheBusDuringARun) {
  auto lf = Channel(5);
  lf->SendString(lf->MakeSendBuffer("*IDN?", '\n', 0, true), true);
  // The first use of another channel on the board must not send DCL, which would drop the
  // reply waiting in the first instrument; nor may closing a channel.
  auto cr = Channel(6);
  // The CR meter's messages end in CR, so Query passes '\r' as the terminator.
  EXPECT_EQ(Query(*cr, "*IDN?", '\r'), "VORK,CR,1\n");
  cr->Close();
  std::string reply;
  int n = 0;
  EXPECT_FALSE(lf->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,LF,1\n");
}

TEST_F(MbxChannelTest, SilentInstrumentAndMissingListener) {
  auto mute = Channel(9, 200);
  std::string reply;
  // n starts at -1, so the check below shows that Read itself set it to 0 on the time-out.
  int n = -1;
  EXPECT_TRUE(mute->Read(reply, 256, '\n', n));
  EXPECT_EQ(n, 0);
  try {
    mute->SerialPoll();
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Read Command timed out.");
  }
  auto nobody = Channel(7, 200);
  // Nobody is at address 7, so the send times out, and the message carries the whole send buffer.
  const std::string buffer = nobody->MakeSendBuffer("*IDN?", '\n', 0, true);
  try {
    nobody->SendString(buffer, true);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Send Command " + buffer + " timed out");
  }
  try {
    std::string big;
    // Asking for 65536 bytes throws the limit error rather than timing out.
    nobody->Read(big, 65536, '\n', n);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "65536 bytes exceeds 64K limit");
  }
}

TEST_F(MbxChannelTest, StopEndsALongRead) {
  // The first round has a 30-second time-out and the second has none. A thread raises Stop after
  // one second, and the read must throw ETransferStopped well within 10 seconds.
  for (const int timeoutMs : {30000, 0}) {
    // Clears the Stop raised in the previous round; otherwise the new read would see it at once.
    Stop.Clear();
    auto mute = Channel(9, timeoutMs);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    int n = 0;
    EXPECT_THROW(mute->Read(reply, 256, '\n', n), ETransferStopped);
    // Joined before the timing check and before the next Clear, so a late Raise can't leak into
    // the next round.
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
  // The board still works afterwards.
  Stop.Clear();
  // A new channel with Stop cleared must still get the meter's reply after the stopped transfers.
  auto meter = Channel(5);
  EXPECT_EQ(Query(*meter, "*IDN?"), "VORK,LF,1\n");
}

// A listener that never takes a byte holds a send for its whole time-out: the time-out gives
// the send error, and Stop ends even a long or unlimited one.
TEST_F(MbxChannelTest, AListenerThatHoldsTheHandshake) {
  // Address 11 takes no byte, so with a 200 ms time-out the send fails with the time-out error.
  auto slow = Channel(11, 200);
  const std::string buffer = slow->MakeSendBuffer("*RST", '\n', 0, true);
  try {
    slow->SendString(buffer, true);
    FAIL() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Send Command " + buffer + " timed out");
  }
  const struct {
    int TimeoutMs;
    bool Binary;
  } cases[] = {{30000, false}, {0, false}, {30000, true}};
  for (const auto& c : cases) {
    Stop.Clear();
    auto held = Channel(11, c.TimeoutMs);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    if (c.Binary)
      EXPECT_THROW(held->SendBinary(std::string("\x01\x02", 2)), ETransferStopped);
    else
      EXPECT_THROW(held->SendString(held->MakeSendBuffer("*RST", '\n', 0, true), true), ETransferStopped);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.TimeoutMs;
  }
  Stop.Clear();
  // The board must still serve the meter after the held sends.
  auto meter = Channel(5);
  EXPECT_EQ(Query(*meter, "*IDN?"), "VORK,LF,1\n");
}

} // namespace
} // namespace vork
