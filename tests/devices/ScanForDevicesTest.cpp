// The device scan without widgets, on simulated buses: a National board through the NI-488.2
// stand-in and own board 0 emulated by gpiblink (its instruments are the ones this test
// program's emulated board is set up with: a meter at 5 and a silent listener at 9). Every
// listener is found with its identity reply (CR/LF trimmed) or by its address, the NI device
// handles are closed again, Cancel ends a search early, and Apply makes devices only at free
// addresses.

#include "DeviceTestKit.h"
#include "ScriptedUI.h"

#include "communication/NiBinding.h"
#include "communication/StopSignal.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "dialogs/ScanForDevicesPresenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vork {
namespace {

using namespace std::chrono_literals;
using TFound = TScanForDevicesPresenter::TFound;

// Answers ending in CR LF, one without a line end at all, and three listeners that never
// answer (each costs the scan its one-second wait).
const char* const kNationalBus = R"(
spec: "1.1"
devices:
  meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\r\n"}
    dialogues:
      - q: "*IDN?"
        r: "ACME,METER,5"
  counter:
    eom:
      GPIB INSTR: {q: "\n", r: ""}
    dialogues:
      - q: "*IDN?"
        r: "ACME,COUNTER,12"
  mute:
    vork: {silent: true}
resources:
  GPIB0::5::INSTR: {device: meter}
  GPIB0::12::INSTR: {device: counter}
)";

const char* const kSilentBus = R"(
spec: "1.1"
devices:
  mute:
    vork: {silent: true}
resources:
  GPIB0::2::INSTR: {device: mute}
  GPIB0::3::INSTR: {device: mute}
  GPIB0::4::INSTR: {device: mute}
  GPIB0::6::INSTR: {device: mute}
)";

class ScanForDevicesTest : public ::testing::Test {
protected:
  void TearDown() override {
    TNiBinding::Instance().SetLibraryPath("");
    if (!FFile.empty())
      std::filesystem::remove(FFile);
  }
  // NI-488.2 becomes the stand-in with these instruments on its board 0.
  void UseNational(const char* instruments) {
    FFile = std::filesystem::temp_directory_path() / ("vork-scan-" + std::to_string(::getpid()) + ".yaml");
    std::ofstream(FFile) << instruments;
    ::setenv("GPIB_STANDIN_YAML", FFile.c_str(), 1);
    TNiBinding::Instance().SetLibraryPath(GPIB_STANDIN);
  }
  int BusIndex(const TScanForDevicesPresenter& p, const std::string& text) {
    for (std::size_t i = 0; i < p.Buses().size(); ++i)
      if (p.Buses()[i].Text == text)
        return static_cast<int>(i);
    return -1;
  }
  // Searches the bus and waits for the entries, as the dialog's timer does.
  std::vector<std::string> Search(TScanForDevicesPresenter& p, const std::string& bus) {
    p.SelectedBus = BusIndex(p, bus);
    EXPECT_TRUE(p.Search());
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!p.Collect() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    std::vector<std::string> texts;
    for (const TFound& f : p.Found)
      texts.push_back(f.Text);
    return texts;
  }
  THolderDevice* Holder(TCommunicationType type, int address) {
    for (const auto& child : Host.Devices.Tree().FindRoot(type, 0)->Children)
      if (child->Number == address)
        return child.get();
    return nullptr;
  }

  test::TDeviceHost Host;
  test::TScriptedUI UI;
  std::filesystem::path FFile;
};

