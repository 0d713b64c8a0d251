/*
 * Turns decimal text into int32, float and double values, and turns numbers back into text in
 * general, fixed and exponent layouts. Parsing runs in two stages. ScanNumber checks the grammar
 * and measures the decimal exponent of the first non-zero digit. Then std::from_chars converts the
 * body without its sign, and that exponent settles whether an out-of-range result overflowed or
 * underflowed. Formatting takes 17 significant decimal digits with GetDigits, rounds them on the
 * decimal string with RoundDigits, and lays them out; FormatNumber and FormatPicture only choose
 * the layout and its digit counts.
 */
#include "values/NumberText.h"

#include "base/Assert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vork {

namespace {

// Every byte up to ' ' counts as blank, NUL and control characters included. The unsigned cast
// keeps bytes from 0x80 out, since as signed chars they would compare below ' '.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The shape of a decimal number text, found before std::from_chars sees it: from_chars
// takes neither '+' nor the blanks we allow, and it takes "inf" and "nan", which we refuse.
struct TScannedNumber {
  bool Negative = false;
  bool Zero = true;       // every mantissa digit is 0
  bool HasExponent = false;
  // For "123" this is 2, for "0.05" it is -2, and an exponent adds to it: "1.5e3" gives 3.
  long Magnitude = 0;     // decimal exponent of the first non-zero digit
  std::string_view Body;  // the number without its sign, for from_chars
};

std::optional<TScannedNumber> ScanNumber(std::string_view text) {
  text = TrimBlanks(text);
  TScannedNumber scan;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    scan.Negative = text[i] == '-';
    ++i;
  }
  const std::size_t bodyStart = i;
  long intDigits = 0;
  long firstNonZero = 0; // position relative to the point, counted like an exponent
  bool any = false;
  while (i < n && IsDigit(text[i])) {
    if (text[i] != '0' && scan.Zero) {
      scan.Zero = false;
      firstNonZero = intDigits; // fixed up below once intDigits is known
    }
    ++intDigits;
    ++i;
    any = true;
  }
  // Turns the digit's index from the left into a power of ten: in "0123" the first non-zero digit
  // has index 1 of 4 digits, giving 4 - 1 - 1 = 2.
  if (!scan.Zero)
    firstNonZero = intDigits - 1 - firstNonZero;
  if (i < n && text[i] == '.') {
    ++i;
    long fracPos = 0;
    while (i < n && IsDigit(text[i])) {
      ++fracPos;
      if (text[i] != '0' && scan.Zero) {
        scan.Zero = false;
        // The k-th digit after the point has power -k, so "0.05" gives -2.
        firstNonZero = -fracPos;
      }
      ++i;
      any = true;
    }
  }
  // A mantissa digit is needed on one side of the point at least, so "." and "e5" fail.
  if (!any)
    return std::nullopt;
  long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    scan.HasExponent = true;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    // An exponent marker must be followed by a digit, so "1e" and "1e+" fail.
    if (i >= n || !IsDigit(text[i]))
      return std::nullopt;
    while (i < n && IsDigit(text[i])) {
      // Saturate: anything this large is out of every range anyway.
      if (exponent < 1000000)
        exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negativeExponent)
      exponent = -exponent;
  }
  // Any other character left over, such as a second point or a letter, rejects the whole text; the
  // blanks were trimmed already.
  if (i != n)
    return std::nullopt;
  scan.Body = text.substr(bodyStart);
  // Example: "0.05e3" gives -2 + 3 = 1, and 50 indeed lies in [10, 100).
  scan.Magnitude = firstNonZero + exponent;
  return scan;
}

template <typename FloatType>
std::optional<FloatType> ScannedToFloat(const TScannedNumber& scan) {
  FloatType value = 0;
  // An all-zero mantissa skips the conversion, so its sign alone decides the result: "-0.0" gives
  // -0.0.
  if (!scan.Zero) {
    const char* first = scan.Body.data();
    const char* last = first + scan.Body.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // With Magnitude, "1e400" (Magnitude 400) fails while "1e-400" (Magnitude -400) becomes zero.
    if (ec == std::errc::result_out_of_range) {
      // from_chars says the same for overflow and underflow; the magnitude tells which.
      if (scan.Magnitude >= 0)
        return std::nullopt;
      value = 0;
    } else if (ec != std::errc() || ptr != last) {
      return std::nullopt;
    }
  }
  if (!std::isfinite(value))
    return std::nullopt;
  // Negating last keeps the sign on underflowed results: "-1e-400" gives -0.0.
  return scan.Negative ? -value : value;
}

