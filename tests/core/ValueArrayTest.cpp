// Value arrays: bounds, sizes, lazy storage, the array-wide float format, list text.

#include "base/Assert.h"
#include "base/Errors.h"
#include "values/Value.h"
#include "values/ValueArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vork {
namespace {

// Returns the Message of the EExperimentError that the action throws, or "(no error)" so that a
// missing throw fails as a text mismatch; other exceptions pass through.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EExperimentError& error) {
    return error.Message;
  }
  return "(no error)";
}

// Runs each test once per element type, with a fresh 10-element array from the Create factory.
class ValueArrayTypeTest : public ::testing::TestWithParam<TExpAttType> {
protected:
  std::unique_ptr<TValueArray> Array = TValueArray::Create(GetParam());
};

TEST_P(ValueArrayTypeTest, EveryElementOperationChecksTheIndex) {
  ASSERT_EQ(Array->GetSize(), 10);
  EXPECT_EQ(Array->GetDataType(), GetParam());
  // One past the end, negative and the int32 maximum are refused with the same message by every
  // element accessor.
  for (const std::int32_t index : {10, -1, 2147483647}) {
    const std::string expected = "Index " + std::to_string(index) + " is out of bounds.";
    EXPECT_EQ(ErrorOf([&] { Array->SetAsString("1", index); }), expected);
    EXPECT_EQ(ErrorOf([&] { Array->SetAsBinary(1, index); }), expected);
    EXPECT_EQ(ErrorOf([&] { Array->GetAsString(index); }), expected);
    EXPECT_EQ(ErrorOf([&] { Array->GetFormattedString(ntFIXED, 2, index); }), expected);
    // String arrays have no binary read, and only number arrays offer integer and float reads.
    if (GetParam() != eatSTRING) {
      EXPECT_EQ(ErrorOf([&] { Array->GetAsBinary(index); }), expected);
      auto& numbers = dynamic_cast<TValueNumberArray&>(*Array);
      EXPECT_EQ(ErrorOf([&] { numbers.GetAsInteger(index); }), expected);
      EXPECT_EQ(ErrorOf([&] { numbers.GetAsFloat(index); }), expected);
    }
  }
  // The rejected writes leave the array without storage; index 9, the last valid one, still
  // writes.
  EXPECT_FALSE(Array->HasStorage()); // failed writes make no storage
  Array->SetAsString("4", 9);
  EXPECT_EQ(Array->GetAsString(9), "4");
}

TEST_P(ValueArrayTypeTest, SetSizeKeepsTheSameSizeAndClearsOnAChange) {
  Array->SetAsString("7", 3);
  // Setting the current size again keeps the contents, while any other size discards the storage,
  // so every element reads its default: "" for text, "0" for numbers.
  Array->SetSize(10);
  EXPECT_EQ(Array->GetAsString(3), "7");
  Array->SetSize(11);
  EXPECT_EQ(Array->GetSize(), 11);
  EXPECT_FALSE(Array->HasStorage());
  EXPECT_EQ(Array->GetAsString(3), GetParam() == eatSTRING ? "" : "0");
  // Reading creates no storage, so the list text stays empty after the reads.
  EXPECT_EQ(Array->GetListString(), ""); // reading makes no storage
  Array->SetAsString("5", 10);
  EXPECT_EQ(Array->GetAsString(10), "5");
  // Sizes below 1 throw and leave the size and the contents as they were.
  EXPECT_EQ(ErrorOf([&] { Array->SetSize(0); }), "Invalid array size: 0");
  EXPECT_EQ(ErrorOf([&] { Array->SetSize(-5); }), "Invalid array size: -5");
  EXPECT_EQ(Array->GetSize(), 11);
  EXPECT_EQ(Array->GetAsString(10), "5");
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ValueArrayTypeTest,
                         ::testing::Values(eatSTRING, eatINTEGER, eatFLOAT));

TEST(ValueArrayTest, ListStringIsEmptyUntilTheFirstWrite) {
  TValueIntegerArray integers;
  integers.SetSize(3);
  // Before the first write the list text is empty even for a sized array; afterwards it lists
  // every element with commas, unwritten ones at their defaults.
  EXPECT_EQ(integers.GetListString(), "");
  integers.SetAsString("7", 1);
  EXPECT_EQ(integers.GetListString(), "0,7,0");

  TValueStringArray texts;
  texts.SetSize(3);
  texts.SetAsString("a", 0);
  EXPECT_EQ(texts.GetListString(), "a,,");

  TValueFloatArray floats;
  floats.SetSize(2);
  floats.SetAsString("1.25", 1);
  // The unwritten float shows as 0.00 because the two decimals of "1.25" set the format of the
  // whole array.
  EXPECT_EQ(floats.GetListString(), "0.00,1.25");
}

TEST(ValueArrayTest, FloatArrayHasOneFormatForAllElements) {
  TValueFloatArray floats;
  floats.SetAsString("1.5", 0);
  floats.SetAsString("2.125", 1);
  // The last entered text sets the format, so after "2.125" every element prints with 3 decimals.
  EXPECT_EQ(floats.GetAsString(0), "1.500");
  EXPECT_EQ(floats.GetAsString(1), "2.125");
  // GetFormattedString applies its own notation and decimals without changing the array's format.
  EXPECT_EQ(floats.GetFormattedString(ntSCIENTIFIC, 1, 1), "2.1E+0");
  EXPECT_EQ(floats.GetFormattedString(ntSCIENTIFIC, 1, 0), "1.5E+0");
  // A failed entry keeps the element and the format.
  EXPECT_EQ(ErrorOf([&] { floats.SetAsString("2e", 0); }),
            "The value is not an float. Value is 2e.");
  EXPECT_EQ(floats.GetAsString(0), "1.500");
  floats.SetAsString("3e2", 2);
  // "3e2" switches the array to scientific with 0 decimals, so element 0, 1.5, now prints rounded
  // as "2E+0".
  EXPECT_EQ(floats.GetNotation(), ntSCIENTIFIC);
  EXPECT_EQ(floats.GetAsString(0), "2E+0");
  // Setting bits resets the format to standard with 0 decimals; 0x3F800000 is 1.0f, printed as
  // "1".
  floats.SetAsBinary(0x3F800000u, 3);
  EXPECT_EQ(floats.GetNotation(), ntSTANDARD);
  EXPECT_EQ(floats.GetDecimals(), 0);
  EXPECT_EQ(floats.GetAsString(3), "1");
  EXPECT_EQ(floats.GetAsBinary(3), 0x3F800000u);
  // GetAsInteger drops the fraction of 2.125.
  EXPECT_EQ(floats.GetAsInteger(1), 2);
  EXPECT_EQ(floats.GetAsFloat(1), 2.125);
}

