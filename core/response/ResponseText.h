#pragma once
// Turning an instrument's answer into value texts and words. The answer comes from an
// instrument nobody here controls, so everything below takes the exact number of bytes that
// arrived, never reads past them and never allocates more than they hold.
//
// Text answers are split into values at separator characters; each value is cleaned for the
// type of the variable that takes it (a small state machine keeps the first number in the
// text and drops what surrounds it). The Read command and the Read File command share this.
// Binary answers are cut into words of one to four bytes in either byte order; an optional
// IEEE 488.2 definite-length block header ("#<n><length>") in front of them is recognised so
// that its bytes are not converted as data.

#include "values/ExpAttType.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vork {

// The characters that end a value in a text answer.
class TValueSeparators {
public:
  // Every control character (0..31 and 127) always separates; so do the first character of
  // each non-empty delimiter text and, with whitespace, the blank.
  TValueSeparators(bool whitespace, std::initializer_list<std::string_view> delimiters);
  bool operator()(unsigned char c) const { return FSet.test(c); }

private:
  std::bitset<256> FSet;
};

// Blanks and control characters off both ends.
std::string_view TrimControls(std::string_view text);

// The value text that a variable of type takes from text: for a float, the first number
// (sign, digits, point, fraction, exponent; with clean a 'D' or 'd' exponent letter counts as
// 'E' or 'e'); for an integer the first signed run of digits; text unchanged. Characters
// before the number are skipped; the first one that cannot continue it ends it.
std::string CleanValueText(std::string_view text, TExpAttType type, bool clean);

// The text of a single-value answer: up to the first zero byte, trimmed; then up to the
// first termChar (a character code; none when below 0 or not present), trimmed again; then
// cleaned for type.
std::string SingleValueText(std::string_view answer, std::int32_t termChar, TExpAttType type, bool clean);

// Splits answer at separators, cleans every value for type and gives each non-empty one to
// store (text, i) with i counting from 0, until maxValues were stored or the answer ends.
// Returns the number stored. An exception from store ends the split and passes on.
std::int32_t SplitValues(std::string_view answer, const TValueSeparators& separators, TExpAttType type, bool clean,
                         std::int32_t maxValues, const std::function<void(const std::string&, std::int32_t)>& store);

// One binary value of bytesPerValue (1..4) bytes as a 32-bit word, zero above the value's
// bytes, no sign extension. Left to right: the first byte is the least significant.
std::uint32_t BinaryWord(const unsigned char* bytes, std::int32_t bytesPerValue, bool leftToRight);

// The data of an IEEE 488.2 definite-length block ("#" + n digits count + count digits +
// data) at the start of answer: the data bytes that arrived, at most the declared length.
// An indefinite block ("#0") gives everything after its header. Without a well-formed
// header, answer itself.
std::string_view BlockData(std::string_view answer);

} // namespace vork