// Up to 17 significant decimal digits of a finite non-zero number: value = 0.D × 10^Exp.
struct TDigits {
  char D[20];
  int N = 0; // number of digits kept; 0 means the value rounded to zero
  int Exp = 0;
};

// Scientific to_chars with 16 decimals gives 17 significant digits, enough to tell any two doubles
// apart. Example: 1234.5 yields "1.2345000000000000e+03", so D starts "12345", trailing zeros drop
// N to 5, and Exp = 3 + 1 = 4.
TDigits GetDigits(double value) {
  TDigits digits;
  char buf[64];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
  VORK_ASSERT(result.ec == std::errc());
  // "d.dddddddddddddddde+XX"
  digits.D[0] = buf[0];
  int n = 1;
  const char* p = buf + 2;
  while (p < result.ptr && *p != 'e')
    digits.D[n++] = *p++;
  VORK_ASSERT(p < result.ptr);
  ++p;
  int exponent = 0;
  // Integer from_chars takes '-' but not '+', so a '+' is stepped over.
  std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);
  digits.N = n;
  digits.Exp = exponent + 1;
  while (digits.N > 0 && digits.D[digits.N - 1] == '0')
    --digits.N;
  return digits;
}

// Keeps keep significant digits, rounding half away from zero on the decimal digits.
void RoundDigits(TDigits& digits, int keep) {
  if (keep >= digits.N)
    return;
  // The rounding place lies above the first digit, so the value rounds to zero. With 2 decimals,
  // 0.0009 (Exp -3) gets keep -1 and prints 0.00.
  if (keep < 0) {
    digits.N = 0;
    return;
  }
  // Only the first dropped digit decides, which on the magnitude is half away from zero: "125"
  // with Exp 0 kept to 2 becomes "13", so 0.125 becomes 0.13.
  const bool up = digits.D[keep] >= '5';
  digits.N = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && digits.D[i] == '9')
      --i;
    // All kept digits were 9, or none was kept. The carry gives a leading 1 one place higher:
    // "996" kept to 2 becomes "1" with Exp raised by one, and keep 0 on "6" turns 0.6 into 1.
    if (i < 0) {
      digits.D[0] = '1';
      digits.N = 1;
      ++digits.Exp;
    } else {
      ++digits.D[i];
      digits.N = i + 1;
    }
  }
  // The layouts pad with zeros themselves, so N must not count trailing zeros: "1204" kept to 3
  // leaves "12".
  while (digits.N > 0 && digits.D[digits.N - 1] == '0')
    --digits.N;
}

bool FormatSpecial(double value, std::string& out) {
  if (std::isnan(value)) {
    out = "NAN";
    return true;
  }
  if (std::isinf(value)) {
    out = value < 0 ? "-INF" : "INF";
    return true;
  }
  return false;
}

void AppendExponent(std::string& out, int exponent, bool plusSign) {
  out += 'E';
  if (exponent < 0)
    out += '-';
  else if (plusSign)
    out += '+';
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, exponent < 0 ? -exponent : exponent);
  out.append(buf, result.ptr);
}

