/*
 * Presenters for the device commands Send GPIB, Send RS232, Serial Poll and Clear Device Buffer.
 * The base class drives adding and editing: it fills DeviceBox with the host's devices that Fits
 * accepts, lets the subclass Clear or Load its own fields, selects a device and shows the view. OK
 * runs the subclass's Validate and then Finish, which creates the script in the block when adding
 * and has the subclass Store the fields into it. The subclasses differ in which devices fit, in
 * their messages, and in their check lists or variable box.
 */
#include "dialogs/DeviceCommandPresenters.h"

#include "base/Assert.h"
#include "communication/Gpib.h"
#include "communication/Rs232.h"
#include "dialogs/CalculatorPresenter.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/SendGpibScript.h"
#include "scripts/SendRs232Script.h"
#include "scripts/SerialPollScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <array>

namespace vork {

namespace {
// The ItemObject overloads turn items into TObject pointers, so IndexOfObject compares the same
// kind of pointer that AddItem stored.
bool IsGpib(TDevice& device) { return dynamic_cast<TGPIB*>(device.Communication()) != nullptr; }
bool IsSerial(TDevice& device) { return dynamic_cast<TRS232*>(device.Communication()) != nullptr; }
TObject* ItemObject(TDevice* device) { return device; }
TObject* ItemObject(TData* variable) { return variable; }
} // namespace

// ---------------------------------------------------------------------------------------
// TDeviceCommandPresenter

bool TDeviceCommandPresenter::Fits(TDevice& device) const { return device.Communication() != nullptr; }

TDevice* TDeviceCommandPresenter::ChosenDevice() const { return dynamic_cast<TDevice*>(DeviceBox.SelectedObject()); }

bool TDeviceCommandPresenter::FillDevices(TExperiment& experiment) {
  FExperiment = &experiment;
  DeviceBox.Clear();
  TDeviceList* list = FHost->DeviceList();
  // Having no devices at all and having devices of which none fit give two different messages;
  // either one stops the dialog before it opens.
  if (!list || list->IsEmpty()) {
    UI().Message(NoDevicesMessage());
    return false;
  }
  for (TDevice* device : list->GetDevices())
    if (Fits(*device)) DeviceBox.AddItem(device->GetDisplayName(), ItemObject(device));
  if (DeviceBox.Count() == 0) {
    UI().Message(NoFittingDeviceMessage());
    return false;
  }
  return true;
}

int TDeviceCommandPresenter::ExecuteAdd(TExperiment& experiment, TDeviceCommandView* view, TDevice* preselected) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  Pscript = nullptr;
  if (!FillDevices(experiment)) return mrNone;
  Clear();
  // A preselected device that is not in the box, or no preselected device at all, falls back to
  // the first item.
  const int at = preselected ? DeviceBox.IndexOfObject(ItemObject(preselected)) : -1;
  DeviceBox.Select(at >= 0 ? at : 0);
  return Show(view);
}

int TDeviceCommandPresenter::ExecuteEdit(TDeviceAttributeScript& script, TDeviceCommandView* view) {
  FBlock = script.Pblock;
  Pscript = &script;
  if (!FillDevices(script.Experiment())) return mrNone;
  Clear();
  Load(script);
  DeviceBox.Select(DeviceBox.IndexOfObject(ItemObject(script.Device)));
  return Show(view);
}

int TDeviceCommandPresenter::Show(TDeviceCommandView* view) {
  FModalResult = mrNone;
  FView = view;
  // Without a view the dialog counts as cancelled. FView is cleared afterwards, so
  // NewVariableClicked never refreshes a view that is gone.
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  return FModalResult;
}

bool TDeviceCommandPresenter::CheckDeviceChosen(const char* message) {
  if (ChosenDevice()) return true;
  UI().Message(message);
  return false;
}

void TDeviceCommandPresenter::Finish() {
  // A null Pscript means adding. The script is created only here, after validation, so a cancelled
  // Add leaves the block unchanged.
  if (!Pscript) Pscript = static_cast<TDeviceAttributeScript*>(FBlock->AddScript(Type()));
  Store(*Pscript);
  FModalResult = mrOk;
  FHost->ExperimentChanged(true);
}

