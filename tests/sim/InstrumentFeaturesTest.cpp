// What instrument commands need from a simulated instrument, on the bus and on stream links:
// raw binary values, replies cut short, endless talkers, remote/local state and local lockout,
// unsolicited output, hang-ups, and instruments whose readings follow another's settings.

#include "GpibBus.h"
#include "Instrument.h"
#include "InstrumentServer.h"
#include "InstrumentSet.h"
#include "StreamClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vork::sim {
namespace {

using namespace std::chrono_literals;

// The controller's side of one GPIB query: the message with EOI on its last byte, then the
// reply up to EOI (or as far as the device talks, at most limit bytes).
struct TBusReply {
  std::string Bytes;
  bool Eoi = false;
};

TBusReply Query(TInstrument& dev, const std::string& message, std::size_t limit = 1u << 20) {
  for (std::size_t i = 0; i < message.size(); ++i)
    dev.Receive(static_cast<std::uint8_t>(message[i]), i + 1 == message.size());
  TBusReply reply;
  while (reply.Bytes.size() < limit) {
    auto b = dev.NextByte();
    if (!b)
      break;
    reply.Bytes += static_cast<char>(b->Value);
    if ((reply.Eoi = b->Eoi))
      break;
  }
  return reply;
}

TDeviceDef Device(const std::string& yaml, const std::string& name = "d") {
  return TInstrumentSet::FromText(yaml).Devices().at(name);
}

TEST(InstrumentFeatures, RawBinaryValuesInEveryWidthAndByteOrder) {
  struct {
    const char* Binary;
    const char* Values;
    std::string Bytes;
  } cases[] = {
      {"{size: 1}", "1,255,-1,256", std::string("\x01\xff\xff\x00", 4)},
      {"{size: 2, order: big}", "258,-2", std::string("\x01\x02\xff\xfe", 4)},
      {"{size: 2, order: little}", "258,-2", std::string("\x02\x01\xfe\xff", 4)},
      {"{size: 3, order: big}", "66051", std::string("\x01\x02\x03", 3)},
      {"{size: 3, order: little}", "66051", std::string("\x03\x02\x01", 3)},
      {"{size: 4}", "16909060, -1", std::string("\x01\x02\x03\x04\xff\xff\xff\xff", 8)},
      {"{size: 4, order: little}", "16909060", std::string("\x04\x03\x02\x01", 4)},
      {"{size: 4}", "4294967295", std::string("\xff\xff\xff\xff", 4)},
      {"{size: 2}", "1.6", std::string("\x00\x02", 2)},  // rounded to the nearest integer
      {"{size: 1}", "", ""},
  };
  for (const auto& c : cases) {
    const std::string yaml = std::string("devices: {d: {dialogues: [{q: \"W?\", r: \"") + c.Values +
                             "\", vork: {binary: " + c.Binary + "}}]}}";
    TInstrument dev(Device(yaml));
    const TBusReply reply = Query(dev, "W?");
    EXPECT_EQ(reply.Bytes, c.Bytes) << c.Binary << " " << c.Values; // no terminator after the values
    EXPECT_EQ(reply.Eoi, !c.Bytes.empty()) << c.Binary << " " << c.Values;
  }
  // Values can come from the reply's fields, e.g. a property.
  TInstrument dev(Device(R"(
devices: {d: {dialogues: [{q: "RAW?", r: "{counter:n},{counter:n}", vork: {binary: {size: 2}}}],
              vork: {counters: {n: {start: 511, step: 1}}}}})"));
  EXPECT_EQ(Query(dev, "RAW?").Bytes, std::string("\x01\xff\x02\x00", 4));
}

const char* const kTalkers = R"(
devices:
  d:
    eom:
      GPIB INSTR: {q: "\n", r: "\r\n"}
      ASRL INSTR: {q: "\n", r: "\r\n"}
    dialogues:
      - q: "CUT?"
        r: "12345678"
        vork: {cut: 5}
      - q: "LONGCUT?"
        r: "12"
        vork: {cut: 3}
      - q: "TWICE?"
        r: "AB"
        vork: {repeat: 2}
      - q: "TALK?"
        r: "0123456789"
        vork: {repeat: endless}
      - q: "*IDN?"
        r: "ID"
resources:
  ASRL2::INSTR: {device: d}
)";

TEST(InstrumentFeatures, RepliesCutShortAndTalkersThatDoNotStop) {
  TInstrument dev(Device(kTalkers));
  // Cut: the first bytes of the reply with its terminator, no EOI.
  EXPECT_EQ(Query(dev, "CUT?").Bytes, "12345");
  EXPECT_FALSE(Query(dev, "CUT?").Eoi);
  EXPECT_EQ(Query(dev, "LONGCUT?").Bytes, "12\r");
  const TBusReply twice = Query(dev, "TWICE?");
  EXPECT_EQ(twice.Bytes, "AB\r\nAB\r\n");
  EXPECT_TRUE(twice.Eoi);
  // An endless talker outruns any buffer; a new query or a device clear stops it.
  const TBusReply talk = Query(dev, "TALK?", 120000);
  EXPECT_EQ(talk.Bytes.size(), 120000u);
  EXPECT_FALSE(talk.Eoi);
  EXPECT_EQ(talk.Bytes.substr(119988), "0123456789\r\n");
  EXPECT_EQ(Query(dev, "*IDN?").Bytes, "ID\r\n");
  Query(dev, "TALK?", 10);
  dev.DeviceClear();
  EXPECT_FALSE(dev.NextByte());

  // The same over a serial link: the talker streams as fast as the client reads.
  TInstrumentServer server(TInstrumentSet::FromText(kTalkers));
  auto serial = TStreamClient::Serial(server.SerialPath(2));
  serial.Write("CUT?\n");
  EXPECT_EQ(serial.ReadUntil("\n", 200ms), "12345");
  serial.Write("TALK?\n");
  const std::string streamed = serial.ReadCount(300000, 10s);
  ASSERT_EQ(streamed.size(), 300000u);
  EXPECT_EQ(streamed.substr(0, 12), "0123456789\r\n");
  EXPECT_EQ(streamed.substr(299988), "0123456789\r\n");
}

TEST(InstrumentFeatures, RemoteLocalAndLockoutOnTheBus) {
  const char* const yaml = R"(
devices: {d: {dialogues: [{q: "STATE?", r: "{state}"}]}}
resources: {GPIB0::3::INSTR: {device: d}, GPIB0::4::INSTR: {device: d}}
)";
  TGpibBus bus;
  ASSERT_EQ(TInstrumentSet::FromText(yaml).AttachTo(bus, 0), 2);
  TInstrument& three = *bus.At(3);
  TInstrument& four = *bus.At(4);
  EXPECT_EQ(three.State(), "LOCS");
  bus.Command(0x23); // LAD 3 without REN: stays local
  EXPECT_EQ(three.State(), "LOCS");
  bus.SetRemoteEnable(true);
  EXPECT_EQ(three.State(), "REMS");
  EXPECT_EQ(four.State(), "LOCS");
  bus.Command(0x11); // LLO reaches every device
  EXPECT_EQ(three.State(), "RWLS");
  EXPECT_EQ(four.State(), "LWLS");
  bus.Command(0x01); // GTL to the listener: local, still locked out
  EXPECT_EQ(three.State(), "LWLS");
  bus.Command(0x3F);
  bus.Command(0x24); // LAD 4
  EXPECT_EQ(four.State(), "RWLS");
  bus.SetRemoteEnable(false); // releasing REN ends remote and lockout
  EXPECT_EQ(three.State(), "LOCS");
  EXPECT_EQ(four.State(), "LOCS");
  EXPECT_FALSE(four.LocalLockout());
}