std::string GeneralLayout(double value, int precision) {
  std::string out;
  if (FormatSpecial(value, out))
    return out;
  // Zero, -0.0 included, prints as "0" without a sign.
  if (value == 0)
    return "0";
  TDigits digits = GetDigits(value);
  RoundDigits(digits, precision);
  if (value < 0)
    out += '-';
  // Exp counts the digits before the point and is tested after rounding. With precision 15, 1.5e20
  // has Exp 21 and prints 1.5E20. 1e-5 has Exp -4 and prints 0.00001, while 1e-6 prints 1E-6.
  if (digits.Exp > precision || digits.Exp < -4) {
    out += digits.D[0];
    if (digits.N > 1) {
      out += '.';
      out.append(digits.D + 1, digits.D + digits.N);
    }
    // 0.D × 10^Exp equals D.DDD × 10^(Exp - 1).
    AppendExponent(out, digits.Exp - 1, false);
  } else if (digits.Exp <= 0) {
    out += "0.";
    // -Exp zeros sit between the point and the digits: 0.0012 is 0.12 × 10^-2, giving "0." + "00"
    // + "12".
    out.append(static_cast<std::size_t>(-digits.Exp), '0');
    out.append(digits.D, digits.D + digits.N);
  } else {
    for (int i = 0; i < digits.Exp; ++i)
      out += i < digits.N ? digits.D[i] : '0';
    if (digits.N > digits.Exp) {
      out += '.';
      out.append(digits.D + digits.Exp, digits.D + digits.N);
    }
  }
  return out;
}

// Fixed point with exactly decimals digits after the point and at most maxDigits
// significant digits; more than maxDigits integer digits give general format instead.
std::string FixedLayout(double value, int decimals, int maxDigits, int generalPrecision) {
  std::string out;
  if (FormatSpecial(value, out))
    return out;
  TDigits digits;
  if (value != 0) {
    digits = GetDigits(value);
    // Keeps the digits down to the last decimal, capped at maxDigits. With decimals 2 and
    // maxDigits 7, 1234.5678 keeps "123457" and prints 1234.57. 123456.789 with 3 decimals keeps 7
    // digits and prints 123456.800.
    RoundDigits(digits, std::min(maxDigits, digits.Exp + decimals));
  }
  // A value rounded away entirely prints as zero with no minus sign: -0.001 with 2 decimals gives
  // 0.00.
  if (digits.N == 0)
    digits.Exp = 0;
  // This is checked after rounding because a carry can add an integer digit. 9999999.5 with
  // maxDigits 7 reaches Exp 8 and falls back to general format, printing 1E7.
  if (digits.Exp > maxDigits)
    return GeneralLayout(value, generalPrecision);
  if (value < 0 && digits.N > 0)
    out += '-';
  if (digits.Exp <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < digits.Exp; ++i)
      out += i < digits.N ? digits.D[i] : '0';
  }
  if (decimals > 0) {
    out += '.';
    for (int k = 0; k < decimals; ++k) {
      // Negative indexes are the leading zeros of a small value: 0.0012 with 4 decimals (Exp -2)
      // prints 0.0012.
      const int index = digits.Exp + k;
      out += index >= 0 && index < digits.N ? digits.D[index] : '0';
    }
  }
  return out;
}

std::string ExponentLayout(double value, int decimals, bool plusSign) {
  std::string out;
  if (FormatSpecial(value, out))
    return out;
  TDigits digits;
  if (value != 0) {
    digits = GetDigits(value);
    RoundDigits(digits, decimals + 1);
  } else {
    // Zero gets Exp 1 so that its exponent prints as 0, e.g. 0.000E+0 with 3 decimals.
    digits.Exp = 1;
  }
  if (value < 0)
    out += '-';
  // After a carry N can be 1, and the missing digits are padded with zeros: 9.96 with 1 decimal
  // prints 1.0E+1.
  out += digits.N > 0 ? digits.D[0] : '0';
  if (decimals > 0) {
    out += '.';
    for (int k = 1; k <= decimals; ++k)
      out += k < digits.N ? digits.D[k] : '0';
  }
  AppendExponent(out, digits.Exp - 1, plusSign);
  return out;
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::optional<std::int32_t> TextToInt32(std::string_view text) {
  text = TrimBlanks(text);
  std::size_t start = 0;
  if (!text.empty() && text[0] == '+')
    start = 1; // from_chars takes '-' itself, but not '+'
  // from_chars would take "-5" after a skipped '+', so the character after a single sign must be a
  // digit. This refuses "+-5", "+" and "-".
  const std::size_t digitAt = (start == 0 && !text.empty() && text[0] == '-') ? 1 : start;
  if (digitAt >= text.size() || !IsDigit(text[digitAt]))
    return std::nullopt;
  std::int32_t value = 0;
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data() + start, last, value);
  // Text beyond the int32 range fails with result_out_of_range; ptr != last refuses leftovers such
  // as "12.0".
  if (ec != std::errc() || ptr != last)
    return std::nullopt;
  return value;
}

