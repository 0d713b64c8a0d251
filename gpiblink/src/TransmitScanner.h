#pragma once
// The scanner of the transmit language: splits a text into separators, strings, numbers,
// keywords and errors by a small state table. It keeps no state beyond one call's text, so
// concurrent transmits never share a scanner.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vork::gpib {

enum class TTokenKind { tkSEPARATOR, tkERROR, tkNUMBER, tkSTRING, tkKEYWORD };

// Keyword numbers, in table order from 1; kwUNKNOWN is a word that is no keyword.
enum TKeyword : int {
  kwUNKNOWN = 0,
  kwLISTEN, kwTALK, kwUNL, kwUNT, kwEND, kwIFC, kwGET, kwDATA, kwDCL, kwGTL, kwPPC, kwPPD, kwPPE,
  kwPPU, kwREN, kwSDC, kwSPD, kwSPE, kwTCT, kwMLA, kwMTA, kwCMD, kwLLO, kwEOI, kwSEC,
};

struct TToken {
  TTokenKind Kind = TTokenKind::tkSEPARATOR;
  std::uint8_t Number = 0;     // tkNUMBER: the decimal value modulo 256
  int Value = 0;               // tkNUMBER: the decimal value (at most three digits)
  int Keyword = kwUNKNOWN;     // tkKEYWORD
  std::string_view Text;       // the token as written; a string without its outer quotes
};

class TTransmitScanner {
public:
  // Reads at most `length` bytes of text, stopping early at a NUL.
  TTransmitScanner(const char* text, std::size_t length);
  bool Next(TToken& token);

private:
  std::string_view AText;
  std::size_t APos = 0;
};

// What the numbers and strings of a transmit text stand for, as the keywords before them set it.
enum TMode { mdCOMMAND, mdLISTEN, mdTALK, mdDATA, mdSECONDARY };

// The mode a keyword token leaves the transmit in: LISTEN and TALK take addresses, DATA and
// EOI data bytes, SEC secondary addresses; END keeps the mode; every other keyword is a bus
// command and goes back to command mode.
inline TMode ModeAfterKeyword(int keyword, TMode current) {
  switch (keyword) {
  case kwLISTEN: return mdLISTEN;
  case kwTALK: return mdTALK;
  case kwDATA:
  case kwEOI: return mdDATA;
  case kwSEC: return mdSECONDARY;
  case kwEND: return current;
  default: return mdCOMMAND;
  }
}

// Bus addresses, primary and secondary, run from 0 to 30 (31 would be UNL, UNT or nothing).
constexpr int kHighestAddress = 30;

// True when the text gives LISTEN, TALK or SEC a number above 30. Such a text is refused as a
// whole: taken modulo 32 the number would address another device, or a TALK number above 31
// would go out as a secondary address.
bool TransmitNamesBadAddress(const char* text, int length);

// Looks a word up in the keyword table without regard to case.
int LookUpKeyword(std::string_view word);

// The bytes a string token stands for: a doubled quote inside is one quote.
std::string StringTokenBytes(std::string_view quoted);

} // namespace vork::gpib
