// Board discovery beyond the configured IO bases: PCI boards found through sysfs, and the
// FIFO register block found, measured and used at initialisation.

#include "GpibFixture.h"

#include "EmulatedBoard.h"
#include "Library.h"
#include "PciDiscovery.h"
#include "PortAccess.h"
#include "gpiblink.h"

#include <filesystem>
#include <fstream>

namespace vork::gpib::test {
namespace {

namespace fs = std::filesystem;

// A device directory as the kernel shows it: vendor, device and the resource table
// (BAR 1 and BAR 3 given; flags 0x101 mark I/O ranges, 0x200 memory).
void FakePciDevice(const fs::path& root, const std::string& name, const char* vendor,
                   const char* device, unsigned bar1, unsigned bar3, unsigned flags = 0x101) {
  fs::create_directories(root / name);
  std::ofstream(root / name / "vendor") << vendor << "\n";
  std::ofstream(root / name / "device") << device << "\n";
  std::ofstream res(root / name / "resource");
  char line[80];
  for (int bar = 0; bar < 6; ++bar) {
    const unsigned start = bar == 1 ? bar1 : bar == 3 ? bar3 : 0;
    std::snprintf(line, sizeof line, "0x%016x 0x%016x 0x%016x\n", start, start ? start + 0x7F : 0,
                  start ? flags : 0);
    res << line;
  }
}

class DiscoveryTest : public TGpibFixture {};

TEST_F(DiscoveryTest, FindsTheBoardsPciDevicesInBusOrder) {
  const fs::path root = Dir() + "/pci";
  FakePciDevice(root, "0000:05:00.0", "0x1b4d", "0x7d31", 0xE000, 0xD000);
  FakePciDevice(root, "0000:02:03.0", "0x1b4d", "0x7d31", 0xE100, 0xD100);
  FakePciDevice(root, "0000:02:03.1", "0x1b4d", "0x7d31", 0xE200, 0xD200); // function 1
  FakePciDevice(root, "0000:01:00.0", "0x8086", "0x7d31", 0xE300, 0xD300); // other vendor
  FakePciDevice(root, "0000:01:01.0", "0x1b4d", "0x7d32", 0xE400, 0xD400); // other device
  FakePciDevice(root, "0000:03:00.0", "0x1b4d", "0x7d31", 0xE500, 0xD500, 0x200); // memory BARs
  const auto boards = FindPciBoards(root.string());
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].Bus, 2);
  EXPECT_EQ(boards[0].Device, 3);
  EXPECT_EQ(boards[0].ChipPort, 0xD100);
  EXPECT_EQ(boards[0].ConfigPort, 0xE100);
  EXPECT_EQ(boards[1].ChipPort, 0xD000);
  EXPECT_EQ(FindPciBoards(root.string(), 1).size(), 1u);
  EXPECT_TRUE(FindPciBoards(Dir() + "/nothing").empty());
}

TEST_F(DiscoveryTest, APciBoardTakesTheFirstFreeSlot) {
  const fs::path root = Dir() + "/pci";
  FakePciDevice(root, "0000:02:03.0", "0x1b4d", "0x7d31", 0xE100, 0xD100);
  // The emulated chip answers where the board's BAR 3 points.
  Start("[CONFIG]\nNI=0\nPCIROOT=" + root.string() + "\n[GPIB0]\nTIMEOUT=50\n[GPIB3]\nSIMIO=0xD100\n");
  const TBoard& b = TLibrary::Get().Board(0);
  EXPECT_EQ(b.base_port, 0xD100);
  EXPECT_EQ(b.pci_index, 2 * 32 + 3);
  EXPECT_EQ(b.pci_config_port, 0xE100);
  EXPECT_EQ(ieee488_feature(2), 0); // a PCI board
  EXPECT_EQ(ieee488_feature(3), 0); // a plain chip: the fast-mode probe says no
  int status = -1;
  EXPECT_EQ(ieee488_transmit("UNT UNL MTA", 0xFFFF, &status), 0); // the chip at BAR 3 answers
}