TEST(ValueArrayTest, IntegerArrayTruncatesAndReportsBadText) {
  TValueIntegerArray integers;
  // Text with a fraction is accepted and truncated toward zero: 3.7 gives 3 and -3.99 gives -3.
  integers.SetAsString("3.7", 0);
  integers.SetAsString("-3.99", 1);
  // The bit pattern is read as a signed 32-bit value, so all ones give -1.
  integers.SetAsBinary(0xFFFFFFFFu, 2);
  EXPECT_EQ(integers.GetAsInteger(0), 3);
  EXPECT_EQ(integers.GetAsInteger(1), -3);
  EXPECT_EQ(integers.GetAsInteger(2), -1);
  EXPECT_EQ(integers.GetFormattedString(ntSCIENTIFIC, 2, 0), "3.00E+0");
  EXPECT_EQ(ErrorOf([&] { integers.SetAsString("abc", 0); }),
            "The value is not an integer. Value is abc.");
  // Text outside the int32 range is refused like non-numeric text, and the element keeps 3.
  EXPECT_EQ(ErrorOf([&] { integers.SetAsString("9999999999", 0); }),
            "The value is not an integer. Value is 9999999999.");
  EXPECT_EQ(integers.GetAsInteger(0), 3);
}

TEST(ValueArrayTest, SetAllValuesTakesOnlyTheElementClass) {
  const TValueInt five(5);
  const TValueFloat half(0.5f, ntFIXED, 1);
  const TValueString text("x");

  TValueIntegerArray integers;
  integers.SetSize(3);
  integers.SetAllValues(&five);
  EXPECT_EQ(integers.GetListString(), "5,5,5");
  // SetAllValues copies only a value of the array's own element class; a float into integers, or
  // an int into texts, gives the defaults instead.
  integers.SetAllValues(&half);
  EXPECT_EQ(integers.GetListString(), "0,0,0");

  TValueFloatArray floats;
  floats.SetSize(2);
  floats.SetAllValues(&half);
  EXPECT_EQ(floats.GetAsFloat(1), 0.5);
  floats.SetAllValues(nullptr); // an array variable without an initial value
  // A null value fills with zero.
  EXPECT_EQ(floats.GetAsFloat(1), 0.0);

  TValueStringArray texts;
  texts.SetSize(2);
  texts.SetAllValues(&text);
  EXPECT_EQ(texts.GetListString(), "x,x");
  texts.SetAllValues(&five);
  EXPECT_EQ(texts.GetListString(), ",");
}

TEST(ValueArrayTest, SetAllValuesHoldsUntilTheFirstWriteWithoutStorage) {
  // An array as large as a damaged file may claim: every element reads the value, and only
  // a write makes the storage (which a test of this size could not hold).
  TValueIntegerArray big;
  // Two billion elements: HasStorage is true after SetAllValues, and even the last index reads 3.
  big.SetSize(2000000000);
  const TValueInt three(3);
  big.SetAllValues(&three);
  EXPECT_TRUE(big.HasStorage());
  EXPECT_EQ(big.GetAsInteger(1999999999), 3);
  EXPECT_EQ(big.GetAsString(0), "3");
  // A small one: the first write keeps the others at the value; a new size forgets it.
  TValueStringArray texts;
  texts.SetSize(3);
  const TValueString fill("f");
  texts.SetAllValues(&fill);
  // A write keeps the fill for the other elements, and a new SetAllValues overrides the written
  // element again.
  texts.SetAsString("x", 1);
  EXPECT_EQ(texts.GetListString(), "f,x,f");
  texts.SetAllValues(&fill);
  EXPECT_EQ(texts.GetListString(), "f,f,f");
  // Changing the size drops both the storage and the fill.
  texts.SetSize(2);
  EXPECT_FALSE(texts.HasStorage());
  EXPECT_EQ(texts.GetAsString(1), "");
  TValueFloatArray floats;
  const TValueFloat half(0.5f, ntFIXED, 1);
  floats.SetAllValues(&half);
  // After a write to element 0, the other elements of this default-size float array still read the
  // fill 0.5.
  floats.SetValue(2.0f, 0);
  EXPECT_EQ(floats.GetAsFloat(9), 0.5);
}

TEST(ValueArrayTest, StringArrayBinary) {
  TValueStringArray texts;
  texts.SetAsBinary(0xFFFFFFFFu, 0);
  // A binary value written into a text element is stored as its unsigned decimal text, and
  // formatting leaves text unchanged.
  EXPECT_EQ(texts.GetAsString(0), "4294967295");
  EXPECT_EQ(texts.GetFormattedString(ntSCIENTIFIC, 3, 0), "4294967295");
  EXPECT_THROW(texts.GetAsBinary(0), EAssertionFailed); // no binary form for text
}

} // namespace
} // namespace vork