void TDeviceCommandPresenter::OkClicked() {
  if (!OkEnabled() || !Validate()) return;
  Finish();
}

// ---------------------------------------------------------------------------------------
// Send GPIB

TSendGpibPresenter::TSendGpibPresenter(TExperimentHost& host) : TDeviceCommandPresenter(host) {
  Checks = {{"REN (Remote Enable)"}, {"GTL (Go To Local)"}, {"DCL (Device Clear)"}, {"IFC (Interface Clear)"},
            {"LLO (Local Lockout)"}};
}

namespace {
// Check i maps to flag i, so the order here must match Checks. For example, ticking REN and DCL
// gives bcREN | bcDCL.
constexpr std::array<int, 5> kGpibFlags{bcREN, bcGTL, bcDCL, bcIFC, bcLLO};
} // namespace

bool TSendGpibPresenter::Fits(TDevice& device) const { return IsGpib(device); }
std::string TSendGpibPresenter::NoDevicesMessage() const { return kMsgNoDevicesToSendTo; }
std::string TSendGpibPresenter::NoFittingDeviceMessage() const { return kMsgNoGpibDevicesForGpib; }

void TSendGpibPresenter::Clear() {
  for (TCheckItem& c : Checks) c.Checked = false;
}

void TSendGpibPresenter::Load(TDeviceAttributeScript& script) {
  const int flags = static_cast<TSendGPIBScript&>(script).AFlags;
  for (std::size_t i = 0; i < kGpibFlags.size(); ++i) Checks[i].Checked = (flags & kGpibFlags[i]) != 0;
}

int TSendGpibPresenter::Flags() const {
  int flags = 0;
  for (std::size_t i = 0; i < kGpibFlags.size(); ++i)
    if (Checks[i].Checked) flags |= kGpibFlags[i];
  return flags;
}

bool TSendGpibPresenter::Validate() {
  // A command with no GPIB line ticked is refused before the device is checked.
  if (Flags() == 0) {
    UI().Message(kMsgSelectGpibCommand);
    return false;
  }
  return CheckDeviceChosen(kMsgSelectDevice);
}

void TSendGpibPresenter::Store(TDeviceAttributeScript& script) {
  static_cast<TSendGPIBScript&>(script).SetSendGPIB(ChosenDevice(), Flags());
}

// ---------------------------------------------------------------------------------------
// Send RS232

TSendRs232Presenter::TSendRs232Presenter(TExperimentHost& host) : TDeviceCommandPresenter(host) {
  Checks = {{"Clear Tranmission Buffer"}, {"Clear Receive Buffer"}};
}

bool TSendRs232Presenter::Fits(TDevice& device) const { return IsSerial(device); }
std::string TSendRs232Presenter::NoDevicesMessage() const { return kMsgNoDevicesToSendTo; }
std::string TSendRs232Presenter::NoFittingDeviceMessage() const { return kMsgNoRs232Devices; }

void TSendRs232Presenter::Clear() {
  // A new command clears both.
  for (TCheckItem& c : Checks) c.Checked = true;
}

void TSendRs232Presenter::Load(TDeviceAttributeScript& script) {
  auto& rs = static_cast<TSendRS232Script&>(script);
  Checks[0].Checked = rs.ClearTransmit;
  Checks[1].Checked = rs.ClearReceive;
}

bool TSendRs232Presenter::Validate() {
  if (!CheckDeviceChosen(kMsgSelectDevice)) return false;
  // At least one of the two buffers must be chosen.
  if (!Checks[0].Checked && !Checks[1].Checked) {
    UI().Message(kMsgSelectOneOrCancel);
    return false;
  }
  return true;
}

void TSendRs232Presenter::Store(TDeviceAttributeScript& script) {
  static_cast<TSendRS232Script&>(script).SetSendRS232(ChosenDevice(), Checks[0].Checked, Checks[1].Checked);
}

// ---------------------------------------------------------------------------------------
// Serial Poll

TSerialPollPresenter::TSerialPollPresenter(TExperimentHost& host) : TDeviceCommandPresenter(host) {
  HasVariable = true;
}

