/*
 * Implements the Send RS232 command, which clears the transmit and/or receive buffer of a serial
 * device's port through its RS232 channel. SetUpForRun only looks the channel up, to check it
 * before the run. Execute and ExecuteLogged look it up again each time and pass both flags to
 * ClearBuffers. The two flags are stored as one byte each, ahead of the common record.
 */
#include "scripts/SendRs232Script.h"

#include "base/Errors.h"
#include "communication/Rs232.h"
#include "devices/Device.h"
#include "scripts/DeviceChannel.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

namespace {
TRS232& Channel(const TSendRS232Script& script) {
  return SerialChannelOf(script, kMsgSendRs232DeviceNotDefined, "Send RS232");
}
} // namespace

bool TSendRS232Script::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  // A device moved to another bus since the command was made is refused before the run.
  if (!AbCommentedOut) Channel(*this);
  return true;
}

TScript* TSendRS232Script::Execute() {
  if (AbCommentedOut) return Pnextscript;
  // Called with both flags as they stand, even when both are false.
  Channel(*this).ClearBuffers(ClearTransmit, ClearReceive);
  return Pnextscript;
}

TScript* TSendRS232Script::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  TRS232& channel = Channel(*this);
  // Example traces: both flags give "Dev:  clearing transmit buffer and clearing receive buffer";
  // only receive gives "Dev: clearing receive buffer"; neither gives "Dev: ".
  std::string line = Device->GetDisplayName() + ": ";
  if (ClearTransmit) line += " clearing transmit buffer";
  if (ClearTransmit && ClearReceive) line += " and ";
  if (ClearReceive) line += "clearing receive buffer";
  lines.push_back(line);
  // The trace line is pushed before the buffers are cleared.
  channel.ClearBuffers(ClearTransmit, ClearReceive);
  return Pnextscript;
}

void TSendRS232Script::WriteScript(TWriteFile& writer) {
  writer.WriteByte(ClearTransmit ? 1 : 0);
  writer.WriteByte(ClearReceive ? 1 : 0);
  TScript::WriteScript(writer);
}

void TSendRS232Script::ReadScript(TReadFile& reader) {
  const std::uint8_t transmit = reader.ReadByte();
  const std::uint8_t receive = reader.ReadByte();
  // Both bytes are checked before the common record is read. The fields change only after
  // everything has read, so a failure leaves the command as it was.
  if (transmit > 1 || receive > 1) throw EReadError(kMsgErrorReadingData);
  TScript::ReadScript(reader);
  ClearTransmit = transmit != 0;
  ClearReceive = receive != 0;
}

void TSendRS232Script::VerifyRead() {
  if (!Device) throw EReadError(kMsgSendRs232DeviceNotDefined);
}

std::string TSendRS232Script::GetText() {
  if (!Device) return "Send RS232 Nothing";
  std::string inner;
  if (ClearTransmit) inner = "Clear Transmit";
  // Example: both flags give "Dev: Send RS232(Clear Transmit, Clear Receive)"; neither gives "Dev:
  // Send RS232()".
  if (ClearTransmit && ClearReceive) inner += ", Clear Receive";
  else if (ClearReceive) inner = "Clear Receive";
  return Device->GetDisplayName() + ": Send RS232(" + inner + ")";
}

void TSendRS232Script::SetSendRS232(TDevice* device, bool clearTransmit, bool clearReceive) {
  ClearTransmit = clearTransmit;
  ClearReceive = clearReceive;
  SetDevice(device);
  RefreshNodeText();
}

void TSendRS232Script::SetUp(TCopyScript& copy) {
  // A copy of another type makes this reference cast throw std::bad_cast.
  auto& from = dynamic_cast<TCopySendRS232&>(copy);
  SetSendRS232(from.Pdevice.Device, from.ClearTransmit, from.ClearReceive);
}

std::unique_ptr<TCopyScript> TSendRS232Script::MakeCopyScript() {
  return std::make_unique<TCopySendRS232>(Device, ClearTransmit, ClearReceive);
}

} // namespace vork
