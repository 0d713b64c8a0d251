/*
 * Implements the typed value arrays. The base class holds the size and turns a bad index into
 * EExperimentError, and the integer, float and text arrays share one lazy scheme. SetAllValues
 * only records a fill value and a flag, and drops any vector. The first write through Element
 * builds a vector of Parray_size copies of that fill, so reads before it return the fill. SetSize
 * discards storage through the virtual DiscardStorage. Float arrays also keep one notation and
 * decimal count for the whole array, which text and binary writes update.
 */
#include "values/ValueArray.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "values/NumberText.h"
#include "values/Value.h"

#include <algorithm>
#include <bit>

namespace vork {

// ---------------------------------------------------------------------------------------
// TValueArray

std::string TValueArray::GetListString() const {
  std::string list;
  // Without storage the list is empty even though reads would give zero or empty text: a fresh
  // 3-element integer array gives "", but after SetAllValues with 5 it gives "5,5,5".
  if (!HasStorage())
    return list;
  for (std::int32_t i = 0; i < Parray_size; ++i) {
    if (i > 0)
      list += ',';
    list += GetAsString(i);
  }
  return list;
}

void TValueArray::SetSize(std::int32_t size) {
  if (size < 1)
    throw EExperimentError("Invalid array size: " + Int32ToText(size));
  // The same size keeps the elements, so SetSize(10) on a fresh array (default 10) does nothing; a
  // change also resets the fill and the filled flag, so HasStorage turns false.
  if (size != Parray_size) {
    DiscardStorage();
    Parray_size = size;
  }
}

std::unique_ptr<TValueArray> TValueArray::Create(TExpAttType type) {
  switch (type) {
  case eatSTRING:
    return std::make_unique<TValueStringArray>();
  case eatINTEGER:
    return std::make_unique<TValueIntegerArray>();
  case eatFLOAT:
    return std::make_unique<TValueFloatArray>();
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM:
    break;
  }
  // Types without an array class leave the switch; the assertion checks the type against
  // IsVariableType and null is returned.
  VORK_ASSERT(IsVariableType(type));
  return nullptr;
}

void TValueArray::ThrowOutOfBounds(std::int32_t index) {
  throw EExperimentError("Index " + Int32ToText(index) + " is out of bounds.");
}

// ---------------------------------------------------------------------------------------
// TValueIntegerArray

std::int32_t& TValueIntegerArray::Element(std::int32_t index) {
  CheckIndex(index);
  // The first write builds the storage from the fill, so unwritten elements keep what SetAllValues
  // gave: size 4, fill 7, SetValue(2, 1) gives 7,7,2,7.
  if (PIntegerArray.empty())
    PIntegerArray.assign(Slot(Parray_size), FFill);
  return PIntegerArray[Slot(index)];
}

void TValueIntegerArray::SetAsString(const std::string& text, std::int32_t index) {
  // The index is checked before parsing, so a bad index is reported ahead of bad text, and a
  // failed parse never reaches Element and leaves the element untouched.
  CheckIndex(index);
  const auto value = TextToInt32Truncating(text);
  if (!value)
    throw EExperimentError("The value is not an integer. Value is " + text + ".");
  Element(index) = *value;
}

void TValueIntegerArray::SetAllValues(const TValue* value) {
  const auto* same = dynamic_cast<const TValueInt*>(value);
  // The vector is dropped rather than filled, so this costs nothing for a large array; FFilled
  // makes HasStorage true with no vector, and a value of another class or null gives 0.
  PIntegerArray = {};
  FFill = same != nullptr ? same->GetValue() : 0;
  FFilled = true;
}

void TValueIntegerArray::SetAsBinary(std::uint32_t word, std::int32_t index) {
  // The bits are reinterpreted, not converted: word 0xFFFFFFFF stores -1, and GetAsBinary gives
  // the same word back.
  Element(index) = std::bit_cast<std::int32_t>(word);
}

void TValueIntegerArray::SetValue(std::int32_t value, std::int32_t index) {
  Element(index) = value;
}

std::string TValueIntegerArray::GetFormattedString(TNotationType notationtype,
                                                   std::int32_t decimals,
                                                   std::int32_t index) const {
  const std::int32_t value = GetAsInteger(index);
  // Standard notation is plain integer text; other notations go through FormatNumber with the
  // caller's decimals.
  if (notationtype == ntSTANDARD)
    return Int32ToText(value);
  return FormatNumber(value, notationtype, decimals);
}

std::string TValueIntegerArray::GetAsString(std::int32_t index) const {
  return Int32ToText(GetAsInteger(index));
}

std::uint32_t TValueIntegerArray::GetAsBinary(std::int32_t index) const {
  return std::bit_cast<std::uint32_t>(GetAsInteger(index));
}

// ---------------------------------------------------------------------------------------
// TValueFloatArray

float& TValueFloatArray::Element(std::int32_t index) {
  CheckIndex(index);
  if (PFloatArray.empty())
    PFloatArray.assign(Slot(Parray_size), FFill);
  return PFloatArray[Slot(index)];
}

void TValueFloatArray::SetAsString(const std::string& text, std::int32_t index) {
  CheckIndex(index);
  const auto value = TextToSingle(text);
  if (!value)
    throw EExperimentError("The value is not an float. Value is " + text + ".");
  Element(index) = *value;
  // The format is taken only after a successful parse and store, so bad text leaves it as it was;
  // valid text in any element changes GetAsString for every element.
  TValueFloat::FormatFromText(text, Porinotationtype, Poridecplaces);
}

void TValueFloatArray::SetAllValues(const TValue* value) {
  const auto* same = dynamic_cast<const TValueFloat*>(value);
  PFloatArray = {};
  FFill = same != nullptr ? same->GetValue() : 0.0f;
  FFilled = true;
}

void TValueFloatArray::SetAsBinary(std::uint32_t word, std::int32_t index) {
  Element(index) = std::bit_cast<float>(word);
  // Bits carry no text format, so the whole array goes back to standard notation with 0 decimals.
  Porinotationtype = ntSTANDARD;
  Poridecplaces = 0;
}

void TValueFloatArray::SetValue(float value, std::int32_t index) { Element(index) = value; }

std::int32_t TValueFloatArray::GetAsInteger(std::int32_t index) const {
  return TruncToInt32(Read(index));
}

std::string TValueFloatArray::GetFormattedString(TNotationType notationtype,
                                                 std::int32_t decimals,
                                                 std::int32_t index) const {
  return FormatNumber(Read(index), notationtype, decimals);
}

std::string TValueFloatArray::GetAsString(std::int32_t index) const {
  // GetAsString uses the array-wide format from the last text entry, while GetFormattedString uses
  // the caller's.
  return FormatNumber(Read(index), Porinotationtype, Poridecplaces);
}

std::uint32_t TValueFloatArray::GetAsBinary(std::int32_t index) const {
  return std::bit_cast<std::uint32_t>(Read(index));
}

// ---------------------------------------------------------------------------------------
// TValueStringArray

std::string& TValueStringArray::Element(std::int32_t index) {
  CheckIndex(index);
  if (PStringArray.empty())
    PStringArray.assign(Slot(Parray_size), FFill);
  return PStringArray[Slot(index)];
}

void TValueStringArray::SetAsString(const std::string& text, std::int32_t index) {
  // Any text is accepted without parsing; Element does the bounds check.
  Element(index) = text;
}

void TValueStringArray::SetAllValues(const TValue* value) {
  const auto* same = dynamic_cast<const TValueString*>(value);
  PStringArray = {};
  FFill = same != nullptr ? same->GetValue() : std::string();
  FFilled = true;
}

void TValueStringArray::SetAsBinary(std::uint32_t word, std::int32_t index) {
  // Word 42 is stored as the text "42".
  Element(index) = UInt32ToText(word);
}

std::string TValueStringArray::GetFormattedString(TNotationType /*notationtype*/,
                                                  std::int32_t /*decimals*/,
                                                  std::int32_t index) const {
  return GetAsString(index);
}

std::string TValueStringArray::GetAsString(std::int32_t index) const {
  CheckIndex(index);
  // Reads never create storage; before the first write every valid index returns the fill.
  return PStringArray.empty() ? FFill : PStringArray[Slot(index)];
}

std::uint32_t TValueStringArray::GetAsBinary(std::int32_t index) const {
  CheckIndex(index);
  // The index check comes first, so a bad index still raises the out-of-bounds error before the
  // assertion.
  VORK_ASSERT(!"a text array has no binary form");
  return 0;
}

} // namespace vork