TEST(InstrumentFeatures, RemoteStateByMessageOnAStreamLink) {
  TInstrument dev(Device(R"(
devices:
  d:
    dialogues:
      - {q: "SYST:REM", vork: {mode: remote}}
      - {q: "SYST:RWL", vork: {mode: lockout}}
      - {q: "SYST:LOC", vork: {mode: local}}
      - {q: "STATE?", r: "{state}"}
)"));
  dev.Receive("STATE?\n");
  std::optional<std::chrono::steady_clock::time_point> wake;
  EXPECT_EQ(dev.TakeOutput(100, wake), "LOCS\n");
  for (auto [message, state] : {std::pair{"SYST:REM", "REMS"}, {"SYST:RWL", "RWLS"}, {"SYST:LOC", "LOCS"}}) {
    dev.Receive(std::string(message) + "\nSTATE?\n");
    EXPECT_EQ(dev.TakeOutput(100, wake), std::string(state) + "\n") << message;
  }
}

TEST(InstrumentFeatures, UnsolicitedOutputReachesTheClientUnasked) {
  const char* const yaml = R"(
devices:
  balance:
    dialogues: [{q: "*IDN?", r: "BAL"}]
    vork:
      unsolicited:
        - {text: "READY\n"}                              # once, at power-on
        - {text: "W {counter:w}\n", every: 20, count: 3}
      counters: {w: {start: 1}}
resources:
  TCPIP::127.0.0.1::0::SOCKET: {device: balance}
  ASRL3::INSTR: {device: balance}
)";
  TInstrumentServer server(TInstrumentSet::FromText(yaml));
  // On the socket, output waits for the first client, as a banner does.
  auto tcp = TStreamClient::Tcp(server.TcpPort("TCPIP::127.0.0.1::0::SOCKET"));
  EXPECT_EQ(tcp.ReadUntil("W 3\n", 5s), "READY\nW 1\nW 2\nW 3\n");
  EXPECT_EQ(tcp.ReadUntil("\n", 100ms), ""); // the count is reached
  // Injected bytes go after what waits and before the next reply is asked for.
  auto serial = TStreamClient::Serial(server.SerialPath(3));
  EXPECT_EQ(serial.ReadUntil("W 3\n", 5s), "READY\nW 1\nW 2\nW 3\n");
  server.Instrument("ASRL3::INSTR")->Inject("\x13garbage");
  EXPECT_EQ(serial.ReadCount(8, 5s), "\x13garbage");
  EXPECT_EQ(serial.Query("*IDN?\n", "\n"), "BAL\n");

  // On the bus the unsolicited bytes wait in the output buffer for the next read.
  TInstrument dev(TInstrumentSet::FromText(yaml).Devices().at("balance"));
  EXPECT_EQ(dev.NextByte()->Value, 'R');
}