TEST_F(DiscoveryTest, FifoBlockIsFoundMeasuredAndUsed) {
  Start(DefaultIni() + "SIMFIFO=64\n");
  const TBoard& b = TLibrary::Get().Board(0);
  EXPECT_EQ(b.fifo_present, 1);
  EXPECT_EQ(b.fifo_depth, 64);
  EXPECT_EQ(b.fifo_control, 0x6D00);
  EXPECT_EQ(ieee488_feature(0), 1);
  EXPECT_EQ(ieee488_feature(1), 1);
  EXPECT_EQ(ieee488_board_present(), 3);
  // Without enable_488ex the FIFO is not used: the listener test cannot be made.
  EXPECT_EQ(ieee488_listener_present(7), 1);
  ieee488_enable_488ex(1);
  EXPECT_EQ(ieee488_listener_present(5), 1);
  EXPECT_EQ(ieee488_listener_present(7), 0);
  EXPECT_EQ(ieee488_listener_present(506), 1);
  // The source delay goes to the board control register.
  ieee488_enable_488sd(1, 220);
  EXPECT_EQ(TLibrary::Get().Emulated()->In16(0x2B8 + 0x2000), (0x6D00 & 0xB1FF) | 0x0C00 | 0x2000 | 0x0200);
}

TEST_F(DiscoveryTest, FifoSendThatMovesNothingSaysSo) {
  Start(DefaultIni() + "SIMFIFO=8\n");
  ieee488_enable_488ex(1);
  ieee488_settimeout(20);
  int status = -1;
  ieee488_transmit("UNT UNL MTA LISTEN 7", 0xFFFF, &status);
  std::string data(40, 'x');
  EXPECT_EQ(ieee488_tarray(data.data(), 40, 1, &status), GPIBLINK_TIMEOUT | GPIBLINK_NOT_ADDRESSED);
}

} // namespace
} // namespace vork::gpib::test

namespace vork::gpib::test {
namespace {

// A port space with one chip-like register 6 at `Base` + 6 that keeps only the values it is
// told to keep (a board that answers the IO test partly, or not at all).
class TEchoPorts final : public TPortAccess {
public:
  TEchoPorts(std::uint16_t base, std::vector<std::uint8_t> echoes) : Base(base), Echoes(std::move(echoes)) {}
  bool Available() override { return true; }
  std::uint8_t In8(std::uint16_t port) override { return port == Base + 6 ? Value : 0xFF; }
  void Out8(std::uint16_t port, std::uint8_t value) override {
    if (port != Base + 6)
      return;
    Value = 0;
    for (auto e : Echoes)
      if (e == value)
        Value = value;
  }
  std::uint16_t In16(std::uint16_t) override { return 0xFFFF; }
  void Out16(std::uint16_t, std::uint16_t) override {}

private:
  std::uint16_t Base;
  std::vector<std::uint8_t> Echoes;
  std::uint8_t Value = 0;
};

TEST_F(DiscoveryTest, TheIoTestNeedsBothEchoes) {
  Start("[CONFIG]\nNI=0\n[GPIB0]\nIO=0x300\nSIMIO=0\nIOSTEP=1\nCLOCK=16\n");
  TLibrary::Get().UsePorts(std::make_unique<TEchoPorts>(0x300, std::vector<std::uint8_t>{5, 0x18}));
  EXPECT_EQ(TLibrary::Get().Board(0).base_port, 0x300);
  EXPECT_EQ(TLibrary::Get().Board(0).clock_mhz, 16);
  TLibrary::Get().UsePorts(std::make_unique<TEchoPorts>(0x300, std::vector<std::uint8_t>{5}));
  EXPECT_EQ(TLibrary::Get().Board(0).base_port, 0x2B8); // not taken: the fallback
  TLibrary::Get().UsePorts(std::make_unique<TEchoPorts>(0x300, std::vector<std::uint8_t>{0x18}));
  EXPECT_EQ(TLibrary::Get().Board(0).base_port, 0x2B8);
}

TEST_F(DiscoveryTest, ABoardAt2B8ThatFailsTheSecondTestGivesWayToNi) {
  ::setenv("GPIB_STANDIN_YAML", (Dir() + "/instruments.yaml").c_str(), 1);
  Start(std::string("[CONFIG]\nNILIB=") + GPIB_STANDIN + "\n[GPIB0]\nIO=0x2B8\n");
  EXPECT_FALSE(TLibrary::Get().Board(0).IsNi()); // the emulated chip answers both tests
  // A chip that echoes 5 and 0x18 but not 10: the slot is taken to be NI's.
  TLibrary::Get().UsePorts(std::make_unique<TEchoPorts>(0x2B8, std::vector<std::uint8_t>{5, 0x18}));
  EXPECT_TRUE(TLibrary::Get().Board(0).IsNi());
  EXPECT_EQ(TLibrary::Get().Board(0).board_code, 0);
  ::unsetenv("GPIB_STANDIN_YAML");
}

TEST_F(DiscoveryTest, PagedChipTellsWhetherAListenerAnswers) {
  const std::string pci = Dir() + "/pci/0000:02:03.0";
  std::filesystem::create_directories(pci);
  std::ofstream(pci + "/vendor") << "0x1b4d\n";
  std::ofstream(pci + "/device") << "0x7d31\n";
  std::ofstream(pci + "/resource") << "0 0 0\n0xe100 0xe17f 0x101\n0 0 0\n0xd100 0xd17f 0x101\n";
  Start("[CONFIG]\nNI=0\nPCIROOT=" + Dir() + "/pci\n[GPIB0]\nSIMIO=0xD100\nSIMPAGED=1\nTIMEOUT=50\n");
  ASSERT_EQ(ieee488_feature(3), 1);
  EXPECT_EQ(ieee488_feature(0), 1);
  EXPECT_EQ(ieee488_listener_present(5), 1);
  EXPECT_EQ(ieee488_listener_present(7), 0);
  EXPECT_EQ(TakeLog(), "C:3F C:25 C:3F C:3F C:27 C:3F");
}

} // namespace
} // namespace vork::gpib::test

