#pragma once
// TReadResponse: the plain description of a read — how many values, read as ASCII or binary,
// which type they take, how they are delimited. The Read dialog and command, the stored
// device commands and the Send-and-Read dialog share it. The two variable links are run-time
// only and never stored.

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TData;
class TDataSingle;
class TListing;
class TReadFile;
class TWriteFile;

enum TReadType : std::uint8_t { rtASCII = 0, rtBINARY = 1 };

class TReadResponse {
public:
  std::int32_t ABytesPerPoint = 100;
  std::uint8_t ALeftToRight = 1;
  std::uint8_t AReadType = rtASCII;
  std::string ADelimiter = ";";
  std::int32_t ANumPoints = 1;
  TDataSingle* ADataNumPoints = nullptr;      // run-time link: the count variable
  std::int32_t AArraySize = 0;
  TDataSingle* ADataStoreByteCount = nullptr; // run-time link: receives the byte count
  std::uint8_t AVariableNumPoints = 0;
  std::uint8_t AStoreByteCount = 0;
  std::uint8_t AValueType = 0; // eatSTRING, eatINTEGER, eatFLOAT
  // Binary reads: the reply starts with an IEEE 488.2 "#<n><length>" block header. Carried
  // between the Read dialog and the Read command only; the response's own record (device
  // files) does not hold it, so a stored device command reads without it.
  bool ABlockHeader = false;

  void SetSingleDefaults();
  void SetArrayDefaults(std::int32_t size);
  void SetNumPoints(std::int32_t n);
  void SetVariableNumPoints(bool flag);
  void SetArraySize(std::int32_t n);
  void SetDataNumPoints(TDataSingle* variable);
  void SetDataStoreByteCount(TDataSingle* variable);
  void SetStoreByteCount(bool flag);
  void ClearVariables();
  void SetReadType(std::uint8_t type, bool arrayShown);
  void FitToVariable(TData* variable);

  bool GetIsArray() const { return AVariableNumPoints != 0 || ANumPoints > 1; }
  bool IsDelimited() const { return GetIsArray() && AReadType == rtASCII; }
  std::int32_t GetPointCount() const { return AVariableNumPoints ? AArraySize : ANumPoints; }

  // The record: Int32 value type, Int32 points, Int32 read type, Int32 bytes per point,
  // String delimiter, Byte left to right, Byte store byte count, Byte variable count, Int32
  // array size. Reading checks every field the program later uses as an index or a size.
  void Write(TWriteFile& writer) const;
  void Read(TReadFile& reader);

  // "Read(Integer[5])", "Read(Float[variable])", "Read(String)".
  std::string GetDescription() const;
  void ListSyntax(TListing& listing) const;

  bool operator==(const TReadResponse& other) const;
};

// "String", "Integer" or "Float" for a value type code.
std::string ResponseTypeName(int valueType);

} // namespace vork
