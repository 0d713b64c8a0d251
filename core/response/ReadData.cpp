/*
 * Holds a Read command's recipe and turns it into a conversion. The base class checks the recipe,
 * computes byte counts, sizes the receive buffer, and reads and writes the shared part of the
 * record. The single and array kinds each build their own mechanics object and pass the received
 * bytes to it. A recipe comes either from a response (SetFromResponse) or from a record (Read),
 * and Read throws when the result fails CheckRecipe. CreateMechanics must run before
 * ConvertResponse, which asserts that the mechanics exist. An array's count is either the constant
 * ANumPoints or a count variable in PDataNumPoints; while a variable is held, ANumPoints is left
 * at -1 or 0.
 */
#include "response/ReadData.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "devices/ReadResponse.h"
#include "response/ReadMechanics.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/NumberText.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

// The byte-order byte of the record carries the block-header option in its second bit, so a
// read without the option writes the 0 or 1 it always wrote.
constexpr std::uint8_t kLeftToRightBit = 1;
// Example: left to right with a block header is written as 3; Read refuses a byte with any other
// bit set, so 4 fails.
constexpr std::uint8_t kBlockHeaderBit = 2;

// Shared by the count checks, so a byte count that is too large and a count of 0 or less give the
// same message, each naming the offending number.
[[noreturn]] void InvalidCount(std::int64_t n) {
  throw EExperimentError("Number of values to read " + std::to_string(n) + " is invalid");
}

} // namespace

TReadData::TReadData(TScript* owner) : Powner(owner) {}

TReadData::~TReadData() = default;

// AReadType is unsigned, so only values above 1 need refusing; the binary cap of four bytes
// matches the 1..4 range the binary mechanics assert.
bool TReadData::CheckRecipe() const {
  if (AReadType > 1 || ABytesPerPoint < 1) return false;
  return !IsBinary() || ABytesPerPoint <= 4;
}

// Multiplying in 64 bits keeps 1,000,000,000 points × 4 bytes = 4,000,000,000 from overflowing
// before CheckedByteCount compares it with kMaxReadBytes.
std::int64_t TReadData::GetByteCount(std::int32_t points) const {
  if (points < 1 || ABytesPerPoint < 1) return 0;
  return static_cast<std::int64_t>(points) * ABytesPerPoint;
}

// A count of 0 or less gives 0 here, not an error; after the comparison, any result fits in 32
// bits.
std::int32_t TReadData::CheckedByteCount(std::int32_t points) const {
  const std::int64_t count = GetByteCount(points);
  if (count > kMaxReadBytes) InvalidCount(points);
  return static_cast<std::int32_t>(count);
}

// The extra byte stays zero after count received bytes; assign also discards whatever an earlier
// read left in the buffer.
char* TReadData::AllocateBuffer(std::int32_t count) {
  VORK_ASSERT(count >= 0 && count <= kMaxReadBytes);
  AReadDataBuffer.assign(static_cast<std::size_t>(count) + 1, '\0');
  return AReadDataBuffer.data();
}

// Byte order and the block-header option are taken only for binary reads, so a text response
// leaves the earlier binary settings in place.
void TReadData::SetFromResponse(const TReadResponse& response) {
  ABytesPerPoint = response.ABytesPerPoint;
  AReadType = response.AReadType;
  if (IsBinary()) {
    ALeftToRight = response.ALeftToRight;
    ABlockHeader = response.ABlockHeader;
  }
}

void TReadData::FillResponse(TReadResponse& response) {
  response.ABytesPerPoint = ABytesPerPoint;
  response.AReadType = AReadType;
  if (IsBinary()) {
    response.ALeftToRight = ALeftToRight;
    response.ABlockHeader = ABlockHeader;
  }
}

// Example: left to right without a header writes 1; right to left with a header writes 2.
void TReadData::Write(TWriteFile& writer) {
  writer.WriteInt32(ABytesPerPoint);
  writer.WriteByte(static_cast<std::uint8_t>((ALeftToRight ? kLeftToRightBit : 0) | (ABlockHeader ? kBlockHeaderBit : 0)));
  writer.WriteInt32(AReadType);
}