TEST(ScanEntryTextTest, RepliesAreTrimmedAndSilenceNamesTheAddress) {
  const struct {
    const char* Reply;
    int Address;
    const char* Text;
  } cases[] = {
      {"ACME,METER,5\r\n", 5, "ACME,METER,5 at address 5"},
      {"\r\nACME\n\n", 7, "ACME at address 7"},
      {"A B\tC", 30, "A B\tC at address 30"},
      {"", 12, "Device12 at address 12"},
      {"\r\n", 3, "Device3 at address 3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TScanForDevicesPresenter::EntryText(c.Reply, c.Address), c.Text) << c.Reply;
}

TEST_F(ScanForDevicesTest, NationalBoardListsItsInstrumentsAndClosesTheirHandles) {
  UseNational(kNationalBus);
  TNiBinding& ni = TNiBinding::Instance();
  const int before = ni.ibdev(0, 1, 0, 11, 1, 0);
  ni.ibonl(before, 0);

  TScanForDevicesPresenter p(UI, Host.Devices);
  ASSERT_TRUE(p.Show());
  ASSERT_GE(BusIndex(p, "NATIONAL_GPIB0"), 0);
  EXPECT_EQ(Search(p, "NATIONAL_GPIB0"),
            (std::vector<std::string>{"ACME,METER,5 at address 5", "ACME,COUNTER,12 at address 12"}));
  EXPECT_TRUE(UI.Texts().empty());
  // Every handle the scan opened is closed again: the next one is the first slot.
  const int after = ni.ibdev(0, 1, 0, 11, 1, 0);
  EXPECT_EQ(after, before);
  ni.ibonl(after, 0);

  // Applying both makes two devices named with the entries, at their addresses.
  ASSERT_TRUE(p.CheckAllEnabled());
  p.CheckAll();
  EXPECT_EQ(p.Apply(), 2);
  EXPECT_TRUE(p.Found.empty());
  ASSERT_EQ(Host.Devices.Devices().size(), 2u);
  EXPECT_EQ(Holder(NAT_GPIB, 5)->ADevice->CoreDevice().DeviceName, "ACME,METER,5 at address 5");
  EXPECT_EQ(Holder(NAT_GPIB, 12)->ADevice->CoreDevice().DeviceName, "ACME,COUNTER,12 at address 12");

  // A second scan finds them again; an address that holds a device makes none, an unchecked
  // entry stays in the list.
  Search(p, "NATIONAL_GPIB0");
  ASSERT_EQ(p.Found.size(), 2u);
  p.Found[0].Checked = true;
  EXPECT_EQ(p.Apply(), 0);
  ASSERT_EQ(p.Found.size(), 1u);
  EXPECT_EQ(p.Found[0].Address, 12);
  EXPECT_EQ(Host.Devices.Devices().size(), 2u);
  EXPECT_EQ(p.Ok(), 0);
}

TEST_F(ScanForDevicesTest, OwnBoardFindsTheEmulatedInstruments) {
  TScanForDevicesPresenter p(UI, Host.Devices);
  ASSERT_TRUE(p.Show());
  ASSERT_GE(BusIndex(p, "MBX_GPIB0"), 0);
  EXPECT_EQ(Search(p, "MBX_GPIB0"), (std::vector<std::string>{"VORK,METER,1 at address 5", "Device9 at address 9"}));
  p.Found[1].Checked = true;
  EXPECT_EQ(p.Ok(), 1);
  EXPECT_EQ(Holder(MBX_GPIB, 9)->ADevice->CoreDevice().DeviceName, "Device9 at address 9");
}

TEST_F(ScanForDevicesTest, CancelEndsASearchEarlyAndKeepsWhatWasFound) {
  UseNational(kSilentBus);
  TScanForDevicesPresenter p(UI, Host.Devices);
  ASSERT_TRUE(p.Show());
  p.SelectedBus = BusIndex(p, "NATIONAL_GPIB0");
  ASSERT_TRUE(p.Search());
  EXPECT_FALSE(p.Search()); // one search at a time
  EXPECT_FALSE(p.ApplyEnabled());
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (p.Progress() < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  const auto start = std::chrono::steady_clock::now();
  p.Cancel();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(p.Busy());
  ASSERT_FALSE(p.Found.empty());
  EXPECT_EQ(p.Found[0].Text, "Device2 at address 2");
  EXPECT_LT(p.Found.size(), 4u);
  EXPECT_TRUE(UI.Texts().empty()); // a cancelled search does not say that nothing was found
}

TEST_F(ScanForDevicesTest, RefusalsAndAnEmptyBus) {
  // No National library: its board scans to nothing.
  TNiBinding::Instance().SetLibraryPath("/nonexistent/libgpibapi.so");
  TScanForDevicesPresenter p(UI, Host.Devices);
  ASSERT_TRUE(p.Show());
  EXPECT_EQ(Search(p, "NATIONAL_GPIB0"), std::vector<std::string>{});
  EXPECT_EQ(UI.Texts(), std::vector<std::string>{kMsgNoDevicesFound});
  EXPECT_FALSE(p.ApplyEnabled());
  UI.Clear();
  p.SelectedBus = -1;
  EXPECT_FALSE(p.Search());
  EXPECT_EQ(UI.Texts(), std::vector<std::string>{kMsgNoScanSelected});

  // A machine without GPIB boards has nothing to scan.
  UI.Clear();
  test::TDeviceHost bare;
  bare.Devices.Tree().Present = [](TCommunicationType type, int) { return type == RS232; };
  bare.Devices.BuildTree();
  TScanForDevicesPresenter none(UI, bare.Devices);
  EXPECT_FALSE(none.Show());
  EXPECT_EQ(UI.Texts(), std::vector<std::string>{kMsgNoScanBus});
}

} // namespace
} // namespace vork
