// The NI-488.2 stand-in's device-level calls, loaded with dlopen as the program loads the real
// library: handles, writes and reads with their endings, NI time-out codes, per-thread status,
// serial polls, listener checks, and reads ended from another thread.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000;
constexpr int EDVR = 0, ENOL = 2, EARG = 4, EABO = 6;
constexpr int T100ms = 9, T300ms = 10, T30s = 14, TNONE = 0;
constexpr int REOS = 0x400;

const char* const kLab = R"(
devices:
  meter:
    eom: {GPIB INSTR: {q: "\n", r: "\n"}}
    dialogues:
      - {q: "*IDN?", r: "VORK,METER,1,1"}
      - {q: "SRQ", vork: {status: 0x01}}
      - {q: "LINES?", r: "A;B;C"}
    vork: {srq_mask: 0x01}
  mute:
    vork: {silent: true}
resources:
  GPIB0::5::INSTR: {device: meter}
  GPIB0::6::INSTR: {device: mute}
  GPIB1::5::2::INSTR: {device: meter}
)";

class NiStandIn : public ::testing::Test {
protected:
  void SetUp() override {
    // A file name of its own for every test: the stand-in builds its buses afresh for it.
    File = ::testing::TempDir() + "ni-lab-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".yaml";
    std::ofstream(File) << kLab;
    ::setenv("GPIB_STANDIN_YAML", File.c_str(), 1);
    Handle = ::dlopen(GPIB_STANDIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Handle, nullptr) << ::dlerror();
    Bind(ibfind, "ibfind");
    Bind(ibdev, "ibdev");
    Bind(ibonl, "ibonl");
    Bind(ibwrt, "ibwrt");
    Bind(ibrd, "ibrd");
    Bind(ibeot, "ibeot");
    Bind(ibtmo, "ibtmo");
    Bind(ibrsp, "ibrsp");
    Bind(ibsic, "ibsic");
    Bind(ibln, "ibln");
    Bind(ibstop, "ibstop");
    Bind(ibclr, "ibclr");
    Bind(Sta, "ThreadIbsta");
    Bind(Err, "ThreadIberr");
    Bind(Cnt, "ThreadIbcntl");
    Board = ibfind("GPIB0");
    ASSERT_EQ(Board, 0);
  }
  void TearDown() override {
    if (Handle)
      ::dlclose(Handle);
    ::unsetenv("GPIB_STANDIN_YAML");
    std::remove(File.c_str());
  }
  template <typename Fn>
  void Bind(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(::dlsym(Handle, name));
    ASSERT_NE(fn, nullptr) << name;
  }
  std::string Read(int ud, long size = 100) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    ibrd(ud, buffer.data(), size);
    buffer.resize(static_cast<std::size_t>(Cnt()));
    return buffer;
  }

  std::string File;
  void* Handle = nullptr;
  int Board = -1;
  int (*ibfind)(const char*) = nullptr;
  int (*ibdev)(int, int, int, int, int, int) = nullptr;
  int (*ibonl)(int, int) = nullptr;
  int (*ibwrt)(int, const void*, long) = nullptr;
  int (*ibrd)(int, void*, long) = nullptr;
  int (*ibeot)(int, int) = nullptr;
  int (*ibtmo)(int, int) = nullptr;
  int (*ibrsp)(int, char*) = nullptr;
  int (*ibsic)(int) = nullptr;
  int (*ibln)(int, int, int, short*) = nullptr;
  int (*ibstop)(int) = nullptr;
  int (*ibclr)(int) = nullptr;
  int (*Sta)() = nullptr;
  int (*Err)() = nullptr;
  long (*Cnt)() = nullptr;
};

TEST_F(NiStandIn, DeviceQueriesWithEoiEosAndSecondaryAddresses) {
  const int meter = ibdev(0, 5, 0, T300ms, 1, 0);
  ASSERT_GE(meter, 0);
  EXPECT_FALSE(ibwrt(meter, "*IDN?\n", 6) & ERR);
  EXPECT_EQ(Cnt(), 6);
  EXPECT_EQ(Read(meter), "VORK,METER,1,1\n");
  EXPECT_TRUE(Sta() & END);
  // With REOS the read ends at the EOS character; the rest waits for the next read.
  const int eos = ibdev(0, 5, 0, T300ms, 1, REOS | ';');
  ibwrt(eos, "LINES?\n", 7);
  EXPECT_EQ(Read(eos), "A;");
  EXPECT_EQ(Read(eos, 1), "B"); // count reached: no END
  EXPECT_FALSE(Sta() & END);
  EXPECT_EQ(Read(eos), ";");
  EXPECT_TRUE(Sta() & END);
  EXPECT_EQ(Read(eos), "C\n");
  // Without EOT and without the terminator the message has no end: no reply.
  ibeot(meter, 0);
  ibwrt(meter, "*IDN?", 5);
  ibtmo(meter, T100ms);
  EXPECT_EQ(Read(meter), "");
  EXPECT_EQ(Sta() & (ERR | TIMO), ERR | TIMO);
  // A device at a secondary address on the second board.
  EXPECT_EQ(ibfind("gpib1"), 1);
  const int second = ibdev(1, 5, 0x62, T300ms, 1, 0);
  ibwrt(second, "*IDN?\n", 6);
  EXPECT_EQ(Read(second), "VORK,METER,1,1\n");
}

