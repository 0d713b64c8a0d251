/*
 * Implements the three value classes on top of the NumberText conversions. Integers hold an int32,
 * floats hold a single plus the notation and decimals they print with, and strings hold bytes.
 * Incoming text goes through the lenient parsers, truncating for integers and rounding to single
 * for floats, and throws EExperimentError on failure. IsValidString and CheckType use the strict
 * forms and only report through the user interface. Assign copies only between objects of the same
 * class, found with dynamic_cast, and the numeric binary doors reinterpret a 32-bit word bit for
 * bit.
 */
#include "values/Value.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "base/UserInterface.h"
#include "values/NumberText.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace vork {

std::string IntegerCheckMessage(const std::string& text) {
  return "The value " + text + " is not an integer.";
}

std::string FloatCheckMessage(const std::string& text) {
  return "The value " + text + " is not a float value";
}

bool TValue::CheckType(TExpAttType type, const std::string& text, TUserInterface* ui) {
  // A default-constructed object of the type does the check. Codes other than the three variable
  // types leave the switch, reach the assertion and give false.
  switch (type) {
  case eatINTEGER:
    return TValueInt().IsValidString(text, ui);
  case eatFLOAT:
    return TValueFloat().IsValidString(text, ui);
  case eatSTRING:
    return true;
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM:
    break;
  }
  VORK_ASSERT(IsVariableType(type));
  return false;
}

