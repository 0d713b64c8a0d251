// Single values: text in and out in every notation, bad text, binary words, Assign and Add.

#include "base/Errors.h"
#include "ScriptedUI.h"
#include "values/Value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vork {
namespace {

// Returns the message of the EExperimentError that SetAsString throws, or "(no error)" when the
// text is accepted; any other exception escapes and fails the calling test.
std::string ErrorOf(TValue& value, const std::string& text) {
  try {
    value.SetAsString(text);
  } catch (const EExperimentError& error) {
    return error.Message;
  }
  return "(no error)";
}

// The text is read as a number and cut toward zero, not through a single. "16777217.5" keeps
// 16777217, which a float cannot hold, and "2147483647.9" stays at the maximum instead of failing.
TEST(ValueIntTest, StoresTextTruncatedTowardZero) {
  struct TCase {
    std::string Text;
    std::int32_t Expected;
  };
  const std::vector<TCase> cases = {
      {"3", 3},           {"3.7", 3},          {"3.99", 3},         {"-3.99", -3},
      {"2.7", 2},         {"-2.7", -2},        {"1e3", 1000},       {"1.5E2", 150},
      {"+5", 5},          {"-0", 0},           {"0.5", 0},          {"-0.5", 0},
      {"00012", 12},      {".5", 0},           {"5.", 5},           {"  42  ", 42},
      {"42\r\n", 42},     {"\t-7", -7},        {"1e-400", 0},       {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647.9", 2147483647},            {"16777217.5", 16777217},
      {"0." + std::string(200, '9'), 0},       {std::string(190, '0') + "12", 12},
  };
  for (const auto& c : cases) {
    // Each case starts at 77 so a parse that left the value untouched would not pass as 0.
    TValueInt value(77);
    value.SetAsString(c.Text);
    EXPECT_EQ(value.GetValue(), c.Expected) << "text: " << c.Text;
  }
}

// IsValidString is stricter than SetAsString. "3.7" and "1e3" are refused here although
// SetAsString stores 3 and 1000, and "2147483648" is refused for leaving the int32 range.
TEST(ValueIntTest, TypedInTextMustBeAnInteger) {
  struct TCase {
    std::string Text;
    bool Valid;
  };
  const std::vector<TCase> cases = {
      {"3", true},     {" -12 ", true},  {"+5", true},          {"-2147483648", true},
      {"3.7", false},  {"1e3", false},   {"2147483648", false}, {"", false},
      {"abc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TValueInt().IsValidString(c.Text, nullptr), c.Valid) << "text: " << c.Text;
}

// A refused text throws a message holding the text and its HexDump, and the value stays 77.
// "2147483648" is refused rather than wrapped to the minimum.
TEST(ValueIntTest, BadTextRaisesTheDumpMessageAndKeepsTheValue) {
  struct TCase {
    std::string Text;
    std::string Dump;
  };
  const std::vector<TCase> cases = {
      {"abc", " 61 62 63h"},
      {"A1", " 41 31h"},
      {"", "h"},
      {"   ", " 20 20 20h"},
      {"2147483648", " 32 31 34 37 34 38 33 36 34 38h"}, // would wrap to a wrong value
      {"-2147483649", " 2D 32 31 34 37 34 38 33 36 34 39h"},
      {"1e10", " 31 65 31 30h"},
      {"nan", " 6E 61 6Eh"},
      {"inf", " 69 6E 66h"},
      {"1e", " 31 65h"},
      {"+-1", " 2B 2D 31h"},
      {"0x10", " 30 78 31 30h"},
      {"1,5", " 31 2C 35h"},
      {"\xE4", " FFFFFFE4h"},
      {"7\x80", " 37 FFFFFF80h"},
  };
  for (const auto& c : cases) {
    TValueInt value(77);
    EXPECT_EQ(ErrorOf(value, c.Text),
              "The value is not an integer. Value is " + c.Text + "\rBinary value: " + c.Dump + ".")
        << "text: " << c.Text;
    EXPECT_EQ(value.GetValue(), 77);
  }
  TValueInt value;
  const std::string huge(200, '9');
  // A 200-digit text is far past the int32 range, so it throws as well.
  EXPECT_THROW(value.SetAsString(huge), EExperimentError);
}

// Decimals count the digits after the point in the mantissa, and an exponent makes the notation
// scientific. "1500e0" has 0 decimals, so it prints as 1.5E+3 rounded to "2E+3".
TEST(ValueFloatTest, KeepsTheNotationAndDecimalsItWasWrittenWith) {
  struct TCase {
    std::string Text;
    TNotationType Notation;
    std::int32_t Decimals;
    std::string Printed;
  };
  const std::vector<TCase> cases = {
      {"2.500", ntFIXED, 3, "2.500"},
      {"2", ntFIXED, 0, "2"},
      {"1.50", ntFIXED, 2, "1.50"},
      {"2.5E-3", ntSCIENTIFIC, 4, "2.5000E-3"},
      {"1.5e3", ntSCIENTIFIC, 3, "1.500E+3"},
      {"1500e0", ntSCIENTIFIC, 0, "2E+3"},
      {"-0.125", ntFIXED, 3, "-0.125"},
      {" 1.50 \r\n", ntFIXED, 2, "1.50"}, // blanks around the text do not count
      {"+.5", ntFIXED, 1, "0.5"},
      {"12345.678", ntFIXED, 3, "12345.680"}, // 7 significant digits at most
  };
  // Each case uses a new value, so notation and decimals come from this text alone.
  for (const auto& c : cases) {
    TValueFloat value;
    value.SetAsString(c.Text);
    EXPECT_EQ(value.GetNotation(), c.Notation) << "text: " << c.Text;
    EXPECT_EQ(value.GetDecimals(), c.Decimals) << "text: " << c.Text;
    EXPECT_EQ(value.GetAsString(), c.Printed) << "text: " << c.Text;
  }
}

TEST(ValueFloatTest, StoresSinglePrecision) {
  TValueFloat value;
  value.SetAsString("0.1");
  // 0.1 is stored as the nearest single, so it equals 0.1f and not the double 0.1.
  EXPECT_EQ(value.GetValue(), 0.1f);
  // The text a saved initial value carries.
  EXPECT_EQ(value.GetFormattedString(ntSTANDARD, 0), "0.100000001490116");
  value.SetAsString("1e-50"); // below the single range: zero, not an error
  EXPECT_EQ(value.GetValue(), 0.0f);
  value.SetAsString("1e-40"); // subnormal
  EXPECT_GT(value.GetValue(), 0.0f);
  // 3.4028235e38 rounds to the largest single and is accepted, unlike "1e39" below.
  value.SetAsString("3.4028235e38");
  EXPECT_EQ(value.GetValue(), std::numeric_limits<float>::max());
  value.SetAsString("0." + std::string(200, '1')); // 200 decimals are remembered ...
  EXPECT_EQ(value.GetDecimals(), 200);
  EXPECT_EQ(value.GetAsString(), "0.111111100000000000"); // ... and printed with 18
}

// Unlike "1e-50", which becomes zero, "1e39" is over the single range and refused. Only the
// message prefix is compared in the loop, and the last check gives one full message with its dump.
TEST(ValueFloatTest, BadTextRaisesTheDumpMessageAndKeepsValueAndFormat) {
  const std::vector<std::string> cases = {
      "abc", "", " ", "1e39", "-1e39", "1e999999999999", "nan", "NaN", "inf", "-Infinity",
      "1.2.3", "1e", "e5", ".", "-", "1,5", "1 5", "0x1p3", "\xE4",
  };
  for (const auto& text : cases) {
    TValueFloat value;
    value.SetAsString("1.25");
    const std::string error = ErrorOf(value, text);
    EXPECT_EQ(error.rfind("The value is not an float. Value is " + text + "\rBinary value: ", 0), 0u)
        << "text: " << text << " error: " << error;
    // The value still prints as "1.25", so value, notation and decimals all survive the refused
    // text.
    EXPECT_EQ(value.GetAsString(), "1.25");
  }
  TValueFloat value;
  EXPECT_EQ(ErrorOf(value, "abc"),
            "The value is not an float. Value is abc\rBinary value:  61 62 63h.");
}

// Value is a double so the int32 limits used by the integer cases fit exactly.
struct TFormatCase {
  double Value;
  TNotationType Notation;
  std::int32_t Decimals;
  std::string Expected;
};

// Standard notation prints the exact single, so 1e-6 shows as 9.99999997475243E-7. Fixed notation
// rounds halves away from zero and never prints a minus zero. It switches to exponent form past 7
// integer digits (123456789 gives 1.234568E8), treats negative decimals as 0 and prints at most
// 18. Scientific rounding may carry into the exponent, as 9.96 with 1 decimal gives 1.0E+1.
TEST(ValueFloatTest, FormatsInEachNotation) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<TFormatCase> cases = {
      {0.0, ntSTANDARD, 3, "0"},
      {1.5, ntSTANDARD, 0, "1.5"},
      {-1500.0, ntSTANDARD, 0, "-1500"},
      {1e-6, ntSTANDARD, 0, "9.99999997475243E-7"},
      {1e20, ntSTANDARD, 0, "1.00000002004088E20"},
      {0.00002, ntSTANDARD, 0, "0.0000199999994947575"},
      {1500.0, ntFIXED, 2, "1500.00"},
      {2.5, ntFIXED, 0, "3"},    // halves round away from zero
      {-2.5, ntFIXED, 0, "-3"},
      {0.125, ntFIXED, 2, "0.13"},
      {0.006, ntFIXED, 2, "0.01"},
      {-0.001, ntFIXED, 2, "0.00"}, // no negative zero
      {123.456, ntFIXED, 6, "123.456000"},
      {1234567.0, ntFIXED, 2, "1234567.00"},
      {123456789.0, ntFIXED, 2, "1.234568E8"}, // more than 7 integer digits
      {1.5, ntFIXED, -3, "2"},
      {1.5, ntFIXED, 100, "1.500000000000000000"},
      {1500.0, ntSCIENTIFIC, 3, "1.500E+3"},
      {0.0025, ntSCIENTIFIC, 4, "2.5000E-3"},
      {-7.0, ntSCIENTIFIC, 0, "-7E+0"},
      {9.96, ntSCIENTIFIC, 1, "1.0E+1"},
      {0.0, ntSCIENTIFIC, 2, "0.00E+0"},
      {3.4028234663852886e38, ntSCIENTIFIC, 2, "3.40E+38"},
      {std::nan(""), ntFIXED, 2, "NAN"},
      {inf, ntSTANDARD, 0, "INF"},
      {-inf, ntSCIENTIFIC, 2, "-INF"},
  };
  for (const auto& c : cases) {
    // The value is cut to a single and stored with standard notation and 1 decimal, so the results
    // show that GetFormattedString uses the notation and decimals passed in.
    const TValueFloat value(static_cast<float>(c.Value), ntSTANDARD, 1);
    EXPECT_EQ(value.GetFormattedString(c.Notation, c.Decimals), c.Expected)
        << c.Value << " notation " << int(c.Notation) << " decimals " << c.Decimals;
  }
}

// Integers go through the float formatting. In fixed notation 2147483647 has 10 integer digits,
// over 7, so it prints 2.147484E9, while standard notation prints every digit.
TEST(ValueIntTest, FormatsThroughTheFloatRoutines) {
  const std::vector<TFormatCase> cases = {
      {42, ntSTANDARD, 5, "42"},
      {-2147483648.0, ntSTANDARD, 0, "-2147483648"},
      {2147483647, ntSTANDARD, 0, "2147483647"},
      {1234, ntFIXED, 2, "1234.00"},
      {-5, ntFIXED, 0, "-5"},
      {2147483647, ntFIXED, 1, "2.147484E9"},
      {1500, ntSCIENTIFIC, 3, "1.500E+3"},
      {0, ntSCIENTIFIC, 1, "0.0E+0"},
  };
  for (const auto& c : cases) {
    const TValueInt value(static_cast<std::int32_t>(c.Value));
    EXPECT_EQ(value.GetFormattedString(c.Notation, c.Decimals), c.Expected) << c.Value;
  }
  EXPECT_EQ(TValueInt(-12).GetAsString(), "-12");
}

// A float's binary word is its IEEE single bit pattern, so 0x3F800000 is 1.0. Setting it resets
// the notation to standard with 0 decimals.
TEST(ValueTest, BinaryWords) {
  TValueFloat f;
  f.SetAsString("2.50");
  f.SetAsBinary(0x3F800000u);
  EXPECT_EQ(f.GetAsFloat(), 1.0);
  EXPECT_EQ(f.GetNotation(), ntSTANDARD);
  EXPECT_EQ(f.GetDecimals(), 0);
  EXPECT_EQ(f.GetAsString(), "1");
  EXPECT_EQ(f.GetAsBinary(), 0x3F800000u);
  f.SetAsBinary(0x7FC00000u); // a NaN from an instrument prints and converts defined
  EXPECT_EQ(f.GetAsString(), "NAN");
  EXPECT_EQ(f.GetAsInteger(), 0);
  // 0xFF800000 is minus infinity, which converts to the int32 minimum.
  f.SetAsBinary(0xFF800000u);
  EXPECT_EQ(f.GetAsString(), "-INF");
  EXPECT_EQ(f.GetAsInteger(), std::numeric_limits<std::int32_t>::min());

  // An integer's word is read as two's complement, so all ones is -1 and reads back unchanged.
  TValueInt i;
  i.SetAsBinary(0xFFFFFFFFu);
  EXPECT_EQ(i.GetValue(), -1);
  EXPECT_EQ(i.GetAsBinary(), 0xFFFFFFFFu);

  // A string takes the word's unsigned decimal text, but its own word reads back as 0.
  TValueString s;
  s.SetAsBinary(0xFFFFFFFFu);
  EXPECT_EQ(s.GetAsString(), "4294967295");
  EXPECT_EQ(s.GetAsBinary(), 0u);
}

// Assign copies only from the same class; any other class, or nullptr, leaves the zero value.
TEST(ValueTest, AssignCopiesOnlyTheSameClass) {
  const TValueInt five(5);
  const TValueFloat scientific(2.5f, ntSCIENTIFIC, 3);
  const TValueString text("abc");

  TValueInt i(9);
  i.Assign(&five);
  EXPECT_EQ(i.GetValue(), 5);
  i.Assign(&scientific);
  EXPECT_EQ(i.GetValue(), 0);
  i.SetValue(9);
  i.Assign(nullptr); // a variable without an initial value resets to zero
  EXPECT_EQ(i.GetValue(), 0);

  TValueFloat f(1.0f, ntFIXED, 2);
  // Copying from a float also takes its notation and decimals, so 2.5 now prints in scientific
  // form with 3 decimals.
  f.Assign(&scientific);
  EXPECT_EQ(f.GetAsString(), "2.500E+0");
  f.Assign(&five);
  EXPECT_EQ(f.GetValue(), 0.0f);
  EXPECT_EQ(f.GetNotation(), ntSCIENTIFIC); // notation and decimals stay
  EXPECT_EQ(f.GetDecimals(), 3);

  TValueString s("x");
  s.Assign(&text);
  EXPECT_EQ(s.GetAsString(), "abc");
  // A string assigned from an integer becomes empty, not "5".
  s.Assign(&five);
  EXPECT_EQ(s.GetAsString(), "");
}

// Add converts the other value to this one's type first: 10 plus 2.9 truncated to 2 gives 12.
TEST(ValueTest, AddAndConversions) {
  TValueInt i(10);
  const TValueFloat twoPointNine(2.9f, ntFIXED, 1);
  i.Add(&twoPointNine);
  EXPECT_EQ(i.GetValue(), 12);
  TValueInt max(std::numeric_limits<std::int32_t>::max());
  const TValueInt one(1);
  max.Add(&one); // wraps instead of undefined overflow
  EXPECT_EQ(max.GetValue(), std::numeric_limits<std::int32_t>::min());

  TValueFloat f(0.5f, ntFIXED, 1);
  const TValueInt two(2);
  f.Add(&two);
  EXPECT_EQ(f.GetValue(), 2.5f);
  // 3e38 plus 3e38 exceeds the largest single, about 3.4e38, so the sum is infinity and prints
  // "INF".
  TValueFloat big(3e38f, ntFIXED, 0);
  const TValueFloat alsoBig(3e38f, ntFIXED, 0);
  big.Add(&alsoBig);
  EXPECT_EQ(big.GetAsString(), "INF");

  struct TCase {
    float Value;
    std::int32_t Expected;
  };
  // GetAsInteger truncates toward zero and clamps values beyond the int32 range to its limits.
  for (const auto& c : std::vector<TCase>{{3.99f, 3},
                                          {-3.99f, -3},
                                          {1e10f, std::numeric_limits<std::int32_t>::max()},
                                          {-1e10f, std::numeric_limits<std::int32_t>::min()}}) {
    EXPECT_EQ(TValueFloat(c.Value, ntFIXED, 0).GetAsInteger(), c.Expected) << c.Value;
  }
}

// CheckType shows a plain message through the given UI for a refused text and none when the UI is
// nullptr. Only the two refusals made with a user therefore produce texts.
TEST(ValueTest, IsValidStringAndCheckTypeShowTheTypeMessage) {
  test::TScriptedUI user;
  EXPECT_TRUE(TValue::CheckType(eatINTEGER, "37", &user));
  EXPECT_FALSE(TValue::CheckType(eatINTEGER, "3.7", &user));
  EXPECT_FALSE(TValue::CheckType(eatFLOAT, "1e39", &user));
  EXPECT_TRUE(TValue::CheckType(eatFLOAT, "-1.5e-3", &user));
  // Any text, even empty, passes CheckType as a string.
  EXPECT_TRUE(TValue::CheckType(eatSTRING, "", &user));
  EXPECT_FALSE(TValue::CheckType(eatFLOAT, "abc", nullptr)); // silent
  EXPECT_EQ(user.Texts(), (std::vector<std::string>{"The value 3.7 is not an integer.",
                                                     "The value 1e39 is not a float value"}));

  for (const auto& shown : user.Shown())
    EXPECT_EQ(shown.Kind, "message"); // a plain message box, no title
  user.Clear();
  // IsValidString of a string value refuses only empty text, accepts a blank, and shows no message
  // either way.
  EXPECT_FALSE(TValueString().IsValidString("", &user));
  EXPECT_TRUE(TValueString().IsValidString(" ", &user));
  EXPECT_TRUE(user.Texts().empty());
}

// Create returns a new value of the asked type holding its zero value.
TEST(ValueTest, CreateGivesTheZeroValueOfEachType) {
  for (const TExpAttType type : {eatSTRING, eatINTEGER, eatFLOAT}) {
    const auto value = TValue::Create(type);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetDataType(), type);
  }
  EXPECT_EQ(TValue::Create(eatSTRING)->GetAsString(), "");
  EXPECT_EQ(TValue::Create(eatINTEGER)->GetAsString(), "0");
  const auto f = TValue::Create(eatFLOAT);
  EXPECT_EQ(f->GetAsString(), "0");
  // A new float keeps 1 decimal even though it prints as "0".
  EXPECT_EQ(dynamic_cast<TValueFloat&>(*f).GetDecimals(), 1);
}

// The decimal separator is '.' whatever the process locale says.
class ValueCommaLocaleTest : public ::testing::Test {
protected:
  // Tries the names in order and keeps the first locale that both exists and uses a comma. With
  // none, it restores "C" and skips, so the test never runs under a point locale.
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        if (std::localeconv()->decimal_point[0] == ',')
          return;
      }
    }
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a comma decimal separator is installed";
  }
  // setlocale changes the whole process, so "C" is restored for the tests that run after.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(ValueCommaLocaleTest, ParsesAndPrintsWithAPoint) {
  TValueFloat f;
  f.SetAsString("1.5");
  EXPECT_EQ(f.GetValue(), 1.5f);
  EXPECT_EQ(f.GetAsString(), "1.5");
  // A comma is refused even though the locale itself would use one.
  EXPECT_THROW(f.SetAsString("1,5"), EExperimentError);
  f.SetAsString("0.1");
  EXPECT_EQ(f.GetFormattedString(ntSTANDARD, 0), "0.100000001490116");
  EXPECT_EQ(f.GetFormattedString(ntSCIENTIFIC, 2), "1.00E-1");
  TValueInt i;
  // Integer text with a fraction still truncates to 3, so the point is read the same way under the
  // comma locale.
  i.SetAsString("3.7");
  EXPECT_EQ(i.GetValue(), 3);
  EXPECT_EQ(TValueInt(1500).GetFormattedString(ntFIXED, 1), "1500.0");
}

} // namespace
} // namespace vork
