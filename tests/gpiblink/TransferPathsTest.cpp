// One table of array transfers run over every way the library moves data: the chip's byte
// loop, the FIFO block, and NI-488.2 (the stand-in). Exact counts, END on the EOI byte, a
// time-out part-way, count 0, and never a byte past the caller's count.

#include "GpibFixture.h"

#include "Library.h"
#include "gpiblink.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vork::gpib::test {
namespace {

// The four ways every TEST_P below is run; PathName turns each one into the suffix gtest adds to
// the instantiated test name.
enum class TPath { ByteLoop, Fifo, FastChip, Ni };

std::string PathName(const ::testing::TestParamInfo<TPath>& info) {
  switch (info.param) {
  case TPath::ByteLoop: return "ByteLoop";
  case TPath::Fifo: return "Fifo";
  case TPath::FastChip: return "FastChip";
  case TPath::Ni: return "Ni";
  }
  // Only reached for a value outside the four enumerators.
  return "";
}

class TransferPaths : public TGpibFixture, public ::testing::WithParamInterface<TPath> {
protected:
  // Starts the library in the configuration the parameter selects and asserts that the board
  // really took that path. It then sets the time-out and reads the log, so a test's first Log()
  // holds only its own traffic.
  void SetUp() override {
    TGpibFixture::SetUp();
    ::setenv("GPIB_STANDIN_YAML", (Dir() + "/instruments.yaml").c_str(), 1);
    switch (GetParam()) {
    case TPath::ByteLoop:
      Start(DefaultIni());
      break;
    case TPath::Fifo:
      // The FIFO depth is asked for in the ini and then switched on. The asserts check that board
      // 0 reports depth 16 and enabled before any transfer runs.
      Start(DefaultIni() + "SIMFIFO=16\n");
      ieee488_enable_488ex(1);
      ASSERT_EQ(ieee488_feature(1), 1);
      ASSERT_EQ(TLibrary::Get().Board(0).fifo_depth, 16);
      ASSERT_EQ(TLibrary::Get().Board(0).fifo_enabled, 1);
      break;
    case TPath::FastChip: {
      // A PCI board whose chip the fast-mode probe finds to be a paged-register chip.
      const std::string pci = Dir() + "/pci/0000:02:03.0";
      std::filesystem::create_directories(pci);
      std::ofstream(pci + "/vendor") << "0x1b4d\n";
      std::ofstream(pci + "/device") << "0x7d31\n";
      // Each line is start, end and flags, as in a sysfs resource file; the fourth region starts
      // at 0xd100, the same address the ini below gives as SIMIO.
      std::ofstream(pci + "/resource") << "0 0 0\n0xe100 0xe17f 0x101\n0 0 0\n0xd100 0xd17f 0x101\n";
      // PCIROOT points the probe at the tree built above, and NI=0 keeps the native board;
      // feature(100) must then report the SIMIO base.
      Start("[CONFIG]\nSRQPOLL=1\nNI=0\nPCIROOT=" + Dir() + "/pci\n[GPIB0]\nSIMIO=0xD100\nSIMPAGED=1\n");
      ASSERT_EQ(ieee488_feature(3), 1);
      ASSERT_EQ(ieee488_feature(100), 0xD100);
      break;
    }
    case TPath::Ni:
      // The library loads the object named by NILIB. The test opens the same object itself to
      // reach its log and reply queue; dlopen of an object that is already loaded returns that
      // same instance, so both sides share its state.
      Start(std::string("[CONFIG]\nNILIB=") + GPIB_STANDIN + "\n");
      Handle = ::dlopen(GPIB_STANDIN, RTLD_NOW | RTLD_LOCAL);
      ASSERT_NE(Handle, nullptr);
      NiLog = reinterpret_cast<int (*)(int, char*, int)>(::dlsym(Handle, "standin_log"));
      NiQueue = reinterpret_cast<void (*)(int, int, const char*, int, int)>(::dlsym(Handle, "standin_queue_reply"));
      ASSERT_TRUE(NiLog && NiQueue);
      ASSERT_TRUE(TLibrary::Get().Board(0).IsNi());
      break;
    }
    // Set after Start on every path, so the partial-reply case in Receive ends with a time-out.
    ieee488_settimeout(40);
    Log();
  }
  void TearDown() override {
    // Handle is set only on the NI path, so only that path drops the test's own reference.
    if (Handle)
      ::dlclose(Handle);
    TGpibFixture::TearDown();
    ::unsetenv("GPIB_STANDIN_YAML");
  }
  std::string Log() {
    if (GetParam() != TPath::Ni)
      return TakeLog();
    // A zero-filled 64 KiB buffer; c_str() cuts the result at the first NUL, so the unused tail
    // never reaches a comparison.
    std::string text(1 << 16, '\0');
    NiLog(0, text.data(), static_cast<int>(text.size()));
    return text.c_str();
  }
  // Queues the reply of the talker at address 5 in the NI library or on the emulated device; eoi
  // marks its last byte.
  void Reply(const std::string& bytes, bool eoi) {
    if (GetParam() == TPath::Ni)
      NiQueue(0, 5, bytes.data(), static_cast<int>(bytes.size()), eoi);
    else
      Device(5)->QueueReply(bytes, eoi);
  }
  // The data bytes of a bus log, as sent: "D:41 D:42/E" -> "AB", with eoi telling about the last.
  static std::string DataBytes(const std::string& log, bool& lastEoi) {
    std::istringstream in(log);
    std::string item, out;
    lastEoi = false;
    while (in >> item)
      if (item[0] == 'D') {
        // An item is "D:hh", with "/E" added when EOI was on it; the two hex digits at offset 2
        // give the byte, and any longer item means EOI. "C:" items are skipped, and lastEoi tells
        // only about the last data item.
        out += static_cast<char>(std::stoi(item.substr(2, 2), nullptr, 16));
        lastEoi = item.size() > 4;
      }
    return out;
  }

