// NI boards through the NI-488.2 back end, end to end: gpiblink loads the test stand-in with
// dlopen, finds its boards and maps every operation onto it; the stand-in drives the same
// simulated bus and instruments as the emulated board.

#include "GpibFixture.h"

#include "Library.h"
#include "NiLibrary.h"
#include "gpiblink.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>

namespace vork::gpib::test {
namespace {

// Filler for buffers, so the tests can tell which bytes a read left untouched.
constexpr char kGuard = '\x5A';

class NiTest : public TGpibFixture {
protected:
  void SetUp() override {
    TGpibFixture::SetUp();
    ::setenv("GPIB_STANDIN_YAML", (Dir() + "/instruments.yaml").c_str(), 1);
  }
  void TearDown() override {
    if (Handle)
      ::dlclose(Handle);
    TGpibFixture::TearDown();
    ::unsetenv("GPIB_STANDIN_YAML");
  }
  // Only NI boards: no own board is configured.
  void StartNi(const std::string& extra = "") {
    Start(std::string("[CONFIG]\nNILIB=") + GPIB_STANDIN + "\nSRQPOLL=1\n" + extra);
    Handle = ::dlopen(GPIB_STANDIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Handle, nullptr);
    LogFn = reinterpret_cast<int (*)(int, char*, int)>(::dlsym(Handle, "standin_log"));
    Queue = reinterpret_cast<void (*)(int, int, const char*, int, int)>(::dlsym(Handle, "standin_queue_reply"));
    Raise = reinterpret_cast<void (*)(int, int, int)>(::dlsym(Handle, "standin_raise_status"));
    TimeoutCode = reinterpret_cast<int (*)(int)>(::dlsym(Handle, "standin_timeout_code"));
    Rsv = reinterpret_cast<int (*)(int)>(::dlsym(Handle, "standin_rsv"));
    ASSERT_TRUE(LogFn && Queue && Raise && TimeoutCode && Rsv);
    // Then NiLog() empties the bus log, so each test's expectations cover only its own traffic.
    ieee488_settimeout(30);
    NiLog();
  }
  std::string NiLog(int board = 0) {
    std::array<char, 4096> text{};
    // text starts zeroed and snprintf terminates its output, so the returned string ends at the
    // logged text.
    LogFn(board, text.data(), static_cast<int>(text.size()));
    return text.data();
  }
  void Reply(const std::string& bytes, int address = 5) {
    // Board 0, with EOI on the reply's last byte.
    Queue(0, address, bytes.data(), static_cast<int>(bytes.size()), 1);
  }
  // True when any diagnostic line of the library contains part.
  bool Noted(const std::string& part) {
    for (const auto& line : TLibrary::Get().Diagnostics())
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  void* Handle = nullptr;
  int (*LogFn)(int, char*, int) = nullptr;
  void (*Queue)(int, int, const char*, int, int) = nullptr;
  void (*Raise)(int, int, int) = nullptr;
  int (*TimeoutCode)(int) = nullptr;
  int (*Rsv)(int) = nullptr;
};

TEST_F(NiTest, NiBoardsFillTheSlotsWithoutOwnBoards) {
  StartNi();
  EXPECT_TRUE(Noted("NI-488.2 loaded"));
  EXPECT_EQ(ieee488_feature(10000), 0); // slot 0: NI board 0
  EXPECT_EQ(ieee488_feature(0), 1);
  EXPECT_EQ(ieee488_feature(3), 1);
  EXPECT_EQ(ieee488_feature(100), 0);
  EXPECT_EQ(ieee488_board_present(), 1);
  ieee488_boardselect(1);
  EXPECT_EQ(ieee488_feature(204), 1);
  EXPECT_EQ(ieee488_feature(10000), 1);
  // Selecting a slot without a board still answers feature 204 with 1.
  ieee488_boardselect(2); // no board there
  EXPECT_EQ(ieee488_feature(204), 1);
}

TEST_F(NiTest, AnNiKeyOfMinusOneMakesTheSlotNiBoardZero) {
  // Slot 0 keeps its own board, slot 1 is mapped to NI board 0 by NI=-1, and slot 2 has an empty
  // NI key and is filled by discovery.
  StartNi("[GPIB0]\nIO=0x2B8\n[GPIB1]\nNI=-1\n[GPIB2]\nNI=\n");
  EXPECT_EQ(TLibrary::Get().Board(0).base_port, 0x2B8); // the own board keeps its slot
  EXPECT_EQ(TLibrary::Get().Board(1).board_code, 0);
  EXPECT_TRUE(TLibrary::Get().Board(2).IsNi()); // filled by discovery: NI board 1
  EXPECT_EQ(TLibrary::Get().Board(2).board_code, 1);
  EXPECT_FALSE(TLibrary::Get().Board(3).IsNi());
}

TEST_F(NiTest, MissingOrIncompleteLibraryMeansNoNiBoards) {
  // Each Start() restarts the library with a new configuration, so the three set-ups are checked
  // one after another.
  Start("[CONFIG]\nNILIB=/nonexistent/libgpib.so.0\n");
  EXPECT_TRUE(Noted("NI-488.2 not loaded"));
  EXPECT_EQ(ieee488_feature(100), 0x2B8);
  Start(std::string("[CONFIG]\nNILIB=") + GPIBLINK_SO + "\n"); // loads, but has no NI calls
  EXPECT_TRUE(Noted("NI-488.2 not used: missing ibfind"));
  EXPECT_EQ(ieee488_feature(100), 0x2B8);
  // NI=0 in CONFIG keeps slot 0 from being filled by an NI board.
  Start(std::string("[CONFIG]\nNI=0\nNILIB=") + GPIB_STANDIN + "\n");
  EXPECT_FALSE(TLibrary::Get().Board(0).IsNi());
}

struct TNiTransmitCase {
  const char* Text;
  int Status;
  const char* Bus;
};

TEST_F(NiTest, TransmitMapsTokensOntoNiCalls) {
  StartNi();
  const TNiTransmitCase cases[] = {
      {"UNT UNL MTA LISTEN 5 DATA 'hello' EOI END", 0,
       "C:5F C:3F C:55 C:25 D:68 D:65 D:6C D:6C D:6F D:0A/E"},
      {"MTA LISTEN 6 DATA 'It''s' 65 EOI 66 67", 0, "C:55 C:26 D:49 D:74 D:27 D:73 D:41 D:42/E D:43"},
      {"MTA LISTEN 6 EOI 'ab' 67", 0, "C:55 C:26 D:61 D:62 D:43"}, // a string drops the EOI
      {"LISTEN 1234", GPIBLINK_SYNTAX, ""},
      {"FOO", GPIBLINK_UNKNOWN_WORD, ""},
      {"END", GPIBLINK_WRONG_MODE, ""},
      {"UNT DATA 65", GPIBLINK_NOT_ADDRESSED, "C:5F"},
      {"MTA LISTEN 7 DATA 'x' UNT", GPIBLINK_TIMEOUT, "C:55 C:27 D:78"},
      {"MLA TALK 5 SEC 3", 0, "C:35 C:45 C:63"},
      {"GTL LLO TCT", 0, "C:01 C:11 C:09"},
  };
  for (const auto& c : cases) {
    int status = -1;
    EXPECT_EQ(ieee488_transmit(c.Text, 0xFFFF, &status), c.Status) << c.Text;
    EXPECT_EQ(NiLog(), c.Bus) << c.Text;
    // IFC makes ibsic clear Talker and Listener, so the next case starts unaddressed.
    ieee488_transmit("IFC", 0xFFFF, &status); // every case starts from a clean bus
    NiLog();
  }
}

TEST_F(NiTest, SendEndsWithTheOutputEndOfString) {
  StartNi();
  int status = -1;
  // The default end of string is LF twice over (one byte sent): the end goes by a second Send.
  EXPECT_EQ(ieee488_send(6, "AB", 5, &status), 0);
  EXPECT_EQ(NiLog(), "C:3F C:55 C:26 D:41 D:42 C:3F C:55 C:26 D:0A/E");
  ieee488_setoutputEOS(10, 0); // LF alone: one Send that appends it
  EXPECT_EQ(ieee488_send(6, "AB", 5, &status), 0);
  EXPECT_EQ(NiLog(), "C:3F C:55 C:26 D:41 D:42 D:0A/E");
  ieee488_setoutputEOS(13, 10);
  EXPECT_EQ(ieee488_send(6, "AB", 1, &status), 0);
  EXPECT_EQ(NiLog(), "C:3F C:55 C:26 D:41 C:3F C:55 C:26 D:0D D:0A/E");
  // The send to 7 is expected to time out; the log is then emptied without being checked.
  EXPECT_EQ(ieee488_send(7, "AB", 2, &status), GPIBLINK_TIMEOUT);
  NiLog();
  EXPECT_EQ(ieee488_send(1205, "A", 1, &status), GPIBLINK_TIMEOUT);
  // Address 1205 becomes NI address 0x650C, which Send turns into listen byte 0x2C and secondary
  // byte 0x65; only the addressing and first data byte are compared.
  EXPECT_EQ(NiLog().substr(0, 24), "C:3F C:55 C:2C C:65 D:41");
}

TEST_F(NiTest, EnterTrimsTheLineEnd) {
  StartNi();
  struct {
    int Eos;
    const char* Reply;
    const char* Stored;
  } const cases[] = {{'\n', "OK\r\n", "OK"}, {'\n', "OK\r", "OK\r"}, {'\r', "OK\r", "OK"},
                     {'\n', "A\nB\n", "A"},  {';', "1;2\n", "1;"}};
  for (const auto& c : cases) {
    ieee488_setinputEOS(c.Eos);
    Reply(c.Reply);
    char buffer[16];
    std::memset(buffer, kGuard, sizeof buffer);
    int length = -1, status = -1;
    // A count of 15 into a 16-byte buffer leaves room for the terminator that EXPECT_STREQ needs.
    EXPECT_EQ(ieee488_enter(buffer, 15, &length, 5, &status), 0) << c.Reply;
    EXPECT_STREQ(buffer, c.Stored);
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.Stored)));
  }
  ieee488_setinputEOS('\n');
  Reply("OK\r\n");
  NiLog();
  char buffer[4] = {kGuard, kGuard, kGuard, kGuard};
  int length = -1, status = -1;
  // With a count of 2 the read stops after "OK", and the guard in buffer[2] shows no terminator is
  // written past the count.
  EXPECT_EQ(ieee488_enter(buffer, 2, &length, 5, &status), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(buffer[2], kGuard);
  // Only O and K were talked by the device; the rest of the queued reply stays unread.
  EXPECT_EQ(NiLog(), "C:3F C:35 C:45 T:4F T:4B C:5F C:3F");
  // Address 9 has no reply queued, so the read runs into the time-out and stores nothing.
  EXPECT_EQ(ieee488_enter(buffer, 3, &length, 9, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(length, 0);
}

TEST_F(NiTest, SetTimeoutChoosesTheNiCode) {
  StartNi();
  struct {
    int Ms;
    int Code;
  } const cases[] = {{2, 6}, {1, 6}, {0, 6}, {3, 6}, {4, 7}, {10000, 13}, {10001, 14}, {300000, 16}, {400000, 17}};
  for (const auto& c : cases) {
    ieee488_settimeout(c.Ms);
    EXPECT_EQ(TimeoutCode(0), c.Code) << c.Ms;
  }
  EXPECT_EQ(NiTimeoutCode(1000), 11);
  // A time-out set before the board's first use reaches NI when the board starts.
  TLibrary::Restart();
  ieee488_settimeout(100);
  EXPECT_EQ(TimeoutCode(0), 17); // the board not used yet: still the last code
  int status = -1;
  ieee488_transmit("UNT", 0xFFFF, &status);
  // The first transmit starts the board, which hands on the 100 ms set earlier as code 9.
  EXPECT_EQ(TimeoutCode(0), 9);
  EXPECT_EQ(NiAddress(5), 5);
  EXPECT_EQ(NiAddress(1205), 0x650C);
}

TEST_F(NiTest, ArraysAndTheirEnds) {
  StartNi();
  int status = -1;
  ieee488_transmit("UNT UNL MTA LISTEN 6", 0xFFFF, &status);
  NiLog();
  // An end flag of 1 puts EOI on the last byte, 0 sends none.
  EXPECT_EQ(ieee488_tarray("xyz", 3, 1, &status), 0);
  EXPECT_EQ(NiLog(), "D:78 D:79 D:7A/E");
  EXPECT_EQ(ieee488_tarray("xyz", 3, 0, &status), 0);
  EXPECT_EQ(NiLog(), "D:78 D:79 D:7A");
  Reply(std::string(10, 'r'));
  ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
  std::array<char, 104> buffer;
  buffer.fill(kGuard);
  int received = -1;
  // The reply's last byte carries EOI, so the read stops after 10 of the 100 bytes and returns
  // GPIBLINK_END; the loop below checks that nothing past them was written.
  EXPECT_EQ(ieee488_rarray(buffer.data(), 100, &received, &status), GPIBLINK_END);
  EXPECT_EQ(received, 10);
  for (std::size_t i = 10; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], kGuard) << i;
  ieee488_transmit("UNT UNL MLA TALK 9", 0xFFFF, &status);
  EXPECT_EQ(ieee488_rarray(buffer.data(), 4, &received, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(received, 0);
}

TEST_F(NiTest, PollsServiceRequestsAndRegisters) {
  StartNi();
  EXPECT_EQ(ieee488_srq(), 0);
  // Raising a status bit on the instrument at 5 makes the bus report a service request.
  Raise(0, 5, 0x01);
  EXPECT_EQ(ieee488_srq(), 1);
  char response = kGuard;
  ieee488_ppoll(&response);
  EXPECT_EQ(response, 0x04);
  char poll = 0;
  int status = -1;
  EXPECT_EQ(ieee488_spoll(5, &poll, &status), 0);
  EXPECT_EQ(static_cast<unsigned char>(poll), 0x41);
  // The serial poll above cleared the request.
  EXPECT_EQ(ieee488_srq(), 0);
  Raise(0, 5, 0x01);
  EXPECT_EQ(ieee488_waitSRQDevice(5, &poll, &status), 0);
  EXPECT_EQ(static_cast<unsigned char>(poll), 0x41);
  EXPECT_EQ(ieee488_listener_present(5), 1);
  EXPECT_EQ(ieee488_listener_present(7), 0);
  EXPECT_EQ(ieee488_inp(4) & 0x80, 0x80); // controller in charge
  EXPECT_EQ(ieee488_inp(6), 0);
  ieee488_outp(3, 0x41);
  EXPECT_EQ(Rsv(0), 0x41);
  EXPECT_EQ(ieee488_atn(1, &status), 0);
  EXPECT_EQ(ieee488_atn(0, &status), 0);
  const unsigned char bytes[] = {0x3F, 0x25};
  NiLog();
  EXPECT_EQ(ieee488_commands(bytes, 2, &status), 0);
  EXPECT_EQ(NiLog(), "C:3F C:25");
}

} // namespace
} // namespace vork::gpib::test
