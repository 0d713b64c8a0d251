// The Read command against simulated instruments on a loopback socket and on a serial
// pseudo-terminal: a query followed by a Read into a float, into an integer array of many
// values, binary words of 1, 2 and 4 bytes in both byte orders, a reply cut short, garbage
// around the numbers, a 488.2 block, a silent instrument, Stop during a read; the count and
// byte-count faults; texts, traces and the record (refused when broken).

#include "DeviceTestKit.h"
#include "InstrumentServer.h"
#include "Instrument.h"

#include "base/Errors.h"
#include "communication/Communication.h"
#include "communication/SerialPortTable.h"
#include "communication/StopSignal.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "devices/ReadResponse.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "response/ReadData.h"
#include "run/RunController.h"
#include "scripts/ReadScript.h"
#include "scripts/SendScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

namespace vork {
namespace {

using namespace std::chrono_literals;

// 300 comma-separated integers 0..299 for the many-values read.
std::string ManyValues() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += (i ? "," : "") + std::to_string(i * 3 - 100);
  return text;
}

std::string Instruments() {
  return R"(
spec: "1.1"
devices:
  meter:
    eom:
      TCPIP SOCKET: {q: "\n", r: "\n"}
      ASRL INSTR: {q: "\n", r: "\n"}
    dialogues:
      - {q: "VAL?", r: "+1.2345D-03"}
      - {q: "LIST?", r: "1;2;;3"}
      - {q: "MANY?", r: ")" + ManyValues() + R"("}
      - {q: "GARB?", r: "V=+12.5V, x, -3ohm, abc, 7e1"}
      - {q: "B1?", r: "1,2,255,128", vork: {binary: {size: 1}}}
      - {q: "B2BIG?", r: "258,-2,1000,7", vork: {binary: {size: 2, order: big}}}
      - {q: "B2LIT?", r: "258,-2,1000,7", vork: {binary: {size: 2, order: little}}}
      - {q: "B4BIG?", r: "70000,-1,16909060,5", vork: {binary: {size: 4, order: big}}}
      - {q: "B4LIT?", r: "70000,-1,16909060,5", vork: {binary: {size: 4, order: little}}}
      - {q: "SHORT?", r: "1,2,3", vork: {binary: {size: 4, order: big}, cut: 10}}
      - {q: "WAVE?", vork: {block: {size: 300, pattern: ramp}}}
      - {q: "IDN?", r: "VORK,METER,1"}
      - {q: "MUTE?"}
      - {q: "PARTIAL?", r: "+1.234567e-06", vork: {cut: 6}}
      - {q: "SIGN?", r: "level +x"}
resources:
  TCPIP::127.0.0.1::5025::SOCKET: {device: meter}
  ASRL1::INSTR: {device: meter}
)";
}

constexpr const char* kSocket = "TCPIP::127.0.0.1::5025::SOCKET";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The two channel kinds every case runs on.
enum class TLink { Socket, Serial };

class ReadScriptTest : public ::testing::TestWithParam<TLink> {
protected:
  ReadScriptTest() : Server(sim::TInstrumentSet::FromText(Instruments()), sim::TServerOptions{.AnyFreePort = true}) {
    TSerialPortTable::Instance().SetPath(0, Server.SerialPath(1)); // ASRL1 is COM1
    TStopSignal::Run().Clear(); // the Stop of an earlier run would end every transfer
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    Meter = Host.Devices.NewDevice();
    Meter->CoreDevice().DeviceName = "Meter";
    Meter->MoveToHolder(Holder());
    Meter->Communication()->SetTimeout(1000000);
    Meter->CoreDevice().SendTerm1 = '\n';
    Meter->CoreDevice().ReadTerm1 = '\n';
  }
  ~ReadScriptTest() override { TSerialPortTable::Instance().SetPath(0, ""); }

  THolderDevice* Holder() {
    if (GetParam() == TLink::Socket) return Host.Devices.Tree().SocketHolder("127.0.0.1", Server.TcpPort(kSocket));
    for (auto& child : Host.Devices.Tree().FindRoot(RS232, 0)->Children)
      if (child->Number == 0) return child.get();
    return nullptr;
  }