  void* Handle = nullptr;
  int (*NiLog)(int, char*, int) = nullptr;
  void (*NiQueue)(int, int, const char*, int, int) = nullptr;
};

// One row: the bytes the talker holds, the count given to rarray, and the expected received count
// and return value.
struct TReceiveCase {
  int Reply;    // bytes the talker has
  bool Eoi;     // EOI on its last byte
  int Count;    // bytes asked for
  int Received;
  int Status;
};

TEST_P(TransferPaths, Receive) {
  // A read that stops on the count before the EOI byte returns 0 without END; a count of 0
  // receives nothing and returns 0.
  const TReceiveCase cases[] = {
      {100, true, 100, 100, GPIBLINK_END},
      {99, true, 99, 99, GPIBLINK_END},
      {10, true, 100, 10, GPIBLINK_END},     // EOI on the 10th of 100 expected bytes
      {50, false, 100, 50, GPIBLINK_TIMEOUT}, // time-out part-way
      {101, true, 100, 100, 0},
      {40, true, 33, 33, 0},
      {7, true, 0, 0, 0},
      {1, true, 1, 1, GPIBLINK_END},
      {2, true, 3, 2, GPIBLINK_END},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("reply " + std::to_string(c.Reply) + " count " + std::to_string(c.Count));
    std::string reply;
    for (int i = 0; i < c.Reply; ++i)
      reply += static_cast<char>(i * 7 + 1);
    Reply(reply, c.Eoi);
    int status = -1;
    // Device 5 becomes talker and the controller becomes listener; 0xFFFF is only a length limit,
    // and the text's NUL ends the scan first.
    ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
    ASSERT_EQ(status, 0);
    std::array<char, 128> buffer;
    // Filled with 0x5A and larger than the biggest count (100), so the loop below catches any byte
    // written past received.
    buffer.fill('\x5A');
    int received = -1;
    EXPECT_EQ(ieee488_rarray(buffer.data(), c.Count, &received, &status), c.Status);
    EXPECT_EQ(received, c.Received);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(std::max(received, 0))),
              reply.substr(0, static_cast<std::size_t>(c.Received)));
    for (std::size_t i = static_cast<std::size_t>(std::max(received, 0)); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], '\x5A') << "written past the data at " << i;
  }
}

TEST_P(TransferPaths, Send) {
  const struct {
    int Count;
    bool Eoi;
  } cases[] = {{1, true}, {2, true}, {99, true}, {100, true}, {100, false}, {33, false}, {1, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.Count) + (c.Eoi ? " with EOI" : ""));
    int status = -1;
    ieee488_transmit("UNT UNL MTA LISTEN 6", 0xFFFF, &status);
    ASSERT_EQ(status, 0);
    // Drops the addressing bytes, so only the tarray data is compared.
    Log();
    std::string data;
    for (int i = 0; i < c.Count; ++i)
      data += static_cast<char>(200 - i);
    EXPECT_EQ(ieee488_tarray(data.data(), c.Count, c.Eoi, &status), 0);
    bool lastEoi = false;
    EXPECT_EQ(DataBytes(Log(), lastEoi), data);
    EXPECT_EQ(lastEoi, c.Eoi && c.Count > 0);
  }
}

TEST_P(TransferPaths, SendToNobodyTimesOut) {
  int status = -1;
  // Nothing listens at address 7. Only the time-out bit is checked, since other bits may be set
  // with it.
  ieee488_transmit("UNT UNL MTA LISTEN 7", 0xFFFF, &status);
  std::string data(50, 'x');
  EXPECT_NE(ieee488_tarray(data.data(), 50, 1, &status) & GPIBLINK_TIMEOUT, 0);
}

// Each TEST_P runs once per path, named by PathName, e.g. Receive/Fifo.
INSTANTIATE_TEST_SUITE_P(Paths, TransferPaths,
                         ::testing::Values(TPath::ByteLoop, TPath::Fifo, TPath::FastChip, TPath::Ni),
                         PathName);

} // namespace
} // namespace vork::gpib::test
