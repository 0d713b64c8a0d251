// Instruments served on pseudo-terminals and loopback sockets: each interface's terminators,
// replies after a delay, several clients, ports, and a prompt stop.

#include "Instrument.h"
#include "InstrumentServer.h"
#include "InstrumentSet.h"
#include "StreamClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <system_error>

namespace vork::sim {
namespace {

using namespace std::chrono_literals;

const char* const kLab = R"(
spec: "1.1"
devices:
  meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
      ASRL INSTR: {q: "\r", r: "\r\n"}
      TCPIP SOCKET: {q: "\n", r: "\n"}
    error: ERR
    dialogues:
      - q: "*IDN?"
        r: "VORK,METER,1,1"
      - q: "SLOW?"
        r: "LATE"
        vork: {delay: 300}
      - q: "GATE?"
        r: "30 S LATER"
        vork: {delay: 30000}
    properties:
      range:
        default: 10
        getter: {q: "RANGE?", r: "{:.1f}"}
        setter: {q: "RANGE {}", r: "OK"}
        specs: {type: float, min: 0, max: 100}
  plain:
    dialogues:
      - q: "PING"
        r: "PONG"
resources:
  GPIB0::3::INSTR: {device: meter}
  ASRL1::INSTR: {device: meter}
  ASRL4::INSTR: {device: plain}
  TCPIP::127.0.0.1::0::SOCKET: {device: meter}
  TCPIP0::localhost::0::SOCKET: {device: plain}
)";

TInstrumentServer Serve() { return TInstrumentServer(TInstrumentSet::FromText(kLab)); }

// Four of the five resources in kLab are served here: the three ASRL and TCPIP ones plus a second
// socket, while GPIB0::3 gets neither a pseudo-terminal nor a port, so SerialPath(2) is empty and
// its TcpPort is -1.
TEST(InstrumentServer, ServesSerialAndSocketResourcesWithTheirOwnTerminators) {
  auto server = std::make_unique<TInstrumentServer>(TInstrumentSet::FromText(kLab));
  ASSERT_EQ(server->Served().size(), 4u);
  EXPECT_EQ(server->SerialPath(1).rfind("/dev/pts/", 0), 0u) << server->SerialPath(1);
  EXPECT_NE(server->SerialPath(1), server->SerialPath(4));
  EXPECT_EQ(server->SerialPath(2), "");
  EXPECT_GT(server->TcpPort("TCPIP::127.0.0.1::0::SOCKET"), 0);
  EXPECT_EQ(server->TcpPort("GPIB0::3::INSTR"), -1);

  // Every client in the array is opened before the loop runs, so several links stay open on one
  // server at once. The second case sets range on the ASRL1 instrument only, which is why the
  // socket meter still answers the default "10.0".
  struct TCase {
    const char* What;
    TStreamClient Client;
    std::string Query, Reply, Term;
  };
  TCase cases[] = {
      {"serial, ASRL terminators", TStreamClient::Serial(server->SerialPath(1)), "*IDN?\r", "VORK,METER,1,1\r\n", "\r\n"},
      {"serial, setter then getter", TStreamClient::Serial(server->SerialPath(1)), "RANGE 2.5\r", "OK\r\n", "\r\n"},
      {"serial, default terminators", TStreamClient::Serial(server->SerialPath(4)), "PING\n", "PONG\n", "\n"},
      {"socket, TCPIP SOCKET terminators", TStreamClient::Tcp(server->TcpPort("TCPIP::127.0.0.1::0::SOCKET")), "RANGE?\n", "10.0\n", "\n"},
      {"socket, error reply", TStreamClient::Tcp(server->TcpPort("TCPIP::127.0.0.1::0::SOCKET")), "NOPE?\n", "ERR\n", "\n"},
      {"socket, default terminators", TStreamClient::Tcp(server->TcpPort("TCPIP0::localhost::0::SOCKET")), "PING\n", "PONG\n", "\n"},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(c.Client.Ok()) << c.What;
    EXPECT_EQ(c.Client.Query(c.Query, c.Term), c.Reply) << c.What;
  }
  EXPECT_EQ(server->Instrument("ASRL1::INSTR")->Property("range"), "2.5");
  // A message split over several writes is one message; the GPIB instrument is another object.
  auto serial = TStreamClient::Serial(server->SerialPath(1));
  // The instrument buffers bytes until the ASRL query terminator "\r". So "RAN", "GE?" and then
  // "\r" make one RANGE? query.
  serial.Write("RAN");
  serial.Write("GE?");
  EXPECT_EQ(serial.Query("\r", "\r\n"), "2.5\r\n");
  EXPECT_EQ(server->Instrument("GPIB0::3::INSTR")->Property("range"), "10");
}

// SLOW? is delayed 300 ms in kLab, so a 100 ms read sees nothing and the 5 s read gets the reply.
// The block then closes the client before the path is opened again.
TEST(InstrumentServer, DelayedReplyComesWhenDueAndClosingThePortKeepsItServed) {
  TInstrumentServer server = Serve();
  {
    auto serial = TStreamClient::Serial(server.SerialPath(1));
    serial.Write("SLOW?\r");
    EXPECT_EQ(serial.ReadUntil("\r\n", 100ms), "");  // not yet
    EXPECT_EQ(serial.ReadUntil("\r\n", 5s), "LATE\r\n");
  }
  auto again = TStreamClient::Serial(server.SerialPath(1));
  EXPECT_EQ(again.Query("*IDN?\r", "\r\n"), "VORK,METER,1,1\r\n");
}

// Both clients share one socket instrument, yet each reply returns only on the connection that
// sent the query. Nothing reaches the second client afterwards.
TEST(InstrumentServer, RepliesGoToTheSocketClientThatAsked) {
  TInstrumentServer server = Serve();
  const int port = server.TcpPort("TCPIP::127.0.0.1::0::SOCKET");
  auto first = TStreamClient::Tcp(port);
  auto second = TStreamClient::Tcp(port);
  EXPECT_EQ(second.Query("*IDN?\n", "\n"), "VORK,METER,1,1\n");
  EXPECT_EQ(first.Query("RANGE?\n", "\n"), "10.0\n");
  EXPECT_EQ(second.ReadUntil("\n", 50ms), "");
}

// The first server asks for port 0, so it gets a free port. A second file then names that port
// outright. Binding it while the port is held throws std::system_error naming the resource, and
// the options flag moves the server to another port. Once free.Stop() runs, the exact port can be
// bound.
TEST(InstrumentServer, NamedPortIsBoundUnlessAnyFreePortIsAsked) {
  // A free port, named in a file.
  TInstrumentServer free(TInstrumentSet::FromText(kLab));
  const int port = free.TcpPort("TCPIP::127.0.0.1::0::SOCKET");
  const std::string named = "spec: \"1.1\"\ndevices: {d: {dialogues: [{q: A, r: B}]}}\n"
                            "resources: {\"TCPIP::127.0.0.1::" + std::to_string(port) + "::SOCKET\": {device: d}}\n";
  // Taken by the first server: a clear error naming the resource.
  try {
    TInstrumentServer clash(TInstrumentSet::FromText(named));
    ADD_FAILURE() << "bound a port in use";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("TCPIP::127.0.0.1::" + std::to_string(port)), std::string::npos) << e.what();
  }
  TInstrumentServer moved(TInstrumentSet::FromText(named), TServerOptions{true});
  EXPECT_NE(moved.TcpPort("TCPIP::127.0.0.1::" + std::to_string(port) + "::SOCKET"), port);
  free.Stop();
  TInstrumentServer exact(TInstrumentSet::FromText(named));
  const std::string resource = "TCPIP::127.0.0.1::" + std::to_string(port) + "::SOCKET";
  EXPECT_EQ(exact.TcpPort(resource), port);
  EXPECT_EQ(TStreamClient::Tcp(port).Query("A\n", "\n"), "B\n");
}

