// The simulated instruments: reading definition files, answering queries and properties,
// errors, the status byte and service requests, and our own reply features.

#include "GpibBus.h"
#include "Instrument.h"
#include "InstrumentSet.h"
#include "ReplyFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace vork::sim {
namespace {

// Builds a dialogue with only a query and a reply, for definitions made in code rather than from
// YAML.
TDialogueDef Dialogue(const char* query, const char* reply) {
  TDialogueDef d;
  d.Q = query;
  d.R = reply;
  return d;
}

// Sends a message as a controller would (EOI on the last byte) and collects the reply.
std::string Query(TInstrument& dev, const std::string& message) {
  // EOI goes on the final byte only, so the message ends even without a terminator.
  for (std::size_t i = 0; i < message.size(); ++i)
    dev.Receive(static_cast<std::uint8_t>(message[i]), i + 1 == message.size());
  std::string reply;
  // The loop stops at the EOI byte or when the device has nothing more, so a silent or delayed
  // device gives "".
  while (auto b = dev.NextByte()) {
    reply += static_cast<char>(b->Value);
    if (b->Eoi)
      break;
  }
  return reply;
}

// Shared definition for the instrument tests: one device type, "source", bound to three resources,
// with GPIB messages ending in "\n".
const char* const kDefinition = R"(
spec: "1.1"
devices:
  source:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
      ASRL INSTR: {q: "\r", r: "\r"}
    error:
      command_error: CMD_ERR
      query_error: QRY_ERR
    dialogues:
      - q: "*IDN?"
        r: "VORK,SOURCE,0,1"
      - q: "*RST"
      - q: "COUNT?"
        r: "{counter:n}"
      - q: "NOISE?"
        r: "{noise:v:.3f}"
      - q: "CURVE?"
        vork: {block: {size: 5}}
      - q: "GO"
        vork: {status: 0x04}
    properties:
      voltage:
        default: 1.5
        getter: {q: "VOLT?", r: "{:+.3e}"}
        setter: {q: "VOLT {}", r: "OK", e: "RANGE"}
        specs: {min: 0, max: 10, type: float}
      mode:
        default: DC
        getter: {q: "MODE?", r: "{}"}
        setter: {q: "MODE {}"}
        specs: {valid: [DC, AC]}
    vork:
      srq_mask: 0x04
      message_available: 0x10
      counters: {n: {start: 10, step: 5}}
      noise: {v: {mean: 2.0, sd: 0.0}}
      on_trigger: "GO"
resources:
  GPIB0::3::INSTR: {device: source}
  GPIB1::4::2::INSTR: {device: source}
  ASRL1::INSTR: {device: source}
)";

TEST(InstrumentSet, ReadsDevicesAndResources) {
  // Parsing keeps all six dialogues and both properties, and records board, primary and secondary
  // from GPIB1::4::2.
  const TInstrumentSet set = TInstrumentSet::FromText(kDefinition);
  ASSERT_EQ(set.Devices().count("source"), 1u);
  const TDeviceDef& def = set.Devices().at("source");
  EXPECT_EQ(def.QueryTerm, "\n");
  EXPECT_EQ(def.Dialogues.size(), 6u);
  EXPECT_EQ(def.Properties.size(), 2u);
  ASSERT_EQ(set.Resources().size(), 3u);
  EXPECT_EQ(set.Resources()[1].Board, 1);
  EXPECT_EQ(set.Resources()[1].Primary, 4);
  EXPECT_EQ(set.Resources()[1].Secondary, 2);
  EXPECT_EQ(set.Resources()[2].Interface, "ASRL");
  TGpibBus bus;
  // Only resources on GPIB board 0 are attached, which here is just GPIB0::3, so address 4 on
  // board 1 stays empty.
  EXPECT_EQ(set.AttachTo(bus, 0), 1);
  EXPECT_NE(bus.At(3), nullptr);
  EXPECT_EQ(bus.At(4), nullptr);
}

TEST(InstrumentSet, RejectsWhatItCannotSimulate) {
  // Each text fails for a different reason: not a mapping, unknown device b, primary 45, a TCPIP
  // resource, a status of 300, a non-numeric delay, an unknown block pattern, and unclosed YAML.
  const char* bad[] = {
      "[1, 2]",
      "devices: {a: {}}\nresources: {GPIB0::5::INSTR: {device: b}}",
      "devices: {a: {}}\nresources: {GPIB0::45::INSTR: {device: a}}",
      "devices: {a: {}}\nresources: {TCPIP::1.2.3.4::INSTR: {device: a}}",
      "devices: {a: {vork: {status: 300}}}",
      "devices: {a: {vork: {delay: soon}}}",
      "devices: {a: {dialogues: [{q: x, vork: {block: {size: 3, pattern: waves}}}]}}",
      "devices: [unclosed",
  };
  for (const char* text : bad)
    EXPECT_THROW(TInstrumentSet::FromText(text), ESimConfigError) << text;
  // A missing file raises the same ESimConfigError rather than some other exception.
  EXPECT_THROW(TInstrumentSet::FromFile("/nonexistent/instruments.yaml"), ESimConfigError);
}

