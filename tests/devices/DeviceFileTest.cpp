// Devices in files: experiments, .dev and .dcg files with devices of every kind read back
// byte for byte; every read failure gives its message and leaves no device behind; the
// placement questions; deleting a device deletes the commands that use it; the report.

#include "DeviceTestKit.h"
#include "base/Errors.h"
#include "communication/MbxGpib.h"
#include "communication/NatGpib.h"
#include "communication/Rs232.h"
#include "communication/TcpSocket.h"
#include "communication/UsbTmc.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceScript.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "scripts/CommentScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;
using test::TDeviceHost;
using test::TProbeDeviceScript;

// Reads the whole file as one string, so the tests can compare saved files byte for byte.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian records by hand, for the damaged files.
struct TRecord {
  std::string B;
  // memcpy copies the value in host byte order, so these records have the little-endian layout
  // only on a little-endian host.
  TRecord& I32(std::int32_t v) {
    char c[4];
    std::memcpy(c, &v, 4);
    B.append(c, 4);
    return *this;
  }
  TRecord& Byte(std::uint8_t v) {
    B.push_back(static_cast<char>(v));
    return *this;
  }
  // For example, Str("D") appends the length 2, then 'D' and a zero byte, six bytes in all.
  TRecord& Str(const std::string& s) {
    // Texts are stored with their terminating zero, which the length counts.
    I32(static_cast<std::int32_t>(s.size() + 1));
    B += s;
    B.push_back('\0');
    return *this;
  }
  // Appends bytes with no length prefix; used to join whole records or to put a damaged tail after
  // a good prefix.
  TRecord& Raw(const std::string& s) {
    B += s;
    return *this;
  }
};

// A serial device record: name, CR terminators, no commands, no icon, COM1 at 9600 baud.
TRecord SerialDevice(const std::string& name, int port = 0) {
  // Four terminator fields (13, 0, 13, 0), then two zero flag bytes, then the communication kind,
  // port and baud rate; the port is zero-based, so the 4 passed below makes COM5.
  TRecord r;
  r.Str(name).I32(13).I32(0).I32(13).I32(0).Byte(0).Byte(0);
  // The fields after the baud rate are copied exactly as a valid serial record expects them and
  // are not checked one by one here.
  r.I32(RS232).I32(port).I32(9600).I32(1).I32(0).I32(0).I32(0).I32(2000);
  return r;
}

