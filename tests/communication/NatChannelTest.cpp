// The National channel through NI-488.2 loaded at run time: without the library nothing
// crashes and no board is found; with the simulator's stand-in (the simulated bus and
// instruments behind the NI calls), queries, time-outs, Stop and the status of each thread.

#include "base/Errors.h"
#include "communication/NatGpib.h"
#include "communication/NiBinding.h"
#include "communication/NiTimeout.h"
#include "communication/StopSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vork {
namespace {

// A meter at 3 on board 0 whose messages end in LF; a silent device at 4.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK,NI,1"
    vork: {status: 0x10, srq_mask: 0}
  mute:
    vork: {silent: true}
resources:
  GPIB0::3::INSTR: {device: meter}
  GPIB0::4::INSTR: {device: mute}
)";

// Each test writes the instrument table to a file named after the process id and points the NI
// binding at the simulator library before any channel is made; TearDown clears the path and
// removes the file so later tests start unbound.
class NatChannelTest : public ::testing::Test {
protected:
  void SetUp() override {
    FFile = std::filesystem::temp_directory_path() / ("vork-nat-" + std::to_string(::getpid()) + ".yaml");
    std::ofstream(FFile) << kInstruments;
    ::setenv("GPIB_STANDIN_YAML", FFile.c_str(), 1);
    TNiBinding::Instance().SetLibraryPath(GPIB_STANDIN);
  }
  void TearDown() override {
    TNiBinding::Instance().SetLibraryPath("");
    std::filesystem::remove(FFile);
  }
  std::filesystem::path FFile;
  // Here ATimeOut takes an NI time-out code, not microseconds, and every channel shares the
  // fixture's Stop so a test can end its reads.
  std::unique_ptr<TNATGPIB> Channel(int address, int code = kNiDefaultTimeoutCode) {
    auto c = std::make_unique<TNATGPIB>(nullptr, 0, address);
    c->ATimeOut = code;
    c->SetStopSignal(&Stop);
    return c;
  }
  TStopSignal Stop;
};

TEST(NatLibraryTest, MissingLibraryFindsNoBoardAndFailsCalls) {
  // The path names no library, yet nothing crashes: the board lookup fails, the status reads
  // 0x8000 with error 0, and a write throws; the empty path at the end restores the default for
  // later tests.
  TNiBinding::Instance().SetLibraryPath("/nonexistent/libgpibapi.so");
  EXPECT_FALSE(TNATGPIB::IsBoardPresent(0));
  EXPECT_EQ(TNiBinding::ibsta(), 0x8000);
  EXPECT_EQ(TNiBinding::iberr(), 0);
  TNATGPIB channel(nullptr, 0, 3);
  EXPECT_THROW(channel.SendString("*IDN?\n", true), EExperimentError);
  TNiBinding::Instance().SetLibraryPath("");
}

TEST_F(NatChannelTest, QueryAndSerialPoll) {
  EXPECT_TRUE(TNATGPIB::IsBoardPresent(0));
  EXPECT_FALSE(TNATGPIB::IsBoardPresent(2));
  auto meter = Channel(3);
  meter->SendString(meter->MakeSendBuffer("*IDN?", '\n', 0, true), true);
  std::string reply;
  int n = 0;
  // Read returns false when the reply arrived before the time-out, and the reply keeps its LF
  // terminator.
  EXPECT_FALSE(meter->Read(reply, 256, '\n', n));
  EXPECT_EQ(reply, "VORK,NI,1\n");
  TTraceLines log;
  // The poll returns the status 0x10 given to the meter in the table, and the log shows it in four
  // hex digits.
  EXPECT_EQ(meter->SerialPollLogged(log), 0x10);
  EXPECT_EQ(log, TTraceLines{" Poll result: OX0010"});
  meter->Close();
  // Close gives up the device handle, leaving -1.
  EXPECT_EQ(meter->Pdevicenum, -1);
}

// Nobody listens at 7: the write fails with ENOL (2), reported in each form's own words.
TEST_F(NatChannelTest, WriteErrorsInEachForm) {
  auto nobody = Channel(7);
  const std::string buffer = nobody->MakeSendBuffer("*IDN?", '\n', 0, true);
  // Returns the caught message, or "no error" when the call does not throw, so a missing throw
  // fails the comparison rather than the whole test.
  const auto message = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const EExperimentError& e) {
      return e.Message;
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { nobody->SendString(buffer, true); }), "GPIB Error: 2");
  EXPECT_EQ(message([&] { nobody->SendBinary("\x01\x02"); }), "GPIB Error: 2");
  TTraceLines log;
  EXPECT_EQ(message([&] { nobody->SendStringLogged(buffer, true, log); }), "GPIB Error2");
  ASSERT_EQ(log.size(), 3u);
  // The first log line names the device handle, so the expected text is built from Pdevicenum
  // rather than fixed.
  EXPECT_EQ(log[0], "ibwrt(" + std::to_string(nobody->Pdevicenum) + ", *IDN?\n, 5)");
  EXPECT_EQ(log[2], "GPIB error: 2");
}

TEST_F(NatChannelTest, SilentDeviceTimesOutWithItsCode) {
  // Code 10 keeps the wait short; a true result with n set back to 0 marks the time-out, and the
  // log starts with the read request for 256 bytes.
  auto mute = Channel(4, 10); // 300 ms
  std::string reply;
  int n = -1;
  TTraceLines log;
  EXPECT_TRUE(mute->ReadLogged(reply, 256, '\n', n, log));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(log.front(), "ibrd(256)");
}

TEST_F(NatChannelTest, StopEndsALongRead) {
  // Stop is cleared each round because the round before leaves it raised; the 10 s bound sits far
  // below the 30 s time-out, and with code 0 nothing but Stop can end the read.
  for (const int code : {14, 0}) { // 30 s, and none
    Stop.Clear();
    auto mute = Channel(4, code);
    std::thread stopper([this] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    std::string reply;
    int n = 0;
    EXPECT_THROW(mute->Read(reply, 256, '\n', n), ETransferStopped);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

TEST_F(NatChannelTest, StatusIsKeptPerThread) {
  auto meter = Channel(3);
  meter->SendString("*IDN?\n", true);
  const int mine = TNiBinding::ibsta();
  // Board 5 is absent, so the lookup fails in the other thread; the status read here afterwards
  // must still be this thread's own from the write, without the 0x8000 bit the failed lookup path
  // showed in the first test.
  std::thread other([] { EXPECT_FALSE(TNATGPIB::IsBoardPresent(5)); });
  other.join();
  EXPECT_EQ(TNiBinding::ibsta(), mine); // the other thread's failure is not ours
  EXPECT_EQ(mine & 0x8000, 0);
}

} // namespace
} // namespace vork
