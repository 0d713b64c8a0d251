// The library around the bus operations: start-up and configuration, board discovery and
// selection per thread, the setters and queries, the port back ends, and the board lock
// contended by a real second process.

#include "GpibFixture.h"

#include "IniFile.h"
#include "Library.h"
#include "X86Ports.h"
#include "gpiblink.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawn is handed this environment, so the lock holder sees the same MBX488_INI and
// MBX488_LOCKDIR as the test.
extern char** environ;

namespace vork::gpib::test {
namespace {

class LibraryTest : public TGpibFixture {};

// No INI file exists, so the library runs on defaults. The implicit initialisation still uses
// address 21, which is why MTA goes out as 0x40 + 21 = 0x55.
TEST_F(LibraryTest, FirstTransmitInitialisesTheBoardAsSystemController) {
  ::setenv("MBX488_INI", (Dir() + "/none.ini").c_str(), 1);
  TLibrary::Restart();
  int status = -1;
  ieee488_settimeout(50);
  EXPECT_EQ(ieee488_transmit("MTA", 0xFFFF, &status), 0);
  EXPECT_EQ(TLibrary::Get().Board(0).initialized, 1);
  EXPECT_EQ(TLibrary::Get().Board(0).system_controller, 1);
  EXPECT_EQ(ieee488_inp(6), 21);
  EXPECT_EQ(TakeLog(), "C:55");
}

// Codes 100 and 200–204 read the base port, the timeout, the three end-of-string bytes and the
// selected slot. An unknown code such as 12345 answers 0.
TEST_F(LibraryTest, DefaultsWithoutAConfigurationFile) {
  ::setenv("MBX488_INI", (Dir() + "/none.ini").c_str(), 1);
  TLibrary::Restart();
  EXPECT_EQ(ieee488_feature(100), 0x2B8);
  EXPECT_EQ(ieee488_feature(200), 10000);
  EXPECT_EQ(ieee488_feature(201), 0x0A);
  EXPECT_EQ(ieee488_feature(202), 0x0A);
  EXPECT_EQ(ieee488_feature(203), 0x0A);
  EXPECT_EQ(ieee488_feature(204), 0);
  EXPECT_EQ(ieee488_feature(10000), 0xFF);
  EXPECT_EQ(ieee488_feature(2), 1);
  EXPECT_EQ(ieee488_feature(0), 0);
  EXPECT_EQ(ieee488_feature(12345), 0);
}

// GPIB1 has SIMIO=0, so no emulated chip answers at 0x320 and slot 1 keeps base port 0. The log
// shows MTA 0x55, LISTEN 5 = 0x20 + 5 = 0x25, 'x' = 0x78, and then the output EOS 0x0A carrying
// EOI because of END.
TEST_F(LibraryTest, ConfiguredBoardIsTakenOnlyWhereTheChipAnswers) {
  Start("[CONFIG]\n[GPIB0]\nIO=0x300\nIOSTEP=2\nCLOCK=20\nTIMEOUT=77\n"
        "[GPIB1]\nIO=0x320\nSIMIO=0\n");
  const TBoard& b0 = TLibrary::Get().Board(0);
  EXPECT_EQ(b0.base_port, 0x300);
  EXPECT_EQ(b0.io_step, 2);
  EXPECT_EQ(b0.clock_mhz, 20);
  EXPECT_EQ(b0.transfer_timeout, 77u);
  EXPECT_EQ(TLibrary::Get().Board(1).base_port, 0); // nothing answers at 0x320
  int status = -1;
  ieee488_transmit("MTA LISTEN 5 DATA 'x' END", 0xFFFF, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TakeLog(), "C:55 C:25 D:78 D:0A/E");
}

TEST_F(LibraryTest, NoBoardFoundFallsBackTo2B8) {
  Start("[CONFIG]\n[GPIB0]\nIO=0x300\nSIMIO=0\n");
  EXPECT_EQ(ieee488_feature(100), 0x2B8);
}

// Slots 1 and 3 have no board, and 4 and -1 are outside the slots. Each refused selection leaves
// slot 2 selected.
TEST_F(LibraryTest, BoardSelectIgnoresSlotsWithoutABoard) {
  Start(DefaultIni() + "IO=0x2B8\n[GPIB2]\nIO=0x2C0\nTIMEOUT=50\n");
  ieee488_boardselect(2);
  EXPECT_EQ(ieee488_feature(204), 2);
  EXPECT_EQ(ieee488_feature(100), 0x2C0);
  for (int bad : {3, 4, -1, 1})
    ieee488_boardselect(bad);
  EXPECT_EQ(ieee488_feature(204), 2);
  // Each slot drives its own bus.
  int status = -1;
  ieee488_transmit("MTA LISTEN 5 DATA 'x' END", 0xFFFF, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TakeLog(2), "C:55 C:25 D:78 D:0A/E");
  EXPECT_EQ(TakeLog(0), "");
}

// A thread that has never called boardselect starts on slot 0, whatever another thread selected.
TEST_F(LibraryTest, EachThreadHasItsOwnBoard) {
  Start(DefaultIni() + "IO=0x2B8\n[GPIB2]\nIO=0x2C0\n");
  ieee488_boardselect(2);
  int other = -1;
  std::thread([&] { other = ieee488_feature(204); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(ieee488_feature(204), 2);
}

// With 31 more live threads the thread table holds 32 entries, and a 33rd thread shares the first
// entry. Its boardselect therefore also changes the main thread's selection.
TEST_F(LibraryTest, The33rdThreadSharesTheFirstThreadsSelection) {
  Start(DefaultIni() + "IO=0x2B8\n[GPIB2]\nIO=0x2C0\n");
  ieee488_boardselect(2); // this thread is the first entry
  // 31 more threads register and stay alive, so the table holds 32 live threads.
  std::mutex m;
  std::condition_variable cv;
  int registered = 0;
  bool release = false;
  std::vector<std::thread> threads;
  // Each thread parks on the condition variable after registering, so its entry stays occupied
  // until release is set.
  for (int i = 0; i < 31; ++i)
    threads.emplace_back([&] {
      const int slot = ieee488_feature(204);
      std::unique_lock lock(m);
      EXPECT_EQ(slot, 0);
      ++registered;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    });
  {
    std::unique_lock lock(m);
    // The 33rd thread may only start once all 31 have registered; otherwise it could take a free
    // entry of its own.
    cv.wait(lock, [&] { return registered == 31; });
  }
  int seen = -1, seenAfter = -1;
  std::thread([&] {
    seen = ieee488_feature(204);
    ieee488_boardselect(0); // changes the shared first entry
    seenAfter = ieee488_feature(204);
  }).join();
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(seenAfter, 0);
  EXPECT_EQ(ieee488_feature(204), 0);
  {
    // release is set under the mutex so no waiting thread can check the predicate and miss the
    // notification.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  for (auto& t : threads)
    t.join();
}

TEST_F(LibraryTest, AThreadThatEndsGivesUpItsEntry) {
  Start(DefaultIni() + "IO=0x2B8\n[GPIB2]\nIO=0x2C0\n[GPIB3]\nIO=0x2C8\n");
  ieee488_boardselect(2); // this thread is the first entry
  // Far more threads than the table holds, one after the other: each starts on slot 0, with
  // neither the selection of a thread that ended before it (whose identifier it may reuse)
  // nor this thread's; and none of them changes this thread's selection.
  for (int i = 0; i < 40; ++i) {
    int seen = -1;
    std::thread([&] {
      seen = ieee488_feature(204);
      ieee488_boardselect(3);
    }).join();
    // ASSERT stops at the first thread that inherited a stale selection and reports its index.
    ASSERT_EQ(seen, 0) << "thread " << i;
  }
  EXPECT_EQ(ieee488_feature(204), 2);
}

TEST_F(LibraryTest, SetTimeoutLimits) {
  Start(DefaultIni());
  // Set is the value passed in, Feature what code 200 reports afterwards, and Aborts whether the
  // call raised the library's Abort flag.
  struct {
    int Set;
    int Feature;
    bool Aborts;
  } const cases[] = {{5000, 5000, false}, {1, 2, false}, {2, 2, false}, {0, 2, true}, {-1, -1, false}};
  for (const auto& c : cases) {
    // Abort is cleared before each case, because the 0 case sets it and would otherwise leak into
    // the next case.
    TLibrary::Get().Abort = false;
    ieee488_settimeout(c.Set);
    EXPECT_EQ(ieee488_feature(200), c.Feature) << c.Set;
    // The cast makes -1 compare as 0xFFFFFFFF, the value lock_timeout holds for it.
    EXPECT_EQ(TLibrary::Get().Board(0).lock_timeout, static_cast<std::uint32_t>(c.Feature));
    EXPECT_EQ(TLibrary::Get().Abort.load(), c.Aborts) << c.Set;
  }
}

// two_char_eos follows the second output byte: 13,10 sets it and 10,0 clears it.
TEST_F(LibraryTest, EndOfStringSetters) {
  Start(DefaultIni());
  ieee488_setinputEOS(0x3B);
  ieee488_setoutputEOS(13, 10);
  EXPECT_EQ(ieee488_feature(201), 0x3B);
  EXPECT_EQ(ieee488_feature(202), 13);
  EXPECT_EQ(ieee488_feature(203), 10);
  EXPECT_EQ(TLibrary::Get().Board(0).two_char_eos, 1);
  ieee488_setoutputEOS(10, 0);
  EXPECT_EQ(TLibrary::Get().Board(0).two_char_eos, 0);
}

// b1 is a reference, so each check reads the board after the call. Refused calls are those with a
// port below 256, a board number outside the slots, or a step that does not fit the port or a PCI
// board.
TEST_F(LibraryTest, PortSetters) {
  Start(DefaultIni());
  TBoard& b1 = TLibrary::Get().Board(1);
  ieee488_setport(1, 0x300);
  EXPECT_EQ(b1.base_port, 0x300);
  ieee488_setport(1, 0xFF); // below 256: refused
  ieee488_setport(5, 0x400);
  EXPECT_EQ(b1.base_port, 0x300);
  ieee488_setportext(1, 4, 0x2B8);
  EXPECT_EQ(b1.io_step, 4);
  EXPECT_EQ(b1.base_port, 0x2B8);
  ieee488_setport(1, 0x400); // step 3 or more at 0x2B8: refused
  EXPECT_EQ(b1.base_port, 0x2B8);
  // 0x10001 keeps only its low 16 bits, 0x0001, so board 1 is changed.
  ieee488_setportext(0x10001, 2, 0x400); // the board number is taken as 16 bits: board 1
  EXPECT_EQ(b1.base_port, 0x400);
  // A nonzero pci_index marks board 1 as a PCI board for the next call.
  b1.pci_index = 3;
  ieee488_setportext(1, 1, 0x500); // step 1 on a PCI board: refused
  EXPECT_EQ(b1.base_port, 0x400);
  ieee488_setcrystal(1, 16);
  ieee488_setcrystal(9, 16);
  EXPECT_EQ(b1.clock_mhz, 16);
}

// Each case sets fifo_present and enables the extended mode, then checks the source delay word.
// The expected control word clears bits with 0xB1FF, ORs in the word and 0x2000, and adds 0x0200
// when the delay is enabled. For example, 220 ns gives 0x6D00 & 0xB1FF = 0x2100, then | 0x0C00 |
// 0x2000 | 0x0200 = 0x2F00.
TEST_F(LibraryTest, SourceDelayTable) {
  Start(DefaultIni());
  TBoard& b = TLibrary::Get().Board(0);
  struct {
    bool Fifo;
    int On, Ns;
    std::uint16_t Word;
    std::uint8_t Enabled;
  } const cases[] = {
      {true, 1, 220, 0x0C00, 1}, {true, 1, 600, 0x4C00, 1}, {true, 1, 100, 0x0000, 1},
      {true, 1, 350, 0x4400, 1}, {true, 0, 300, 0x4400, 0}, {true, 0, 400, 0x4C00, 0},
      {false, 1, 100, 0x4C00, 0},
  };
  for (const auto& c : cases) {
    b.fifo_present = c.Fifo;
    ieee488_enable_488ex(1);
    EXPECT_EQ(b.fifo_enabled, c.Fifo);
    // The control word is reset each pass so every expectation starts from 0x6D00.
    b.fifo_control = 0x6D00;
    ieee488_enable_488sd(c.On, c.Ns);
    EXPECT_EQ(b.sd_word, c.Word) << c.On << "," << c.Ns;
    EXPECT_EQ(b.sd_enabled, c.Enabled);
    EXPECT_EQ(b.fifo_control, (0x6D00 & 0xB1FF) | c.Word | 0x2000 | (c.Enabled ? 0x0200 : 0));
  }
  ieee488_enable_488ex(0);
  EXPECT_EQ(b.fifo_enabled, 0);
}

TEST_F(LibraryTest, ASlotWithoutABoardIsNeverDriven) {
  // Slot 0 stays empty when only slot 2 has a board; a thread that never selected a board
  // must not drive port 0 upwards (on a PC those are the DMA controller's).
  Start("[CONFIG]\n[GPIB2]\nIO=0x2C0\nTIMEOUT=50\n");
  EXPECT_EQ(ieee488_feature(100), 0);
  int status = -1;
  // The unselected thread is on empty slot 0, so it times out without initialising that slot.
  EXPECT_EQ(ieee488_transmit("UNT", 0xFFFF, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_inp(4), 0);
  EXPECT_EQ(ieee488_board_present(), 0);
  EXPECT_EQ(TLibrary::Get().Board(0).initialized, 0);
}

// Section and key names are matched regardless of case. SRQPOLL=0x14 reads as 20.
TEST_F(LibraryTest, ConfigSectionIsRead) {
  Start("[CONFIG]\nDELAY=3\nSRQPOLL=0x14\nOLDSPOLL=1\nNEWBI=0\nNI=0\n[gpib0]\natnmode=1\nforceaddr=7\nnofifo=1\n");
  const TLibrary& lib = TLibrary::Get();
  EXPECT_EQ(lib.Delay, 3u);
  EXPECT_EQ(lib.SrqPoll, 20u);
  EXPECT_EQ(lib.OldSpoll, 1u);
  EXPECT_EQ(lib.NewBi, 0u);
  EXPECT_EQ(lib.UseNi, 0u);
  const TBoard& b = TLibrary::Get().Board(0);
  EXPECT_EQ(b.atn_mode, 1);
  EXPECT_EQ(b.force_addr, 7);
  EXPECT_EQ(b.no_fifo, 1);
  // forceaddr=7 overrides the 21 that Start passes to ieee488_initialize.
  EXPECT_EQ(ieee488_inp(6), 7); // the forced address wins over initialize's
}

// ---- port back ends ----

int Refuse() { return -1; }

// The port back end is built with a callback that returns -1. Every bus call then times out, reads
// report 0 bytes, ppoll leaves its output byte as it was, and feature queries still answer.
TEST_F(LibraryTest, WithoutPortPermissionEveryBusOperationTimesOut) {
  Start(DefaultIni());
  TLibrary::Get().UsePorts(std::make_unique<TX86Ports>(&Refuse));
  int status = -1, length = -1;
  char buffer[8] = {};
  EXPECT_EQ(ieee488_transmit("UNT", 0xFFFF, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(status, GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_send(5, "x", 1, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_enter(buffer, 8, &length, 5, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(ieee488_receive(buffer, 8, &length, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_spoll(5, buffer, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_tarray("x", 1, 1, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_rarray(buffer, 8, &length, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_commands(reinterpret_cast<const unsigned char*>("?"), 1, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_atn(1, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_waitSRQ(&status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(ieee488_board_present(), 0);
  EXPECT_EQ(ieee488_listener_present(5), 0);
  EXPECT_EQ(ieee488_srq(), 0);
  EXPECT_EQ(ieee488_srqevent(), 0);
  EXPECT_EQ(ieee488_inp(4), 0);
  ieee488_initialize(21, 0);
  ieee488_ren(1);
  ieee488_outp(5, 0x1F);
  char response = 'x';
  ieee488_ppoll(&response);
  EXPECT_EQ(response, 'x');
  EXPECT_EQ(ieee488_feature(100), 0x2B8); // queries without the ports still answer
}

// An unrecognised BACKEND still gives a working emulated board and leaves a line in Diagnostics.
TEST_F(LibraryTest, UnknownBackEndFallsBackToTheEmulatedBoard) {
  Start("[CONFIG]\nBACKEND=PARALLEL\n[GPIB0]\nTIMEOUT=50\n");
  int status = -1;
  EXPECT_EQ(ieee488_transmit("UNT", 0xFFFF, &status), 0);
  bool noted = false;
  for (const auto& line : TLibrary::Get().Diagnostics())
    noted = noted || line.find("unknown BACKEND") != std::string::npos;
  EXPECT_TRUE(noted);
}

TEST_F(LibraryTest, RelativeInstrumentFileIsFoundBesideTheIni) {
  // The working directory is elsewhere; the file sits beside MBX488.INI.
  const auto cwd = std::filesystem::current_path();
  // The working directory is "/" while Start loads the library, so "instruments.yaml" can only be
  // found beside MBX488.INI. It is restored right after.
  std::filesystem::current_path("/");
  Start("[CONFIG]\nSIMFILE=instruments.yaml\nNI=0\n[GPIB0]\nTIMEOUT=50\n");
  std::filesystem::current_path(cwd);
  int status = -1;
  EXPECT_EQ(ieee488_send(5, "*IDN?", 5, &status), 0);
  EXPECT_NE(Device(5), nullptr);
}

// The emulated boards share one set of instruments: a meter on the second bus follows a source
// on the first.
TEST_F(LibraryTest, LinksReachAcrossEmulatedBoards) {
  Start(DefaultIni() + "IO=0x2B8\n[GPIB1]\nIO=0x2C0\n", R"(
spec: "1.1"
devices:
  source:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
    properties:
      voltage:
        default: 1.0
        setter: {q: "VOLT {}"}
        getter: {q: "VOLT?", r: "{}"}
  meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
    dialogues:
      - {q: "MEAS?", r: "{link:follow:.2f}"}
    vork:
      links:
        follow: {source: "GPIB0::3::INSTR", property: voltage, model: linear, gain: 2}
resources:
  GPIB0::3::INSTR: {device: source}
  GPIB1::4::INSTR: {device: meter}
)");
  int status = -1;
  ieee488_boardselect(0);
  ASSERT_EQ(ieee488_send(3, "VOLT 2.5", 8, &status), 0);
  ieee488_boardselect(1);
  ASSERT_EQ(ieee488_send(4, "MEAS?", 5, &status), 0);
  char reply[64] = {};
  int length = 0;
  ieee488_enter(reply, 63, &length, 4, &status);
  // The link's gain of 2 applied to the source's 2.5 gives 5.00. Reading the default 1.0 would
  // give 2.00.
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(length)), "5.00"); // 2 x 2.5, not 2 x the default
  ieee488_boardselect(0);
}

TEST_F(LibraryTest, DiagnosticToolPrintsEachSlotOnce) {
  Start(DefaultIni() + "IO=0x2B8\n[GPIB2]\nIO=0x2C0\n");
  // The tool's stderr is merged into the pipe, and a zero exit status is required.
  FILE* out = ::popen(GPIBLINK_DIAG " 2>&1", "r"); // same MBX488.INI through the environment
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out))
    text += buffer;
  EXPECT_EQ(::pclose(out), 0);
  for (const char* slot : {"slot 0: own board at 0x2B8", "slot 1: empty", "slot 2: own board at 0x2C0",
                           "slot 3: empty"}) {
    const auto first = text.find(slot);
    EXPECT_NE(first, std::string::npos) << slot << " in\n" << text;
    // Searching again from just past the first match must fail, so each slot line appears exactly
    // once.
    EXPECT_EQ(text.find(slot, first + 1), std::string::npos) << slot << " twice in\n" << text;
  }
}

// Malformed YAML leaves no device at 5 and adds a diagnostic line.
TEST_F(LibraryTest, BrokenInstrumentFileLeavesAnEmptyBus) {
  Start(DefaultIni(), "devices: [unclosed");
  int status = -1;
  EXPECT_EQ(ieee488_send(5, "x", 1, &status), GPIBLINK_TIMEOUT);
  bool noted = false;
  for (const auto& line : TLibrary::Get().Diagnostics())
    noted = noted || line.find("instrument file not read") != std::string::npos;
  EXPECT_TRUE(noted);
}

// ---- the board lock across processes ----

class TLockHolder {
public:
  // The child reads its stdin from toChild and writes its stdout into fromChild. The parent closes
  // the child's ends so that closing Stdin is the child's only source of EOF.
  TLockHolder() {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    char arg0[] = "gpiblink_lock_holder";
    char arg1[] = "0";
    char* argv[] = {arg0, arg1, nullptr};
    if (posix_spawn(&Pid, GPIBLINK_LOCK_HOLDER, &actions, nullptr, argv, environ) != 0)
      throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    Stdin = toChild[1];
    Stdout = fromChild[0];
  }
  ~TLockHolder() {
    Finish();
    ::close(Stdout);
  }
  // Blocks until the holder has the lock.
  std::string WaitLocked() {
    std::string line;
    char c;
    // Reads one byte at a time up to a newline. EOF or a read error ends the loop and returns what
    // was read.
    while (::read(Stdout, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  // Closing Stdin gives the child EOF, and Reap waits for it to exit. Setting Stdin and Pid to -1
  // makes repeat calls, such as the one from the destructor, do nothing.
  void Finish() { // lets it release and end
    if (Stdin >= 0) {
      ::close(Stdin);
      Stdin = -1;
    }
    Reap();
  }
  // SIGKILL gives the child no chance to release the lock itself.
  void Kill() {
    ::kill(Pid, SIGKILL);
    Reap();
  }

private:
  // waitpid is called once per child; Pid = -1 afterwards keeps a later Finish or destructor from
  // waiting again.
  void Reap() {
    if (Pid > 0) {
      int st = 0;
      ::waitpid(Pid, &st, 0);
      Pid = -1;
    }
  }
  pid_t Pid = -1;
  int Stdin = -1;
  int Stdout = -1;
};

TEST_F(LibraryTest, SecondProcessHoldingTheBoardMakesOperationsTimeOut) {
  Start(DefaultIni());
  TLockHolder holder;
  ASSERT_EQ(holder.WaitLocked(), "locked");
  // 30 ms bounds how long the transmit waits for the held lock before timing out.
  ieee488_settimeout(30);
  int status = -1;
  EXPECT_EQ(ieee488_transmit("UNT", 0xFFFF, &status), GPIBLINK_TIMEOUT);
  EXPECT_EQ(TakeLog(), ""); // the bus was not touched
  EXPECT_EQ(ieee488_feature(100), 0);  // queries answer 0 without the lock
  holder.Finish();
  EXPECT_EQ(ieee488_transmit("UNT", 0xFFFF, &status), 0);
  // UNT is command byte 0x5F, sent once the holder has ended.
  EXPECT_EQ(TakeLog(), "C:5F");
}

TEST_F(LibraryTest, ALockHolderThatDiesReleasesTheBoard) {
  Start(DefaultIni());
  TLockHolder holder;
  ASSERT_EQ(holder.WaitLocked(), "locked");
  holder.Kill();
  ieee488_settimeout(1000);
  int status = -1;
  // Success shows the killed holder's lock was freed even though it never released it.
  EXPECT_EQ(ieee488_transmit("UNT", 0xFFFF, &status), 0);
}

// Four threads each send 50 messages to the sink at 6.
TEST_F(LibraryTest, ThreadsOfOneProcessAreSerialised) {
  Start(DefaultIni());
  ieee488_settimeout(5000);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        int status = -1;
        ieee488_transmit("UNT UNL MTA LISTEN 6 DATA 'abc' END", 0xFFFF, &status);
        if (status != 0)
          ++failures;
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(failures, 0);
  // Every call's bytes came out whole: 200 messages of four bytes each reached the sink.
  const auto messages = Device(6)->Messages();
  // 4 × 50 = 200 messages, and each must be exactly "abc" plus the output EOS "\n", so no call's
  // bytes were interleaved with another's.
  ASSERT_EQ(messages.size(), 200u);
  for (const auto& m : messages)
    EXPECT_EQ(m, "abc\n");
}

// ---- the configuration file ----

TEST(ProfileNumber, ReadsLikeTheProfileRules) {
  struct {
    const char* Text;
    // Parsing stops at the first non-digit, so "0x2G8" gives 2 and "12ab" gives 12. A sign, a
    // leading blank or a value above 32 bits gives 0.
    std::uint32_t Value;
  } const cases[] = {
      {"0x2b8", 0x2B8}, {"0X2B8", 0x2B8}, {"0x2G8", 0x2}, {"0x", 0}, {"12ab", 12}, {"-1", 0},
      {"", 0},          {" 5", 0},        {"4294967296", 0}, {"0xFFFFFFFF", 0xFFFFFFFF}, {"007", 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseProfileNumber(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(IniFile, SectionsKeysAndDefaults) {
  const TIniFile ini = TIniFile::FromText(
      "; comment\n[gpib0]\n io = 0x300 \nTimeOut=\nNI=-1\n[GPIB0]\nIO=0x400\n"
      "[CONFIG]\nSIMFILE=/a/Path/To/instruments.yaml\r\nDELAY=\"12\"\nIO=1\nIO=2\nno equals\n");
  // "[gpib0]" and "[GPIB0]" name the same section, and only the first is read. Keys are trimmed
  // and case-blind, while values keep their case.
  EXPECT_EQ(ini.Number("GPIB0", "IO", 0), 0x300u);       // the first section wins
  EXPECT_EQ(ini.Number("GPIB0", "TIMEOUT", 10000), 10000u); // empty value: the default
  EXPECT_EQ(ini.Number("GPIB0", "MISSING", 42), 42u);
  EXPECT_EQ(ini.Number("GPIB0", "NI", 0xFFFFFFFF), 0u);   // "-1" reads as 0
  // The trailing CR is dropped from the value.
  EXPECT_EQ(ini.Text("config", "simfile").value_or(""), "/a/Path/To/instruments.yaml");
  // The quotes around "12" are stripped before parsing.
  EXPECT_EQ(ini.Number("CONFIG", "DELAY", 0), 12u);
  // The first of two IO keys in CONFIG wins. The line without '=' is ignored.
  EXPECT_EQ(ini.Number("CONFIG", "IO", 0), 1u);
  EXPECT_FALSE(ini.Text("NOWHERE", "IO"));
  // Only the first 49 bytes of a number are read.
  const TIniFile longValue = TIniFile::FromText("[A]\nN=" + std::string(48, '0') + "12\n");
  // 48 zeros followed by "12" put '1' at byte 49, so the number read is 1.
  EXPECT_EQ(longValue.Number("A", "N", 0), 1u);
}

} // namespace
} // namespace vork::gpib::test
