/*
 * A stored device command: its text, whether end characters follow it, and an optional read
 * response, along with its display text and file record. A command still held in a core device's
 * list tells that list when it is destroyed, so the entry is dropped.
 */
#include "devices/DeviceScript.h"

#include "base/Errors.h"
#include "devices/CoreDevice.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

TDeviceScript::~TDeviceScript() {
  if (PownerList) PownerList->ForgetCommand(this);
}

std::string TDeviceScript::DisplayText() const {
  std::string text = "Send(" + Command + ")";
  if (Response) text += "+" + Response->GetDescription();
  return text;
}

void TDeviceScript::Write(TWriteFile& writer) const {
  writer.WriteString(Command);
  writer.WriteByte(SendEndChars);
  // The response flag is written as 1 or 0, and Read refuses any other value.
  writer.WriteByte(Response ? 1 : 0);
  if (Response) Response->Write(writer);
}

void TDeviceScript::Read(TReadFile& reader) {
  reader.ReadString(Command);
  SendEndChars = reader.ReadByte();
  const std::uint8_t hasResponse = reader.ReadByte();
  if (hasResponse > 1) throw EReadError("Error reading device");
  // The old response is dropped first, so a record without a response leaves the command with
  // none.
  Response.reset();
  if (hasResponse) {
    Response = std::make_unique<TReadResponse>();
    Response->Read(reader);
  }
}

} // namespace vork
