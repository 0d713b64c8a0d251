#pragma once
// Conversions between text and numbers. Values pass between commands as text, so these sit
// on the hot path of a run: they use the locale-free std::from_chars / std::to_chars, and
// the decimal separator is always '.', whatever the process locale says.
//
// Accepted number text: optional blanks (any byte up to and including ' '), an optional
// sign, decimal digits with an optional '.', an optional exponent (e or E, optional sign,
// at least one digit), optional blanks. Nothing else: no NaN or infinity spellings, no hex,
// no thousands separators.

#include "values/ExpAttType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vork {

// The text without leading and trailing bytes up to ' ' (blanks, tabs, CR, LF, NUL, ...).
std::string_view TrimBlanks(std::string_view text);

// A signed decimal 32-bit integer; out of range is a failure.
std::optional<std::int32_t> TextToInt32(std::string_view text);
// A decimal number as a finite double. A magnitude beyond the double range fails; one too
// small for it gives a signed zero.
std::optional<double> TextToDouble(std::string_view text);
// The same, correctly rounded to single precision: beyond the single range fails, too small
// gives a signed zero.
std::optional<float> TextToSingle(std::string_view text);
// The text as an integer, or else as a number truncated toward zero. A result outside the
// 32-bit range fails (it would otherwise wrap into a wrong value).
std::optional<std::int32_t> TextToInt32Truncating(std::string_view text);

// A double truncated toward zero into int32, saturating at the ends; NaN gives 0. Plain
// casts of out-of-range values are undefined behaviour.
std::int32_t TruncToInt32(double value);

// Plain decimal text of an integer.
std::string Int32ToText(std::int32_t value);
// Unsigned decimal text of a 32-bit word.
std::string UInt32ToText(std::uint32_t value);

// General format: the shortest text of value rounded to precision significant digits, plain
// decimal while the point lies between 0.00001 and precision digits, otherwise exponent form
// such as 1.5E20 or 1E-7 (the exponent has a sign only when negative).
std::string FormatGeneral(double value, int precision);
// The number formatting of every numeric value:
//  ntSTANDARD: general format with 15 significant digits (decimals ignored);
//  ntFIXED: 7 significant digits at most and exactly decimals digits after the point;
//           general format with 7 digits when more than 7 integer digits are needed;
//  ntSCIENTIFIC: decimals + 1 significant digits, exponent with a sign: 1.500E+3.
// decimals is clamped to 0..18 (0..17 for scientific). Rounding is half away from zero.
// NaN and infinities print as NAN, INF and -INF.
std::string FormatNumber(double value, TNotationType notation, std::int32_t decimals);
// A numeric picture as the tabular text form uses it: "" for general format, "0." followed
// by n zeros for n fixed decimals, "0." followed by n zeros and "E-0" for exponent form
// whose exponent has a sign only when negative. Any other picture is a programming error.
std::string FormatPicture(double value, std::string_view picture);

// The dump of the bytes of text in error messages: for every byte a blank and its signed
// code in upper-case hex with at least two digits (bytes from 0x80 show as eight digits),
// then "h". For "A1": " 41 31h".
std::string HexDump(std::string_view text);

} // namespace vork