// Each test gets its own temporary folder, named from the process id and the test name, so tests
// and concurrent runs do not write over each other's files.
class DeviceFileTest : public ::testing::Test {
protected:
  DeviceFileTest() {
    Dir = fs::temp_directory_path() / ("vork-device-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing the folder first clears whatever an earlier run with the same process id left
    // behind.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~DeviceFileTest() override { fs::remove_all(Dir); }

  // Creates a device in the host's list, names it and puts it on the given holder; the callers
  // pass holders that exist in the default tree.
  TDevice* Add(TDeviceHost& host, const std::string& name, THolderDevice* holder) {
    TDevice* d = host.Devices.NewDevice();
    d->CoreDevice().DeviceName = name;
    d->MoveToHolder(holder);
    return d;
  }
  // Finds the holder for one address under a root of the communication tree. The tests pass board
  // -1 for the serial and USB roots and 0 for GPIB board 0. On the serial root, Number 0 is COM1.
  // The result is nullptr when either the root or the address is missing.
  static THolderDevice* Holder(TDeviceHost& host, TCommunicationType type, int board, int address) {
    THolderCommunication* root = host.Devices.Tree().FindRoot(type, board);
    if (!root) return nullptr;
    for (auto& c : root->Children)
      if (c->Number == address) return c.get();
    return nullptr;
  }

  // One device of every kind, with stored commands, responses, icons and settings that
  // differ from the defaults.
  void AddEveryKind(TDeviceHost& host) {
    TDevice* serial = Add(host, "Serial meter", Holder(host, RS232, -1, 2));
    auto& line = static_cast<TRS232&>(*serial->Communication());
    // These serial parameters and the timeout differ from the defaults, so a reader that dropped
    // any of them would no longer write the same bytes back.
    line.RS232Param = {9600, 2, 4, 5, 2};
    line.SetTimeout(250000);
    serial->CoreDevice().SendTerm1 = 13;
    serial->CoreDevice().SendTerm2 = 10;
    serial->CoreDevice().ReadTerm1 = 10;
    TDeviceScript* idn = serial->CoreDevice().NewCommand("*IDN?");
    idn->Response = std::make_unique<TReadResponse>();
    TDeviceScript* arr = serial->CoreDevice().NewCommand("CURV?");
    arr->Response = std::make_unique<TReadResponse>();
    arr->Response->SetArrayDefaults(50);
    // CURV? reads a binary array of 50 points, and its direction and value type are changed as
    // well, so every response field is exercised.
    arr->Response->SetReadType(rtBINARY, true);
    arr->Response->ALeftToRight = 0;
    arr->Response->AValueType = 2;
    serial->CoreDevice().NewCommand("*RST")->SendEndChars = 0;

    TDevice* mbx = Add(host, "Own board source", Holder(host, MBX_GPIB, 0, 5));
    mbx->CoreDevice().SendTerm1 = 10;
    mbx->CoreDevice().ReadTerm1 = 10;
    // A non-empty icon makes the record carry icon bytes; the plain device below has none.
    mbx->CoreDevice().Icon = {0x89, 'P', 'N', 'G', 1, 2, 3};
    static_cast<TGPIB&>(*mbx->Communication()).AEOI = 0;
    mbx->Communication()->SetTimeout(3000000);

    // Address 29 is the last child of the GPIB root (the tree test counts 29), so the highest
    // address also round-trips.
    TDevice* nat = Add(host, "NI scope", Holder(host, NAT_GPIB, 0, 29));
    nat->Communication()->SetTimeout(30000000);
    TDeviceScript* v = nat->CoreDevice().NewCommand("DATA?");
    v->Response = std::make_unique<TReadResponse>();
    v->Response->SetVariableNumPoints(true);
    v->Response->SetStoreByteCount(true);
    v->Response->ADelimiter = ",";
    // An existing but empty command list is part of the record.
    nat->CoreDevice().NewCommand("x");
    nat->CoreDevice().RemoveCommand(nat->CoreDevice().CommandAt(0));

    // A socket holder is made for this host and port, since the socket root starts with only its
    // "New TCP socket" entry.
    TDevice* tcp = Add(host, "Socket DMM", host.Devices.Tree().SocketHolder("127.0.0.1", 5025));
    tcp->Communication()->SetTimeout(0);
    tcp->CoreDevice().SendTerm1 = 10;
    // The USB device keeps every default, so default values also round-trip.
    Add(host, "USB PSU", Holder(host, USB_TMC, -1, 0));
  }

  fs::path Dir;
};

TEST_F(DeviceFileTest, EveryKindRoundTripsInExperimentDeviceAndConfigurationFiles) {
  TDeviceHost host;
  TExperimentFiles files(host);
  // A block gives the experiment file content besides the device section.
  files.Experiment().AddBlock(files.Experiment().Diagram().AddBlock("Main", 10, 10));
  AddEveryKind(host);
  ASSERT_EQ(host.Devices.Devices().size(), 5u);
  for (TDevice* d : host.Devices.GetDevices()) ASSERT_NE(d->Pholderdevice, nullptr) << d->CoreDevice().DeviceName;

  // The experiment takes its name from the file: the same name in two folders.
  fs::create_directories(Dir / "a");
  fs::create_directories(Dir / "b");
  // Both paths have the same file name, so the byte comparison below also shows that the folder
  // does not enter the file.
  const fs::path first = Dir / "a" / "x.vke", second = Dir / "b" / "x.vke";
  ASSERT_TRUE(files.SaveExperimentFile(first.string()));
  ASSERT_TRUE(host.Devices.SaveConfiguration((Dir / "all.dcg").string()));
  for (TDevice* d : host.Devices.GetDevices())
    ASSERT_TRUE(host.Devices.SaveDeviceFile(*d, (Dir / (d->CoreDevice().DeviceName + ".dev")).string()));

  TDeviceHost other;
  TExperimentFiles otherFiles(other);
  ASSERT_TRUE(otherFiles.ReadExperimentFile(first.string())) << testing::PrintToString(other.User.Texts());
  ASSERT_EQ(other.Devices.Devices().size(), 5u);
  // A fresh host has every address free, so reading asks no placement question and shows no
  // message.
  EXPECT_TRUE(other.User.Texts().empty());
  EXPECT_TRUE(other.Placement.Asked.empty());
  ASSERT_TRUE(otherFiles.SaveExperimentFile(second.string()));
  EXPECT_EQ(Bytes(first), Bytes(second));

  // Every device sits on its own address again, in the same order.
  for (std::size_t i = 0; i < 5; ++i) {
    TDevice* a = host.Devices.Devices()[i].get();
    TDevice* b = other.Devices.Devices()[i].get();
    EXPECT_EQ(b->GetDisplayName(), a->GetDisplayName());
    ASSERT_NE(b->Pholderdevice, nullptr);
    // Matches compares the holder of the device that was read with the original device's
    // communication, so each device is on the same bus, board and address.
    EXPECT_TRUE(b->Pholderdevice->Matches(*a->Communication()));
  }

  // ClearAll(false) empties the list without asking, unlike ClearAll(true) further down.
  other.Devices.ClearAll(false);
  ASSERT_TRUE(other.Devices.LoadConfiguration((Dir / "all.dcg").string()));
  ASSERT_TRUE(other.Devices.SaveConfiguration((Dir / "again.dcg").string()));
  EXPECT_EQ(Bytes(Dir / "all.dcg"), Bytes(Dir / "again.dcg"));

  other.Devices.ClearAll(false);
  for (TDevice* d : host.Devices.GetDevices()) {
    const fs::path dev = Dir / (d->CoreDevice().DeviceName + ".dev");
    // LoadDeviceFile returns the placed device and records the path it came from.
    TDevice* read = other.Devices.LoadDeviceFile(dev.string());
    ASSERT_NE(read, nullptr) << dev;
    EXPECT_EQ(read->FileName, dev.string());
    ASSERT_TRUE(other.Devices.SaveDeviceFile(*read, (Dir / "again.dev").string()));
    EXPECT_EQ(Bytes(dev), Bytes(Dir / "again.dev")) << dev;
  }
}

TEST_F(DeviceFileTest, RecordEdgeCases) {
  TDeviceHost host;
  TDevice* d = Add(host, "Plain", Holder(host, RS232, -1, 0));
  // No command list and the default icon: the two flag bytes are 0 and 0.
  d->WriteDeviceFile((Dir / "plain.dev").string());
  const std::string plain = Bytes(Dir / "plain.dev");
  TRecord expected;
  // Header and core of a default device: the two header strings, the name, four zero terminators
  // and the two flag bytes, 16 + 13 + 10 + 16 + 2 = 57 bytes. Only this prefix is compared,
  // because the communication record follows it.
  expected.Str("VORK Device").Str("VORK 1.5").Str("Plain").I32(0).I32(0).I32(0).I32(0).Byte(0).Byte(0);
  EXPECT_EQ(plain.substr(0, expected.B.size()), expected.B);
  // An empty but existing list writes 1 and a count of 0.
  d->CoreDevice().NewCommand("x");
  d->CoreDevice().RemoveCommand(d->CoreDevice().CommandAt(0));
  EXPECT_FALSE(d->CoreDevice().HasCommandList()); // removing the last one frees the list
  // AddCommand creates the list again after the last removal freed it.
  d->CoreDevice().AddCommand(std::make_unique<TDeviceScript>("y"));
  EXPECT_EQ(d->CoreDevice().Commands().front()->DisplayText(), "Send(y)");
  d->CoreDevice().CommandAt(0)->Response = std::make_unique<TReadResponse>();
  d->CoreDevice().CommandAt(0)->Response->SetNumPoints(5);
  d->CoreDevice().CommandAt(0)->Response->AValueType = 1;
  EXPECT_EQ(d->CoreDevice().CommandAt(0)->DisplayText(), "Send(y)+Read(Integer[5])");
  // An index past the end gives nullptr rather than a command.
  EXPECT_EQ(d->CoreDevice().CommandAt(7), nullptr);
}

// Damaged device, configuration and experiment sections: each gives its message, and no
// device of the damaged file stays in the list.
TEST_F(DeviceFileTest, EveryReadFailureHasItsMessage) {
  // A valid device-file header: each case below that does not test the header puts a damaged
  // record after it.
  const std::string header = TRecord().Str("VORK Device").Str("VORK 1.5").B;
  // The record is taken by value, so the shared core prefix is the same for every case.
  auto withBadTail = [](TRecord r, const std::string& tail) { return r.Raw(tail).B; };
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Message;
  };
  TRecord core;
  // Name D and the four terminator fields; each case appends everything from the flag bytes
  // onward, valid except for the field its label names.
  core.Str("D").I32(10).I32(0).I32(10).I32(0);
  const std::vector<TCase> devCases = {
      {"magic", TRecord().Str("VORK Devices").Str("VORK 1.5").Raw(SerialDevice("A").B).B, "Invalid device file."},
      {"version", TRecord().Str("VORK Device").Str("VORK 9.9").Raw(SerialDevice("A").B).B, "Cannot read version VORK 9.9"},
      {"terminator", header + TRecord().Str("D").I32(256).I32(0).I32(0).I32(0).Byte(0).Byte(0).B, "Error reading device"},
      {"negative terminator", header + TRecord().Str("D").I32(0).I32(0).I32(-1).I32(0).Byte(0).Byte(0).B, "Error reading device"},
      {"list flag", header + withBadTail(core, TRecord().Byte(2).B), "Error reading device"},
      {"command count", header + withBadTail(core, TRecord().Byte(1).I32(1000000).B), "Error reading device"},
      {"response value type",
       header + withBadTail(core, TRecord().Byte(1).I32(1).Str("Q?").Byte(1).Byte(1).I32(3).I32(1).I32(0).I32(100).Str(";").Byte(1).Byte(0).Byte(0).I32(0).B),
       "Error reading device"},
      {"binary bytes per point",
       header + withBadTail(core, TRecord().Byte(1).I32(1).Str("Q?").Byte(1).Byte(1).I32(1).I32(1).I32(1).I32(8).Str(";").Byte(1).Byte(0).Byte(0).I32(0).B),
       "Error reading device"},
      {"empty icon", header + withBadTail(core, TRecord().Byte(0).Byte(1).I32(0).B), "Error reading device"},
      {"kind", header + withBadTail(core, TRecord().Byte(0).Byte(0).I32(7).B), "Error reading communication"},
      {"parity", header + withBadTail(core, TRecord().Byte(0).Byte(0).I32(RS232).I32(0).I32(9600).I32(1).I32(9).I32(0).I32(0).I32(10).B), "Error reading communication"},
      {"GPIB address", header + withBadTail(core, TRecord().Byte(0).Byte(0).I32(MBX_GPIB).I32(0).I32(-4).I32(100).Byte(1).B), "Error reading communication"},
      {"cut short", header + withBadTail(core, TRecord().Byte(0).Byte(0).I32(RS232).I32(0).B), "Stream read error"},
  };
  // Each case uses a fresh host, so IsEmpty shows that the failed load left no partly read device
  // in the list.
  for (const TCase& c : devCases) {
    SCOPED_TRACE(c.What);
    TDeviceHost host;
    const fs::path p = Dir / "bad.dev";
    // The temporary stream is flushed and closed at the end of this statement, before the load
    // reads the file.
    std::ofstream(p, std::ios::binary) << c.Bytes;
    EXPECT_EQ(host.Devices.LoadDeviceFile(p.string()), nullptr);
    EXPECT_EQ(host.User.Texts(), std::vector<std::string>{c.Message});
    EXPECT_TRUE(host.Devices.IsEmpty());
  }

  const std::vector<TCase> dcgCases = {
      {"magic", TRecord().Str("VORK Device").Str("VORK 1.5").I32(0).B, "Invalid device configuration file"},
      {"version", TRecord().Str("VORK Device Configuration").Str("VORK x").I32(0).B, "Cannot read this version number VORK x"},
      {"count", TRecord().Str("VORK Device Configuration").Str("VORK 1.5").I32(-1).B, "Error reading device list"},
      {"count beyond the file", TRecord().Str("VORK Device Configuration").Str("VORK 1.5").I32(3).Raw(SerialDevice("A").B).B,
       "Error reading device list"},
      {"second device damaged",
       TRecord().Str("VORK Device Configuration").Str("VORK 1.5").I32(2).Raw(SerialDevice("A").B).Raw(TRecord().Str("B").I32(300).B).Raw(std::string(40, '\0')).B,
       "Error reading device"},
  };
  for (const TCase& c : dcgCases) {
    SCOPED_TRACE(c.What);
    TDeviceHost host;
    const fs::path p = Dir / "bad.dcg";
    std::ofstream(p, std::ios::binary) << c.Bytes;
    EXPECT_FALSE(host.Devices.LoadConfiguration(p.string()));
    EXPECT_EQ(host.User.Texts(), std::vector<std::string>{c.Message});
    // Devices read before the damage stay (they were placed), the damaged one does not.
    for (TDevice* d : host.Devices.GetDevices()) EXPECT_EQ(d->CoreDevice().DeviceName, "A");
  }

  // The experiment section: command ids must name device commands read from the same file.
  const std::vector<TCase> sectionCases = {
      {"negative count", TRecord().I32(-2).B, "Error reading device list"},
      {"id 0", TRecord().I32(1).Raw(SerialDevice("A").B).I32(1).I32(0).B, "Error reading device list"},
      {"unknown id", TRecord().I32(1).Raw(SerialDevice("A").B).I32(1).I32(150).B, "Error reading device list"},
      {"negative uses", TRecord().I32(1).Raw(SerialDevice("A").B).I32(-1).B, "Error reading device list"},
      {"uses beyond the file", TRecord().I32(1).Raw(SerialDevice("A").B).I32(5000).B, "Error reading device list"},
  };
  for (const TCase& c : sectionCases) {
    SCOPED_TRACE(c.What);
    TDeviceHost host;
    // The section is read from memory, with no file.
    TReadFile reader = TReadFile::FromBytes(c.Bytes);
    try {
      // ReadDevices reports damage by throwing EReadError, whose text is the message; returning
      // normally is a failure here.
      host.Devices.ReadDevices(reader);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_TRUE(host.Devices.IsEmpty());
  }
}

// A damaged device section in an experiment file ends in its message and a new empty
// experiment without any device of that file.
TEST_F(DeviceFileTest, ADamagedDeviceSectionLeavesANewExperimentAndNoDevices) {
  TDeviceHost host;
  TExperimentFiles files(host);
  Add(host, "A", Holder(host, RS232, -1, 0));
  Add(host, "B", Holder(host, MBX_GPIB, 0, 3));
  ASSERT_TRUE(files.SaveExperimentFile((Dir / "x.vke").string()));
  std::string bytes = Bytes(Dir / "x.vke");
  // The second device's GPIB address is the field four bytes before the EOI byte at the end
  // (after it: the command count of B).
  const std::size_t address = bytes.size() - 4 - 1 - 4 - 4;
  std::int32_t bad = 77;
  std::memcpy(&bytes[address], &bad, 4);
  TReadFile reader = TReadFile::FromBytes(bytes, "x.vke");
  // The failed read reports one message and leaves neither device A nor device B in the list.
  EXPECT_FALSE(files.ReadExperimentFrom(reader));
  EXPECT_EQ(host.User.Texts(), std::vector<std::string>{"Error reading communication"});
  EXPECT_TRUE(host.Devices.IsEmpty());
  EXPECT_FALSE(files.Experiment().HasBlocks());
}

TEST_F(DeviceFileTest, TheExampleStillReadsAndWritesByteForByte) {
  TDeviceHost host;
  TExperimentFiles files(host);
  // The examples folder is a path given when the tests are compiled.
  const fs::path example = fs::path(VORK_EXAMPLES_DIR) / "flow-demo.vke";
  ASSERT_TRUE(files.ReadExperimentFile(example.string()));
  EXPECT_TRUE(host.Devices.IsEmpty());
  ASSERT_TRUE(files.SaveExperimentFile((Dir / "flow-demo.vke").string()));
  EXPECT_EQ(Bytes(Dir / "flow-demo.vke"), Bytes(example));
}

// The command ids of the experiment section bind the device commands the reader kept; the
// block section holds only the devices the block's commands use.
TEST_F(DeviceFileTest, SectionsCarryTheCommandsOfEachDevice) {
  TDeviceHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TBlock* block = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
  TDevice* a = Add(host, "A", Holder(host, RS232, -1, 0));
  TDevice* b = Add(host, "B", Holder(host, MBX_GPIB, 0, 4));
  Add(host, "Unused", Holder(host, NAT_GPIB, 0, 9));
  auto probe = [&](TDevice* d) {
    // Each probe command is created on a new child node of the block's node and then bound to a
    // device.
    auto* s = CreateOnNode<TProbeDeviceScript>(x.ExperimentView().AddChild(block->AExpNode, "none"), block);
    s->SetDevice(d);
    return s;
  };
  TProbeDeviceScript* p1 = probe(b);
  TProbeDeviceScript* p2 = probe(a);
  TProbeDeviceScript* p3 = probe(b);
  EXPECT_EQ(b->Scripts().size(), 2u);

  {
    TWriteFile writer((Dir / "section").string());
    // Ids are taken from the writer before WriteDevices, so the device section can write them, and
    // the reader side below can be given the same numbers.
    const std::int32_t ids[] = {writer.ObjectId(p1), writer.ObjectId(p2), writer.ObjectId(p3)};
    host.Devices.WriteDevices(writer);
    writer.Commit();
    // Read into a second list, with commands carrying the ids the writer gave out.
    TDeviceHost other;
    TExperimentFiles otherFiles(other);
    TExperiment& y = otherFiles.Experiment();
    TBlock* yb = y.AddBlock(y.Diagram().AddBlock("Main", 10, 10));
    TReadFile reader((Dir / "section").string());
    std::vector<TProbeDeviceScript*> read;
    for (std::int32_t id : ids) {
      auto* s = CreateOnNode<TProbeDeviceScript>(y.ExperimentView().AddChild(yb->AExpNode, "none"), yb);
      s->PreadscriptID = id;
      // The reader binds the scripts waiting in this list to the commands whose ids the section
      // names, and empties the list as it does so.
      reader.DeviceAttributeScriptList().push_back(s);
      read.push_back(s);
    }
    other.Devices.ReadDevices(reader);
    ASSERT_EQ(other.Devices.Devices().size(), 3u);
    // p1 used B, which is second in the list, so the command with its id is bound to device 1.
    EXPECT_EQ(read[0]->Device, other.Devices.Devices()[1].get());
    EXPECT_EQ(read[1]->Device, other.Devices.Devices()[0].get());
    EXPECT_EQ(read[2]->Device, other.Devices.Devices()[1].get());
    EXPECT_TRUE(reader.DeviceAttributeScriptList().empty());
  }
  {
    // A block file writing p3 and p2, in that order: B first, then A; "Unused" not at all.
    TWriteFile writer((Dir / "block").string(), true);
    const std::int32_t id3 = writer.ObjectId(p3), id2 = writer.ObjectId(p2);
    writer.BlockScriptList() = {p3, p2};
    host.Devices.WriteBlockDevices(writer);
    // WriteBlockDevices uses up the block's script list while writing.
    EXPECT_TRUE(writer.BlockScriptList().empty());
    writer.Commit();
    TReadFile reader((Dir / "block").string());
    // Devices are written in the order their first command appears in the script list: p3 gives B,
    // then p2 gives A, each with a use count of 1 and the one id.
    EXPECT_EQ(reader.ReadInt32(), 2);
    TDeviceHost scratch;
    TDevice* first = scratch.Devices.NewDevice();
    first->ReadDevice(reader);
    EXPECT_EQ(first->CoreDevice().DeviceName, "B");
    EXPECT_EQ(reader.ReadInt32(), 1);
    EXPECT_EQ(reader.ReadInt32(), id3);
    TDevice* second = scratch.Devices.NewDevice();
    second->ReadDevice(reader);
    EXPECT_EQ(second->CoreDevice().DeviceName, "A");
    EXPECT_EQ(reader.ReadInt32(), 1);
    EXPECT_EQ(reader.ReadInt32(), id2);
    // Nothing follows A: the device that no command of the block uses is not written.
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST_F(DeviceFileTest, DeletingADeviceDeletesTheCommandsThatUseIt) {
  TDeviceHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TBlock* block = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
  TDevice* meter = Add(host, "Meter", Holder(host, RS232, -1, 0));
  TDevice* source = Add(host, "Source", Holder(host, MBX_GPIB, 0, 4));
  // Meter gets two commands and Source one, so deleting Meter must remove exactly two nodes.
  for (TDevice* d : {meter, source, meter})
    CreateOnNode<TProbeDeviceScript>(x.ExperimentView().AddChild(block->AExpNode, "none"), block)->SetDevice(d);
  const int before = block->AExpNode->Count();

  // Answering No refuses the delete and keeps every command node.
  host.User.Answer(TAnswer::No);
  EXPECT_FALSE(host.Devices.DeleteDevice(meter));
  EXPECT_EQ(block->AExpNode->Count(), before);
  EXPECT_EQ(host.User.Shown().back().Title, "VORK message");
  EXPECT_EQ(host.User.Shown().back().Text,
            "Do you really want to delete this device.\rMeter has scripts that are using it.  Those scripts will "
            "be deleted with the device.\rPress Yes to delete.");

  host.User.Answer(TAnswer::Yes);
  EXPECT_TRUE(host.Devices.DeleteDevice(meter));
  // Only the two commands that use Meter go; Source keeps its one command.
  EXPECT_EQ(block->AExpNode->Count(), before - 2);
  EXPECT_EQ(host.Devices.Devices().size(), 1u);
  EXPECT_EQ(source->Scripts().size(), 1u);
  EXPECT_TRUE(host.Modified);
  // The address is free again.
  EXPECT_EQ(Holder(host, RS232, -1, 0)->ADevice, nullptr);
  EXPECT_EQ(Holder(host, RS232, -1, 0)->Text(), "COM 1");
  EXPECT_EQ(Holder(host, MBX_GPIB, 0, 4)->Text(), "IN USE BY: Source");

  // A command destroyed first leaves its device's list.
  for (TTreeNode* n = block->AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
    if (auto* s = dynamic_cast<TProbeDeviceScript*>(n->Data())) {
      // Destroying the command by itself removes it from Source's command list, with no device
      // deleted.
      s->Destroy();
      break;
    }
  EXPECT_FALSE(source->HasScripts());

  // Without commands the question is shorter; ClearAll asks once for all.
  host.User.Answer(TAnswer::No);
  // ClearAll(true) asks one question for all devices, and answering No keeps them.
  EXPECT_FALSE(host.Devices.ClearAll(true));
  EXPECT_EQ(host.User.Shown().back().Text,
            "This will clear all devices in the experiment.\rAny scripts that are using these devices will be "
            "deleted as well.Press Yes to delete.");
  EXPECT_FALSE(host.Devices.IsEmpty());
  host.User.Answer(TAnswer::Yes);
  EXPECT_TRUE(host.Devices.ClearAll(true));
  EXPECT_TRUE(host.Devices.IsEmpty());
}

// A device read from a file whose address is taken or missing: the occupied and reassign
// dialogs, with their choices.
TEST_F(DeviceFileTest, PlacingAReadDeviceAsksWhenItsAddressIsTakenOrMissing) {
  // A and B both use port 0, COM1, so placing B finds its address taken by A.
  const std::string twoOnCom1 =
      TRecord().Str("VORK Device Configuration").Str("VORK 1.5").I32(2).Raw(SerialDevice("A").B).Raw(SerialDevice("B").B).B;
  const fs::path dcg = Dir / "two.dcg";
  std::ofstream(dcg, std::ios::binary) << twoOnCom1;

  {
    SCOPED_TRACE("skip");
    TDeviceHost host;
    // The scripted choices are used in order, one for each question; Skip leaves B out of the
    // list.
    host.Placement.Choices = {TOccupiedChoice::Skip};
    ASSERT_TRUE(host.Devices.LoadConfiguration(dcg.string()));
    EXPECT_EQ(host.Placement.Asked, std::vector<std::string>{"occupied: COM1 / Is already being used by A"});
    ASSERT_EQ(host.Devices.Devices().size(), 1u);
    EXPECT_EQ(host.Devices.Devices()[0]->CoreDevice().DeviceName, "A");
  }
  {
    SCOPED_TRACE("overwrite with the commands");
    TDeviceHost host;
    TExperimentFiles files(host);
    TExperiment& x = files.Experiment();
    TBlock* block = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    TDevice* old = Add(host, "Old", Holder(host, RS232, -1, 0));
    auto* s = CreateOnNode<TProbeDeviceScript>(x.ExperimentView().AddChild(block->AExpNode, "none"), block);
    s->SetDevice(old);
    // The first Overwrite places A over Old, the second places B over A; with command transfer
    // left on, the command passes along each time.
    host.Placement.Choices = {TOccupiedChoice::Overwrite, TOccupiedChoice::Overwrite};
    ASSERT_TRUE(host.Devices.LoadConfiguration(dcg.string()));
    ASSERT_EQ(host.Devices.Devices().size(), 1u);
    TDevice* b = host.Devices.Devices()[0].get();
    EXPECT_EQ(b->CoreDevice().DeviceName, "B");
    EXPECT_EQ(s->Device, b); // passed from Old to A to B
    EXPECT_EQ(b->Pholderdevice, Holder(host, RS232, -1, 0));
  }
  {
    SCOPED_TRACE("overwrite without the commands");
    TDeviceHost host;
    TExperimentFiles files(host);
    TExperiment& x = files.Experiment();
    TBlock* block = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    TDevice* old = Add(host, "Old", Holder(host, RS232, -1, 0));
    CreateOnNode<TProbeDeviceScript>(x.ExperimentView().AddChild(block->AExpNode, "none"), block)->SetDevice(old);
    // With transfer off, Old's command is deleted along with Old; B is then skipped.
    host.Placement.Choices = {TOccupiedChoice::Overwrite, TOccupiedChoice::Skip};
    host.Placement.Transfer = false;
    ASSERT_TRUE(host.Devices.LoadConfiguration(dcg.string()));
    EXPECT_EQ(block->AExpNode->Count(), 1); // the blank line only
  }
  {
    SCOPED_TRACE("reassign");
    TDeviceHost host;
    host.Placement.Choices = {TOccupiedChoice::Reassign};
    // The first index picks the bus (RS232 first), the second the free address on it; COM1 is held
    // by A.
    host.Placement.ReassignTo = {0, 0}; // the first free serial port: COM2
    ASSERT_TRUE(host.Devices.LoadConfiguration(dcg.string()));
    ASSERT_EQ(host.Devices.Devices().size(), 2u);
    EXPECT_EQ(host.Devices.Devices()[1]->GetDisplayName(), "COM2: B");
  }
  {
    SCOPED_TRACE("missing port, reassignment cancelled");
    TDeviceHost host;
    const fs::path dev = Dir / "com5.dev";
    // Port 4 is COM5, which the three-port serial root does not have, so the reassign dialog is
    // asked.
    std::ofstream(dev, std::ios::binary) << TRecord().Str("VORK Device").Str("VORK 1.5").Raw(SerialDevice("Far", 4).B).B;
    EXPECT_EQ(host.Devices.LoadDeviceFile(dev.string()), nullptr);
    EXPECT_EQ(host.User.Texts(), std::vector<std::string>{"The communication used by this device is not present on "
                                                          "this machine.\r It was at COM5"});
    EXPECT_EQ(host.Placement.Asked, std::vector<std::string>{"reassign"});
    EXPECT_TRUE(host.Devices.IsEmpty());
    // Bus 1 is MBX_GPIB0; addresses 1, 2 and 3 are all free, so the third free one is 3.
    host.Placement.ReassignTo = {1, 2}; // own board 0, third free address: 3
    TDevice* d = host.Devices.LoadDeviceFile(dev.string());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetDisplayName(), "MBX GPIB-Device Address: 3: Far");
  }
  {
    SCOPED_TRACE("reassign without a choice");
    TDeviceHost host;
    // The presenter is built directly to check its bus list and its answer to OK when nothing is
    // chosen.
    TReassignPresenter p(host.User, host.Devices.Tree());
    EXPECT_EQ(p.Buses.size(), 5u); // RS232, MBX_GPIB0, NATIONAL_GPIB0, USB_TMC, TCP_SOCKET
    EXPECT_EQ(p.Buses[0].Caption, "RS232");
    EXPECT_FALSE(p.Buses[4].Enabled()); // no socket to reassign to
    EXPECT_EQ(p.Ok(), nullptr);
    EXPECT_EQ(host.User.Texts(), std::vector<std::string>{"You must choose a communication or press Cancel"});
  }
}

// Without the placement dialogs (the headless runner) a device whose address is missing stays
// in the list with the channel it was read with, so that it can be listed.
TEST_F(DeviceFileTest, WithoutPlacementDialogsAnAbsentDeviceIsKept) {
  TDeviceHost host;
  // With no placement view, nothing asks the user and the device is not put on any holder.
  host.Devices.PlacementView = nullptr;
  const fs::path dev = Dir / "com5.dev";
  std::ofstream(dev, std::ios::binary) << TRecord().Str("VORK Device").Str("VORK 1.5").Raw(SerialDevice("Far", 4).B).B;
  TDevice* d = host.Devices.LoadDeviceFile(dev.string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Pholderdevice, nullptr);
  // The display name comes from the channel read from the file, COM5.
  EXPECT_EQ(d->GetDisplayName(), "COM5: Far");
  EXPECT_TRUE(host.User.Texts().empty());
}

TEST_F(DeviceFileTest, TreeTextsAndGpibSettingsChanges) {
  TDeviceHost host;
  auto& tree = host.Devices.Tree();
  std::vector<std::string> roots;
  for (auto& r : tree.Roots()) roots.push_back(r->Text() + ":" + std::to_string(r->Children.size()));
  // Default tree: three serial ports, 29 addresses on each GPIB board, one USB entry and one
  // socket entry.
  EXPECT_EQ(roots, (std::vector<std::string>{"RS232:3", "MBX_GPIB0:29", "NATIONAL_GPIB0:29", "USB_TMC:1", "TCP_SOCKET:1"}));
  EXPECT_EQ(tree.Roots()[1]->Children[0]->Text(), "GPIB Address 1");
  EXPECT_EQ(tree.Roots()[4]->Children[0]->Text(), "New TCP socket");

  TDevice* d = Add(host, "Src", Holder(host, MBX_GPIB, 0, 12));
  Add(host, "Ser", Holder(host, RS232, -1, 1));
  // Marking the holder as current replaces its "IN USE BY" text with the device's current
  // location.
  d->Pholderdevice->MarkCurrent(true);
  EXPECT_EQ(d->Pholderdevice->Text(), "Current location of Src");

  // Two boards asked for, one there: reported, and the count lowered.
  host.Devices.GpibSettings = {false, 2, 1};
  // The rebuild finds only one MBX board, so it reports the missing board, lowers the count to 1
  // and removes the device that was on the GPIB address.
  host.Devices.RebuildGpibBoards();
  EXPECT_EQ(host.User.Texts(), std::vector<std::string>{"MBX board 1 not found."});
  EXPECT_EQ(host.Devices.GpibSettings.NumberofMBXCards, 1);
  ASSERT_EQ(host.Devices.Devices().size(), 1u); // the GPIB device went
  EXPECT_EQ(host.Devices.Devices()[0]->CoreDevice().DeviceName, "Ser");
  roots.clear();
  for (auto& r : tree.Roots()) roots.push_back(r->Text());
  // After the rebuild, the national GPIB root comes before the MBX root, unlike in the default
  // order above.
  EXPECT_EQ(roots, (std::vector<std::string>{"RS232", "NATIONAL_GPIB0", "MBX_GPIB0", "USB_TMC", "TCP_SOCKET"}));
}

TEST_F(DeviceFileTest, TheReportListsEveryDeviceInOrder) {
  TDeviceHost host;
  TListing none;
  // With an empty device list the report is a single line.
  host.Devices.ListDevices(none, true);
  EXPECT_EQ(none.PlainText(), "No devices\n");

  TDevice* g = Add(host, "Scope", Holder(host, MBX_GPIB, 0, 7));
  g->CoreDevice().SendTerm1 = 10;
  g->CoreDevice().SendTerm2 = 13;
  // Send terminators 10 and 13 are listed as \n and \r, and the read terminator 9 is listed as
  // 0x009.
  g->CoreDevice().ReadTerm1 = 9;
  TDeviceScript* q = g->CoreDevice().NewCommand("WAV?");
  q->Response = std::make_unique<TReadResponse>();
  // Array defaults of 100 points give an ASCII string response with 10 bytes/point in the report.
  q->Response->SetArrayDefaults(100);
  q->Response->ADelimiter = ",";
  g->CoreDevice().NewCommand("*CLS");
  Add(host, "Line", Holder(host, RS232, -1, 0));
  TListing listing;
  host.Devices.ListDevices(listing, true);
  const std::string text = listing.PlainText();
  // The head of the Scope entry, up to the command syntax, is compared exactly; no timeout was
  // set, so the listed 10 seconds is the default.
  EXPECT_EQ(text.substr(0, text.find("\tCommand Syntax:")),
            "\nDevice:\tScope\n\tCommunication Parameters:\n\t\tType:\tMBX GPIB\n\t\tBoard Address:\t0\n"
            "\t\tDevice Address:\t7\n\t\tTime Out:\t10 seconds\n");
  EXPECT_NE(text.find("\t\tEOI: Yes\n"
                      "\t\tFirst character to append to each Send string:\t\\n\n"
                      "\t\tSecond character to append to each Send string:\t\\r\n"
                      "\t\tFirst character to end read:\t0x009\n"
                      "\t\tSecond character to end read:\tNone\n\n\tDevice Commands\n\n"
                      "\t\tCommand: WAV?\n\t\t\tResponse: String\n\t\t\tRead As: ASCII\n"
                      "\t\t\tNumber of Bytes/Point: 10\n\t\t\tNumber of Points: 100\n\t\t\tDelimiter: \",\"\n"
                      "\t\tCommand: *CLS\n\t\t\tResponse: No response.\n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nDevice:\tLine\n\tCommunication Parameters:\n\t\tType:\tRS232\n"), std::string::npos);
  EXPECT_NE(text.find("No device commands"), std::string::npos);
  // The EOI line belongs to GPIB devices only and must not appear after the serial device's
  // heading.
  EXPECT_EQ(text.find("EOI", text.find("Device:\tLine")), std::string::npos); // serial: no EOI line
}

} // namespace
} // namespace vork

namespace vork {
namespace {

// The fuzzers' seeds are good files: each reads without a question and writes back the same.
TEST_F(DeviceFileTest, TheFuzzSeedsAreGoodFiles) {
  // The seeds folder is a path given when the tests are compiled.
  const fs::path seeds = VORK_DEVICE_SEEDS_DIR;
  TDeviceHost host;
  TExperimentFiles files(host);
  ASSERT_TRUE(files.ReadExperimentFile((seeds / "bench.vke").string())) << testing::PrintToString(host.User.Texts());
  EXPECT_EQ(host.Devices.Devices().size(), 5u);
  fs::create_directories(Dir / "a");
  // The seed is the example with devices added, and keeps the example's name.
  ASSERT_TRUE(files.SaveExperimentFile((Dir / "a" / "flow-demo.vke").string()));
  EXPECT_EQ(Bytes(Dir / "a" / "flow-demo.vke"), Bytes(seeds / "bench.vke"));
  host.Devices.ClearAll(false);
  ASSERT_TRUE(host.Devices.LoadConfiguration((seeds / "bench.dcg").string()));
  ASSERT_TRUE(host.Devices.SaveConfiguration((Dir / "bench.dcg").string()));
  EXPECT_EQ(Bytes(Dir / "bench.dcg"), Bytes(seeds / "bench.dcg"));
  TDevice* meter = host.Devices.LoadDeviceFile((seeds / "meter.dev").string());
  ASSERT_EQ(meter, nullptr); // COM1 is taken by the configuration's meter: the scripted Skip
  // Clearing the list frees COM1, so the same device file now loads without a question.
  host.Devices.ClearAll(false);
  meter = host.Devices.LoadDeviceFile((seeds / "meter.dev").string());
  ASSERT_NE(meter, nullptr);
  ASSERT_TRUE(host.Devices.SaveDeviceFile(*meter, (Dir / "meter.dev").string()));
  EXPECT_EQ(Bytes(Dir / "meter.dev"), Bytes(seeds / "meter.dev"));
  // Across all these reads and writes, the user was shown no message.
  EXPECT_TRUE(host.User.Texts().empty());
}

} // namespace
} // namespace vork
