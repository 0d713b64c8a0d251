/*
 * Implements the read description: setters that keep the fixed-count and variable-count modes
 * consistent, fitting to a target variable, the device-file record, and the text for descriptions
 * and listings. In fixed mode ANumPoints holds the count and AArraySize is 0. In variable mode
 * ANumPoints is 0, AArraySize sizes the Read command's array, and ADataNumPoints supplies the
 * count at run time.
 */
#include "devices/ReadResponse.h"

#include "base/Errors.h"
#include "experiment/Listing.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/ExpAttType.h"
#include "variables/Data.h"

namespace vork {

namespace {
// A binary point has at most 4 bytes: SetReadType clamps to this and Read refuses more.
constexpr int kMaxBinaryBytesPerPoint = 4;
[[noreturn]] void BadResponse() { throw EReadError("Error reading device"); }
} // namespace

std::string ResponseTypeName(int valueType) {
  // Codes 1 and 2 name Integer and Float; any other code, out-of-range ones included, reads as
  // String.
  switch (valueType) {
  case 1: return "Integer";
  case 2: return "Float";
  default: return "String";
  }
}

void TReadResponse::SetSingleDefaults() {
  ClearVariables();
  ABytesPerPoint = 100;
  ALeftToRight = 1;
  AReadType = rtASCII;
  ADelimiter = ";";
  ANumPoints = 1;
  AArraySize = 0;
  AVariableNumPoints = 0;
  AStoreByteCount = 0;
  AValueType = 0;
}

void TReadResponse::SetArrayDefaults(std::int32_t size) {
  SetSingleDefaults();
  // Arrays default to 10 bytes per point, against 100 for a single value; a size above 1 makes
  // GetIsArray true.
  ABytesPerPoint = 10;
  ANumPoints = size;
}

void TReadResponse::SetNumPoints(std::int32_t n) {
  // Zero or negative counts are ignored; setting a fixed count leaves variable mode.
  if (n <= 0) return;
  ANumPoints = n;
  SetVariableNumPoints(false);
}

void TReadResponse::SetVariableNumPoints(bool flag) {
  AVariableNumPoints = flag ? 1 : 0;
  if (flag) {
    ANumPoints = 0;
    // Turning variable mode on keeps an array size already set, or else starts it at 10.
    if (AArraySize == 0) AArraySize = 10;
  } else {
    ADataNumPoints = nullptr;
    AArraySize = 0;
  }
}

void TReadResponse::SetArraySize(std::int32_t n) {
  if (n <= 0) return;
  // Setting a positive array size implies variable mode.
  AArraySize = n;
  SetVariableNumPoints(true);
}

void TReadResponse::SetDataNumPoints(TDataSingle* variable) {
  if (!variable) return;
  ADataNumPoints = variable;
  ANumPoints = 0;
  AVariableNumPoints = 1;
}

void TReadResponse::SetDataStoreByteCount(TDataSingle* variable) {
  if (!variable) return;
  ADataStoreByteCount = variable;
  AStoreByteCount = 1;
}

void TReadResponse::SetStoreByteCount(bool flag) {
  AStoreByteCount = flag ? 1 : 0;
  if (!flag) ADataStoreByteCount = nullptr;
}

void TReadResponse::ClearVariables() {
  ADataNumPoints = nullptr;
  ADataStoreByteCount = nullptr;
}

void TReadResponse::SetReadType(std::uint8_t type, bool arrayShown) {
  // Only the switch from ASCII to binary clamps: 100 bytes per point becomes 4.
  if (AReadType == rtASCII && type == rtBINARY && ABytesPerPoint > kMaxBinaryBytesPerPoint)
    ABytesPerPoint = kMaxBinaryBytesPerPoint;
  // When switching back to ASCII with the array fields shown, an empty delimiter becomes ";"
  // again.
  if (type == rtASCII && arrayShown && ADelimiter.empty()) ADelimiter = ";";
  AReadType = type;
}

void TReadResponse::FitToVariable(TData* variable) {
  if (!variable) return;
  if (GetIsArray()) {
    // An array response read into a single variable becomes a one-point read. A fixed count larger
    // than the target array shrinks to that array's size (10 points into a 5-element array gives
    // 5). A variable count is left alone.
    if (!variable->IsArray())
      SetNumPoints(1);
    else if (!AVariableNumPoints && variable->GetSize() < ANumPoints)
      ANumPoints = variable->GetSize();
  } else if (variable->IsArray()) {
    // A single response read into an array variable takes the array's size.
    ANumPoints = variable->GetSize();
  }
}

// The field order must match Read; the run-time links and ABlockHeader are not written.
void TReadResponse::Write(TWriteFile& writer) const {
  writer.WriteInt32(AValueType);
  writer.WriteInt32(ANumPoints);
  writer.WriteInt32(AReadType);
  writer.WriteInt32(ABytesPerPoint);
  writer.WriteString(ADelimiter);
  writer.WriteByte(ALeftToRight);
  writer.WriteByte(AStoreByteCount);
  writer.WriteByte(AVariableNumPoints);
  writer.WriteInt32(AArraySize);
}

void TReadResponse::Read(TReadFile& reader) {
  // The three byte-sized fields stored as Int32 keep their low byte; values outside their
  // range are refused rather than truncated, since a read would index by them.
  const std::int32_t valueType = reader.ReadInt32();
  const std::int32_t points = reader.ReadInt32();
  const std::int32_t readType = reader.ReadInt32();
  const std::int32_t bytes = reader.ReadInt32();
  // All four Int32 fields are checked before any of them is stored, so a refused record leaves
  // those fields unchanged.
  if (valueType < eatSTRING || valueType > eatFLOAT) BadResponse();
  if (points < 0) BadResponse();
  if (readType != rtASCII && readType != rtBINARY) BadResponse();
  if (bytes < 1 || (readType == rtBINARY && bytes > kMaxBinaryBytesPerPoint)) BadResponse();
  AValueType = static_cast<std::uint8_t>(valueType);
  ANumPoints = points;
  AReadType = static_cast<std::uint8_t>(readType);
  ABytesPerPoint = bytes;
  reader.ReadString(ADelimiter);
  ALeftToRight = reader.ReadByte();
  AStoreByteCount = reader.ReadByte();
  AVariableNumPoints = reader.ReadByte();
  AArraySize = reader.ReadInt32();
  if (AArraySize < 0) BadResponse();
  // Links present before the read would belong to another command.
  ClearVariables();
}

std::string TReadResponse::GetDescription() const {
  std::string text = "Read(" + ResponseTypeName(AValueType);
  // Variable mode wins over a count, as in "Read(Float[variable])"; a count of 1 adds nothing.
  if (AVariableNumPoints)
    text += "[variable]";
  else if (ANumPoints > 1)
    text += "[" + std::to_string(ANumPoints) + "]";
  return text + ")";
}

void TReadResponse::ListSyntax(TListing& listing) const {
  listing.AddLine("\t\t\tResponse: " + ResponseTypeName(AValueType));
  listing.AddLine(std::string("\t\t\tRead As: ") + (AReadType == rtASCII ? "ASCII" : "Binary"));
  listing.AddLine("\t\t\tNumber of Bytes/Point: " + std::to_string(ABytesPerPoint));
  if (GetIsArray()) {
    if (AVariableNumPoints)
      listing.AddLine("\t\t\tNumber of Points Variable.  Read Command Array size: " + std::to_string(AArraySize));
    else
      listing.AddLine("\t\t\tNumber of Points: " + std::to_string(ANumPoints));
    // The delimiter is listed only for ASCII arrays, and the read order only for binary points of
    // more than one byte.
    if (AReadType == rtASCII) listing.AddLine("\t\t\tDelimiter: \"" + ADelimiter + "\"");
  }
  if (AReadType == rtBINARY && ABytesPerPoint > 1)
    listing.AddLine(std::string("\t\t\tRead Order: ") + (ALeftToRight ? "left to right" : "right to left"));
}

bool TReadResponse::operator==(const TReadResponse& o) const {
  // Only stored fields are compared; the run-time links and ABlockHeader are ignored.
  return ABytesPerPoint == o.ABytesPerPoint && ALeftToRight == o.ALeftToRight && AReadType == o.AReadType &&
         ADelimiter == o.ADelimiter && ANumPoints == o.ANumPoints && AArraySize == o.AArraySize &&
         AVariableNumPoints == o.AVariableNumPoints && AStoreByteCount == o.AStoreByteCount &&
         AValueType == o.AValueType;
}

} // namespace vork