std::optional<double> TextToDouble(std::string_view text) {
  const auto scan = ScanNumber(text);
  if (!scan)
    return std::nullopt;
  return ScannedToFloat<double>(*scan);
}

std::optional<float> TextToSingle(std::string_view text) {
  const auto scan = ScanNumber(text);
  if (!scan)
    return std::nullopt;
  return ScannedToFloat<float>(*scan);
}

std::optional<std::int32_t> TextToInt32Truncating(std::string_view text) {
  const auto scan = ScanNumber(text);
  if (!scan)
    return std::nullopt;
  if (!scan->HasExponent) {
    // Truncate on the text itself: going through a double would round 0.99999999999999999
    // up to 1 before the truncation.
    const std::string_view whole = scan->Body.substr(0, scan->Body.find('.'));
    std::int64_t magnitude = 0;
    if (!whole.empty()) {
      const auto [ptr, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), magnitude);
      if (ec != std::errc() || ptr != whole.data() + whole.size())
        return std::nullopt;
    }
    const std::int64_t value = scan->Negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(value);
  }
  const auto asFloat = ScannedToFloat<double>(*scan);
  if (!asFloat)
    return std::nullopt;
  // With an exponent the text goes through a double: "2.5e0" gives 2, and "-1e10" fails the range
  // check.
  const double truncated = std::trunc(*asFloat);
  if (truncated < -2147483648.0 || truncated > 2147483647.0)
    return std::nullopt;
  return static_cast<std::int32_t>(truncated);
}

std::int32_t TruncToInt32(double value) {
  if (std::isnan(value))
    return 0;
  const double truncated = std::trunc(value);
  // Both bounds are exact doubles, so the final cast only sees values inside the int32 range.
  if (truncated <= -2147483648.0)
    return std::numeric_limits<std::int32_t>::min();
  if (truncated >= 2147483647.0)
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(truncated);
}

std::string Int32ToText(std::int32_t value) {
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string UInt32ToText(std::uint32_t value) {
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string FormatGeneral(double value, int precision) {
  VORK_ASSERT(precision >= 1 && precision <= 17);
  return GeneralLayout(value, precision);
}

std::string FormatNumber(double value, TNotationType notation, std::int32_t decimals) {
  decimals = std::clamp<std::int32_t>(decimals, 0, 18);
  switch (notation) {
  case ntSTANDARD:
    return GeneralLayout(value, 15);
  case ntFIXED:
    return FixedLayout(value, decimals, 7, 7);
  case ntSCIENTIFIC:
    return ExponentLayout(value, std::min<std::int32_t>(decimals, 17), true);
  }
  VORK_ASSERT(!"unknown notation");
  return {};
}

std::string FormatPicture(double value, std::string_view picture) {
  if (picture.empty())
    return GeneralLayout(value, 15);
  VORK_ASSERT(picture.size() >= 2 && picture.substr(0, 2) == "0.");
  std::size_t zeros = 0;
  // Counts the zeros after "0.": "0.000E-0" has 3 zeros and tail "E-0", printing 1500 as 1.500E3.
  while (2 + zeros < picture.size() && picture[2 + zeros] == '0')
    ++zeros;
  const std::string_view tail = picture.substr(2 + zeros);
  const int decimals = static_cast<int>(std::min<std::size_t>(zeros, 17));
  if (tail.empty())
    return FixedLayout(value, decimals, 18, 15);
  VORK_ASSERT(tail == "E-0");
  return ExponentLayout(value, decimals, false);
}

std::string HexDump(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3 + 1);
  for (const char c : text) {
    // Through signed char a high byte sign-extends: 0xE9 becomes 0xFFFFFFE9, which is above 0xFF
    // and takes eight digits.
    const auto code = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    out += ' ';
    const int width = code > 0xFF ? 8 : 2;
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
      out += kHex[(code >> shift) & 0xF];
  }
  out += 'h';
  return out;
}

} // namespace vork