// All three fields go into locals first, so a record refused for its read type or its order bits
// leaves the recipe unchanged.
void TReadData::Read(TReadFile& reader) {
  const std::int32_t bytesPerPoint = reader.ReadInt32();
  const std::uint8_t order = reader.ReadByte();
  const std::int32_t readType = reader.ReadInt32();
  if (readType < 0 || readType > 1 || (order & ~(kLeftToRightBit | kBlockHeaderBit)) != 0)
    throw EReadError(kMsgReadVariableNotDefined);
  ABytesPerPoint = bytesPerPoint;
  ALeftToRight = (order & kLeftToRightBit) ? 1 : 0;
  ABlockHeader = (order & kBlockHeaderBit) != 0;
  AReadType = static_cast<std::uint8_t>(readType);
  // This is called with the class name so that a derived record's delimiter and count checks,
  // whose fields are not yet read, wait for the derived Read.
  if (!TReadData::CheckRecipe()) throw EReadError(kMsgReadVariableNotDefined);
}

// ---------------------------------------------------------------------------------------

TReadDataSingle::TReadDataSingle(TScript* owner) : TReadData(owner) {}

TReadDataSingle::~TReadDataSingle() = default;

// A negative first terminator, meaning none was copied, becomes 0 for the text conversion; the
// block-header option reaches only the binary one.
void TReadDataSingle::CreateMechanics(bool doCleanString) {
  VORK_ASSERT(CheckRecipe());
  if (IsBinary())
    PReadMechanics = std::make_unique<TSingleReadMechanicsBinary>(ALeftToRight != 0, ABytesPerPoint, ABlockHeader);
  else
    PReadMechanics = std::make_unique<TSingleReadMechanicsASCII>(AReadTerm1 < 0 ? 0 : AReadTerm1, doCleanString);
}

// The count is not used: one value is set, and the result is 1 on success, or 0 when the binary
// bytes held no whole value.
std::int32_t TReadDataSingle::ConvertResponse(TVariableData& variable, std::int32_t, std::string_view received) {
  VORK_ASSERT(PReadMechanics && !variable.IsArray() && variable.IsBound());
  TValue& value = static_cast<TVariableDataSingle&>(variable).Single()->Value();
  return PReadMechanics->Convert(received, value) ? 1 : 0;
}

void TReadDataSingle::FillResponse(TReadResponse& response) {
  TReadData::FillResponse(response);
  response.SetNumPoints(1);
}

std::string TReadDataSingle::GetDescription() {
  const std::string bytes = Int32ToText(ABytesPerPoint) + " bytes";
  if (!IsBinary()) return "Reading as  ASCII " + bytes;
  std::string text = "Reading as  Binary " + bytes + ".  Read bytes from " +
                     (ALeftToRight ? "from left to right " : "from right to left ") + "to convert to values";
  if (ABlockHeader) text += ", after the #<n><length> block header";
  return text;
}

// ---------------------------------------------------------------------------------------

TReadDataArray::TReadDataArray(TScript* owner) : TReadData(owner) {}

TReadDataArray::~TReadDataArray() = default;

// A count variable passes without its value being known; a constant count must be at least 1. A
// text array with an empty delimiter fails either way.
bool TReadDataArray::CheckRecipe() const {
  if (!TReadData::CheckRecipe()) return false;
  if (!IsBinary() && PDelimiter.empty()) return false;
  return PDataNumPoints || ANumPoints >= 1;
}

// The delimiter is copied into the mechanics, so a later change to PDelimiter takes effect only
// after CreateMechanics runs again.
void TReadDataArray::CreateMechanics(bool doCleanString) {
  VORK_ASSERT(CheckRecipe());
  if (IsBinary())
    PReadMechanics = std::make_unique<TArrayReadMechanicsBinary>(ALeftToRight != 0, ABytesPerPoint, ABlockHeader);
  else
    PReadMechanics = std::make_unique<TArrayReadMechanicsASCII>(AReadTerm1 < 0 ? 0 : AReadTerm1, PDelimiter,
                                                                doCleanString);
}

// Checking the count against the array's size before converting keeps the mechanics inside the
// array; a count of 20 into a 10-element array throws. The whitespace option is passed on every
// call because the mechanics keep their own copy.
std::int32_t TReadDataArray::ConvertResponse(TVariableData& variable, std::int32_t count, std::string_view received) {
  VORK_ASSERT(PReadMechanics && variable.IsArray() && variable.IsBound());
  TDataArray& array = *static_cast<TVariableDataArray&>(variable).Array();
  if (count < 1) InvalidCount(count);
  if (count > array.GetSize())
    throw EExperimentError("The number of points to read " + Int32ToText(count) + " exceeds the size of the variable " +
                           array.Name + " size " + Int32ToText(array.GetSize()));
  PReadMechanics->SetWhitespaceDelimiter(WSDelimiter);
  return PReadMechanics->Convert(received, array.ValueArray(), count);
}

