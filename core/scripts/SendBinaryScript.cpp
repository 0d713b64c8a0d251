/*
 * Sends a numeric array variable to a device as raw little-endian bytes: 2- or 4-byte integers, or
 * 4-byte IEEE floats. The point count comes from an integer variable, a positive constant, or the
 * array's size. TypesFit checks the array and type combination at set-up, before each send through
 * MakeBytes, and after a read. CanAcceptType and TypeChanged keep the bound variables consistent
 * when their types change. The file record is the array, a flag byte, the optional count variable,
 * the constant count, the binary type and then the base record. TCopySendBinary carries these
 * settings through the clipboard, and SetUp rebuilds the command from it.
 */
#include "scripts/SendBinaryScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "communication/Communication.h"
#include "devices/Device.h"
#include "scripts/DeviceChannel.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/ValueArray.h"
#include "variables/CopyVariableData.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

namespace {
// Passes ChannelOf the message to use for an undefined device.
TCommunication& Channel(const TSendBinaryScript& script) { return ChannelOf(script, kMsgSendBinaryDeviceNotDefined); }

void AppendLittleEndian(std::string& out, std::uint32_t word, int bytes) {
  // Low byte first. With word 0x01020304 and 2 bytes, it appends 0x04 then 0x03. Callers pass 2 or
  // 4.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xff));
}
} // namespace

TSendBinaryScript::TSendBinaryScript(TTreeNode* node, TBlock* block) : TDeviceAttributeScript(node, block) {}
TSendBinaryScript::~TSendBinaryScript() = default;

std::string TSendBinaryScript::TypeText(TSendBinaryType type) {
  switch (type) {
  case sbSHORT: return "2 byte integer";
  case sbLONG: return "4 byte integer";
  case sbFLOAT: return "IEEE Floating Point";
  }
  // A value outside the three types gives empty text.
  return {};
}

bool TSendBinaryScript::TypesFit() const {
  if (!SendArray || !SendArray->IsBound()) return false;
  // A count variable is optional, but when present it must be bound and integer.
  if (PointCountVariable && (!PointCountVariable->IsBound() || PointCountVariable->GetDataType() != eatINTEGER))
    return false;
  // Integers go as two or four bytes, floats only as IEEE floats; text has no binary form.
  switch (SendArray->GetDataType()) {
  case eatINTEGER: return ABinaryType == sbSHORT || ABinaryType == sbLONG;
  case eatFLOAT: return ABinaryType == sbFLOAT;
  default: return false;
  }
}

bool TSendBinaryScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  // Commented-out commands skip the device and type checks.
  if (AbCommentedOut) return true;
  // Called only for the check on the device; the channel is not kept.
  Channel(*this);
  if (!TypesFit()) throw EExperimentError(kMsgSendBinaryVariableNotDefined);
  return true;
}

std::string TSendBinaryScript::MakeBytes(std::int32_t& points) {
  // Checked again here: the debugger runs commands without a set-up for the run.
  if (!TypesFit()) throw EExperimentError(kMsgSendBinaryVariableNotDefined);
  TDataArray& array = *SendArray->Array();
  // The variable wins, then a constant other than -1, then the whole array. With a 10-point array
  // and neither, points is 10; as 2-byte integers that is 20 bytes.
  if (PointCountVariable)
    points = PointCountVariable->GetAsInteger();
  else if (PointCount != -1)
    points = PointCount;
  else
    points = array.GetSize();
  if (points <= 0) throw EExperimentError(kMsgSendBinaryZeroPoints);
  // A count variable holding 12 for a 10-point array fails here.
  if (points > array.GetSize()) throw EExperimentError(kMsgSendBinaryTooManyPoints);
  if (!array.HasValueArray() || !array.ValueArray().HasStorage()) throw EExperimentError(kMsgSendBinaryEmptyBuffer);
  const TValueArray& values = array.ValueArray();
  // sbLONG and sbFLOAT both take 4 bytes.
  const int width = ABinaryType == sbSHORT ? 2 : 4;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(points) * static_cast<std::size_t>(width));
  // A two-byte value is the low 16 bits of the 32-bit integer; four-byte integers and floats
  // go whole (a float array's binary form is its IEEE 754 bit pattern).
  for (std::int32_t i = 0; i < points; ++i) AppendLittleEndian(bytes, values.GetAsBinary(i), width);
  return bytes;
}

