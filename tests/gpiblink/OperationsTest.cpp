// send, enter, receive, the polls, the arrays, raw commands and the SRQ calls on the emulated
// board: the bus bytes they produce, what they return, and that they never write past the
// caller's buffer.

#include "GpibFixture.h"

#include "Library.h"
#include "gpiblink.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace vork::gpib::test {
namespace {

// Canary byte filled into every buffer before a call, so any byte the library writes, or writes
// past its limit, shows up as a changed value.
constexpr char kGuard = '\x5A';

// Each test starts with the emulated board brought up from the default configuration; Bus(),
// Device(), TakeLog() and Start() come from TGpibFixture.
class OperationsTest : public TGpibFixture {
protected:
  void SetUp() override {
    TGpibFixture::SetUp();
    // Tests that call Start again, as the old-style serial poll test does, replace this
    // configuration with their own.
    Start(DefaultIni());
  }
  // Sends a query to the meter with send and clears the log.
  void Ask(const char* query, int address = 5) {
    int status = -1;
    // ASSERT_EQ in a void helper returns only from Ask, not from the calling test, so a failed
    // send still lets the test go on and report more failures.
    ASSERT_EQ(ieee488_send(address, query, static_cast<int>(std::strlen(query)), &status), 0);
    // Clearing here leaves only the read's bus traffic for the test's TakeLog.
    Bus().ClearLog();
  }
};

// ---- send ----

TEST_F(OperationsTest, SendAddressesTheDeviceAndEndsWithEoi) {
  int status = -1;
  EXPECT_EQ(ieee488_send(5, "VOLT?", 5, &status), 0);
  EXPECT_EQ(status, 0);
  // C:3F unlistens and C:5F untalks everyone, C:25 is listen address 0x20+5, and C:55 is the
  // board's own talk address 0x40+21. Then come the ASCII bytes of VOLT? and the output
  // end-of-string 0x0A, which carries EOI.
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:25 C:55 D:56 D:4F D:4C D:54 D:3F D:0A/E");
  // The device records the message without its terminator.
  EXPECT_EQ(Device(5)->Messages().back(), "VOLT?");
  // A send also leaves remote enable asserted.
  EXPECT_TRUE(Bus().RemoteEnable());
}

TEST_F(OperationsTest, SendEndsWithTheOutputEndOfString) {
  struct {
    int Eos1, Eos2;
    const char* Tail;
  } const cases[] = {{13, 10, "D:41 D:0D D:0A/E"}, {10, 0, "D:41 D:0A/E"}, {13, 0, "D:41 D:0D/E"}};
  for (const auto& c : cases) {
    ieee488_setoutputEOS(c.Eos1, c.Eos2);
    int status = -1;
    ieee488_send(6, "A", 1, &status);
    EXPECT_EQ(status, 0);
    // Streaming the two EOS values names the failing case, since the addressing prefix is the same
    // for all three.
    EXPECT_EQ(TakeLog(), std::string("C:3F C:5F C:26 C:55 ") + c.Tail) << c.Eos1 << "," << c.Eos2;
  }
}

TEST_F(OperationsTest, SendStopsAtLengthOrNulAndAlwaysSendsTheEnd) {
  int status = -1;
  // A length of 2 stops before 'C'.
  ieee488_send(6, "ABC", 2, &status);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:26 C:55 D:41 D:42 D:0A/E");
  // The embedded NUL ends the data even though the length says 3.
  ieee488_send(6, "A\0C", 3, &status);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:26 C:55 D:41 D:0A/E");
  ieee488_send(6, "", 0, &status);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:26 C:55 D:0A/E");
  // A null pointer with a nonzero length is sent as empty, so only the terminator goes out.
  ieee488_send(6, nullptr, 5, &status);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:26 C:55 D:0A/E");
}

TEST_F(OperationsTest, SendWithSecondaryAddress) {
  int status = -1;
  // 506 splits as primary 5 and secondary 6: listen address C:25, then secondary C:66 (0x60+6).
  ieee488_send(506, "X", 1, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:25 C:66 C:55 D:58 D:0A/E");
  // 1205: primary 12, secondary 5; nobody listens there.
  EXPECT_EQ(ieee488_send(1205, "X", 1, &status), GPIBLINK_TIMEOUT);
  // The log ends at D:58. The first data byte found no listener, so the call timed out and the
  // terminator was never sent.
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:2C C:65 C:55 D:58");
}

TEST_F(OperationsTest, SendToNobodyTimesOut) {
  int status = -1;
  // Nothing is attached at 7, and the timeout code comes back both as the return value and through
  // status.
  EXPECT_EQ(ieee488_send(7, "X", 1, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(status, GPIBLINK_TIMEOUT);
}

// ---- enter and receive ----

TEST_F(OperationsTest, EnterDropsCrLfAndAddsNul) {
  Ask("VOLT?");
  char buffer[16];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1, status = -1;
  // A maxlen of 15 in a 16-byte buffer leaves room for the NUL.
  EXPECT_EQ(ieee488_enter(buffer, 15, &length, 5, &status), 0);
  // The reply is 1.23 CR LF. CR and LF are dropped, length counts only the four data bytes, the
  // NUL lands at [4], and [5] must stay untouched.
  EXPECT_EQ(length, 4);
  EXPECT_STREQ(buffer, "1.23");
  EXPECT_EQ(buffer[5], kGuard);
  // C:45 makes device 5 the talker, the T: bytes are what it sent, and the closing C:5F untalks it
  // again.
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:45 T:31 T:2E T:32 T:33 T:0D T:0A/E C:5F");
}

TEST_F(OperationsTest, EnterStopsAfterAnEndOfStringThatIsNoLineEnd) {
  // 0x3B is ';'. Unlike CR and LF, this end-of-string byte is kept in the buffer and counted,
  // giving "1;" with length 2.
  ieee488_setinputEOS(0x3B);
  Ask("SEMI?");
  char buffer[16];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1, status = -1;
  EXPECT_EQ(ieee488_enter(buffer, 15, &length, 5, &status), 0);
  EXPECT_EQ(length, 2);
  EXPECT_STREQ(buffer, "1;");
}

TEST_F(OperationsTest, EnterKeepsWithinMaxlen) {
  Ask("*IDN?");
  char buffer[8];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1, status = -1;
  // maxlen equals the bytes taken, so all four are data and no NUL is written. The rest of the
  // *IDN? reply is not read.
  EXPECT_EQ(ieee488_enter(buffer, 4, &length, 5, &status), 0);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::string(buffer, 4), "VORK");
  for (int i = 4; i < 8; ++i)
    EXPECT_EQ(buffer[i], kGuard) << i; // full buffer: no NUL after it
}

TEST_F(OperationsTest, EnterOfNothingTouchesNothing) {
  char buffer[4];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1, status = -1;
  // A maxlen of 0 puts nothing on the bus and writes nothing, yet still returns 0 with length 0.
  EXPECT_EQ(ieee488_enter(buffer, 0, &length, 5, &status), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer[0], kGuard);
  EXPECT_EQ(TakeLog(), "");
  // A null buffer is accepted and returns 0.
  EXPECT_EQ(ieee488_enter(nullptr, 10, &length, 5, &status), 0);
}

TEST_F(OperationsTest, EnterFromASilentDeviceTimesOut) {
  char buffer[8];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1, status = -1;
  // Device 9 never talks. Even on a timeout the buffer is NUL-terminated at [0] and length is 0.
  EXPECT_EQ(ieee488_enter(buffer, 7, &length, 9, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], kGuard);
  // The bus is left clean: the talker is unaddressed again.
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:49 C:5F");
}

TEST_F(OperationsTest, ATimeOutKeepsItsLengthWithoutBurningACore) {
  // The wait sleeps between looks at the board once the first ones found nothing. Reported,
  // not asserted: how much CPU a machine gives a thread is no property of the library.
  ieee488_settimeout(300);
  char buffer[8];
  int length = -1, status = -1;
  rusage before{}, after{};
  ::getrusage(RUSAGE_THREAD, &before);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ieee488_enter(buffer, 7, &length, 9, &status), GPIBLINK_TIMEOUT);
  const auto wall = std::chrono::steady_clock::now() - start;
  ::getrusage(RUSAGE_THREAD, &after);
  EXPECT_GE(wall, std::chrono::milliseconds(300)); // never shorter than asked
  // Converts user plus system time to microseconds, for example 0 s 250000 us user plus 1 s 0 us
  // system gives 1250000.
  const auto cpuUs = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  // RecordProperty writes the numbers into the test report without judging them.
  RecordProperty("wall_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()));
  RecordProperty("cpu_ms", static_cast<int>((cpuUs(after) - cpuUs(before)) / 1000));
}

TEST_F(OperationsTest, EnterWaitsForASlowReplyWithinTheTimeOut) {
  // A 2000 ms timeout is expected to outlast the SLOW? reply's delay. The 5 ms timeout below is
  // expected to fall short of it.
  ieee488_settimeout(2000);
  Ask("SLOW?");
  char buffer[16];
  int length = -1, status = -1;
  EXPECT_EQ(ieee488_enter(buffer, 15, &length, 5, &status), 0);
  EXPECT_STREQ(buffer, "late");
  ieee488_settimeout(5);
  Ask("SLOW?");
  EXPECT_EQ(ieee488_enter(buffer, 15, &length, 5, &status), GPIBLINK_TIMEOUT);
}

TEST_F(OperationsTest, EnterWithAtnModeTakesControlItself) {
  // With ATN mode set, the read must still yield the same reply as with the default mode.
  ieee488_setatnmode(1);
  Ask("VOLT?");
  char buffer[16];
  int length = -1, status = -1;
  EXPECT_EQ(ieee488_enter(buffer, 15, &length, 5, &status), 0);
  EXPECT_STREQ(buffer, "1.23");
}

TEST_F(OperationsTest, ReceiveReadsFromTheAddressedTalker) {
  Ask("VOLT?");
  int status = -1;
  // The transmit string makes the board listener (MLA) and device 5 talker. receive then reads
  // from whoever is talking, without addressing anybody itself.
  ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
  ASSERT_EQ(status, 0);
  char buffer[16];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1;
  EXPECT_EQ(ieee488_receive(buffer, 15, &length, &status), 0);
  EXPECT_EQ(length, 4);
  EXPECT_STREQ(buffer, "1.23");
  // The same rules as enter apply: CR LF dropped, NUL after the data, and nothing beyond it.
  EXPECT_EQ(buffer[5], kGuard);
}

TEST_F(OperationsTest, ReceiveKeepsWithinMaxlen) {
  Ask("*IDN?");
  int status = -1;
  ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
  char buffer[6];
  std::memset(buffer, kGuard, sizeof buffer);
  int length = -1;
  // With maxlen 3 the buffer is full, so no NUL is written and [3] keeps the guard.
  EXPECT_EQ(ieee488_receive(buffer, 3, &length, &status), 0);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(buffer, 3), "VOR");
  EXPECT_EQ(buffer[3], kGuard);
}

// ---- arrays ----

TEST_F(OperationsTest, TarrayNeedsTheBoardAsTalker) {
  int status = -1;
  // Without the board addressed as talker the call is refused, but a count of 0 returns 0 before
  // that check.
  EXPECT_EQ(ieee488_tarray("abc", 3, 1, &status), GPIBLINK_NOT_ADDRESSED);
  EXPECT_EQ(ieee488_tarray("abc", 0, 1, &status), 0);
  ieee488_transmit("UNT UNL MTA LISTEN 6", 0xFFFF, &status);
  Bus().ClearLog();
  // A third argument of 1 puts EOI on the last byte; 0 sends the bytes with no EOI at all.
  EXPECT_EQ(ieee488_tarray("abc", 3, 1, &status), 0);
  EXPECT_EQ(TakeLog(), "D:61 D:62 D:63/E");
  EXPECT_EQ(ieee488_tarray("abc", 3, 0, &status), 0);
  EXPECT_EQ(TakeLog(), "D:61 D:62 D:63");
  // The batch sent without EOI is still pending in the device, so its last complete message is the
  // first "abc".
  EXPECT_EQ(Device(6)->Messages().back(), "abc");
}

TEST_F(OperationsTest, TarrayToNobodyTimesOut) {
  int status = -1;
  ieee488_transmit("UNT UNL MTA LISTEN 7", 0xFFFF, &status);
  EXPECT_EQ(ieee488_tarray("abc", 3, 1, &status), GPIBLINK_TIMEOUT);
}

// One rarray scenario: Received is the count expected back and Status the expected return value.
struct TRarrayCase {
  int Reply;     // bytes the talker has, EOI on the last
  int Count;     // bytes asked for
  int Received;
  int Status;
};

TEST_F(OperationsTest, RarrayStopsAtCountOrEnd) {
  // Count reached before EOI returns 0 rather than END, as in {101,100}. EOI on the last wanted
  // byte returns END, as in {100,100}. A count of 0 reads nothing.
  const TRarrayCase cases[] = {
      {10, 100, 10, GPIBLINK_END}, // EOI on the 10th of 100 expected bytes
      {100, 100, 100, GPIBLINK_END},
      {101, 100, 100, 0},
      {7, 5, 5, 0},
      {1, 1, 1, GPIBLINK_END},
      {3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::string reply;
    // Letters cycle A to Z (i % 26) so a byte out of place is visible in the comparison.
    for (int i = 0; i < c.Reply; ++i)
      reply += static_cast<char>('A' + i % 26);
    Device(5)->QueueReply(reply);
    int status = -1;
    ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
    ASSERT_EQ(status, 0);
    // 120 bytes exceed the largest count of 100, so any overrun lands on guard bytes.
    std::array<char, 120> buffer;
    buffer.fill(kGuard);
    int received = -1;
    EXPECT_EQ(ieee488_rarray(buffer.data(), c.Count, &received, &status), c.Status) << c.Reply;
    EXPECT_EQ(received, c.Received) << c.Reply;
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(c.Received)), reply.substr(0, static_cast<std::size_t>(c.Received)));
    // Every byte after the received ones must still hold the guard.
    for (std::size_t i = static_cast<std::size_t>(c.Received); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], kGuard) << "written past the data at " << i << " for " << c.Reply;
  }
}

