/*
 * Implements the Serial Poll command: the device's GPIB channel polls for the status byte, which
 * is stored through a reference in an integer single variable. SetUpForRun checks the channel and
 * that the reference is bound to an integer, so Execute stores without checking the variable
 * again. ExecuteLogged repeats both checks. The file record is the reference record followed by
 * the common record, and VerifyRead applies the same variable check after loading. TCopySerialPoll
 * keeps the device and the variable as links that are registered and released together.
 */
#include "scripts/SerialPollScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "communication/Gpib.h"
#include "devices/Device.h"
#include "scripts/DeviceChannel.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

namespace {
TGPIB& Channel(const TSerialPollScript& script) {
  return GpibChannelOf(script, kMsgSerialPollDeviceNotDefined, "Serial Poll");
}
} // namespace

TSerialPollScript::TSerialPollScript(TTreeNode* node, TBlock* block) : TDeviceAttributeScript(node, block) {}
TSerialPollScript::~TSerialPollScript() = default;

// False when there is no reference, when it is unbound, or when it is bound to a non-integer such
// as a float.
bool TSerialPollScript::VariableFits() const {
  return AVariable && AVariable->IsBound() && AVariable->GetDataType() == eatINTEGER;
}

bool TSerialPollScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  if (AbCommentedOut) return true;
  // The lookup is made only for its check, before the run.
  Channel(*this);
  if (!VariableFits()) throw EExperimentError(kMsgSerialPollVariableNotDefined);
  return true;
}

TScript* TSerialPollScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  const std::uint8_t status = Channel(*this).SerialPoll();
  // The variable is not checked here; SetUpForRun already required a bound integer.
  AVariable->SetAsBinary(status);
  return Pnextscript;
}

TScript* TSerialPollScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  TGPIB& channel = Channel(*this);
  if (!VariableFits()) throw EExperimentError(kMsgSerialPollVariableNotDefined);
  lines.push_back("Serial polling: " + Device->GetDisplayName());
  AVariable->SetAsBinary(channel.SerialPollLogged(lines));
  return Pnextscript;
}

void TSerialPollScript::WriteScript(TWriteFile& writer) {
  AVariable->Write(writer);
  TScript::WriteScript(writer);
}

void TSerialPollScript::ReadScript(TReadFile& reader) {
  // The new reference is read into a local and assigned only after the common record has read, so
  // a failure keeps the old reference.
  auto variable = std::make_unique<TVariableDataSingle>(this);
  // The reference waits on the reader's variable list for its variable's record.
  variable->Read(reader);
  TScript::ReadScript(reader);
  AVariable = std::move(variable);
}

void TSerialPollScript::VerifyRead() {
  if (!Device) throw EReadError(kMsgSerialPollDeviceNotDefined);
  if (!VariableFits()) throw EReadError(kMsgSerialPollVariableNotDefined);
}

std::string TSerialPollScript::GetText() {
  std::string text;
  // Example: "Status=Serial Poll: DMM"; with no device or variable only "Serial Poll: " remains.
  if (AVariable && AVariable->IsBound()) text = AVariable->GetName() + "=";
  text += "Serial Poll: ";
  if (Device) text += Device->GetDisplayName();
  return text;
}

// Null when the command has no reference yet.
TData* TSerialPollScript::GetResultData() { return AVariable ? AVariable->GetData() : nullptr; }

bool TSerialPollScript::TypeChanged(TVariable* ref) {
  // True only for this command's own reference once its type is no longer integer.
  return ref == AVariable.get() && AVariable->GetDataType() != eatINTEGER;
}

void TSerialPollScript::SetSerialPoll(TDevice* device, TDataSingle* variable) {
  // An existing reference is rebound instead of replaced.
  if (!AVariable)
    AVariable = std::make_unique<TVariableDataSingle>(this, variable);
  else
    AVariable->SetData(variable);
  SetDevice(device);
  RefreshNodeText();
}

void TSerialPollScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopySerialPoll&>(copy);
  VORK_ASSERT(from.ADataSingle.Attribute);
  // The cast relies on the copied attribute being the TDataSingle that MakeCopyScript stored.
  SetSerialPoll(from.ADevice.Device, static_cast<TDataSingle*>(from.ADataSingle.Attribute));
}

std::unique_ptr<TCopyScript> TSerialPollScript::MakeCopyScript() {
  VORK_ASSERT(AVariable && AVariable->Single());
  // The copy records the block, the device and the variable the reference is bound to.
  return std::make_unique<TCopySerialPoll>(Pblock, Device, AVariable->Single());
}

TCopySerialPoll::TCopySerialPoll(TBlock* block, TDevice* device, TDataSingle* variable)
    : TBlockCopyScript(block, true) {
  ADevice.Device = device;
  ADataSingle.Attribute = variable;
}

void TCopySerialPoll::Disable() {
  ADevice.Release(*this);
  // Both links are released before the base copy is disabled.
  ADataSingle.Release(*this);
  TBlockCopyScript::Disable();
}

void TCopySerialPoll::Enable() {
  ADevice.Register(*this);
  // Re-registers both links; Disabled is cleared directly.
  ADataSingle.Register(*this);
  Disabled = false;
}

} // namespace vork
