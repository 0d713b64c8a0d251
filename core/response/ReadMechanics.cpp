/*
 * Implements the read conversions. Text reads hand the received bytes to the shared response-text
 * helpers. Binary reads strip an optional block header and build fixed-size words from what
 * remains. The binary array conversion reuses a single-value binary object for its header handling
 * and word assembly.
 */
#include "response/ReadMechanics.h"

#include "base/Assert.h"
#include "response/ResponseText.h"
#include "values/Value.h"
#include "values/ValueArray.h"

#include <algorithm>

namespace vork {

// Always true: a text conversion has no case where only part of a value arrived.
bool TSingleReadMechanicsASCII::Convert(std::string_view received, TValue& value) {
  value.SetAsString(SingleValueText(received, ATermChar, value.GetDataType(), DoCleanString));
  return true;
}

TSingleReadMechanicsBinary::TSingleReadMechanicsBinary(bool leftToRight, std::int32_t bytesPerValue, bool blockHeader)
    : ALeftToRight(leftToRight), Abytepervalue(bytesPerValue), ABlockHeader(blockHeader) {
  VORK_ASSERT(bytesPerValue >= 1 && bytesPerValue <= 4);
}

std::string_view TSingleReadMechanicsBinary::Data(std::string_view received) const {
  return ABlockHeader ? BlockData(received) : received;
}

// Example: with 2 bytes per value, value 3 starts at byte 6, so data must hold at least 8 bytes.
std::uint32_t TSingleReadMechanicsBinary::Word(std::string_view data, std::int32_t i) const {
  const auto at = static_cast<std::size_t>(i) * static_cast<std::size_t>(Abytepervalue);
  VORK_ASSERT(i >= 0 && at + static_cast<std::size_t>(Abytepervalue) <= data.size());
  return BinaryWord(reinterpret_cast<const unsigned char*>(data.data() + at), Abytepervalue, ALeftToRight);
}

bool TSingleReadMechanicsBinary::Convert(std::string_view received, TValue& value) {
  const std::string_view data = Data(received);
  // Fewer bytes than one value, such as 1 byte for a 2-byte value, leaves the value untouched.
  if (data.size() < static_cast<std::size_t>(Abytepervalue)) return false;
  value.SetAsBinary(Word(data, 0));
  return true;
}

// The separators are rebuilt on each call from the current whitespace option and delimiter.
std::int32_t TArrayReadMechanicsASCII::Convert(std::string_view received, TValueArray& values, std::int32_t count) {
  const TValueSeparators separators(WSDelimiter, {PDelimiter});
  return SplitValues(received, separators, values.GetDataType(), DoCleanString, count,
                     [&values](const std::string& text, std::int32_t i) { values.SetAsString(text, i); });
}

std::int32_t TArrayReadMechanicsBinary::Convert(std::string_view received, TValueArray& values, std::int32_t count) {
  const std::string_view data = Element.Data(received);
  // Only whole values that arrived; the rest of the array keeps what it held.
  const auto whole = static_cast<std::int64_t>(data.size() / static_cast<std::size_t>(Element.Abytepervalue));
  // Example: with 4-byte values, 10 bytes received and a count of 5, whole is 2, so elements 0 and
  // 1 are set and 2 is returned; a count below 1 sets nothing and returns 0.
  const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, whole));
  for (std::int32_t i = 0; i < n; ++i) values.SetAsBinary(Element.Word(data, i), i);
  return std::max<std::int32_t>(n, 0);
}

} // namespace vork
