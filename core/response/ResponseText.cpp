/*
 * Turns raw instrument answers into value texts and binary words. Text answers are taken whole by
 * SingleValueText or cut at separator characters by SplitValues. Both trim blanks and control
 * characters, then pass each piece through CleanValueText. For integer and float types,
 * CleanValueText runs the NextState machine to keep only the first number. For binary answers,
 * BlockData strips a definite-length block header and BinaryWord assembles one word from one to
 * four bytes.
 */
#include "response/ResponseText.h"

#include "base/Assert.h"

namespace vork {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
// Every byte up to the blank (0..32) counts, plus DEL; bytes above 127 stay part of the text.
bool IsBlankOrControl(unsigned char c) { return c <= 32 || c == 127; }

// The number states of a float text; integers use start, sign and integer digits only.
enum TNumberState { nsSTART, nsSIGN, nsDIGITS, nsFRACTION, nsEXPONENT, nsEXPONENTDIGITS };

// The next state after c, or false when c cannot continue the number from state.
bool NextState(TNumberState state, char c, bool isFloat, TNumberState& next) {
  const bool digit = IsDigit(c);
  switch (state) {
  case nsSTART:
    if (IsSign(c)) return next = nsSIGN, true;
    if (digit) return next = nsDIGITS, true;
    // A float may begin with its point, so ".5" and "-.5" are accepted.
    if (isFloat && c == '.') return next = nsFRACTION, true;
    return false;
  case nsSIGN:
    if (digit) return next = nsDIGITS, true;
    if (isFloat && c == '.') return next = nsFRACTION, true;
    return false;
  case nsDIGITS:
    if (digit) return next = nsDIGITS, true;
    if (isFloat && c == '.') return next = nsFRACTION, true;
    if (isFloat && (c == 'E' || c == 'e')) return next = nsEXPONENT, true;
    return false;
  case nsFRACTION:
    if (digit) return next = nsFRACTION, true;
    if (c == 'E' || c == 'e') return next = nsEXPONENT, true;
    return false;
  case nsEXPONENT:
    // A sign after the exponent letter goes straight to exponent digits, so a second sign ends the
    // number: "1e+-2" keeps "1e+".
    if (digit || IsSign(c)) return next = nsEXPONENTDIGITS, true;
    return false;
  case nsEXPONENTDIGITS:
    if (digit) return next = nsEXPONENTDIGITS, true;
    return false;
  }
  return false;
}

} // namespace

TValueSeparators::TValueSeparators(bool whitespace, std::initializer_list<std::string_view> delimiters) {
  for (unsigned c = 0; c < 32; ++c) FSet.set(c);
  FSet.set(127);
  if (whitespace) FSet.set(' ');
  for (std::string_view delimiter : delimiters)
    if (!delimiter.empty()) FSet.set(static_cast<unsigned char>(delimiter.front()));
}

std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string CleanValueText(std::string_view text, TExpAttType type, bool clean) {
  switch (type) {
  case eatFLOAT:
  case eatINTEGER: break;
  case eatSTRING:
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: return std::string(text);
  }
  const bool isFloat = type == eatFLOAT;
  std::string result;
  TNumberState state = nsSTART;
  for (char c : text) {
    if (isFloat && clean) {
      // With clean, "1.5D3" is kept as "1.5E3".
      if (c == 'D') c = 'E';
      else if (c == 'd') c = 'e';
    }
    TNumberState next = state;
    if (!NextState(state, c, isFloat, next)) {
      // Example for a float: in "V=+12.5V" the 'V' and '=' are skipped, and the last 'V' breaks in
      // the fraction state, giving "+12.5". A lone sign survives too: "+x5" gives "+".
      if (state == nsSTART) continue; // text before the number
      break;
    }
    result += c;
    state = next;
  }
  return std::string(TrimControls(result));
}

std::string SingleValueText(std::string_view answer, std::int32_t termChar, TExpAttType type, bool clean) {
  // Without a zero byte, find gives npos and substr keeps the whole answer.
  const std::size_t zero = answer.find('\0');
  std::string_view text = TrimControls(answer.substr(0, zero));
  // A termChar outside 0..255, such as -1, means there is no terminator.
  if (termChar >= 0 && termChar <= 255) {
    const std::size_t term = text.find(static_cast<char>(termChar));
    if (term != std::string_view::npos) text = TrimControls(text.substr(0, term));
  }
  return CleanValueText(text, type, clean);
}

std::int32_t SplitValues(std::string_view answer, const TValueSeparators& separators, TExpAttType type, bool clean,
                         std::int32_t maxValues, const std::function<void(const std::string&, std::int32_t)>& store) {
  std::int32_t stored = 0;
  std::size_t pos = 0;
  const std::size_t length = answer.size();
  // A maxValues of zero or less stores nothing.
  while (pos < length && stored < maxValues) {
    while (pos < length && separators(static_cast<unsigned char>(answer[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < length && !separators(static_cast<unsigned char>(answer[pos]))) ++pos;
    // Only trailing separators leave an empty piece here, and they end the split.
    if (start == pos) break;
    const std::string text = CleanValueText(TrimControls(answer.substr(start, pos - start)), type, clean);
    // A piece that cleans to nothing, such as "abc" for an integer, takes no index, so the next
    // usable value gets the same i.
    if (text.empty()) continue; // nothing usable: no element used
    store(text, stored);
    ++stored;
  }
  return stored;
}

std::uint32_t BinaryWord(const unsigned char* bytes, std::int32_t bytesPerValue, bool leftToRight) {
  VORK_ASSERT(bytesPerValue >= 1 && bytesPerValue <= 4);
  std::uint32_t word = 0;
  for (std::int32_t k = 0; k < bytesPerValue; ++k) {
    // Example with bytes 0x12 0x34 and two bytes per value: left to right gives 0x3412, otherwise
    // 0x1234.
    const std::int32_t shift = 8 * (leftToRight ? k : bytesPerValue - 1 - k);
    word |= static_cast<std::uint32_t>(bytes[k]) << shift;
  }
  return word;
}

std::string_view BlockData(std::string_view answer) {
  if (answer.size() < 2 || answer[0] != '#' || !IsDigit(answer[1])) return answer;
  // The single digit after '#' counts the length digits, so there are at most nine and the
  // declared length fits in 64 bits.
  const std::size_t digits = static_cast<std::size_t>(answer[1] - '0');
  if (digits == 0) return answer.substr(2);
  // A header cut short, or a length with a non-digit, leaves the answer as it is.
  if (answer.size() < 2 + digits) return answer;
  std::uint64_t declared = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const char c = answer[2 + k];
    if (!IsDigit(c)) return answer;
    declared = declared * 10 + static_cast<std::uint64_t>(c - '0');
  }
  const std::string_view data = answer.substr(2 + digits);
  // Example: "#15hello world" declares 5 bytes and gives "hello". If fewer bytes arrived than were
  // declared, all of them are given.
  return declared < data.size() ? data.substr(0, static_cast<std::size_t>(declared)) : data;
}

} // namespace vork