  TDataSingle* Single(const char* name, TExpAttType type, const char* initial = "0") {
    auto* d = static_cast<TDataSingle*>(Files.Experiment().DataSingleList->CreateNamed(B, type, 1, name));
    d->SetInitialValue(initial);
    return d;
  }
  TDataArray* Array(const char* name, TExpAttType type, std::int32_t size, const char* initial = "-7") {
    auto* d = static_cast<TDataArray*>(Files.Experiment().DataArrayList->CreateNamed(B, type, size, name));
    d->SetInitialValue(initial);
    return d;
  }

  void Query(const std::string& text) {
    static_cast<TSendScript*>(B->AddScript(SEND))->SetSend(Meter, text, true, nullptr, ntSTANDARD, 1, false);
  }
  // A Read of variable as the response describes it.
  TReadScript* Read(TData* variable, const TReadResponse& response, bool clean = true, bool whitespace = true) {
    auto* read = static_cast<TReadScript*>(B->AddScript(READ));
    read->SetRead(Meter, variable, response, clean, whitespace);
    return read;
  }
  static TReadResponse Ascii(std::int32_t bytes, std::int32_t points = 1, const char* delimiter = ";") {
    TReadResponse r;
    r.SetSingleDefaults();
    r.ABytesPerPoint = bytes;
    r.ANumPoints = points;
    r.ADelimiter = delimiter;
    return r;
  }
  static TReadResponse Binary(std::int32_t bytes, std::int32_t points, bool leftToRight, bool block = false) {
    TReadResponse r = Ascii(bytes, points);
    r.AReadType = rtBINARY;
    r.ALeftToRight = leftToRight ? 1 : 0;
    r.ABlockHeader = block;
    return r;
  }

  // Runs the experiment through the runner; its outcome and message.
  std::pair<TRunOutcome, std::string> RunIt() {
    Run.SetExperiment(&Files.Experiment());
    Run.StartButtonClick();
    EXPECT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
    return {Run.LastOutcome(), Run.LastMessage()};
  }
  void RunComplete() {
    const auto [outcome, message] = RunIt();
    ASSERT_EQ(outcome, TRunOutcome::Complete) << message;
  }
  static std::vector<std::string> Elements(TDataArray* a, std::int32_t n) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < n; ++i) out.push_back(a->ValueArray().GetAsString(i));
    return out;
  }

  sim::TInstrumentServer Server;
  test::TDeviceHost Host;
  TExperimentFiles Files{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
  TDevice* Meter = nullptr;
};

TEST_P(ReadScriptTest, TextRepliesIntoSingleValuesAndArrays) {
  TDataSingle* cleaned = Single("cleaned", eatFLOAT);
  TDataSingle* raw = Single("raw", eatFLOAT);
  TDataArray* list = Array("list", eatINTEGER, 4);
  TDataArray* many = Array("many", eatINTEGER, 400);
  TDataArray* garbage = Array("garbage", eatFLOAT, 6, "-7.25");
  TDataSingle* id = Single("id", eatSTRING);
  Query("VAL?");
  Read(cleaned, Ascii(100));
  Query("VAL?");
  Read(raw, Ascii(100), false);
  Query("LIST?");
  Read(list, Ascii(10, 4));
  Query("MANY?");
  Read(many, Ascii(8, 300, ","));
  Query("GARB?");
  Read(garbage, Ascii(10, 6, ","));
  Query("IDN?");
  Read(id, Ascii(100));
  RunComplete();
  EXPECT_FLOAT_EQ(std::stof(cleaned->Value().GetAsString()), 1.2345e-3f);
  // Without the D-to-E option the D ends the number.
  EXPECT_FLOAT_EQ(std::stof(raw->Value().GetAsString()), 1.2345f);
  // The empty field uses no element; the fourth keeps its value.
  EXPECT_EQ(Elements(list, 4), (std::vector<std::string>{"1", "2", "3", "-7"}));
  const std::vector<std::string> got = Elements(many, 301);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], std::to_string(i * 3 - 100)) << i;
  EXPECT_EQ(got[300], "-7");
  // Tokens without a number are skipped; the numbers are cut out of what surrounds them.
  std::vector<std::string> numbers;
  for (std::int32_t i = 0; i < 4; ++i) numbers.push_back(garbage->ValueArray().GetFormattedString(ntFIXED, 2, i));
  EXPECT_EQ(numbers, (std::vector<std::string>{"12.50", "-3.00", "70.00", "-7.25"}));
  EXPECT_EQ(id->Value().GetAsString(), "VORK,METER,1");
}