TEST(Instrument, AnswersDialoguesPropertiesAndErrors) {
  // The cases run in order on one instrument, so each depends on the state the previous ones left.
  TInstrument dev(TInstrumentSet::FromText(kDefinition).Devices().at("source"));
  struct {
    const char* Query;
    const char* Reply;
  } const cases[] = {
      {"*IDN?", "VORK,SOURCE,0,1\n"},
      {"*RST", ""},
      {"VOLT?", "+1.500e+00\n"},
      {"VOLT 2.25", "OK\n"},
      {"VOLT?", "+2.250e+00\n"},
      {"VOLT 11", "RANGE\n"},
      {"VOLT abc", "RANGE\n"},
      {"VOLT?", "+2.250e+00\n"},
      {"MODE AC", ""},
      {"MODE?", "AC\n"},
      {"MODE XX", "CMD_ERR\n"},
      {"WHAT?", "QRY_ERR\n"},
      {"WHAT", "CMD_ERR\n"},
      {"COUNT?", "10\n"},
      {"COUNT?", "15\n"},
      {"NOISE?", "2.000\n"},
  };
  // Setting VOLT to 11 exceeds max 10 and "abc" is not a float; both reply with the setter's e
  // text and leave 2.25 in place. MODE has no setter reply, so an accepted set answers nothing. A
  // value outside valid gives the command error, and an unknown message gives the query error when
  // it ends in "?" and the command error otherwise. The counter starts at 10 and steps by 5, and
  // sd 0 makes NOISE exactly the mean.
  for (const auto& c : cases)
    EXPECT_EQ(Query(dev, c.Query), c.Reply) << c.Query;
  // An IEEE 488.2 definite-length block of size 5: '#', one length digit, the length 5, bytes 0 to
  // 4, then the terminator. The length 9 is passed explicitly because the data holds NUL.
  EXPECT_EQ(Query(dev, "CURVE?"), std::string("#15\x00\x01\x02\x03\x04\n", 9));
}

TEST(Instrument, MessagesEndAtTheTerminatorOrEoi) {
  TInstrument dev(TInstrumentSet::FromText(kDefinition).Devices().at("source"));
  // A "\n" terminator ends a message even without EOI, and the terminator is not kept.
  for (char c : std::string("*IDN?\n"))
    dev.Receive(static_cast<std::uint8_t>(c), false);
  EXPECT_EQ(dev.Messages().back(), "*IDN?");
  // Bytes with neither terminator nor EOI stay in Pending.
  dev.Receive('X', false);
  EXPECT_EQ(dev.Pending(), "X");
  dev.Receive('Y', true);
  EXPECT_EQ(dev.Messages().back(), "XY");
}

TEST(Instrument, StatusByteServiceRequestAndPoll) {
  TInstrument dev(TInstrumentSet::FromText(kDefinition).Devices().at("source"));
  EXPECT_FALSE(dev.RequestsService());
  // The GO dialogue sets status 0x04, which is in srq_mask, so the device requests service.
  Query(dev, "GO");
  EXPECT_TRUE(dev.RequestsService());
  EXPECT_EQ(dev.SerialPoll(), 0x44); // rsv with the request bit
  // The serial poll cleared the request.
  EXPECT_FALSE(dev.RequestsService());
  // A waiting reply shows as message available and does not request service.
  dev.Receive('*', false);
  // Only the '?' carries EOI, so "*IDN?" completes and its reply waits. That sets
  // message_available 0x10, which is not in srq_mask.
  for (char c : std::string("IDN?"))
    dev.Receive(static_cast<std::uint8_t>(c), c == '?');
  EXPECT_EQ(dev.StatusByte() & 0x10, 0x10);
  EXPECT_FALSE(dev.RequestsService());
  // Device clear zeroes the status byte, drops the queued reply and counts one clear.
  dev.DeviceClear();
  EXPECT_EQ(dev.StatusByte(), 0);
  EXPECT_FALSE(dev.NextByte());
  EXPECT_EQ(dev.Clears(), 1);
  dev.Trigger(); // on_trigger: handled as "GO"
  EXPECT_TRUE(dev.RequestsService());
  EXPECT_EQ(dev.Triggers(), 1);
}

TEST(Instrument, SilentAndDelayedReplies) {
  TDeviceDef def;
  def.Dialogues.push_back(Dialogue("Q?", "A"));
  TInstrument dev(def);
  // A silent device produces no reply bytes at all.
  dev.SetSilent(true);
  EXPECT_EQ(Query(dev, "Q?"), "");
  dev.SetSilent(false);
  // A definition built in code gets a "\n" reply terminator, as the expected "A\n" shows.
  EXPECT_EQ(Query(dev, "Q?"), "A\n");
  // With a 60000 ms delay the reply is not ready, so NextByte is empty at once.
  dev.SetDelayMs(60000);
  EXPECT_EQ(Query(dev, "Q?"), ""); // not ready yet
}

