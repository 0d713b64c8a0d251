/*
 * Implements the Send command. The command text, optionally followed by a variable's formatted
 * value, is wrapped by the device's communication channel into a send buffer with the device's
 * terminators. SetUpForRun builds the buffer from the text alone. PrepareForSend, called by both
 * execute paths, rebuilds it from the current value whenever there is a variable, and otherwise
 * only when SetSend has cleared it. Reading checks the whole record before any field changes.
 * TCopySend holds the device link and a copy of the variable, and registers or releases both
 * together.
 */
#include "scripts/SendScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "communication/Communication.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "expressions/VORKMath.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

namespace {
// Files before this version have no force-space byte; their commands send without a blank.
constexpr int kVersionSendForceSpace = 2;
} // namespace

TSendScript::TSendScript(TTreeNode* node, TBlock* block) : TDeviceAttributeScript(node, block) {}
TSendScript::~TSendScript() = default;

// Example: SendText "VOLT", ForceSpace set and value "1.5" give "VOLT 1.5"; with empty text the
// result is "1.5", with no blank; without a variable it is the text alone.
std::string TSendScript::GetCommandText() {
  if (!Pvariable) return SendText;
  const std::string value = Pvariable->GetFormattedString(ANotation, ADecimals);
  if (SendText.empty()) return value;
  return SendText + (ForceSpace ? " " : "") + value;
}

std::string TSendScript::MakeBuffer(const std::string& text) {
  // No device, or a device without a channel, both raise the not-defined error here, at run time.
  TCommunication* channel = Device ? Device->Communication() : nullptr;
  if (!channel) throw EExperimentError(kMsgSendDeviceNotDefined);
  // Without end characters both terminators are 0, and the flag itself also goes to the channel.
  const int term1 = SendEndChars ? Device->CoreDevice().SendTerm1 : 0;
  const int term2 = SendEndChars ? Device->CoreDevice().SendTerm2 : 0;
  return channel->MakeSendBuffer(text, term1, term2, SendEndChars);
}

bool TSendScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  // A commented-out command builds nothing, so a missing device does not stop the run.
  if (AbCommentedOut) return true;
  // Built from the text only, even when there is a variable; PrepareForSend replaces it on each
  // execution, but building it here still makes a missing channel fail before the run.
  PsendBuffer = MakeBuffer(SendText);
  return true;
}

void TSendScript::PrepareForSend() {
  // A variable's value changes between executions; the text alone was prepared before the run.
  if (Pvariable) PsendBuffer = MakeBuffer(GetCommandText());
  else if (PsendBuffer.empty()) PsendBuffer = MakeBuffer(SendText);
}

TScript* TSendScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  PrepareForSend();
  // PrepareForSend has already thrown if the device or its channel is missing, so both are present
  // here.
  Device->Communication()->SendString(PsendBuffer, SendEndChars);
  return Pnextscript;
}

TScript* TSendScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  PrepareForSend();
  // Pushed after preparing, so a failed preparation leaves no trace line.
  lines.push_back("Sending to " + Device->GetDisplayName());
  Device->Communication()->SendStringLogged(PsendBuffer, SendEndChars, lines);
  return Pnextscript;
}

// Own fields first, then the common command record.
void TSendScript::WriteScript(TWriteFile& writer) {
  writer.WriteString(SendText);
  writer.WriteByte(Pvariable ? 1 : 0);
  if (Pvariable) {
    // The array byte lets ReadScript construct the right kind of reference before reading its
    // record.
    writer.WriteByte(Pvariable->IsArray() ? 1 : 0);
    // The reference lists itself in a block-mode writer.
    Pvariable->Write(writer);
  }
  writer.WriteByte(SendEndChars ? 1 : 0);
  writer.WriteInt32(ANotation);
  writer.WriteInt32(ADecimals);
  // Always written; files older than kVersionSendForceSpace lack this byte, and ReadScript reads
  // it only from that version on.
  writer.WriteByte(ForceSpace ? 1 : 0);
  TScript::WriteScript(writer);
}