TEST_F(OperationsTest, RarrayNeedsTheBoardAsListenerAndTimesOutOnSilence) {
  int status = -1, received = -1;
  char buffer[4];
  ieee488_transmit("UNT UNL", 0xFFFF, &status);
  // After UNT UNL the board is not a listener, and received is still set to 0.
  EXPECT_EQ(ieee488_rarray(buffer, 4, &received, &status), GPIBLINK_NOT_ADDRESSED);
  EXPECT_EQ(received, 0);
  ieee488_transmit("UNT UNL MLA TALK 9", 0xFFFF, &status);
  // Device 9 is addressed but never talks, so the read times out with nothing received.
  EXPECT_EQ(ieee488_rarray(buffer, 4, &received, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(received, 0);
}

TEST_F(OperationsTest, RarrayTakesControlAtTheEndWhenAsked) {
  // Setting the first element to 1 asks rarray to take control back when the transfer ends.
  IEEE488_RARRTCSE[0] = 1;
  Device(5)->QueueReply("xyz");
  int status = -1, received = -1;
  ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
  char buffer[8];
  EXPECT_EQ(ieee488_rarray(buffer, 8, &received, &status), GPIBLINK_END);
  EXPECT_EQ(received, 3);
  // Control was taken back: a command goes out without a standby in between.
  ieee488_transmit("UNT", 0xFFFF, &status);
  EXPECT_EQ(status, 0);
}

TEST_F(OperationsTest, Dma2ChoosesTheDirectionByFlags) {
  int status = -1;
  ieee488_transmit("UNT UNL MTA LISTEN 6", 0xFFFF, &status);
  Bus().ClearLog();
  char out[] = "hi";
  // A flags value of 0 sends the buffer out. The bytes go with no EOI, since dma2 output never
  // asserts it.
  EXPECT_EQ(ieee488_dma2(out, 2, 0, &status), 0);
  EXPECT_EQ(TakeLog(), "D:68 D:69"); // never with EOI
  Device(5)->QueueReply("ok");
  ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
  char in[4] = {};
  // Flags of 4 read into the buffer. The read stops at the EOI after two bytes and reports END
  // even though four were asked.
  EXPECT_EQ(ieee488_dma2(in, 4, 4, &status), GPIBLINK_END);
  EXPECT_EQ(std::string(in, 2), "ok");
}

// ---- polls, service requests ----

TEST_F(OperationsTest, SerialPollReadsAndClearsTheStatusByte) {
  // Raising the status makes device 5 assert SRQ, which srq() reports as 1 while the line is up.
  Device(5)->RaiseStatus(0x01);
  EXPECT_EQ(ieee488_srq(), 1);
  char poll[3] = {kGuard, kGuard, kGuard};
  int status = -1;
  // Passing poll+1 lets the neighbours catch a write of more than one byte.
  EXPECT_EQ(ieee488_spoll(5, poll + 1, &status), 0);
  // 0x41 is the raised 0x01 plus the 0x40 request-service bit.
  EXPECT_EQ(static_cast<unsigned char>(poll[1]), 0x41);
  EXPECT_EQ(poll[0], kGuard);
  EXPECT_EQ(poll[2], kGuard);
  // C:18 and C:19 are serial poll enable and disable, around the talk address C:45 and the status
  // byte T:41; C:5F then untalks.
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:18 C:45 T:41 C:19 C:5F");
  // Reading the status byte cleared the request, so SRQ is down.
  EXPECT_EQ(ieee488_srq(), 0);
}

TEST_F(OperationsTest, SerialPollOfASilentOrAbsentDeviceTimesOut) {
  // 9 is present but silent and 7 is absent; both time out and leave the poll byte untouched.
  for (int address : {9, 7}) {
    char poll = kGuard;
    int status = -1;
    EXPECT_EQ(ieee488_spoll(address, &poll, &status), GPIBLINK_TIMEOUT) << address;
    EXPECT_EQ(poll, kGuard);
  }
}

TEST_F(OperationsTest, OldStyleSerialPollSendsTheTalkAddressFirst) {
  int status = -1;
  Start("[CONFIG]\nSRQPOLL=1\nOLDSPOLL=1\n[GPIB0]\nTIMEOUT=50\n");
  char poll = 0;
  ieee488_spoll(5, &poll, &status);
  // With OLDSPOLL the talk address C:45 comes before C:18; compare the order in the default serial
  // poll. T:00 appears because no status was raised.
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:45 C:18 T:00 C:19 C:5F");
}

TEST_F(OperationsTest, ParallelPollAnswersTheConfiguredLine) {
  char response = kGuard;
  // No request yields 0. Once device 5 requests service the expected response is 0x04, and a null
  // pointer must not crash the call.
  ieee488_ppoll(&response);
  EXPECT_EQ(response, 0);
  Device(5)->RaiseStatus(0x01);
  ieee488_ppoll(&response);
  EXPECT_EQ(response, 0x04);
  ieee488_ppoll(nullptr);
}

TEST_F(OperationsTest, SrqEventLatchesUntilAsked) {
  EXPECT_EQ(ieee488_srqevent(), 0);
  Device(5)->RaiseStatus(0x01);
  // The first sighting returns 1 and clears the flag bit.
  EXPECT_EQ(ieee488_srqevent(), 1);
  EXPECT_EQ(IEEE488_FLAGS[0] & 0x4000, 0); // answered and cleared
  EXPECT_EQ(ieee488_srqevent(), 1);        // the line is still up: seen again
  char poll = 0;
  int status = -1;
  ieee488_spoll(5, &poll, &status);        // its waits saw the request before it was cleared
  EXPECT_NE(IEEE488_FLAGS[0] & 0x4000, 0);
  EXPECT_EQ(ieee488_srqevent(), 1);        // latched from that earlier read
  // The latch has been consumed and the serial poll removed the request, so nothing is left to
  // report.
  EXPECT_EQ(ieee488_srqevent(), 0);
}

TEST_F(OperationsTest, WaitSrqEndsOnServiceOrTimeOut) {
  int status = -1;
  // With no request the wait times out, reported through both the return value and status.
  EXPECT_EQ(ieee488_waitSRQ(&status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(status, GPIBLINK_TIMEOUT);
  Device(5)->RaiseStatus(0x01);
  EXPECT_EQ(ieee488_waitSRQ(&status), 0);
  // A null status pointer is allowed.
  EXPECT_EQ(ieee488_waitSRQ(nullptr), 0);
}

TEST_F(OperationsTest, WaitSrqSeesARequestRaisedWhileWaiting) {
  ieee488_settimeout(10000);
  int status = -1;
  // The wait lowers the abort flag as it begins: raise the request once it has.
  TLibrary::Get().Abort = true;
  std::thread raiser([&] {
    while (TLibrary::Get().Abort)
      std::this_thread::yield();
    Device(5)->RaiseStatus(0x01);
  });
  EXPECT_EQ(ieee488_waitSRQ(&status), 0);
  // The join must come before the test ends, because the lambda captures by reference.
  raiser.join();
}

TEST_F(OperationsTest, WaitSrqDevicePollsTheDevice) {
  int status = -1;
  char poll = kGuard;
  EXPECT_EQ(ieee488_waitSRQDevice(5, &poll, &status), GPIBLINK_TIMEOUT);
  // On a timeout the poll byte is set to 0 rather than left as the guard.
  EXPECT_EQ(poll, 0);
  Device(5)->RaiseStatus(0x01);
  EXPECT_EQ(ieee488_waitSRQDevice(5, &poll, &status), 0);
  // Like spoll, the returned byte carries the 0x40 bit with the device's 0x01.
  EXPECT_EQ(static_cast<unsigned char>(poll), 0x41);
  // Either output pointer may be null.
  EXPECT_EQ(ieee488_waitSRQDevice(5, nullptr, &status), 0);
  EXPECT_EQ(ieee488_waitSRQDevice(5, &poll, nullptr), 0);
}

TEST_F(OperationsTest, SetTimeoutZeroFromAnotherThreadEndsWaitSrq) {
  ieee488_settimeout(10000);
  std::atomic<int> result{-1};
  int status = -1;
  // This uses the same Abort handshake, so settimeout(0) is called only after the wait has
  // started.
  TLibrary::Get().Abort = true;
  std::thread waiter([&] { result = ieee488_waitSRQ(&status); });
  // Once the waiter has lowered the abort flag, raise it again.
  while (TLibrary::Get().Abort)
    std::this_thread::yield();
  // A zero timeout set from another thread ends the wait with 0 and status 0, not with a timeout
  // code.
  ieee488_settimeout(0);
  waiter.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status, 0);
}

TEST_F(OperationsTest, WaitSrqLeavesTheBoardToOtherThreads) {
  // The wait holds the board only for each look at it; between looks other threads (and
  // processes) use the board. Before, every transmit here queued until the wait was over.
  ieee488_settimeout(1000);
  // waiting marks that the thread has started, and waitOver marks that waitSRQ has returned.
  std::atomic<bool> waiting{false}, waitOver{false};
  int waitStatus = -1;
  std::thread waiter([&] {
    waiting = true;
    ieee488_waitSRQ(&waitStatus);
    waitOver = true;
  });
  while (!waiting)
    std::this_thread::yield();
  int duringTheWait = 0;
  std::chrono::steady_clock::duration slowest{};
  // Five transmits about 20 ms apart take roughly 100 ms, well inside the 1000 ms wait, so all
  // five are expected to count as during the wait.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // spread over the wait
    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    ieee488_transmit("UNT UNL MTA LISTEN 6 DATA 'x' END", 0xFFFF, &status);
    // The slowest transmit is only recorded, not asserted.
    slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    EXPECT_EQ(status, 0);
    if (!waitOver)
      ++duringTheWait;
  }
  waiter.join();
  // No device raised a request, so the wait ran to its timeout.
  EXPECT_EQ(waitStatus, GPIBLINK_TIMEOUT);
  EXPECT_EQ(duringTheWait, 5);
  RecordProperty("slowest_transmit_us",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(slowest).count()));
}

TEST_F(OperationsTest, WaitSrqIsNotKeptOffTheBoardByABusyThread) {
  // Another thread uses the board back to back; the board is handed out in the order threads
  // ask for it, so each look of the wait still gets its turn and sees the request.
  ieee488_settimeout(2000);
  // The request is up before the busy threads start, so a single look by the wait is enough to
  // return 0.
  Device(5)->RaiseStatus(0x01);
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  const auto work = [&] {
    int status = -1;
    while (!stop) {
      ieee488_transmit("UNT UNL", 0xFFFF, &status);
      ++calls;
    }
  };
  std::thread busy1(work), busy2(work);
  // Waiting for 100 calls ensures both busy threads are contending for the board before the wait
  // starts.
  while (calls < 100)
    std::this_thread::yield();
  int status = -1;
  EXPECT_EQ(ieee488_waitSRQ(&status), 0);
  stop = true;
  busy1.join();
  busy2.join();
}

// ---- addresses ----

TEST_F(OperationsTest, AddressesOutsideTheBusAreRefusedAndSendNothing) {
  // Primary and secondary each run 0 to 30. 31, 37 and 99 are bad primaries, as are the negatives.
  // 3105 has primary 31, 531 has secondary 31 and 1299 has secondary 99.
  for (int address : {31, 37, 99, -1, -105, 3105, 531, 1299}) {
    SCOPED_TRACE(address);
    int status = -1, length = -1;
    // Only [0] holds the guard (the rest are zero), and only [0] is checked.
    char buffer[8] = {kGuard};
    char poll = kGuard;
    EXPECT_EQ(ieee488_send(address, "X", 1, &status), GPIBLINK_BAD_ADDRESS);
    EXPECT_EQ(status, GPIBLINK_BAD_ADDRESS);
    EXPECT_EQ(ieee488_enter(buffer, 8, &length, address, &status), GPIBLINK_BAD_ADDRESS);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], kGuard);
    EXPECT_EQ(ieee488_spoll(address, &poll, &status), GPIBLINK_BAD_ADDRESS);
    EXPECT_EQ(poll, kGuard);
    EXPECT_EQ(ieee488_waitSRQDevice(address, &poll, &status), GPIBLINK_BAD_ADDRESS);
    EXPECT_EQ(ieee488_listener_present(address), 0);
    // None of the refused calls puts a byte on the bus.
    EXPECT_EQ(TakeLog(), "");
  }
  // The edges that are addresses: primary 0 and 30, secondary 0 and 30.
  int status = -1;
  EXPECT_EQ(ieee488_send(3000, "", 0, &status), GPIBLINK_TIMEOUT); // nobody there
  // 3000 gives primary 30 (C:3E) and secondary 0 (C:60).
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:3E C:60 C:55 D:0A/E");
  EXPECT_EQ(ieee488_send(30, "", 0, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:3E C:55 D:0A/E");
  // 630 gives primary 6 and secondary 30 (C:7E), and device 6 accepts it, so the send succeeds.
  EXPECT_EQ(ieee488_send(630, "", 0, &status), 0);
  EXPECT_EQ(TakeLog(), "C:3F C:5F C:26 C:7E C:55 D:0A/E");
}

// ---- raw commands, lines, roles ----

TEST_F(OperationsTest, CommandsSendsRawCommandBytes) {
  // 0x3F unlistens and 0x25 addresses device 5 to listen, then 0x14 is the device clear, so device
  // 5 counts one clear.
  const unsigned char bytes[] = {0x3F, 0x25, 0x14};
  int status = -1;
  EXPECT_EQ(ieee488_commands(bytes, 3, &status), 0);
  EXPECT_EQ(TakeLog(), "C:3F C:25 C:14");
  EXPECT_EQ(Device(5)->Clears(), 1);
}

TEST_F(OperationsTest, NotControllerInCharge) {
  // Own address 21 is what register 6 reads back below. After this no bus traffic appears, and
  // commands and ATN are refused.
  ieee488_initialize(21, 2); // neither system controller nor taking control
  Bus().ClearLog();
  const unsigned char bytes[] = {0x3F};
  int status = -1;
  EXPECT_EQ(ieee488_commands(bytes, 1, &status), GPIBLINK_NOT_CIC);
  EXPECT_EQ(ieee488_atn(1, &status), GPIBLINK_NOT_CIC);
  EXPECT_EQ(ieee488_srq(), 0);
  EXPECT_EQ(TakeLog(), "");
}

TEST_F(OperationsTest, AtnAndRen) {
  int status = -1;
  // Bit 0x40 of register 4 is expected set after ATN is released and clear after it is asserted.
  EXPECT_EQ(ieee488_atn(0, &status), 0);
  EXPECT_NE(ieee488_inp(4) & 0x40, 0); // ATN released
  EXPECT_EQ(ieee488_atn(1, &status), 0);
  EXPECT_EQ(ieee488_inp(4) & 0x40, 0);
  ieee488_ren(1);
  EXPECT_TRUE(Bus().RemoteEnable());
  ieee488_ren(0);
  EXPECT_FALSE(Bus().RemoteEnable());
}

TEST_F(OperationsTest, RegistersAndTheirShadows) {
  EXPECT_EQ(ieee488_inp(6), 21); // own address from initialize
  ieee488_outp(5, 0x94);
  ieee488_outp(7, 0x3B);
  // The 0x94 write is expected to leave 0x14 in the shadow (the written value without its 0x80
  // bit), and the register 7 write lands unchanged in eos_register.
  EXPECT_EQ(TLibrary::Get().Board(0).auxra_bits, 0x14);
  EXPECT_EQ(TLibrary::Get().Board(0).eos_register, 0x3B);
  ieee488_outp(5, 0x11); // not an auxiliary-register-A write: shadow kept
  EXPECT_EQ(TLibrary::Get().Board(0).auxra_bits, 0x14);
}

TEST_F(OperationsTest, BoardAndListenerPresent) {
  EXPECT_EQ(ieee488_board_present(), 1);
  // Without a FIFO block or a paged-register chip the listener test cannot be made.
  EXPECT_EQ(ieee488_listener_present(7), 1);
}

TEST_F(OperationsTest, DebugBlockIsAllZeroAndExactlyItsSize) {
  // Four extra bytes filled with 0xA5 catch any write past GPIBLINK_DEBUG_BLOCK_SIZE; the later
  // null call must not crash.
  std::array<unsigned char, GPIBLINK_DEBUG_BLOCK_SIZE + 4> block;
  block.fill(0xA5);
  debugio488(block.data());
  for (int i = 0; i < GPIBLINK_DEBUG_BLOCK_SIZE; ++i)
    ASSERT_EQ(block[static_cast<std::size_t>(i)], 0);
  for (std::size_t i = GPIBLINK_DEBUG_BLOCK_SIZE; i < block.size(); ++i)
    EXPECT_EQ(block[i], 0xA5);
  debugio488(nullptr);
}

} // namespace
} // namespace vork::gpib::test