TEST_P(ReadScriptTest, BinaryWordsInBothByteOrders) {
  struct Case {
    const char* Query;
    std::int32_t Bytes;
    bool LeftToRight;
    std::vector<std::string> Expected;
  };
  // Left to right: the first byte is the least significant. No sign extension.
  const Case cases[] = {
      {"B1?", 1, true, {"1", "2", "255", "128"}},
      {"B2BIG?", 2, false, {"258", "65534", "1000", "7"}},
      {"B2LIT?", 2, true, {"258", "65534", "1000", "7"}},
      {"B2BIG?", 2, true, {"513", "65279", "59395", "1792"}},
      {"B4BIG?", 4, false, {"70000", "-1", "16909060", "5"}},
      {"B4LIT?", 4, true, {"70000", "-1", "16909060", "5"}},
  };
  std::vector<TDataArray*> arrays;
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "b" + std::to_string(k++);
    arrays.push_back(Array(name.c_str(), eatINTEGER, 4));
    Query(c.Query);
    Read(arrays.back(), Binary(c.Bytes, 4, c.LeftToRight));
  }
  RunComplete();
  for (std::size_t i = 0; i < arrays.size(); ++i)
    EXPECT_EQ(Elements(arrays[i], 4), cases[i].Expected) << cases[i].Query << " " << cases[i].LeftToRight;
}

TEST_P(ReadScriptTest, BlockHeaderIsNotConvertedAsData) {
  TDataArray* wave = Array("wave", eatINTEGER, 300);
  TDataArray* rawWave = Array("rawWave", eatINTEGER, 4);
  TDataSingle* after = Single("after", eatSTRING);
  Query("WAVE?");
  Read(wave, Binary(1, 300, true, true));
  // The block's terminator went with it: the next text read gets the next answer.
  Query("IDN?");
  Read(after, Ascii(100));
  // Without the option the header's bytes are data: "#3300" as the first values.
  Query("WAVE?");
  Read(rawWave, Binary(1, 4, true));
  RunComplete();
  const std::vector<std::string> got = Elements(wave, 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], std::to_string(i & 0xff)) << i;
  EXPECT_EQ(Elements(rawWave, 4), (std::vector<std::string>{"35", "51", "51", "48"}));
  EXPECT_EQ(after->Value().GetAsString(), "VORK,METER,1");
}

TEST_P(ReadScriptTest, ShortRepliesConvertOnlyWholeValues) {
  // Ten bytes of three 4-byte words arrive, then nothing: two whole values, and the third
  // element keeps what it held rather than a made-up value.
  TDataArray* counted = Array("counted", eatINTEGER, 3, "-7");
  TDataSingle* bytes = Single("bytes", eatINTEGER);
  TDataArray* strict = Array("strict", eatINTEGER, 3, "-7");
  Meter->Communication()->SetTimeout(200000);
  Query("SHORT?");
  TReadResponse withCount = Binary(4, 3, false);
  withCount.SetDataStoreByteCount(bytes);
  Read(counted, withCount);
  Query("SHORT?");
  Read(strict, Binary(4, 3, false));
  RunComplete();
  EXPECT_EQ(bytes->Value().GetAsString(), "10");
  EXPECT_EQ(Elements(counted, 3), (std::vector<std::string>{"1", "2", "-7"}));
  EXPECT_EQ(Elements(strict, 3), (std::vector<std::string>{"1", "2", "-7"}));
  // A text answer cut short before its terminator is a time-out: an error without a
  // byte-count variable; with one the count is kept and the value converted.
  TDataSingle* partial = Single("partial", eatFLOAT, "5");
  TDataSingle* partialBytes = Single("partialBytes", eatINTEGER);
  for (TScript* script : B->ScriptsInOrder()) B->DeleteScript(script);
  Query("PARTIAL?");
  TReadResponse keep = Ascii(100);
  keep.SetDataStoreByteCount(partialBytes);
  Read(partial, keep);
  Query("PARTIAL?");
  Read(partial, Ascii(100));
  const auto [outcome, message] = RunIt();
  EXPECT_EQ(outcome, TRunOutcome::Error);
  EXPECT_EQ(message, "Read error: Number of bytes to read 100 Number of bytes read 6");
  EXPECT_EQ(partialBytes->Value().GetAsString(), "6");
  EXPECT_FLOAT_EQ(std::stof(partial->Value().GetAsString()), 1.234f);
}