void TSendScript::ReadScript(TReadFile& reader) {
  std::string text = reader.ReadString();
  const std::uint8_t hasVariable = reader.ReadByte();
  // A flag byte other than 0 or 1 is rejected, as is the array byte below.
  if (hasVariable > 1) throw EReadError(kMsgSendVariableNotDefined);
  std::unique_ptr<TVariableData> variable;
  if (hasVariable) {
    const std::uint8_t isArray = reader.ReadByte();
    if (isArray > 1) throw EReadError(kMsgSendVariableNotDefined);
    if (isArray)
      variable = std::make_unique<TVariableDataArray>(this);
    else
      variable = std::make_unique<TVariableDataSingle>(this);
    // The reference waits on the reader's variable list for its variable's record.
    variable->Read(reader);
  }
  const std::uint8_t endChars = reader.ReadByte();
  // The notation is a byte kept in an Int32: only the low byte counts, as for Concatenate.
  // One outside the three would pick no number format at run time.
  const auto notation = static_cast<std::uint8_t>(reader.ReadInt32() & 0xff);
  const std::int32_t decimals = reader.ReadInt32();
  // The check applies to the masked low byte, so the upper bytes of the Int32 never cause a
  // rejection.
  if (notation > ntSCIENTIFIC) throw EReadError(kMsgSendVariableNotDefined);
  // Older files give 0, so their commands send without a blank between text and value.
  const std::uint8_t forceSpace = reader.Version >= kVersionSendForceSpace ? reader.ReadByte() : 0;
  TScript::ReadScript(reader);
  // Fields are assigned only after the common record has read, so a throw leaves the command
  // unchanged and the new reference is freed with the local unique_ptr.
  SendText = std::move(text);
  Pvariable = std::move(variable);
  SendEndChars = endChars != 0;
  ANotation = static_cast<TNotationType>(notation);
  ADecimals = decimals;
  ForceSpace = forceSpace != 0;
}

void TSendScript::VerifyRead() {
  if (!Device) throw EReadError(kMsgSendDeviceNotDefined);
  // A reference that does not select a value fails the read with the variable message.
  if (Pvariable && !ReferenceSelectsValue(*Pvariable)) throw EReadError(kMsgSendVariableNotDefined);
}

std::string TSendScript::GetText() {
  if (!Device) return "Send Nothing";
  std::string inner = SendText;
  // An unbound reference shows the text alone. Example: "DMM: Send(VOLT V1) T", or " NT" at the
  // end without end characters.
  if (Pvariable && Pvariable->IsBound()) {
    if (!inner.empty()) inner += " ";
    inner += Pvariable->GetDisplayName();
  }
  return Device->GetDisplayName() + ": Send(" + inner + ")" + (SendEndChars ? " T" : " NT");
}

void TSendScript::SetSend(TDevice* device, const std::string& text, bool sendEndChars, TData* variable,
                          TNotationType notation, std::int32_t decimals, bool forceSpace) {
  SendText = text;
  SendEndChars = sendEndChars;
  ForceSpace = forceSpace;
  ANotation = notation;
  ADecimals = decimals;
  if (!variable) {
    Pvariable.reset();
    ANotation = ntSTANDARD;
    ADecimals = 1;
  } else {
    // A reference of the other kind (array or single) is dropped, so a matching one is made below.
    if (Pvariable && Pvariable->IsArray() != variable->IsArray()) Pvariable.reset();
    if (!Pvariable)
      Pvariable = MakeVariableReference(this, variable);
    else
      Pvariable->SetData(variable);
    // Only a float keeps the chosen notation and decimals.
    if (variable->DataType != eatFLOAT) {
      ANotation = ntSTANDARD;
      ADecimals = 1;
    }
  }
  // Cleared so that the next PrepareForSend rebuilds the bytes for the new text and device.
  PsendBuffer.clear();
  SetDevice(device); // refreshes the node text when the device changes
  RefreshNodeText();
}

void TSendScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopySend&>(copy);
  TData* variable = nullptr;
  if (from.ACopyVariable) {
    VORK_ASSERT(from.ACopyVariable->IsUsable());
    variable = from.ACopyVariable->Data;
  }
  SetSend(from.ADevice.Device, from.SendText, from.SendEndChars, variable, from.ANotation, from.ADecimals,
          from.ForceSpace);
  // The notation and decimals come back as they were, whatever SetSend makes of them.
  ANotation = from.ANotation;
  ADecimals = from.ADecimals;
  // The reference is rebuilt from the copied data, replacing the one SetSend made from the bare
  // variable.
  if (from.ACopyVariable) Pvariable = from.ACopyVariable->MakeReference(this);
  RefreshNodeText();
}

std::unique_ptr<TCopyScript> TSendScript::MakeCopyScript() {
  auto copy = std::make_unique<TCopySend>(Pblock);
  copy->ADevice.Device = Device;
  // The variable copy is made with the clipboard copy as its owner.
  if (Pvariable) copy->ACopyVariable = Pvariable->MakeCopyData(copy.get());
  copy->SendText = SendText;
  copy->SendEndChars = SendEndChars;
  copy->ANotation = ANotation;
  copy->ADecimals = ADecimals;
  copy->ForceSpace = ForceSpace;
  return copy;
}

// ---------------------------------------------------------------------------------------

TCopySend::TCopySend(TBlock* block) : TBlockCopyScript(block, false) {}

// Disabling releases the device link and the variable copy's registrations before the copy goes.
TCopySend::~TCopySend() { Disable(); }

void TCopySend::Disable() {
  ADevice.Release(*this);
  if (ACopyVariable) ACopyVariable->Disable();
  TBlockCopyScript::Disable();
}

// Re-registers the device link and the variable copy; Disabled is cleared directly.
void TCopySend::Enable() {
  ADevice.Register(*this);
  if (ACopyVariable) ACopyVariable->Enable();
  Disabled = false;
}

} // namespace vork