TScript* TSendBinaryScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  TCommunication& channel = Channel(*this);
  std::int32_t points = 0;
  // The point count is not used here; MakeBytes needs somewhere to put it.
  channel.SendBinary(MakeBytes(points));
  return Pnextscript;
}

TScript* TSendBinaryScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  TCommunication& channel = Channel(*this);
  std::int32_t points = 0;
  // The bytes are built before any line is logged, so a failed check throws with no partial trace.
  const std::string bytes = MakeBytes(points);
  lines.push_back("Sending " + SendArray->Array()->Name + " to " + Device->GetDisplayName());
  channel.SendBinaryLogged(bytes, lines);
  lines.push_back("Sent " + std::to_string(points) + " points, " + std::to_string(bytes.size()) + " bytes.");
  return Pnextscript;
}

void TSendBinaryScript::WriteScript(TWriteFile& writer) {
  // The count variable is written only after a flag byte of 0 or 1, which ReadScript checks.
  SendArray->Write(writer);
  writer.WriteByte(PointCountVariable ? 1 : 0);
  if (PointCountVariable) PointCountVariable->Write(writer);
  writer.WriteInt32(PointCount);
  writer.WriteInt32(ABinaryType);
  TScript::WriteScript(writer);
}

void TSendBinaryScript::ReadScript(TReadFile& reader) {
  // Everything is read into locals first. The members change only after every check and the base
  // read succeed, so a throw leaves the command as it was.
  auto array = std::make_unique<TVariableDataArray>(this);
  array->Read(reader);
  const std::uint8_t hasCount = reader.ReadByte();
  if (hasCount > 1) throw EReadError(kMsgSendBinaryVariableNotDefined);
  std::unique_ptr<TVariableDataSingle> count;
  if (hasCount) {
    count = std::make_unique<TVariableDataSingle>(this);
    count->Read(reader);
  }
  const std::int32_t pointCount = reader.ReadInt32();
  const std::int32_t binaryType = reader.ReadInt32();
  // One source of the count: the variable (constant -1), a constant above 0, or neither (-1).
  if (pointCount < -1 || pointCount == 0 || (count && pointCount != -1)) throw EReadError(kMsgErrorReadingData);
  // Relies on sbSHORT to sbFLOAT being a contiguous range.
  if (binaryType < sbSHORT || binaryType > sbFLOAT) throw EReadError(kMsgErrorReadingData);
  TScript::ReadScript(reader);
  SendArray = std::move(array);
  PointCountVariable = std::move(count);
  PointCount = pointCount;
  ABinaryType = static_cast<TSendBinaryType>(binaryType);
}

void TSendBinaryScript::VerifyRead() {
  if (!Device) throw EReadError(kMsgSendBinaryDeviceNotDefined);
  if (!TypesFit()) throw EReadError(kMsgSendBinaryVariableNotDefined);
}

std::string TSendBinaryScript::GetText() {
  if (!Device) return {};
  // A device named D, array A, count 100 and 4-byte integers give "D: SendBinary(A[100], 4 byte
  // integer)". With neither count source the brackets hold "...".
  std::string text = Device->GetDisplayName() + ": SendBinary(";
  if (SendArray && SendArray->IsBound()) {
    text += SendArray->Array()->Name + "[";
    if (PointCountVariable)
      text += PointCountVariable->GetDisplayName();
    else if (PointCount != -1)
      text += std::to_string(PointCount);
    else
      text += "...";
    text += "]";
  }
  return text + ", " + TypeText(ABinaryType) + ")";
}