// GATE? is delayed 30000 ms, so its reply is still pending when Stop runs. The test needs Stop to
// return within 10 s and both links to close within 2 s.
TEST(InstrumentServer, StopClosesEveryLinkPromptlyWhileClientsWait) {
  auto server = std::make_unique<TInstrumentServer>(TInstrumentSet::FromText(kLab));
  auto serial = TStreamClient::Serial(server->SerialPath(1));
  auto tcp = TStreamClient::Tcp(server->TcpPort("TCPIP::127.0.0.1::0::SOCKET"));
  ASSERT_EQ(tcp.Query("*IDN?\n", "\n"), "VORK,METER,1,1\n");
  serial.Write("GATE?\r"); // a reply 30 s away: the stop does not wait for it
  const auto start = std::chrono::steady_clock::now();
  server->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(tcp.WaitClosed(2s));
  EXPECT_TRUE(serial.WaitClosed(2s));
  server.reset(); // a second stop is harmless
}

// UsbTmcPath counts only USB resources, in file order: 0 is MY0001 (device d), 1 is MY0002 (device
// e), and 2 does not exist. Device d answers with its USB INSTR terminator "\r\n" on the USB path
// and with "\r" as ASRL1. Device e has no eom, so it uses "\n".
TEST(InstrumentServer, UsbTmcInstrumentsGetPseudoTerminalsInTheFilesOrder) {
  TInstrumentServer server(TInstrumentSet::FromText(R"(
devices:
  d:
    eom: {USB INSTR: {q: "\n", r: "\r\n"}, ASRL INSTR: {q: "\r", r: "\r"}}
    dialogues: [{q: "*IDN?", r: "USB"}]
  e:
    dialogues: [{q: "*IDN?", r: "OTHER"}]
resources:
  USB0::0x0957::0x1755::MY0001::INSTR: {device: d}
  ASRL1::INSTR: {device: d}
  USB0::0x0957::0x1755::MY0002::0::INSTR: {device: e}
)"));
  EXPECT_EQ(server.UsbTmcPath(2), "");
  EXPECT_EQ(TStreamClient::Serial(server.UsbTmcPath(0)).Query("*IDN?\n", "\n"), "USB\r\n");
  EXPECT_EQ(TStreamClient::Serial(server.UsbTmcPath(1)).Query("*IDN?\n", "\n"), "OTHER\n");
  EXPECT_EQ(TStreamClient::Serial(server.SerialPath(1)).Query("*IDN?\r", "\r"), "USB\r");
  // A USB resource name with an empty field is refused while the text is read, before any server
  // exists.
  EXPECT_THROW(TInstrumentSet::FromText("devices: {d: {}}\nresources: {\"USB0::::0x1::A::INSTR\": {device: d}}"),
               ESimConfigError);
}

// AnyFreePort lets this run even when 5025 is taken. TcpPort is still looked up by the name in the
// file.
TEST(InstrumentServer, ExampleLaboratoryGivesADiodeCurveAcrossSerialAndSocket) {
  TInstrumentServer server(TInstrumentSet::FromFile(VORK_SOURCE_DIR "/sim/examples/instruments.yaml"),
                           TServerOptions{.AnyFreePort = true});
  auto supply = TStreamClient::Serial(server.SerialPath(2));
  auto meter = TStreamClient::Tcp(server.TcpPort("TCPIP::127.0.0.1::5025::SOCKET"));
  // The meter's first line comes without any query, as a banner.
  EXPECT_EQ(meter.ReadUntil("\n", 5s), "PA-1 READY\n");
  double previous = 0;
  // Each 0.1 V step must multiply the current by more than 5. A current proportional to the
  // voltage would grow only 1.2 times from 0.5 to 0.6 V. In the first pass previous is 0, so any
  // positive reading passes.
  for (const char* volts : {"0.500", "0.600", "0.700", "0.800"}) {
    ASSERT_EQ(supply.Query("VSET " + std::string(volts) + "\r", "\r"), "OK\r");
    const double current = std::stod(meter.Query("MEAS:CURR?\n", "\n"));
    EXPECT_GT(current, 5 * previous) << volts; // exponential, far above the noise
    previous = current;
  }
}

} // namespace
} // namespace vork::sim
