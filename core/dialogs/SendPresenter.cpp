/*
 * Backs the Send dialog. It lists every device and every single and array variable, lets the user
 * make a new variable on the spot, and writes the choices into a SEND script. BeginAdd and
 * ExecuteEdit fill the boxes before selecting, and Show runs the view's modal loop. OkClicked is
 * split into CheckOk and CommitOk, so the combined Send and Read dialog can check both pages
 * before committing either. A variable made by AddClicked waits in holddata until a commit uses
 * it. DestroyHeld runs after the modal loop, in EndAdd and in the destructor, and removes that
 * variable when nothing references it.
 */
#include "dialogs/SendPresenter.h"

#include "base/Assert.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "dialogs/CalculatorPresenter.h"
#include "dialogs/DeviceCommandPresenters.h"
#include "dialogs/SendBinaryPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

namespace vork {

namespace {
TObject* ItemObject(TDevice* device) { return device; }
TObject* ItemObject(TData* variable) { return variable; }

// Only spaces are stripped, not tabs or line ends, and all-blank text gives an empty string; for
// example, "  *RST " becomes "*RST".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

TSendPresenter::~TSendPresenter() { DestroyHeld(); }

TData* TSendPresenter::ChosenVariable() const { return dynamic_cast<TData*>(VariableBox.SelectedObject()); }

// The selected device's ending character codes are shown as decimal numbers; with no device
// selected, the text is empty.
std::string TSendPresenter::Term1Text() const {
  auto* device = dynamic_cast<TDevice*>(DeviceBox.SelectedObject());
  return device ? std::to_string(device->CoreDevice().SendTerm1) : std::string();
}

std::string TSendPresenter::Term2Text() const {
  auto* device = dynamic_cast<TDevice*>(DeviceBox.SelectedObject());
  return device ? std::to_string(device->CoreDevice().SendTerm2) : std::string();
}

bool TSendPresenter::FormatVisible() const {
  const TData* v = ChosenVariable();
  return v && v->DataType == eatFLOAT;
}

std::string TSendPresenter::FormatLabel() const {
  switch (Notation) {
  case ntSTANDARD: return "Format: Standard";
  case ntFIXED: return "Format: Fixed " + std::to_string(Decimals) + " places after the decimal";
  case ntSCIENTIFIC: return "Format: Scientific " + std::to_string(Decimals) + " places after the decimal";
  }
  // A notation value outside the three cases gives an empty label.
  return {};
}

void TSendPresenter::FillVariables() {
  VariableBox.Clear();
  std::vector<TData*> singles, arrays;
  FExperiment->DataSingleList->GetAllVariables(singles);
  FExperiment->DataArrayList->GetAllVariables(arrays);
  for (TData* v : singles) VariableBox.AddItem(v->Name, ItemObject(v));
  // Arrays are marked "[...]" to tell them from singles. The no-variable entry always comes last,
  // and BeginAdd and ExecuteEdit select it as Count() - 1.
  for (TData* v : arrays) VariableBox.AddItem(v->Name + "[...]", ItemObject(v));
  VariableBox.AddItem(kNoVariable);
  // The array-index selection is refilled with the single variables each time the variable box is.
  Pcomboselection.Fill(singles, false);
}

bool TSendPresenter::Fill(TExperiment& experiment) {
  FExperiment = &experiment;
  DeviceBox.Clear();
  TDeviceList* list = FHost->DeviceList();
  if (list)
    for (TDevice* device : list->GetDevices()) DeviceBox.AddItem(device->GetDisplayName(), ItemObject(device));
  if (DeviceBox.Count() == 0) {
    FHost->UI().Message(kMsgNoDevicesForSend);
    return false;
  }
  FillVariables();
  return true;
}

bool TSendPresenter::BeginAdd(TExperiment& experiment, TSendView* view, TDevice* preselected) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return false;
  }
  // A null Pscript marks an add, so CommitOk creates a new script.
  Pscript = nullptr;
  if (!Fill(experiment)) return false;
  const int at = preselected ? DeviceBox.IndexOfObject(ItemObject(preselected)) : -1;
  DeviceBox.Select(at >= 0 ? at : 0);
  CommandText.clear();
  // Each field is reset, because the presenter may have served an earlier add or edit.
  SendEndChars = true;
  ForceSpace = false;
  Notation = ntSTANDARD;
  Decimals = 1;
  // Count() - 1 is the no-variable entry that FillVariables adds last.
  SelectVariable(VariableBox.Count() - 1);
  FModalResult = mrNone;
  FView = view;
  // BeginAdd does not show the view, so the combined dialog can run its own modal loop. ExecuteAdd
  // calls Show itself.
  return true;
}

int TSendPresenter::ExecuteAdd(TExperiment& experiment, TSendView* view, TDevice* preselected) {
  return BeginAdd(experiment, view, preselected) ? Show(view) : mrNone;
}

void TSendPresenter::EndAdd() {
  FView = nullptr;
  // The combined dialog calls this after its own modal loop, in place of the cleanup Show does.
  DestroyHeld();
}

