/*
 * Splits transmit text into tokens with a table-driven state machine: runs of blanks and commas,
 * quoted strings with doubled quotes inside, numbers of up to three digits, and words, which are
 * matched case-insensitively against the keywords. Next takes the longest run the table allows, so
 * a token ends where the next character's class has no transition. TransmitNamesBadAddress rescans
 * the same text for out-of-range addresses. StringTokenBytes turns a string token's text into the
 * bytes to send.
 */
#include "TransmitScanner.h"

#include <array>
#include <cstring>

namespace vork::gpib {

namespace {

enum TCharClass { ccSEPARATOR, ccQUOTE, ccDIGIT, ccOTHER };

TCharClass ClassOf(char c) {
  if (c == ' ' || c == ',')
    return ccSEPARATOR;
  if (c == '\'')
    return ccQUOTE;
  if (c >= '0' && c <= '9')
    return ccDIGIT;
  return ccOTHER;
}

// Next state by state and character class; -1 ends the token.
constexpr int kStates[9][4] = {
    /* 0 start      */ {1, 2, 4, 8},
    /* 1 separators */ {1, -1, -1, -1},
    /* 2 in string  */ {2, 3, 2, 2},
    /* 3 quote      */ {-1, 2, -1, -1},
    /* 4 one digit  */ {-1, -1, 5, -1},
    /* 5 two digits */ {-1, -1, 6, -1},
    /* 6 three      */ {-1, -1, 7, -1},
    /* 7 four+      */ {-1, -1, 7, -1},
    /* 8 word       */ {-1, -1, -1, 8},
};

// Order matters: LookUpKeyword returns the position plus one, so LISTEN is 1 and SEC is 25.
constexpr std::array<const char*, 25> kKeywords = {
    "LISTEN", "TALK", "UNL", "UNT", "END", "IFC", "GET", "DATA", "DCL", "GTL", "PPC", "PPD", "PPE",
    "PPU",    "REN",  "SDC", "SPD", "SPE", "TCT", "MLA", "MTA", "CMD", "LLO", "EOI", "SEC"};

} // namespace

// The text is cut at the first NUL within length; a null text leaves the view empty, so Next
// returns false at once.
TTransmitScanner::TTransmitScanner(const char* text, std::size_t length) {
  if (!text)
    return;
  const void* nul = std::memchr(text, 0, length);
  AText = std::string_view(text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length);
}

// Row 0 of the table has no ending transition, so each call takes at least one character and the
// loop cannot stall. E.g. "12AB" gives the number 12 and then the word AB.
bool TTransmitScanner::Next(TToken& token) {
  if (APos >= AText.size())
    return false;
  const std::size_t start = APos;
  int state = 0;
  while (APos < AText.size()) {
    const int next = kStates[state][ClassOf(AText[APos])];
    if (next < 0)
      break;
    state = next;
    ++APos;
  }
  token = TToken{};
  token.Text = AText.substr(start, APos - start);
  switch (state) {
  case 1:
    token.Kind = TTokenKind::tkSEPARATOR;
    break;
  case 3:
    token.Kind = TTokenKind::tkSTRING;
    // Drops only the outer quotes; a doubled quote inside stays doubled until StringTokenBytes.
    token.Text = token.Text.substr(1, token.Text.size() - 2);
    break;
  case 4:
  case 5:
  case 6: {
    unsigned value = 0;
    for (char c : token.Text)
      value = value * 10 + static_cast<unsigned>(c - '0');
    token.Kind = TTokenKind::tkNUMBER;
    // Value keeps up to 999 for range checks, while Number wraps, e.g. 300 gives 44.
    token.Value = static_cast<int>(value);
    token.Number = static_cast<std::uint8_t>(value % 256);
    break;
  }
  case 8:
    token.Kind = TTokenKind::tkKEYWORD;
    token.Keyword = LookUpKeyword(token.Text);
    break;
  default: // 2 (unterminated string), 7 (too many digits)
    token.Kind = TTokenKind::tkERROR;
    break;
  }
  return true;
}

// Checks Value, not the wrapped Number, so 300 in listen, talk or secondary mode is caught even
// though 300 modulo 256 is 44.
bool TransmitNamesBadAddress(const char* text, int length) {
  TTransmitScanner scanner(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  TMode mode = mdCOMMAND;
  TToken t;
  while (scanner.Next(t)) {
    if (t.Kind == TTokenKind::tkKEYWORD)
      mode = ModeAfterKeyword(t.Keyword, mode);
    else if (t.Kind == TTokenKind::tkNUMBER && t.Value > kHighestAddress &&
             (mode == mdLISTEN || mode == mdTALK || mode == mdSECONDARY))
      return true;
  }
  return false;
}

// Only ASCII lower case is folded, and lengths must match exactly, so abbreviations are not
// recognised.
int LookUpKeyword(std::string_view word) {
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    const char* k = kKeywords[i];
    if (std::strlen(k) != word.size())
      continue;
    bool same = true;
    for (std::size_t j = 0; j < word.size() && same; ++j) {
      char c = word[j];
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
      same = c == k[j];
    }
    if (same)
      return static_cast<int>(i + 1);
  }
  return kwUNKNOWN;
}

// Copies each character and skips the one after a quote, e.g. it''s gives it's.
std::string StringTokenBytes(std::string_view quoted) {
  std::string out;
  out.reserve(quoted.size());
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    out += quoted[i];
    if (quoted[i] == '\'')
      ++i; // the second of a doubled quote
  }
  return out;
}

} // namespace vork::gpib