TEST(GpibBus, AddressingDecidesWhoListensAndTalks) {
  TGpibBus bus;
  TDeviceDef def;
  def.Dialogues.push_back(Dialogue("Q?", "A"));
  bus.Attach(3, std::make_shared<TInstrument>(def));
  bus.Attach(4, std::make_shared<TInstrument>(def));
  // Data returns how many listeners took the byte.
  EXPECT_EQ(bus.Data('x', true), 0); // nobody listens yet
  // 0x20+3 and 0x20+4 address devices 3 and 4 to listen; 0x27 names address 7, where nothing is
  // attached.
  bus.Command(0x23);
  bus.Command(0x24);
  bus.Command(0x27); // absent: does not listen
  EXPECT_EQ(bus.Listeners(), (std::vector<int>{3, 4}));
  EXPECT_EQ(bus.Data('Q', false), 2);
  EXPECT_EQ(bus.Data('?', true), 2);
  bus.Command(0x3F);
  EXPECT_TRUE(bus.Listeners().empty());
  // 0x40+3 makes device 3 the talker; its queued "A" reply is then available through Talk.
  bus.Command(0x43);
  EXPECT_EQ(bus.Talker(), 3);
  auto b = bus.Talk();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Value, 'A');
  bus.Command(0x5F);
  EXPECT_FALSE(bus.Talk());
  bus.Command(0x14); // DCL clears every device
  EXPECT_EQ(bus.At(4)->Clears(), 1);
  // Eleven bytes: seven commands (0x23, 0x24, 0x27, 0x3F, 0x43, 0x5F, 0x14), three data bytes (x,
  // Q, ?) and the one byte Talk returned.
  EXPECT_EQ(bus.BytesSeen(), 11u);
  bus.SetLogLimit(3);
  bus.ClearLog();
  for (int i = 0; i < 5; ++i)
    bus.Command(0x5F);
  EXPECT_EQ(bus.Log().size(), 3u);
  // The log is capped at three entries, while BytesSeen, reset by ClearLog, still counts all five
  // commands.
  EXPECT_EQ(bus.BytesSeen(), 5u);
}

TEST(ReplyFormat, FormatsLikeTheDefinitionFiles) {
  struct {
    const char* Value;
    const char* Format;
    const char* Out;
  } const cases[] = {
      {"1.5", ".2f", "1.50"}, {"1.5", "+.3e", "+1.500e+00"}, {"42", "d", "42"},
      {"41.6", "d", "42"},    {"255", "X", "FF"},           {"7", "03d", "007"},
      {"abc", "", "abc"},     {"abc", "s", "abc"},          {"abc", ">5s", "  abc"},
      {"0.5", ".0%", "50%"},
  };
  // 41.6 with "d" rounds to 42, "X" gives uppercase hex, ".0%" scales by 100, and ">5s"
  // right-aligns in a width of 5.
  for (const auto& c : cases)
    EXPECT_EQ(FormatValue(c.Value, c.Format), c.Out) << c.Value << " " << c.Format;
  // "{{" and "}}" give literal braces. Both placeholders call the lookup, which returns "2" here;
  // plain "{}" gives 2 and ".1f" gives 2.0.
  EXPECT_EQ(ExpandTemplate("{{x}} {} {:.1f}", [](const std::string&) { return "2"; }), "{x} 2 2.0");
  // The text at the placeholder comes back as written, "12.5", not reformatted to two decimals.
  EXPECT_EQ(MatchTemplate("FREQ {:.2f} HZ", "FREQ 12.5 HZ").value_or("-"), "12.5");
  // An empty value at the placeholder does not match, and neither does a different literal prefix.
  EXPECT_FALSE(MatchTemplate("FREQ {}", "FREQ "));
  EXPECT_FALSE(MatchTemplate("FREQ {}", "VOLT 1"));
}

} // namespace
} // namespace vork::sim

namespace vork::sim {
namespace {

TEST(ExampleLaboratory, ReadsAndAnswers) {
  const TInstrumentSet set = TInstrumentSet::FromFile(VORK_SOURCE_DIR "/sim/examples/instruments.yaml");
  TGpibBus bus;
  // The example file attaches five instruments to board 0, one of them at address 5 and one at 7.
  EXPECT_EQ(set.AttachTo(bus, 0), 5);
  auto psu = bus.At(5);
  ASSERT_NE(psu, nullptr);
  EXPECT_EQ(Query(*psu, "VSET 12.5"), "OK\n");
  EXPECT_EQ(Query(*psu, "VSET?"), "12.500\n");
  EXPECT_EQ(Query(*psu, "VSET 31"), "ERR RANGE\n");
  auto scope = bus.At(7);
  // "#216" introduces a two-digit length of 16, matching the sixteen characters of
  // WAVEFORMWAVEFORM.
  EXPECT_EQ(Query(*scope, "HEADER?"), "#216WAVEFORMWAVEFORM\n");
}

} // namespace
} // namespace vork::sim