int TSendPresenter::ExecuteEdit(TSendScript& script, TSendView* view) {
  FBlock = script.Pblock;
  Pscript = &script;
  if (!Fill(script.Experiment())) return mrNone;
  DeviceBox.Select(DeviceBox.IndexOfObject(ItemObject(script.Device)));
  CommandText = script.SendText;
  SendEndChars = script.SendEndChars;
  ForceSpace = script.ForceSpace;
  Notation = script.ANotation;
  Decimals = script.ADecimals;
  TData* current = script.Pvariable ? script.Pvariable->GetData() : nullptr;
  // A script without a variable selects the no-variable entry.
  SelectVariable(current ? VariableBox.IndexOfObject(ItemObject(current)) : VariableBox.Count() - 1);
  // For an array variable, the stored index is shown again in the index selection.
  if (auto* array = dynamic_cast<TVariableDataArray*>(script.Pvariable.get())) Pcomboselection.Show(array->ArrayIndex());
  return Show(view);
}

int TSendPresenter::Show(TSendView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  // A variable made during the dialog and not taken by a commit is destroyed once the dialog
  // closes, whether by OK or Cancel.
  DestroyHeld();
  return FModalResult;
}

void TSendPresenter::SelectVariable(int index) {
  VariableBox.Select(index);
  const TData* v = ChosenVariable();
  ArrayComboBox.Visible = v && v->IsArray();
  // An array whose index field has neither a selection nor text starts at "0".
  if (ArrayComboBox.Visible && ArrayComboBox.ItemIndex < 0 && ArrayComboBox.Text.empty()) ArrayComboBox.Type("0");
}

void TSendPresenter::AddClicked() {
  if (!OkEnabled() || !FExperiment || !FBlock) return;
  // SingleButton decides which list the new variable goes into.
  TDataList& list = SingleButton ? static_cast<TDataList&>(*FExperiment->DataSingleList)
                                 : static_cast<TDataList&>(*FExperiment->DataArrayList);
  TData* made = list.AddForCommand(FBlock, true);
  if (!made) return;
  // Only the last one made waits to be used; an earlier one goes now.
  DestroyHeld();
  holddata = made;
  FillVariables();
  SelectVariable(VariableBox.IndexOfObject(ItemObject(made)));
  if (FView) FView->Refresh();
}

void TSendPresenter::ChangeFormat() {
  if (!FView) return;
  TNotationType notation = Notation;
  std::int32_t decimals = Decimals;
  // Notation and Decimals change only when the view's format question is confirmed, and without a
  // view they cannot change.
  if (FView->AskNumberFormat(notation, decimals)) {
    Notation = notation;
    Decimals = decimals;
  }
}

void TSendPresenter::DestroyHeld() {
  if (!holddata) return;
  TData* held = holddata;
  // holddata is cleared first, so a second call does nothing.
  holddata = nullptr;
  // A variable made here that a command uses after all stays.
  if (!held->HasReferences()) held->Destroy();
}

void TSendPresenter::OkClicked() {
  if (!OkEnabled() || !CheckOk(kMsgNothingToSend)) return;
  CommitOk();
}

// The empty-input message is passed in, so the combined dialog can give its own wording
// (kMsgSendAndReadNothing).
bool TSendPresenter::CheckOk(const char* nothingToSend) {
  auto* device = dynamic_cast<TDevice*>(DeviceBox.SelectedObject());
  if (!device) {
    FHost->UI().Message(kMsgSelectDevice);
    return false;
  }
  TData* variable = ChosenVariable();
  // An array variable needs a valid index for its size; on failure, focus goes to the index field.
  if (variable && variable->IsArray() && !Pcomboselection.Validate(FHost->UI(), variable->GetSize())) {
    if (FView) FView->FocusIndex();
    return false;
  }
  // Text of spaces only counts as empty, and a chosen variable alone is enough to send.
  if (Trimmed(CommandText).empty() && !variable) {
    FHost->UI().Message(nothingToSend);
    if (FView) FView->FocusText();
    return false;
  }
  return true;
}

void TSendPresenter::CommitOk() {
  auto* device = dynamic_cast<TDevice*>(DeviceBox.SelectedObject());
  TData* variable = ChosenVariable();
  // The trimmed text is stored in the script and also written back to CommandText, so the box
  // shows what the command got.
  const std::string text = Trimmed(CommandText);
  if (!Pscript) Pscript = static_cast<TSendScript*>(FBlock->AddScript(SEND));
  if (variable == holddata) holddata = nullptr; // the command uses it: it stays
  Pscript->SetSend(device, text, SendEndChars, variable, Notation, Decimals, ForceSpace);
  // The index is applied to the script's variable after SetSend. That variable is treated as an
  // array variable because the chosen variable is an array.
  if (variable && variable->IsArray())
    Pcomboselection.Apply(static_cast<TVariableDataArray&>(*Pscript->Pvariable).ArrayIndex());
  CommandText = text;
  FModalResult = mrOk;
  FHost->ExperimentChanged(true);
}

} // namespace vork
