#pragma once
// The recipe of a Read and its receive buffer: read as text or binary, bytes per value,
// byte order, and for an array the delimiter and the number of values (a constant or an
// integer variable read at run time). It makes the conversion for a run and converts what
// arrived into the command's variable.
//
// The number of values and the byte count are decided once per read by the caller
// (GetNumberPointsToRead, CheckedByteCount) and passed to ConvertResponse with the number of
// bytes received, so a count variable that changes, or that is also the byte-count variable,
// cannot make the conversion read past the buffer.

#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vork {

class TArrayReadMechanics;
class TReadFile;
class TReadResponse;
class TScript;
class TSingleReadMechanics;
class TVariableData;
class TVariableDataSingle;
class TWriteFile;

// The largest byte count a read asks for; the receive buffer holds one more byte.
inline constexpr std::int64_t kMaxReadBytes = 2147483646;

class TReadData {
public:
  explicit TReadData(TScript* owner);
  TReadData(const TReadData&) = delete;
  TReadData& operator=(const TReadData&) = delete;
  virtual ~TReadData();

  std::int32_t ABytesPerPoint = 0;
  std::uint8_t AReadType = 0;      // 0 ASCII, 1 binary (the response's read types)
  std::uint8_t ALeftToRight = 1;   // binary: 1 the first byte is the least significant
  bool ABlockHeader = false;       // binary: skip an IEEE 488.2 "#<n><length>" header
  std::int32_t AReadTerm1 = -1;    // the device's read terminators, copied before a run
  std::int32_t AReadTerm2 = -1;
  std::vector<char> AReadDataBuffer;
  TScript* Powner;

  // Converts the bytes received into variable: count values (decided by the caller), from
  // received bytes. Returns the number of values set.
  virtual std::int32_t ConvertResponse(TVariableData& variable, std::int32_t count, std::string_view received) = 0;
  // Makes the conversion for the recipe (the recipe must pass CheckRecipe).
  virtual void CreateMechanics(bool doCleanString) = 0;
  virtual std::string GetDescription() = 0;
  // The recipe from a response: bytes per value and read type, the byte order (and the block
  // header option) of a binary response; an array also takes the delimiter of a text
  // response and the count, a count variable when the response has one.
  virtual void SetFromResponse(const TReadResponse& response);
  // The recipe back into a response (the reverse of SetFromResponse).
  virtual void FillResponse(TReadResponse& response);
  // The record (the read part of the Read command's record); Read refuses fields no run
  // could use with the read error.
  virtual void Write(TWriteFile& writer);
  virtual void Read(TReadFile& reader);
  // 1, or the array's count now; 0 or less raises "Number of values to read n is invalid".
  virtual std::int32_t GetNumberPointsToRead() = 0;
  virtual std::string GetCountText() = 0;
  virtual bool IsArray() const = 0;

  bool IsBinary() const { return AReadType == 1; }
  // Whether a run can use the recipe: a read type of 0 or 1, at least one byte per value,
  // at most four for binary, a delimiter for a text array.
  virtual bool CheckRecipe() const;
  // points × bytes per value in 64 bits; 0 when either is below 1.
  std::int64_t GetByteCount(std::int32_t points) const;
  // The byte count for points, raising "Number of values to read n is invalid" when it is
  // larger than any buffer a read may make.
  std::int32_t CheckedByteCount(std::int32_t points) const;
  // A zeroed buffer of count + 1 bytes; returns its start.
  char* AllocateBuffer(std::int32_t count);
  std::string GetReadTypeText() const { return std::string("Read ") + (IsBinary() ? "Binary" : "ASCII"); }
};

class TReadDataSingle : public TReadData {
public:
  explicit TReadDataSingle(TScript* owner);
  ~TReadDataSingle() override;

  std::unique_ptr<TSingleReadMechanics> PReadMechanics;

  std::int32_t ConvertResponse(TVariableData& variable, std::int32_t count, std::string_view received) override;
  void CreateMechanics(bool doCleanString) override;
  std::string GetDescription() override;
  void FillResponse(TReadResponse& response) override;
  std::int32_t GetNumberPointsToRead() override { return 1; }
  std::string GetCountText() override { return {}; }
  bool IsArray() const override { return false; }
};

class TReadDataArray : public TReadData {
public:
  // Made for loading or set-up: ";" and 10 values.
  explicit TReadDataArray(TScript* owner);
  ~TReadDataArray() override;

  std::unique_ptr<TArrayReadMechanics> PReadMechanics;
  std::string PDelimiter = ";";
  std::int32_t ANumPoints = 10; // -1 while the count comes from PDataNumPoints
  std::unique_ptr<TVariableDataSingle> PDataNumPoints;
  bool WSDelimiter = true; // the command's whitespace option, given before each conversion

  std::int32_t ConvertResponse(TVariableData& variable, std::int32_t count, std::string_view received) override;
  void CreateMechanics(bool doCleanString) override;
  std::string GetDescription() override;
  void SetFromResponse(const TReadResponse& response) override;
  void FillResponse(TReadResponse& response) override;
  // String delimiter, Byte has-count-variable, then its reference record or Int32 count.
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;
  std::int32_t GetNumberPointsToRead() override;
  std::string GetCountText() override;
  bool IsArray() const override { return true; }
  bool CheckRecipe() const override;
};

inline constexpr const char* kMsgReadVariableNotDefined = "Variable not defined for read command...aborting read";

} // namespace vork