bool TSerialPollPresenter::Fits(TDevice& device) const { return IsGpib(device); }
std::string TSerialPollPresenter::NoDevicesMessage() const { return kMsgNoDevicesToSendTo; }
std::string TSerialPollPresenter::NoFittingDeviceMessage() const { return kMsgNoGpibDevicesForPoll; }

void TSerialPollPresenter::FillVariables() {
  VariableBox.Clear();
  std::vector<TData*> own;
  // Only the integer variables of the selected block that are not read-only are offered.
  FExperiment->DataSingleList->GetBlockVariables(FBlock, own);
  for (TData* v : own)
    if (v->DataType == eatINTEGER && !v->ReadOnly) VariableBox.AddItem(v->Name, ItemObject(v));
}

// Clear refills the variable box. Because Load runs after Clear when editing, the script's
// variable is already in the box and can be selected.
void TSerialPollPresenter::Clear() { FillVariables(); }

void TSerialPollPresenter::Load(TDeviceAttributeScript& script) {
  auto& poll = static_cast<TSerialPollScript&>(script);
  TData* current = poll.AVariable ? poll.AVariable->GetData() : nullptr;
  VariableBox.Select(VariableBox.IndexOfObject(ItemObject(current)));
}

void TSerialPollPresenter::NewVariableClicked() {
  if (!OkEnabled() || !FExperiment || !FBlock) return;
  TDataFormSetup setup;
  setup.StringEnabled = false;
  setup.IntegerEnabled = true;
  setup.FloatEnabled = false;
  setup.Type = eatINTEGER;
  // The variable form allows Integer only and disables Read Only. The new variable is selected in
  // the refilled box.
  TData* made = FExperiment->DataSingleList->AddForCommand(FBlock, false, &setup);
  if (!made) return;
  FillVariables();
  VariableBox.Select(VariableBox.IndexOfObject(ItemObject(made)));
  if (FView) FView->Refresh();
}

bool TSerialPollPresenter::Validate() {
  // The selection must be a TDataSingle; the variable is checked before the device.
  if (!dynamic_cast<TDataSingle*>(VariableBox.SelectedObject())) {
    UI().Message(kMsgAddOrSelectVariable);
    return false;
  }
  return CheckDeviceChosen(kMsgSelectDevice);
}

void TSerialPollPresenter::Store(TDeviceAttributeScript& script) {
  static_cast<TSerialPollScript&>(script).SetSerialPoll(ChosenDevice(),
                                                        dynamic_cast<TDataSingle*>(VariableBox.SelectedObject()));
}

// ---------------------------------------------------------------------------------------
// Clear Device Buffer

std::string TClearDeviceBufferPresenter::NoDevicesMessage() const { return kMsgNoDevicesToClear; }

int TClearDeviceBufferPresenter::ExecuteAdd(TExperiment& experiment, TDeviceCommandView* view, TDevice* preselected) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  Pscript = nullptr;
  if (!FillDevices(experiment)) return mrNone;
  // Nothing to choose: the command is made on the device at once.
  const int at = preselected ? DeviceBox.IndexOfObject(ItemObject(preselected)) : -1;
  // When the preselected device is found, or exactly one device fits, the command is made at once
  // without the view and the result is mrOk. Otherwise nothing is preselected and the user must
  // choose.
  if (at >= 0 || DeviceBox.Count() == 1) {
    DeviceBox.Select(at >= 0 ? at : 0);
    Finish();
    return mrOk;
  }
  DeviceBox.Select(-1);
  return Show(view);
}

int TClearDeviceBufferPresenter::ExecuteEdit(TDeviceAttributeScript& script, TDeviceCommandView* view) {
  TDeviceList* list = FHost->DeviceList();
  // Editing is refused when the host has exactly one device of any kind, since there is no other
  // device to switch to.
  if (list && list->GetDevices().size() == 1) {
    UI().Message(kMsgOnlyOneDeviceToClear);
    return mrNone;
  }
  return TDeviceCommandPresenter::ExecuteEdit(script, view);
}

// Only a chosen device is needed; its message differs from the other commands' message.
bool TClearDeviceBufferPresenter::Validate() { return CheckDeviceChosen(kMsgChooseDevice); }

void TClearDeviceBufferPresenter::Store(TDeviceAttributeScript& script) { script.SetDevice(ChosenDevice()); }

} // namespace vork