bool TSendBinaryScript::CanAcceptType(TVariable* ref, TExpAttType type) {
  // The array may take any type but text; the count variable may take only integer; other
  // references are not restricted.
  if (SendArray && ref == SendArray.get()) return type != eatSTRING;
  if (PointCountVariable && ref == PointCountVariable.get()) return type == eatINTEGER;
  return true;
}

bool TSendBinaryScript::TypeChanged(TVariable* ref) {
  if (SendArray && ref == SendArray.get()) {
    switch (SendArray->GetDataType()) {
    // An integer array always becomes sbLONG, even if sbSHORT was chosen.
    case eatINTEGER: ABinaryType = sbLONG; break;
    case eatFLOAT: ABinaryType = sbFLOAT; break;
    // True when the array's new type has no binary form, and for a count variable no longer
    // integer; false after adapting.
    default: return true;
    }
    RefreshNodeText();
    return false;
  }
  if (PointCountVariable && ref == PointCountVariable.get()) return PointCountVariable->GetDataType() != eatINTEGER;
  return false;
}

void TSendBinaryScript::SetSendBinary(TDevice* device, TDataArray* array, TSendBinaryType binaryType,
                                      TDataSingle* countVariable, std::int32_t pointCount) {
  if (!SendArray)
    SendArray = std::make_unique<TVariableDataArray>(this, array);
  else
    SendArray->SetData(array);
  ABinaryType = binaryType;
  if (countVariable) {
    if (!PointCountVariable)
      PointCountVariable = std::make_unique<TVariableDataSingle>(this, countVariable);
    else
      PointCountVariable->SetData(countVariable);
    // -1 marks that the count comes from the variable.
    PointCount = -1;
  } else {
    PointCountVariable.reset();
    // A constant of 0 or below becomes -1, meaning the whole array.
    PointCount = pointCount > 0 ? pointCount : -1;
  }
  SetDevice(device);
  RefreshNodeText();
}

void TSendBinaryScript::SetUp(TCopyScript& copy) {
  // A reference dynamic_cast throws std::bad_cast if the copy is of another kind.
  auto& from = dynamic_cast<TCopySendBinary&>(copy);
  VORK_ASSERT(from.AArray && from.AArray->IsUsable());
  TDataSingle* count = nullptr;
  if (from.ACountVariable) {
    VORK_ASSERT(from.ACountVariable->IsUsable());
    count = static_cast<TDataSingle*>(from.ACountVariable->Data);
  }
  SetSendBinary(from.Pdevice.Device, static_cast<TDataArray*>(from.AArray->Data), from.ABinaryType, count,
                from.PointCount);
}

std::unique_ptr<TCopyScript> TSendBinaryScript::MakeCopyScript() {
  VORK_ASSERT(SendArray);
  // The device and data copies are bound to the new copy object, which Enable and Disable register
  // and release.
  auto copy = std::make_unique<TCopySendBinary>(Pblock);
  copy->Pdevice.Device = Device;
  copy->AArray = SendArray->MakeCopyData(copy.get());
  if (PointCountVariable) copy->ACountVariable = PointCountVariable->MakeCopyData(copy.get());
  copy->PointCount = PointCount;
  copy->ABinaryType = ABinaryType;
  return copy;
}

TCopySendBinary::TCopySendBinary(TBlock* block) : TBlockCopyScript(block, false) {}

TCopySendBinary::~TCopySendBinary() { Disable(); }

// Releases the device registration and the data copies before the base class disables itself.
void TCopySendBinary::Disable() {
  Pdevice.Release(*this);
  if (AArray) AArray->Disable();
  if (ACountVariable) ACountVariable->Disable();
  TBlockCopyScript::Disable();
}

void TCopySendBinary::Enable() {
  Pdevice.Register(*this);
  if (AArray) AArray->Enable();
  if (ACountVariable) ACountVariable->Enable();
  // Mirrors Disable, but clears the flag directly instead of calling a base Enable.
  Disabled = false;
}

} // namespace vork
