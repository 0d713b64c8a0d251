// The transmit language on the emulated board: the exact bus bytes (with ATN and EOI) and the
// status bits of each kind of token, mode and keyword.

#include "GpibFixture.h"

#include "TransmitScanner.h"
#include "gpiblink.h"

#include <cstring>

namespace vork::gpib::test {
namespace {

// Text to transmit, the expected return value (also expected in *status), and the expected bus
// log: C or D with the hex byte, and /E for EOI.
struct TTransmitCase {
  const char* Text;
  int Status;
  const char* Bus;
};

// Lets gtest print a failing parameter as its quoted text instead of raw bytes.
void PrintTo(const TTransmitCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class TransmitTest : public TGpibFixture, public ::testing::WithParamInterface<TTransmitCase> {};

TEST_P(TransmitTest, PutsTheseBytesOnTheBus) {
  Start(DefaultIni());
  const TTransmitCase& c = GetParam();
  int status = -1;
  // The return value and *status must both carry exactly the expected bits.
  EXPECT_EQ(ieee488_transmit(c.Text, 0xFFFF, &status), c.Status);
  EXPECT_EQ(status, c.Status);
  // Compared as one string, so byte order, command or data kind, and every EOI mark all count.
  EXPECT_EQ(TakeLog(), c.Bus);
}

// Own address 21: talk address 0x55, listen address 0x35.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TransmitTest,
    ::testing::Values(
        TTransmitCase{"UNT UNL MTA LISTEN 5 DATA 'hello' EOI END", 0,
                      "C:5F C:3F C:55 C:25 D:68 D:65 D:6C D:6C D:6F D:0A/E"},
        TTransmitCase{"MTA LISTEN 5 DATA 'It''s'", 0, "C:55 C:25 D:49 D:74 D:27 D:73"},
        TTransmitCase{"MTA LISTEN 5 DATA 'a' 66 END", 0, "C:55 C:25 D:61 D:42 D:0A/E"},
        TTransmitCase{"LISTEN 1234", GPIBLINK_SYNTAX, ""},
        // Addresses are 0 to 30: a text naming another sends nothing at all.
        TTransmitCase{"LISTEN 30 TALK 30 SEC 30", 0, "C:3E C:5E C:7E"},
        TTransmitCase{"LISTEN 300", GPIBLINK_BAD_ADDRESS, ""},
        TTransmitCase{"UNT UNL MTA LISTEN 5 37 DATA 'x'", GPIBLINK_BAD_ADDRESS, ""},
        TTransmitCase{"TALK 40", GPIBLINK_BAD_ADDRESS, ""},
        TTransmitCase{"TALK 31", GPIBLINK_BAD_ADDRESS, ""},
        TTransmitCase{"LISTEN 5 SEC 31", GPIBLINK_BAD_ADDRESS, ""},
        TTransmitCase{"FOO", GPIBLINK_UNKNOWN_WORD, ""},
        TTransmitCase{"END", GPIBLINK_WRONG_MODE, ""},
        TTransmitCase{"DATA 65", GPIBLINK_NOT_ADDRESSED, ""},
        TTransmitCase{"DATA 'abc", GPIBLINK_SYNTAX, ""},
        TTransmitCase{"CMD 63 95", 0, "C:3F C:5F"},
        TTransmitCase{"63", 0, "C:3F"},
        TTransmitCase{"LISTEN 5 7 SEC 2", 0, "C:25 C:27 C:62"},
        TTransmitCase{"DCL\r\n", GPIBLINK_UNKNOWN_WORD, ""},
        TTransmitCase{"-5", GPIBLINK_UNKNOWN_WORD, "C:05"},
        TTransmitCase{"listen 5", 0, "C:25"},
        TTransmitCase{"Listen 5", 0, "C:25"},
        TTransmitCase{"LISTEN5", 0, "C:25"},
        TTransmitCase{"'AB'", 0, "C:41 C:42"},
        TTransmitCase{"LISTEN 'x'", GPIBLINK_WRONG_MODE, ""},
        TTransmitCase{"TALK 'x' SEC 'y'", GPIBLINK_WRONG_MODE, ""},
        TTransmitCase{"GET DCL PPC PPD PPU SDC SPE SPD LLO", 0,
                      "C:08 C:14 C:05 C:70 C:15 C:04 C:18 C:19 C:11"},
        TTransmitCase{"GTL", 0, "C:01"},
        TTransmitCase{"MLA TALK 5", 0, "C:35 C:45"},
        TTransmitCase{"TALK 5 LISTEN 6 SEC 25", 0, "C:45 C:26 C:79"},
        // EOI goes with the next data byte of the call, else with the last one it sent; a
        // command or the end of the call never carries it.
        TTransmitCase{"MTA LISTEN 5 DATA 'abc' EOI", 0, "C:55 C:25 D:61 D:62 D:63/E"},
        TTransmitCase{"MTA LISTEN 5 DATA 'abc' EOI 10", 0, "C:55 C:25 D:61 D:62 D:63 D:0A/E"},
        TTransmitCase{"MTA LISTEN 5 EOI DATA 'ab'", 0, "C:55 C:25 D:61/E D:62"},
        TTransmitCase{"MTA LISTEN 5 DATA 'ab' EOI UNL", 0, "C:55 C:25 D:61 D:62/E C:3F"},
        TTransmitCase{"EOI UNL", 0, "C:3F"},
        // Errors are collected and the scan goes on.
        TTransmitCase{"FOO 1234 END 63", GPIBLINK_UNKNOWN_WORD | GPIBLINK_SYNTAX | GPIBLINK_WRONG_MODE,
                      "C:3F"},
        // No listener at 7: the data byte fails with a time-out and the scan stops there.
        TTransmitCase{"MTA LISTEN 7 DATA 'xy' UNT", GPIBLINK_TIMEOUT, "C:55 C:27 D:78"},
        TTransmitCase{"", 0, ""}));

class TransmitEdges : public TGpibFixture {};

// With a two-byte output end sequence, END sends CR and then LF. A pending EOI goes to the next
// data byte, the CR, and END still puts its own EOI on the LF; without a pending EOI, only the LF
// has it.
TEST_F(TransmitEdges, TwoByteEndGivesThePendingEoiToTheFirstByte) {
  Start(DefaultIni());
  // Without this, END sends LF alone (D:0A/E), as the token cases show.
  ieee488_setoutputEOS(13, 10);
  int status = -1;
  ieee488_transmit("MTA LISTEN 5 DATA 'x' EOI END", 0xFFFF, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TakeLog(), "C:55 C:25 D:78 D:0D/E D:0A/E");
  ieee488_transmit("MTA LISTEN 5 DATA 'x' END", 0xFFFF, &status);
  EXPECT_EQ(TakeLog(), "C:55 C:25 D:78 D:0D D:0A/E");
}

TEST_F(TransmitEdges, ATrailingEoiNeverReachesALaterCall) {
  Start(DefaultIni());
  int status = -1;
  ieee488_transmit("UNT UNL MTA LISTEN 6 DATA 'abc' EOI", 0xFFFF, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TakeLog(), "C:5F C:3F C:55 C:26 D:61 D:62 D:63/E");
  // No addressing in this call: the data goes to the listener addressed by the previous call.
  ieee488_transmit("DATA 'de'", 0xFFFF, &status);
  EXPECT_EQ(TakeLog(), "D:64 D:65");
  // EOI has no data byte in its own call, and the tarray with eoi 0 shows it never carries over.
  ieee488_transmit("EOI", 0xFFFF, &status); // no data byte in the call: nothing to carry it
  EXPECT_EQ(ieee488_tarray("fg", 2, 0, &status), 0);
  EXPECT_EQ(TakeLog(), "D:66 D:67");
}

TEST_F(TransmitEdges, ReadsAtMostLengthBytesAndStopsAtNul) {
  Start(DefaultIni());
  int status = -1;
  // Length 2 lets the scan see only "63", so 95 is never read.
  ieee488_transmit("63 95", 2, &status);
  EXPECT_EQ(TakeLog(), "C:3F");
  const char text[] = {'6', '3', '\0', '9', '5'};
  // The NUL ends the text before the length of 5 does.
  ieee488_transmit(text, sizeof text, &status);
  EXPECT_EQ(TakeLog(), "C:3F");
  // A negative length reads nothing and sends nothing.
  ieee488_transmit("63", -1, &status);
  EXPECT_EQ(TakeLog(), "");
  EXPECT_EQ(ieee488_transmit(nullptr, 10, &status), 0);
  EXPECT_EQ(ieee488_transmit("63", 0xFFFF, nullptr), 0); // no status pointer: only the result
}

TEST_F(TransmitEdges, DeliversTheMessageToTheListener) {
  Start(DefaultIni());
  int status = -1;
  // The device at 5 takes the message ended by END and then reports the value as its frequency
  // property.
  ieee488_transmit("UNT UNL MTA LISTEN 5 DATA 'FREQ 250.5' END", 0xFFFF, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Device(5)->Property("frequency"), "250.5");
}

// Two scanners used in turn keep separate positions, so each object holds its own scan state.
TEST_F(TransmitEdges, ScanningIsSharedByNoTwoCalls) {
  Start(DefaultIni());
  // The second argument is the text length: 8 and 9 are the lengths of the two texts.
  TTransmitScanner a("LISTEN 5", 8), b("'x''y' 12", 9);
  TToken ta, tb;
  ASSERT_TRUE(a.Next(ta));
  ASSERT_TRUE(b.Next(tb));
  EXPECT_EQ(ta.Keyword, kwLISTEN);
  EXPECT_EQ(tb.Kind, TTokenKind::tkSTRING);
  // A doubled quote inside a string stands for one quote, so 'x''y' gives x'y.
  EXPECT_EQ(StringTokenBytes(tb.Text), "x'y");
}

struct TScanCase {
  const char* Text;
  const char* Tokens; // S separator, E error, N<value>, Q<bytes>, K<number>
};

// Writes every token the scanner yields in TScanCase's notation, space-separated. K0 is what the
// cases expect for a word outside the keyword list, such as MLAX.
std::string Tokens(const char* text) {
  TTransmitScanner scanner(text, std::strlen(text));
  TToken t;
  std::string out;
  while (scanner.Next(t)) {
    if (!out.empty())
      out += ' ';
    switch (t.Kind) {
    case TTokenKind::tkSEPARATOR: out += 'S'; break;
    case TTokenKind::tkERROR: out += 'E'; break;
    case TTokenKind::tkNUMBER: out += 'N' + std::to_string(t.Number); break;
    case TTokenKind::tkSTRING: out += 'Q' + StringTokenBytes(t.Text); break;
    case TTokenKind::tkKEYWORD: out += 'K' + std::to_string(t.Keyword); break;
    }
  }
  return out;
}

TEST(TransmitScanner, SplitsTextByTheStateTable) {
  // A run of separators gives one S. 999 gives 231, its low byte, while 1000 is an error and the
  // scan goes on after it. A digit or quote ends a word with no separator (EOI5, A'b'), and a lone
  // tab comes out as K0, not S.
  const TScanCase cases[] = {
      {"LISTEN 5", "K1 S N5"},
      {"listen,,5", "K1 S N5"},
      {"999", "N231"},
      {"1000", "E"},
      {"12345 7", "E S N7"},
      {"'a''b'", "Qa'b"},
      {"''''", "Q'"},
      {"''", "Q"},
      {"'open", "E"},
      {"'a'b", "Qa K0"},
      {"EOI5", "K24 N5"},
      {"A'b'", "K0 Qb"},
      {"sec", "K25"},
      {"MLAX", "K0"},
      {"\t", "K0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tokens(c.Text), c.Tokens) << c.Text;
}

TEST(TransmitScanner, KnowsEveryKeywordInTableOrder) {
  const char* words[] = {"LISTEN", "TALK", "UNL", "UNT", "END", "IFC", "GET", "DATA", "DCL",
                         "GTL",    "PPC",  "PPD", "PPE", "PPU", "REN", "SDC", "SPD", "SPE",
                         "TCT",    "MLA",  "MTA", "CMD", "LLO", "EOI", "SEC"};
  // The test requires the keyword at list position i to have the number i+1, so the order of this
  // list is the numbering; 25 is the length of words.
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(LookUpKeyword(words[i]), i + 1) << words[i];
  // A prefix of a keyword does not match, and the empty word is unknown too.
  EXPECT_EQ(LookUpKeyword("LISTE"), kwUNKNOWN);
  EXPECT_EQ(LookUpKeyword(""), kwUNKNOWN);
}

} // namespace
} // namespace vork::gpib::test