std::unique_ptr<TValue> TValue::Create(TExpAttType type) {
  switch (type) {
  case eatSTRING:
    return std::make_unique<TValueString>();
  case eatINTEGER:
    return std::make_unique<TValueInt>();
  case eatFLOAT:
    return std::make_unique<TValueFloat>();
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM:
    break;
  }
  // Non-variable codes reach this point and give nullptr after the assertion.
  VORK_ASSERT(IsVariableType(type));
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// TValueInt

void TValueInt::SetAsString(const std::string& text) {
  // This is the lenient parse: "3.7" stores 3, "-0.9" stores 0 and "1e3" stores 1000, while text
  // outside the int32 range fails. Throwing before the assignment leaves PValue unchanged.
  const auto value = TextToInt32Truncating(text);
  if (!value) {
    // The dump is there because such text usually comes from an instrument response.
    throw EExperimentError("The value is not an integer. Value is " + text + "\rBinary value: " +
                           HexDump(text) + ".");
  }
  PValue = *value;
}

void TValueInt::Assign(const TValue* other) {
  const auto* same = dynamic_cast<const TValueInt*>(other);
  // A null other or an object of another class gives 0.
  PValue = same != nullptr ? same->PValue : 0;
}

// Reads the word as two's complement: 0xFFFFFFFF becomes -1, and GetAsBinary gives the same word
// back.
void TValueInt::SetAsBinary(std::uint32_t word) { PValue = std::bit_cast<std::int32_t>(word); }

bool TValueInt::IsValidString(const std::string& text, TUserInterface* ui) const {
  // Stricter than SetAsString: typed-in text for an integer must be an integer, while text
  // from instruments and expressions is truncated.
  if (TextToInt32(text))
    return true;
  if (ui != nullptr)
    ui->Message(IntegerCheckMessage(text));
  return false;
}

std::string TValueInt::GetFormattedString(TNotationType notationtype, std::int32_t decimals) const {
  // ntSTANDARD gives plain integer text. Other notations go through the double formatter, so
  // 12345678 in fixed notation needs more than 7 integer digits and prints as 1.234568E7.
  if (notationtype == ntSTANDARD)
    return Int32ToText(PValue);
  return FormatNumber(PValue, notationtype, decimals);
}

std::string TValueInt::GetAsString() const { return Int32ToText(PValue); }

std::uint32_t TValueInt::GetAsBinary() const { return std::bit_cast<std::uint32_t>(PValue); }

void TValueInt::Add(const TValueNum* valuenum) {
  VORK_ASSERT(valuenum != nullptr);
  // Signed overflow is undefined; wrap around as 32-bit hardware does.
  PValue = std::bit_cast<std::int32_t>(std::bit_cast<std::uint32_t>(PValue) +
                                       std::bit_cast<std::uint32_t>(valuenum->GetAsInteger()));
}

// ---------------------------------------------------------------------------------------
// TValueFloat

TValueFloat::TValueFloat(float value, TNotationType notation, std::int32_t decimals)
    : PValue(value), Porinotationtype(notation), Poridecplaces(decimals < 0 ? 0 : decimals) {}

void TValueFloat::FormatFromText(const std::string& text, TNotationType& notation,
                                 std::int32_t& decimals) {
  const std::string_view trimmed = TrimBlanks(text);
  // A text with neither a point nor an exponent, such as "12", is fixed with 0 decimals.
  notation = trimmed.find_first_of("eE") != std::string_view::npos ? ntSCIENTIFIC : ntFIXED;
  const auto point = trimmed.find('.');
  const std::size_t after = point == std::string_view::npos ? 0 : trimmed.size() - point - 1;
  // The min keeps an extremely long fraction count inside int32.
  decimals = static_cast<std::int32_t>(std::min<std::size_t>(after, INT32_MAX));
}

void TValueFloat::SetAsString(const std::string& text) {
  const auto value = TextToSingle(text);
  if (!value) {
    throw EExperimentError("The value is not an float. Value is " + text + "\rBinary value: " +
                           HexDump(text) + ".");
  }
  PValue = *value;
  // Runs only after a successful parse, so the value then prints as typed. "2.50" gives fixed with
  // 2 decimals and reads back as 2.50; "1e3" gives scientific with 0 decimals and reads back as
  // 1E+3.
  FormatFromText(text, Porinotationtype, Poridecplaces);
}

void TValueFloat::Assign(const TValue* other) {
  if (const auto* same = dynamic_cast<const TValueFloat*>(other)) {
    PValue = same->PValue;
    Porinotationtype = same->Porinotationtype;
    Poridecplaces = same->Poridecplaces;
  } else {
    PValue = 0.0f;
  }
}

void TValueFloat::SetAsBinary(std::uint32_t word) {
  // Any bit pattern is taken, NaN and infinities included; these then print as NAN, INF or -INF.
  PValue = std::bit_cast<float>(word);
  Porinotationtype = ntSTANDARD;
  Poridecplaces = 0;
}

bool TValueFloat::IsValidString(const std::string& text, TUserInterface* ui) const {
  if (TextToSingle(text))
    return true;
  if (ui != nullptr)
    ui->Message(FloatCheckMessage(text));
  return false;
}

std::string TValueFloat::GetFormattedString(TNotationType notationtype,
                                            std::int32_t decimals) const {
  // The given format is used for this call only; the stored one stays.
  return FormatNumber(PValue, notationtype, decimals);
}

std::string TValueFloat::GetAsString() const {
  return FormatNumber(PValue, Porinotationtype, Poridecplaces);
}

std::uint32_t TValueFloat::GetAsBinary() const { return std::bit_cast<std::uint32_t>(PValue); }

void TValueFloat::Add(const TValueNum* valuenum) {
  VORK_ASSERT(valuenum != nullptr);
  // Beyond the single range the sum becomes an infinity (IEEE rounding), never UB.
  PValue = static_cast<float>(static_cast<double>(PValue) + valuenum->GetAsFloat());
}

// The value is widened first: 3e9f saturates at 2147483647 and -2.5f gives -2.
std::int32_t TValueFloat::GetAsInteger() const { return TruncToInt32(PValue); }

void TValueFloat::SetFormat(TNotationType notation, std::int32_t decimals) {
  Porinotationtype = notation;
  // Negative counts become 0; the upper end is only clamped, to 18, when formatting.
  Poridecplaces = decimals < 0 ? 0 : decimals;
}

// ---------------------------------------------------------------------------------------
// TValueString

void TValueString::Assign(const TValue* other) {
  const auto* same = dynamic_cast<const TValueString*>(other);
  if (same == this)
    return;
  // A null other or an object of another class empties the string.
  PValue = same != nullptr ? same->PValue : std::string();
}

// 0xFFFFFFFF gives "4294967295"; GetAsBinary does not reverse this and always returns 0.
void TValueString::SetAsBinary(std::uint32_t word) { PValue = UInt32ToText(word); }

bool TValueString::IsValidString(const std::string& text, TUserInterface* /*ui*/) const {
  // Only the empty text is refused, and ui is never used.
  return !text.empty();
}

std::string TValueString::GetFormattedString(TNotationType /*notationtype*/,
                                             std::int32_t /*decimals*/) const {
  return PValue;
}

} // namespace vork