const char* const kHangUp = R"(
devices:
  d:
    dialogues:
      - {q: "*IDN?", r: "ID"}
      - {q: "BYE", r: "NEVER SENT", vork: {hang_up: true}}
resources:
  TCPIP::127.0.0.1::0::SOCKET: {device: d}
  ASRL1::INSTR: {device: d}
  GPIB0::9::INSTR: {device: d}
)";

TEST(InstrumentFeatures, HangUpDropsTheLine) {
  TInstrumentServer server(TInstrumentSet::FromText(kHangUp));
  // Socket: the connection closes; the next one finds the instrument again.
  {
    auto tcp = TStreamClient::Tcp(server.TcpPort("TCPIP::127.0.0.1::0::SOCKET"));
    tcp.Write("BYE\n");
    EXPECT_TRUE(tcp.WaitClosed(5s));
    auto again = TStreamClient::Tcp(server.TcpPort("TCPIP::127.0.0.1::0::SOCKET"));
    EXPECT_EQ(again.Query("*IDN?\n", "\n"), "ID\n");
    server.Instrument("TCPIP::127.0.0.1::0::SOCKET")->HangUp(); // from the test's side too
    EXPECT_TRUE(again.WaitClosed(5s));
  }
  // Serial: the port goes away, as a pulled USB adapter does.
  const std::string path = server.SerialPath(1);
  auto serial = TStreamClient::Serial(path);
  EXPECT_EQ(serial.Query("*IDN?\n", "\n"), "ID\n");
  serial.Write("BYE\n");
  EXPECT_TRUE(serial.WaitClosed(5s));
  EXPECT_FALSE(TStreamClient::Serial(path).Ok());

  // GPIB: off the bus, no listener takes a byte; back after Reconnect.
  TGpibBus bus;
  const TInstrumentSet set = TInstrumentSet::FromText(kHangUp);
  set.AttachTo(bus, 0);
  bus.Command(0x29); // LAD 9
  EXPECT_EQ(bus.Data('B', false), 1);
  bus.Data('Y', false);
  bus.Data('E', true);
  EXPECT_FALSE(bus.HasListeners());
  EXPECT_EQ(bus.Data('X', true), 0);
  bus.At(9)->Reconnect();
  EXPECT_TRUE(bus.HasListeners());
}

