/*
 * Implements the Send GPIB command: the device's GPIB channel turns a set of bus-command flags
 * into a byte buffer, and Execute puts that buffer on the bus. SetUpForRun prepares the buffer
 * before the run. Both execute paths prepare it again whenever it is empty, so flags changed by
 * SetSendGPIB (which clears the buffer) take effect on the next execution. One fixed flag order is
 * shared by the file record and the display names.
 */
#include "scripts/SendGpibScript.h"

#include "base/Errors.h"
#include "communication/Gpib.h"
#include "devices/Device.h"
#include "scripts/DeviceChannel.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <array>

namespace vork {

namespace {
// This order sets the byte order of the file record and the word order of FlagNames, so reordering
// it changes how saved commands read.
constexpr std::array<TBusCommandFlag, 5> kFlagOrder{bcREN, bcGTL, bcDCL, bcIFC, bcLLO};
// Parallel to kFlagOrder, index for index; each name ends in a blank that FlagNames trims from the
// last one.
constexpr std::array<const char*, 5> kFlagNames{"REN ", "GTL ", "DCL ", "IFC ", "LLO "};
// SetSendGPIB masks with this, so bits outside the five never reach the channel.
constexpr int kAllFlags = bcREN | bcGTL | bcDCL | bcIFC | bcLLO;

TGPIB& Channel(const TSendGPIBScript& script) {
  return GpibChannelOf(script, kMsgSendGpibDeviceNotDefined, "Send GPIB");
}
} // namespace

// For example, bcREN|bcDCL gives "REN DCL"; no flags give "", and pop_back is skipped for the
// empty string.
std::string TSendGPIBScript::FlagNames(int flags) {
  std::string names;
  for (std::size_t i = 0; i < kFlagOrder.size(); ++i)
    if (flags & kFlagOrder[i]) names += kFlagNames[i];
  if (!names.empty()) names.pop_back();
  return names;
}

void TSendGPIBScript::Prepare() { PsendBuffer = Channel(*this).MakeBusCommand(AFlags); }

bool TSendGPIBScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  // A commented-out command is not prepared, so its channel is not looked up before the run.
  if (!AbCommentedOut) Prepare();
  return true;
}

TScript* TSendGPIBScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  // Empty after SetSendGPIB cleared it, or when the flags make no command; either way it is
  // prepared again.
  if (PsendBuffer.empty()) Prepare();
  // No flag makes no command: nothing goes on the bus.
  if (!PsendBuffer.empty()) Channel(*this).SendString(PsendBuffer, true);
  return Pnextscript;
}

TScript* TSendGPIBScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  if (PsendBuffer.empty()) Prepare();
  // The device line is traced even when the flags make no command and nothing is sent.
  lines.push_back("Sending to " + Device->GetDisplayName());
  if (!PsendBuffer.empty()) Channel(*this).SendStringLogged(PsendBuffer, true, lines);
  return Pnextscript;
}

void TSendGPIBScript::WriteScript(TWriteFile& writer) {
  for (TBusCommandFlag flag : kFlagOrder) writer.WriteByte((AFlags & flag) ? 1 : 0);
  TScript::WriteScript(writer);
}

void TSendGPIBScript::ReadScript(TReadFile& reader) {
  int flags = 0;
  for (TBusCommandFlag flag : kFlagOrder) {
    const std::uint8_t set = reader.ReadByte();
    // The program writes 1 or 0; anything else is not one of its records.
    if (set > 1) throw EReadError(kMsgErrorReadingData);
    if (set) flags |= flag;
  }
  TScript::ReadScript(reader);
  // AFlags is assigned only after the common record reads, so a failing read leaves the old flags
  // in place.
  AFlags = flags;
}

void TSendGPIBScript::VerifyRead() {
  if (!Device) throw EReadError(kMsgSendGpibDeviceNotDefined);
}

std::string TSendGPIBScript::GetText() {
  if (!Device) return "Send GPIB Nothing";
  return Device->GetDisplayName() + ": Send GPIB Commands(" + FlagNames(AFlags) + ")";
}

void TSendGPIBScript::SetSendGPIB(TDevice* device, int flags) {
  AFlags = flags & kAllFlags;
  // Clearing the buffer makes the next execution prepare bytes for the new flags.
  PsendBuffer.clear();
  SetDevice(device);
  RefreshNodeText();
}

void TSendGPIBScript::SetUp(TCopyScript& copy) {
  // A copy of another type makes this reference cast throw std::bad_cast.
  auto& from = dynamic_cast<TCopySendGPIB&>(copy);
  SetSendGPIB(from.Pdevice.Device, from.AFlags);
}

std::unique_ptr<TCopyScript> TSendGPIBScript::MakeCopyScript() { return std::make_unique<TCopySendGPIB>(Device, AFlags); }

} // namespace vork
