#pragma once
// Send Binary: sends the first points of an array variable as raw little-endian numbers
// (two- or four-byte integers, or IEEE 754 single-precision floats). The number of points is
// an integer variable's value at each execution, a constant, or the whole array.

#include "clipboard/CopyScript.h"
#include "scripts/DeviceAttributeScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TDataArray;
class TDataSingle;
class TVariableDataArray;
class TVariableDataSingle;

enum TSendBinaryType : std::int32_t { sbSHORT = 0, sbLONG = 1, sbFLOAT = 2 };

inline constexpr const char* kMsgSendBinaryDeviceNotDefined = "Device not defined for Send Binary command...aborting read";
inline constexpr const char* kMsgSendBinaryVariableNotDefined =
    "Variable not defined for Send Binary command...aborting read";
inline constexpr const char* kMsgSendBinaryZeroPoints = "Aborting:  Number of points in read binary cannot be zero";
inline constexpr const char* kMsgSendBinaryTooManyPoints = "Aborting:  Number of points to send exceeds array size";
inline constexpr const char* kMsgSendBinaryEmptyBuffer = "Aborting:  Data buffer is empty";

class TSendBinaryScript : public TDeviceAttributeScript {
public:
  TSendBinaryScript(TTreeNode* node, TBlock* block);
  ~TSendBinaryScript() override;

  std::unique_ptr<TVariableDataArray> SendArray;
  std::unique_ptr<TVariableDataSingle> PointCountVariable; // or none
  std::int32_t PointCount = -1;                            // a constant above 0, or -1
  TSendBinaryType ABinaryType = sbFLOAT;

  TScript* Execute() override;
  // "Sending <array> to <device>", the channel's trace, "Sent <n> points, <m> bytes."
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // The array's reference record, Byte 1 and the count variable's reference record when
  // there is one (else Byte 0), Int32 PointCount, Int32 ABinaryType, then the common record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return SENDBINARY; }

  // The array takes any type but text, the count variable only integers. When the array
  // turns integer the values go as four-byte integers, when it turns float as floats.
  bool CanAcceptType(TVariable* ref, TExpAttType type) override;
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable*) override { return false; }

  // countVariable set: its value is the number of points; else pointCount > 0 is a
  // constant; else the whole array is sent.
  void SetSendBinary(TDevice* device, TDataArray* array, TSendBinaryType binaryType, TDataSingle* countVariable,
                     std::int32_t pointCount);

  // The bytes Execute sends now; raises the run-time errors of a bad count or array.
  std::string MakeBytes(std::int32_t& points);
  // "2 byte integer", "4 byte integer" or "IEEE Floating Point".
  static std::string TypeText(TSendBinaryType type);

private:
  // The array's type fits the binary type and the count variable is an integer.
  bool TypesFit() const;
};

class TCopyVariableData;

// The clipboard copy of a Send Binary: the device, the array and the count (a variable or a
// constant) and the binary type. It pastes anywhere.
class TCopySendBinary : public TBlockCopyScript {
public:
  explicit TCopySendBinary(TBlock* block);
  ~TCopySendBinary() override;
  TCopyDeviceLink Pdevice;
  std::unique_ptr<TCopyVariableData> AArray;
  std::unique_ptr<TCopyVariableData> ACountVariable;
  std::int32_t PointCount = -1;
  TSendBinaryType ABinaryType = sbFLOAT;
  void Disable() override;
  void Enable() override;
  TScriptType ScriptType() const override { return SENDBINARY; }
};

} // namespace vork