TEST_P(ReadScriptTest, CountReadOnceEvenWhenItIsAlsoTheByteCount) {
  // n is both the number of values and the byte-count variable: 4 values of 4 bytes come,
  // n becomes 16, and the conversion must still take 4 values from 16 bytes.
  TDataSingle* n = Single("n", eatINTEGER, "4");
  TDataArray* words = Array("words", eatINTEGER, 100, "-7");
  Query("B4BIG?");
  TReadResponse r = Binary(4, 0, false);
  r.SetDataNumPoints(n);
  r.SetDataStoreByteCount(n);
  Read(words, r);
  RunComplete();
  EXPECT_EQ(n->Value().GetAsString(), "16");
  const std::vector<std::string> got = Elements(words, 16);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
            (std::vector<std::string>{"70000", "-1", "16909060", "5"}));
  for (std::size_t i = 4; i < got.size(); ++i) EXPECT_EQ(got[i], "-7") << i;
}

TEST_P(ReadScriptTest, RunTimeErrors) {
  struct Case {
    const char* Name;
    std::function<void()> Build;
    std::string Message;
  };
  const Case cases[] = {
      {"silent instrument",
       [&] {
         Meter->Communication()->SetTimeout(150000);
         Query("MUTE?");
         Read(Single("f", eatFLOAT), Ascii(100));
       },
       "Read error: Number of bytes to read 100 Number of bytes read 0"},
      {"count variable 0",
       [&] {
         TReadResponse r = Ascii(10, 0);
         r.SetDataNumPoints(Single("zero", eatINTEGER, "0"));
         Read(Array("a0", eatINTEGER, 5), r);
       },
       "Number of values to read 0 is invalid"},
      {"count above the size",
       [&] {
         TReadResponse r = Ascii(10, 0);
         r.SetDataNumPoints(Single("big", eatINTEGER, "6"));
         Read(Array("a1", eatINTEGER, 5), r);
       },
       "The number of points to read 6 exceeds the size of the variable a1 size 5"},
      // points x bytes per value past 32 bits: refused, not wrapped into a small buffer.
      {"byte count overflow", [&] { Read(Array("a2", eatINTEGER, 10), Ascii(300000000, 10)); },
       "Number of values to read 10 is invalid"},
      {"value the variable cannot take",
       [&] {
         Query("SIGN?");
         Read(Single("i", eatINTEGER), Ascii(100));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TScript* script : B->ScriptsInOrder()) B->DeleteScript(script);
    c.Build();
    const auto [outcome, message] = RunIt();
    EXPECT_EQ(outcome, TRunOutcome::Error);
    if (!c.Message.empty())
      EXPECT_EQ(message, c.Message);
    else
      EXPECT_EQ(message.rfind("Bytes read: 9 i read error: ", 0), 0u) << message;
  }
}

TEST_P(ReadScriptTest, StopEndsAWaitingRead) {
  Meter->Communication()->SetTimeout(0); // no limit: only Stop ends the wait
  Query("MUTE?");
  Read(Single("f", eatFLOAT), Ascii(100));
  Run.SetExperiment(&Files.Experiment());
  Run.StartButtonClick();
  ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return Run.Busy(); }, 5s));
  Run.StopButtonClick();
  EXPECT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 10s));
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Aborted) << Run.LastMessage();
}

INSTANTIATE_TEST_SUITE_P(Channels, ReadScriptTest, ::testing::Values(TLink::Socket, TLink::Serial),
                         [](const auto& param) { return param.param == TLink::Socket ? "Socket" : "Serial"; });

// ---------------------------------------------------------------------------------------
// Texts, traces and records, without a run.

using ReadScriptRecordTest = ReadScriptTest;

std::string RecordOf(TScript& script, const std::string& name) {
  const std::string path = ::testing::TempDir() + "/" + name;
  {
    TWriteFile writer(path);
    script.WriteScript(writer);
    writer.Commit();
  }
  return Bytes(path);
}