namespace vork::gpib::test {
namespace {

// Micro Channel adapter slots behind port 0x96: slot 2 holds a 0x7D31 adapter and slot 5 a
// 0x7D32 adapter, with the given option bytes at port 0x103.
class TMicroChannelPorts final : public TPortAccess {
public:
  bool Available() override { return true; }
  std::uint8_t In8(std::uint16_t port) override {
    const int slot = (Select & 8) ? Select & 7 : -1;
    switch (port) {
    case 0x96: return Select;
    case 0x100: return slot == 2 ? 0x31 : slot == 5 ? 0x32 : 0xFF;
    case 0x101: return slot == 2 || slot == 5 ? 0x7D : 0xFF;
    case 0x103: return slot == 2 ? 0x03 : slot == 5 ? 0x30 : 0xFF;
    default: return 0xFF;
    }
  }
  void Out8(std::uint16_t port, std::uint8_t value) override {
    if (port == 0x96)
      Select = value;
  }
  std::uint16_t In16(std::uint16_t) override { return 0xFFFF; }
  void Out16(std::uint16_t, std::uint16_t) override {}
  std::uint8_t Select = 0;
};

TEST_F(DiscoveryTest, MicroChannelAdaptersOnlyWhenAskedFor) {
  Start("[CONFIG]\nNI=0\n");
  TLibrary::Get().UsePorts(std::make_unique<TMicroChannelPorts>());
  EXPECT_EQ(TLibrary::Get().Board(0).mca_id, 0); // not asked: port 0x96 untouched
  EXPECT_EQ(TLibrary::Get().Board(0).base_port, 0x2B8);

  Start("[CONFIG]\nNI=0\nMCASCAN=1\n");
  TLibrary::Get().UsePorts(std::make_unique<TMicroChannelPorts>());
  const TBoard& a = TLibrary::Get().Board(0);
  const TBoard& b = TLibrary::Get().Board(1);
  EXPECT_EQ(a.mca_id, 0x7D31);
  EXPECT_EQ(a.mca_slot, 2);
  EXPECT_EQ(a.base_port, 0x2A8 + 0x10); // bit 0: 0x2A8, bit 1: +0x10
  EXPECT_EQ(b.mca_id, 0x7D32);
  EXPECT_EQ(b.base_port, 0x2B8 + 0x100); // bit 4: 0x2B8, bit 5: +0x100
  EXPECT_EQ(ieee488_board_present(), 2);
}

} // namespace
} // namespace vork::gpib::test