TEST_F(NiStandIn, ErrorsAndTimeOutsGiveNiCodes) {
  struct {
    const char* What;
    int Handle;
  } bad[] = {{"closed", 40}, {"board index out of range", 7}, {"negative", -1}};
  char byte = 0;
  for (const auto& b : bad) {
    EXPECT_EQ(ibwrt(b.Handle, "X", 1), ERR) << b.What;
    EXPECT_EQ(Err(), EDVR) << b.What;
  }
  EXPECT_EQ(ibfind("GPIB7"), -1);
  EXPECT_EQ(ibdev(0, 31, 0, T300ms, 1, 0), -1);
  EXPECT_EQ(Err(), EARG);
  EXPECT_EQ(ibdev(0, 5, 0, 18, 1, 0), -1);
  // Nobody at address 9: no listener.
  const int nobody = ibdev(0, 9, 0, T100ms, 1, 0);
  EXPECT_TRUE(ibwrt(nobody, "X\n", 2) & ERR);
  EXPECT_EQ(Err(), ENOL);
  // A silent device: a read and a serial poll run out of time (the code's time, not more).
  const int mute = ibdev(0, 6, 0, T100ms, 1, 0);
  EXPECT_FALSE(ibwrt(mute, "X\n", 2) & ERR);
  const auto start = std::chrono::steady_clock::now();
  Read(mute);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_EQ(Sta() & (ERR | TIMO), ERR | TIMO);
  EXPECT_EQ(Err(), EABO);
  EXPECT_EQ(ibrsp(mute, &byte) & (ERR | TIMO), ERR | TIMO);
  short listening = -1;
  ibln(Board, 5, 0, &listening);
  EXPECT_EQ(listening, 1);
  ibln(nobody, 9, 0, &listening);
  EXPECT_EQ(listening, 0);
  EXPECT_FALSE(ibonl(nobody, 0) & ERR);
  EXPECT_EQ(ibwrt(nobody, "X", 1), ERR);
}

TEST_F(NiStandIn, SerialPollAndClear) {
  const int meter = ibdev(0, 5, 0, T300ms, 1, 0);
  ibwrt(meter, "SRQ\n", 4);
  char poll = 0;
  EXPECT_FALSE(ibrsp(meter, &poll) & ERR);
  EXPECT_EQ(static_cast<unsigned char>(poll), 0x41); // rsv with the done bit
  EXPECT_FALSE(ibrsp(meter, &poll) & ERR);
  EXPECT_EQ(poll, 0);
  ibwrt(meter, "*IDN?\n", 6);
  EXPECT_FALSE(ibclr(meter) & ERR);
  ibtmo(meter, T100ms);
  EXPECT_EQ(Read(meter), ""); // the clear dropped the reply
  EXPECT_FALSE(ibsic(Board) & ERR);
  EXPECT_TRUE(ibsic(meter) & ERR);
}

TEST_F(NiStandIn, StatusIsPerThreadAndAReadEndsByIbstopOrIbonl) {
  const int mute = ibdev(0, 6, 0, T30s, 1, 0);
  const int meter = ibdev(0, 5, 0, T300ms, 1, 0);
  struct {
    const char* What;
    bool ByOnl;
  } cases[] = {{"ibstop", false}, {"ibonl 0", true}};
  for (const auto& c : cases) {
    const int ud = c.ByOnl ? ibdev(0, 6, 0, TNONE, 1, 0) : mute; // TNONE: no limit but the stop
    std::atomic<int> status{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
      char buffer[8];
      status = ibrd(ud, buffer, sizeof buffer);
      done = true;
    });
    // This thread's calls go on meanwhile and keep their own status.
    ibfind("GPIB1");
    EXPECT_FALSE(Sta() & ERR) << c.What;
    // A stop before the read has begun is lost, as with NI-488.2: repeat until it ends.
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < 10s) {
      c.ByOnl ? ibonl(ud, 0) : ibstop(ud);
      std::this_thread::sleep_for(5ms);
    }
    reader.join();
    EXPECT_EQ(status & (ERR | TIMO), ERR) << c.What; // stopped, not timed out
  }
  // Status values belong to the thread that made the call.
  ibwrt(meter, "*IDN?\n", 6);
  std::thread([&] {
    EXPECT_EQ(ibwrt(40, "X", 1), ERR);
    EXPECT_EQ(Err(), EDVR);
  }).join();
  EXPECT_FALSE(Sta() & ERR);
  EXPECT_EQ(Cnt(), 6);
}

} // namespace
