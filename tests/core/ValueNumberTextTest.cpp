// The number text helpers below the values: what they accept at the edges of the ranges.

#include "values/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vork {
namespace {

// Each case gives the text, whether TextToSingle must accept it, and the single it must give.
// "3.40282356e38" still rounds to the largest single, but "3.4028236e38" rounds past it and fails.
// Texts too small for a single give zero, and 1e39 written out in full fails while 1e38 is
// accepted.
TEST(ValueNumberTextTest, SingleParseAtTheEdges) {
  struct TCase {
    std::string Text;
    bool Ok;
    float Expected;
  };
  // The largest finite single, expected from both texts that round down to it.
  const float max = std::numeric_limits<float>::max();
  const std::vector<TCase> cases = {
      {"0", true, 0.0f},
      {"-0", true, -0.0f},
      {"+1.5", true, 1.5f},
      {"1.5E+2", true, 150.0f},
      {"1.5e-2", true, 0.015f},
      {"3.4028235e38", true, max},
      {"3.40282356e38", true, max},        // still rounds down to the largest single
      {"3.4028236e38", false, 0.0f},       // rounds up past it: overflow
      {"3.5e38", false, 0.0f},             // beyond the single range
      {"1e-46", true, 0.0f},               // below it: zero
      {"-1e-46", true, -0.0f},
      {"0e999999999999999", true, 0.0f},   // zero with any exponent is zero
      {"1e-99999999999999", true, 0.0f},
      {"1e99999999999999", false, 0.0f},
      {"0.000000000000000000000000000000000000000000000000000001e60", true, 1e6f},
      {std::string(200, '1'), false, 0.0f},
      {"1" + std::string(39, '0'), false, 0.0f},
      {"1" + std::string(38, '0'), true, 1e38f},
      {"inf", false, 0.0f},
      {"NAN", false, 0.0f},
      {"1e+", false, 0.0f},
      {"--1", false, 0.0f},
      {"1_0", false, 0.0f},
      {"\xC2\xA0" "1", false, 0.0f}, // a no-break space is not a blank
  };
  for (const auto& c : cases) {
    const auto value = TextToSingle(c.Text);
    // ASSERT ends the test on a mismatch, so *value is never read from an empty result.
    ASSERT_EQ(value.has_value(), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(*value, c.Expected) << c.Text;
      // EXPECT_EQ counts -0.0f equal to 0.0f, so only this line checks that "-0" and "-1e-46" keep
      // the minus sign.
      EXPECT_EQ(std::signbit(*value), std::signbit(c.Expected)) << c.Text;
    }
  }
}

// TruncToInt32 maps NaN to 0, clamps values past the int32 range to its limits and otherwise cuts
// toward zero. TextToInt32Truncating instead gives nullopt when the truncated value leaves the
// range, so "-2147483648.999" gives the minimum but "-2147483649" fails.
TEST(ValueNumberTextTest, TruncationIntoInt32IsDefinedEverywhere) {
  EXPECT_EQ(TruncToInt32(std::nan("")), 0);
  EXPECT_EQ(TruncToInt32(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(TruncToInt32(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(TruncToInt32(-2147483648.9), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(TruncToInt32(-7.9), -7);
  EXPECT_EQ(TextToInt32Truncating("-2147483648.999"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(TextToInt32Truncating("-2147483649"), std::nullopt);
  EXPECT_EQ(TextToInt32Truncating("-2.147483648e9"), std::numeric_limits<std::int32_t>::min());
  // 2.147483648e9 is one past the int32 maximum, so it fails.
  EXPECT_EQ(TextToInt32Truncating("2.147483648e9"), std::nullopt);
  EXPECT_EQ(TextToInt32("12.0"), std::nullopt); // the strict integer parse
  EXPECT_EQ(TextToInt32(" -12 "), -12);
}

// Each byte prints as a blank and its hex code, and the dump ends with "h". A byte from 0x80 up is
// sign-extended, so 0x80 shows as FFFFFF80, and empty text gives only "h".
TEST(ValueNumberTextTest, HexDumpShowsSignedCodes) {
  EXPECT_EQ(HexDump("A1"), " 41 31h");
  EXPECT_EQ(HexDump(""), "h");
  EXPECT_EQ(HexDump(std::string("\0\x7F\x80\xFF", 4)), " 00 7F FFFFFF80 FFFFFFFFh");
  EXPECT_EQ(HexDump("\r\n"), " 0D 0Ah");
}

// With 15 digits, 0.00001 is still plain but 0.000001 switches to "1E-6"; the exponent carries no
// plus sign.
TEST(ValueNumberTextTest, GeneralFormatSwitchesToExponentOutsideItsRange) {
  EXPECT_EQ(FormatGeneral(0.00001, 15), "0.00001");
  EXPECT_EQ(FormatGeneral(0.000001, 15), "1E-6");
  EXPECT_EQ(FormatGeneral(123456789012345.0, 15), "123456789012345");
  // 16 integer digits exceed the 15 asked for, so the value is rounded to 15 significant digits in
  // exponent form.
  EXPECT_EQ(FormatGeneral(1234567890123456.0, 15), "1.23456789012346E15");
  // Rounded to 7 digits, 999999.96 becomes 1000000, which still has 7 digits and stays plain.
  // 9999999.6 becomes 10000000, which has 8 digits, so it switches to exponent form.
  EXPECT_EQ(FormatGeneral(999999.96, 7), "1000000");
  EXPECT_EQ(FormatGeneral(9999999.6, 7), "1E7");
  EXPECT_EQ(FormatGeneral(-0.5, 15), "-0.5");
}

} // namespace
} // namespace vork