const char* const kLinkedLab = R"(
devices:
  source:
    properties:
      voltage:
        default: 0
        getter: {q: "VOLT?", r: "{}"}
        setter: {q: "VOLT {}", r: "OK"}
        specs: {type: float}
  meter:
    dialogues:
      - {q: "I?", r: "{link:i:.6e}"}
      - {q: "D?", r: "{link:d:.6e}"}
      - {q: "L?", r: "{link:l}"}
      - {q: "N?", r: "{link:n}"}
    vork:
      noise: {small: {mean: 0, sd: 0.001}}
      links:
        i: {source: "ASRL1::INSTR", property: voltage, model: resistor, ohms: 200}
        d: {source: "ASRL1::INSTR", property: voltage, model: diode, is: 1.0e-12, n: 2}
        l: {source: "ASRL1::INSTR", property: voltage, gain: 2, offset: -1}
        n: {source: "ASRL1::INSTR", property: voltage, noise: small}
resources:
  ASRL1::INSTR: {device: source}
  GPIB0::22::INSTR: {device: meter}
  GPIB0::23::INSTR:
    device: meter
    vork:
      links:
        i: {source: "ASRL1::INSTR", property: voltage, model: resistor, ohms: 50}
)";

TEST(InstrumentFeatures, ReadingsFollowTheSourceThroughTheirModel) {
  const TInstrumentSet set = TInstrumentSet::FromText(kLinkedLab);
  const TInstruments lab = set.Instantiate();
  TInstrument& source = *lab.at("ASRL1::INSTR");
  TInstrument& meter = *lab.at("GPIB0::22::INSTR");
  TInstrument& lowOhm = *lab.at("GPIB0::23::INSTR"); // the resource's own link wins
  std::optional<std::chrono::steady_clock::time_point> wake;
  double previousDiode = -1;
  for (double volts : {0.0, 0.2, 0.4, 0.6, 0.8}) {
    source.Receive("VOLT " + std::to_string(volts) + "\n");
    EXPECT_EQ(source.TakeOutput(100, wake), "OK\n");
    const auto read = [&](TInstrument& m, const char* q) {
      return std::stod(Query(m, q).Bytes);
    };
    EXPECT_NEAR(read(meter, "I?"), volts / 200, 1e-9) << volts;
    EXPECT_NEAR(read(lowOhm, "I?"), volts / 50, 1e-9) << volts;
    EXPECT_NEAR(read(meter, "L?"), 2 * volts - 1, 1e-12) << volts;
    const double diode = read(meter, "D?");
    EXPECT_NEAR(diode, 1e-12 * std::expm1(volts / (2 * 0.025852)), 1e-6 * diode + 1e-18) << volts;
    EXPECT_GT(diode, previousDiode);
    previousDiode = diode;
    EXPECT_NEAR(read(meter, "N?"), volts, 0.01) << volts;
  }
  // Shared with a bus, the same instruments answer there.
  TGpibBus bus;
  EXPECT_EQ(set.AttachTo(bus, 0, lab), 2);
  EXPECT_EQ(bus.At(22).get(), &meter);
}