TEST_P(ReadScriptRecordTest, TextsListingAndTrace) {
  TDataArray* a = Array("A", eatFLOAT, 100);
  TDataSingle* n = Single("N", eatINTEGER, "3");
  TDataSingle* f = Single("F", eatFLOAT);
  TReadScript* constant = Read(a, Ascii(10, 100));
  EXPECT_EQ(constant->GetText(), "Meter: Read ASCII(A,100)");
  TReadResponse counted = Binary(2, 0, false);
  counted.SetDataNumPoints(n);
  TReadScript* variable = Read(a, counted);
  EXPECT_EQ(variable->GetText(), "Meter: Read Binary(A,N)");
  TListing listing;
  variable->AddListing(listing);
  ASSERT_EQ(listing.Lines().size(), 2u);
  EXPECT_EQ(listing.Lines()[1].Text,
            "\t\tReading as Binary, 2 bytes//N. Read bytes from right to left  to convert to values.");
  TReadScript* single = Read(f, Ascii(100));
  EXPECT_EQ(single->GetText(), "Meter: Read ASCII(F)");
  // The data variable takes any type; the count variables only integers.
  EXPECT_TRUE(variable->CanAcceptType(variable->Pvariable.get(), eatSTRING));
  EXPECT_FALSE(variable->CanAcceptType(static_cast<TReadDataArray&>(*variable->Preaddata).PDataNumPoints.get(),
                                       eatFLOAT));
  EXPECT_TRUE(variable->WritesVariable(variable->Pvariable.get()));

  // The traced twin reads the same and says where from.
  auto* ask = static_cast<TSendScript*>(B->AddScript(SEND));
  ask->SetSend(Meter, "VAL?", true, nullptr, ntSTANDARD, 1, false);
  TReadScript* traced = Read(f, Ascii(100));
  ASSERT_TRUE(ask->SetUpForRun());
  ASSERT_TRUE(traced->SetUpForRun());
  std::vector<std::string> lines;
  ask->Execute();
  traced->ExecuteLogged(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Reading from Meter");
  EXPECT_FLOAT_EQ(std::stof(f->Value().GetAsString()), 1.2345e-3f);
  traced->SetCommentedOut(true);
  lines.clear();
  traced->ExecuteLogged(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Comment(Meter: Read ASCII(F))"});
}

TEST_P(ReadScriptRecordTest, RecordsRoundTripAndBrokenOnesAreReadErrors) {
  TDataArray* a = Array("A", eatINTEGER, 20);
  TDataSingle* bytes = Single("bytes", eatINTEGER);
  TReadResponse r = Binary(2, 12, false, true);
  r.SetDataStoreByteCount(bytes);
  TReadScript* read = Read(a, r, false, true);
  const std::string good = RecordOf(*read, "read-good.bin");
  // Array byte, the array reference (id, index record), byte-count flag and reference, then
  // the read data: bytes per value, byte order (bit 2: block header), read type, delimiter,
  // count flag, count; the two options; the common record.
  auto load = [&](const std::string& bytesIn, int version) {
    TReadFile reader = TReadFile::FromBytes(bytesIn);
    reader.Version = version;
    auto* loaded = static_cast<TReadScript*>(B->AddScript(READ));
    try {
      loaded->ReadScript(reader);
    } catch (...) {
      loaded->Destroy();
      throw;
    }
    EXPECT_TRUE(reader.AtEnd());
    return loaded;
  };
  TReadScript* back = load(good, VORKVersion.CurrentVersion());
  ASSERT_NE(back->Preaddata, nullptr);
  EXPECT_TRUE(back->Preaddata->IsArray());
  EXPECT_EQ(back->Preaddata->ABytesPerPoint, 2);
  EXPECT_EQ(back->Preaddata->ALeftToRight, 0);
  EXPECT_TRUE(back->Preaddata->ABlockHeader);
  EXPECT_EQ(static_cast<TReadDataArray&>(*back->Preaddata).ANumPoints, 12);
  EXPECT_NE(back->Preadcountvar, nullptr);
  EXPECT_FALSE(back->DoCleanString);
  back->Destroy();

  // Read data starts after: array byte, reference (Int32 id + index record), count flag +
  // Int32 id. Find it by its known bytes instead of counting the reference records.
  const std::string recipe = std::string("\x02\0\0\0", 4) + '\x02' + std::string("\x01\0\0\0", 4);
  const std::size_t at = good.find(recipe);
  ASSERT_NE(at, std::string::npos);
  // A command without the block header keeps the byte it always had.
  TReadScript* plainRead = Read(a, Binary(2, 12, true));
  const std::string plain = RecordOf(*plainRead, "read-plain.bin");
  EXPECT_NE(plain.find(std::string("\x02\0\0\0", 4) + '\x01' + std::string("\x01\0\0\0", 4)), std::string::npos);

  {
    // Version 4 files have neither option byte: both are set.
    std::string old = good;
    old.erase(old.size() - 5 - 2, 2);
    old.resize(old.size() - 1); // nor the commented-out byte
    TReadScript* o = load(old, 4);
    EXPECT_TRUE(o->DoCleanString);
    EXPECT_TRUE(o->WSDelimiter);
    o->Destroy();
  }
  const std::size_t bytesAt = at, orderAt = at + 4, typeAt = at + 5;
  struct Case {
    const char* Name;
    std::function<void(std::string&)> Break;
  };
  const Case cases[] = {
      {"array byte 2", [](std::string& s) { s[0] = 2; }},
      {"bytes per value 0", [&](std::string& s) { s[bytesAt] = 0; }},
      {"bytes per value -1", [&](std::string& s) { s.replace(bytesAt, 4, "\xff\xff\xff\xff"); }},
      {"binary bytes per value 5", [&](std::string& s) { s[bytesAt] = 5; }},
      {"order byte 4", [&](std::string& s) { s[orderAt] = 4; }},
      {"read type 2", [&](std::string& s) { s[typeAt] = 2; }},
      {"cut short", [](std::string& s) { s.resize(s.size() - 1); }},
  };
  for (const Case& c : cases) {
    std::string broken = good;
    c.Break(broken);
    EXPECT_THROW(load(broken, VORKVersion.CurrentVersion()), EReadError) << c.Name;
  }
  // A text array whose delimiter is empty and one whose count is 0.
  TReadScript* text = Read(a, Ascii(10, 5, ","));
  const std::string textGood = RecordOf(*text, "read-text.bin");
  // String "," (Int32 length with its zero, the text, the zero), count flag, Int32 count.
  const std::size_t delimiterAt = textGood.find(std::string("\x02\0\0\0,\0", 6));
  ASSERT_NE(delimiterAt, std::string::npos);
  ASSERT_EQ(textGood.substr(delimiterAt + 6, 5), std::string("\0\x05\0\0\0", 5));
  std::string emptyDelimiter = textGood;
  emptyDelimiter.replace(delimiterAt, 6, std::string("\x01\0\0\0\0", 5));
  EXPECT_THROW(load(emptyDelimiter, VORKVersion.CurrentVersion()), EReadError);
  std::string zeroCount = textGood;
  zeroCount[delimiterAt + 7] = 0;
  EXPECT_THROW(load(zeroCount, VORKVersion.CurrentVersion()), EReadError);
}

TEST_P(ReadScriptRecordTest, ExperimentFileLoadsSavesByteForByteAndRuns) {
  TDataArray* a = Array("A", eatINTEGER, 4);
  TDataSingle* n = Single("N", eatINTEGER, "4");
  TDataSingle* count = Single("count", eatINTEGER);
  Query("LIST?");
  TReadResponse r = Ascii(10, 0);
  r.SetDataNumPoints(n);
  r.SetDataStoreByteCount(count);
  Read(a, r);
  const std::string path = ::testing::TempDir() + "/read.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  const std::string first = Bytes(path);
  ASSERT_TRUE(Files.ReadExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  ASSERT_TRUE(Files.SaveExperimentFile(path)) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Bytes(path), first);
  B = Files.Experiment().Blocks().front();
  std::vector<std::string> texts;
  for (TScript* s : B->ScriptsInOrder()) texts.push_back(s->GetText());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "Meter: Read ASCII(A,N)");
  RunComplete();
}

INSTANTIATE_TEST_SUITE_P(Socket, ReadScriptRecordTest, ::testing::Values(TLink::Socket));

} // namespace
} // namespace vork