// A count variable is used only when the response both flags one and supplies it; otherwise any
// earlier count variable is dropped. An existing PDataNumPoints is rebound rather than replaced.
void TReadDataArray::SetFromResponse(const TReadResponse& response) {
  TReadData::SetFromResponse(response);
  if (!IsBinary()) PDelimiter = response.ADelimiter;
  if (response.AVariableNumPoints && response.ADataNumPoints) {
    if (!PDataNumPoints) PDataNumPoints = std::make_unique<TVariableDataSingle>(Powner);
    PDataNumPoints->SetData(response.ADataNumPoints);
    ANumPoints = 0;
  } else {
    PDataNumPoints.reset();
    ANumPoints = response.ANumPoints;
  }
}

// An unbound count variable falls back to ANumPoints, which is -1 or 0 if it was set while a
// variable was held.
void TReadDataArray::FillResponse(TReadResponse& response) {
  TReadData::FillResponse(response);
  if (!IsBinary()) response.ADelimiter = PDelimiter;
  if (PDataNumPoints && PDataNumPoints->IsBound())
    response.SetDataNumPoints(PDataNumPoints->Single());
  else
    response.SetNumPoints(ANumPoints);
}

// A bound variable is read at each call, so each read uses its current value; an unbound one
// leaves ANumPoints, which is -1 or 0 after a variable was set, and so throws.
std::int32_t TReadDataArray::GetNumberPointsToRead() {
  std::int32_t n = ANumPoints;
  if (PDataNumPoints && PDataNumPoints->IsBound()) n = PDataNumPoints->GetAsInteger();
  if (n <= 0) InvalidCount(n);
  return n;
}

// Unlike GetNumberPointsToRead, this names the count variable even when it is unbound.
std::string TReadDataArray::GetCountText() {
  if (PDataNumPoints) return "," + PDataNumPoints->GetDisplayName();
  return "," + Int32ToText(ANumPoints);
}

std::string TReadDataArray::GetDescription() {
  const std::string count = PDataNumPoints ? PDataNumPoints->GetDisplayName() : Int32ToText(ANumPoints);
  const std::string bytes = Int32ToText(ABytesPerPoint) + " bytes//" + count;
  if (!IsBinary()) return "Reading as ASCII, " + bytes + " values delimited by " + PDelimiter + " ";
  std::string text = "Reading as Binary, " + bytes + ". Read bytes " +
                     (ALeftToRight ? "from left to right " : "from right to left ") + " to convert to values.";
  if (ABlockHeader) text += " The #<n><length> block header is skipped.";
  return text;
}

// The delimiter is written for binary recipes too, so the record has the same layout for both read
// types.
void TReadDataArray::Write(TWriteFile& writer) {
  TReadData::Write(writer);
  writer.WriteString(PDelimiter);
  writer.WriteByte(PDataNumPoints ? 1 : 0);
  if (PDataNumPoints)
    PDataNumPoints->Write(writer); // the reference lists itself in a block-mode writer
  else
    writer.WriteInt32(ANumPoints);
}

// The flag byte is checked before any member changes, and only 0 or 1 is accepted; ANumPoints is
// set to -1 while a variable reference supplies the count.
void TReadDataArray::Read(TReadFile& reader) {
  TReadData::Read(reader);
  std::string delimiter = reader.ReadString();
  const std::uint8_t hasCount = reader.ReadByte();
  if (hasCount > 1) throw EReadError(kMsgReadVariableNotDefined);
  PDelimiter = std::move(delimiter);
  if (hasCount) {
    PDataNumPoints = std::make_unique<TVariableDataSingle>(Powner);
    // The reference waits on the reader's variable list for its variable's record.
    PDataNumPoints->Read(reader);
    ANumPoints = -1;
  } else {
    PDataNumPoints.reset();
    ANumPoints = reader.ReadInt32();
  }
  // Runs after the whole record is in: a text recipe with an empty delimiter, or a constant count
  // below 1, is refused.
  if (!CheckRecipe()) throw EReadError(kMsgReadVariableNotDefined);
}

} // namespace vork