TEST(InstrumentFeatures, AMessageWithoutEndDoesNotGrowWithoutBound) {
  TDeviceDef def = Device("devices: {d: {error: ERR}}");
  def.QueryTerm = "\r\n";
  TInstrument serial(def);
  const std::string chunk(1 << 16, 'x');
  for (int i = 0; i < 40; ++i) // 2.5 MB, no terminator
    serial.Receive(chunk);
  EXPECT_LE(serial.Pending().size(), 1u << 20);
  serial.Receive("\r\n"); // the terminator still ends it
  EXPECT_EQ(serial.Pending(), "");
  std::optional<std::chrono::steady_clock::time_point> wake;
  EXPECT_EQ(serial.TakeOutput(100, wake), "ERR\n");
}

TEST(InstrumentFeatures, BadLinksAreRefusedWhenTheFileIsRead) {
  const std::string head = R"(
devices:
  s: {properties: {v: {default: 1, getter: {q: "V?", r: "{}"}}}}
  m:
    vork: {noise: {n: {sd: 1}}}
resources:
  GPIB0::1::INSTR: {device: s}
)";
  const struct {
    const char* Resources;
    const char* Message;
  } cases[] = {
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {source: 'GPIB0::9::INSTR', property: v}}}}", "unknown resource"},
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {source: 'GPIB0::1::INSTR', property: w}}}}", "has no property w"},
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {source: 'GPIB0::1::INSTR', property: v, model: lamp}}}}", "unknown model"},
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {source: 'GPIB0::1::INSTR', property: v, model: diode, ohms: 5}}}}", "no parameter ohms"},
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {source: 'GPIB0::1::INSTR', property: v, model: resistor, ohms: 0}}}}", "0 ohms"},
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {source: 'GPIB0::1::INSTR', property: v, noise: z}}}}", "unknown noise"},
      {"GPIB0::2::INSTR: {device: m, vork: {links: {x: {property: v}}}}", "no source"},
      {"GPIB0::2::INSTR: {device: s, vork: {links: {x: {source: 'GPIB0::2::INSTR', property: v}}}}", "cycle"},
      {"GPIB0::2::INSTR: {device: s, vork: {links: {x: {source: 'GPIB0::3::INSTR', property: v}}}}\n"
       "  GPIB0::3::INSTR: {device: s, vork: {links: {x: {source: 'GPIB0::2::INSTR', property: v}}}}", "cycle"},
      {"GPIB0::1::INSTR: {device: s}", "named twice"},
  };
  for (const auto& c : cases) {
    try {
      TInstrumentSet::FromText(head + "  " + c.Resources + "\n");
      ADD_FAILURE() << "accepted: " << c.Resources;
    } catch (const ESimConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
  const char* const badKeys[] = {
      "devices: {d: {dialogues: [{q: A, vork: {binary: {size: 5}}}]}}",
      "devices: {d: {dialogues: [{q: A, vork: {binary: {order: middle}}}]}}",
      "devices: {d: {dialogues: [{q: A, vork: {repeat: -1}}]}}",
      "devices: {d: {dialogues: [{q: A, vork: {mode: sleepy}}]}}",
      "devices: {d: {vork: {unsolicited: {text: A, every: -5}}}}",
      "resources: {\"TCPIP::127.0.0.1::70000::SOCKET\": {device: d}}",
      "resources: {\"TCPIP::::5025::SOCKET\": {device: d}}",
  };
  for (const char* text : badKeys)
    EXPECT_THROW(TInstrumentSet::FromText(text), ESimConfigError) << text;
}

} // namespace
} // namespace vork::sim
