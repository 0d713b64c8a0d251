/*
 * Fills three combo boxes from the host's device list and the experiment's variable lists, then
 * writes the choices into a SENDBINARY script. ExecuteAdd and ExecuteEdit both call Fill before
 * selecting anything, because selection works by looking up objects in the freshly filled boxes.
 * Show then runs the view's modal loop. OkClicked checks, in order, the device, the array, the
 * array's type and the point count. It creates a script in the block only when every check passes,
 * so a cancelled add leaves the block untouched.
 */
#include "dialogs/SendBinaryPresenter.h"

#include "base/Assert.h"
#include "dialogs/CalculatorPresenter.h"
#include "dialogs/DeviceCommandPresenters.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/SendBinaryScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <charconv>

namespace vork {

namespace {
// These overloads turn a device or a variable into the TObject the combo boxes store, so
// IndexOfObject and SelectedObject compare the same pointer.
TObject* ItemObject(TDevice* device) { return device; }
TObject* ItemObject(TData* variable) { return variable; }

// A typed number of points: digits only (a sign or blanks make it no number); false when the
// text is not a number that fits.
bool ParsePoints(const std::string& text, std::int64_t& value) {
  // Text longer than 18 digits is refused before parsing, because 19 digits can exceed
  // std::int64_t.
  if (text.empty() || text.size() > 18) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: for "12a", from_chars reads 12 but stops short of
  // the end.
  return error == std::errc() && end == text.data() + text.size();
}
} // namespace

TDataArray* TSendBinaryPresenter::ChosenArray() const { return dynamic_cast<TDataArray*>(ArrayBox.SelectedObject()); }

bool TSendBinaryPresenter::IntegerChoiceVisible() const {
  const TDataArray* array = ChosenArray();
  return array && array->DataType == eatINTEGER;
}

bool TSendBinaryPresenter::FloatLabelVisible() const {
  const TDataArray* array = ChosenArray();
  return array && array->DataType == eatFLOAT;
}

void TSendBinaryPresenter::FillArrays() {
  ArrayBox.Clear();
  std::vector<TData*> arrays;
  FExperiment->DataArrayList->GetAllVariables(arrays);
  // Each entry shows its size; for example, an array V of 100 points appears as "V[100]".
  for (TData* a : arrays) ArrayBox.AddItem(a->Name + "[" + std::to_string(a->GetSize()) + "]", ItemObject(a));
}

bool TSendBinaryPresenter::Fill(TExperiment& experiment) {
  FExperiment = &experiment;
  DeviceBox.Clear();
  TDeviceList* list = FHost->DeviceList();
  if (list)
    for (TDevice* device : list->GetDevices())
      if (device->Communication()) DeviceBox.AddItem(device->GetDisplayName(), ItemObject(device));
  if (DeviceBox.Count() == 0) {
    FHost->UI().Message(kMsgNoDevicesForSend);
    return false;
  }
  FillArrays();
  PointsBox.Clear();
  // This entry sits at index 0, and OkClicked treats index 0 as "send the entire array".
  PointsBox.AddItem(kEntireArray);
  std::vector<TData*> singles;
  experiment.DataSingleList->GetAllVariables(singles);
  for (TData* v : singles)
    if (v->DataType == eatINTEGER) PointsBox.AddItem(v->Name, ItemObject(v));
  PointsBox.Select(0);
  // Fill resets the width to four bytes; ExecuteEdit then overrides it from the script.
  FourByte = true;
  return true;
}

int TSendBinaryPresenter::ExecuteAdd(TExperiment& experiment, TSendBinaryView* view, TDevice* preselected) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  Pscript = nullptr;
  if (!Fill(experiment)) return mrNone;
  // A preselected device that is not in the box falls back to the first device.
  const int at = preselected ? DeviceBox.IndexOfObject(ItemObject(preselected)) : -1;
  DeviceBox.Select(at >= 0 ? at : 0);
  // A new command starts with no array chosen, so OK asks for one until the user picks it.
  ArrayBox.Select(-1);
  return Show(view);
}

int TSendBinaryPresenter::ExecuteEdit(TSendBinaryScript& script, TSendBinaryView* view) {
  FBlock = script.Pblock;
  Pscript = &script;
  if (!Fill(script.Experiment())) return mrNone;
  DeviceBox.Select(DeviceBox.IndexOfObject(ItemObject(script.Device)));
  ArrayBox.Select(ArrayBox.IndexOfObject(script.SendArray ? ItemObject(script.SendArray->Array()) : nullptr));
  // Any type other than sbSHORT checks four bytes. For a float array the choice is hidden anyway.
  FourByte = script.ABinaryType != sbSHORT;
  // A count variable wins over a constant. A positive constant is typed back as text. A constant
  // of zero or less keeps the "Entire Array" entry that Fill selected.
  if (script.PointCountVariable)
    PointsBox.Select(PointsBox.IndexOfObject(ItemObject(script.PointCountVariable->GetData())));
  else if (script.PointCount > 0)
    PointsBox.Type(std::to_string(script.PointCount));
  return Show(view);
}

int TSendBinaryPresenter::Show(TSendBinaryView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  // FView is valid only during the modal loop. Clearing it makes the later FView checks in
  // NewArrayClicked and OkClicked skip the view.
  FView = nullptr;
  return FModalResult;
}

void TSendBinaryPresenter::SelectArray(int index) { ArrayBox.Select(index); }

void TSendBinaryPresenter::NewArrayClicked() {
  if (!OkEnabled() || !FExperiment || !FBlock) return;
  TDataFormSetup setup;
  setup.StringEnabled = false;
  setup.IntegerEnabled = true;
  setup.FloatEnabled = true;
  setup.Type = eatFLOAT;
  // A null result leaves the boxes as they were.
  TData* made = FExperiment->DataArrayList->AddForCommand(FBlock, false, &setup);
  if (!made) return;
  // The array list is refilled so the new array has an entry before it is selected.
  FillArrays();
  ArrayBox.Select(ArrayBox.IndexOfObject(ItemObject(made)));
  if (FView) FView->Refresh();
}

void TSendBinaryPresenter::OkClicked() {
  if (!OkEnabled()) return;
  auto* device = dynamic_cast<TDevice*>(DeviceBox.SelectedObject());
  if (!device) {
    FHost->UI().Message(kMsgSelectDevice);
    return;
  }
  TDataArray* array = ChosenArray();
  if (!array) {
    FHost->UI().Message(kMsgSelectArrayToSend);
    return;
  }
  if (array->DataType != eatINTEGER && array->DataType != eatFLOAT) {
    FHost->UI().Message(kMsgTextArrayNotBinary);
    return;
  }
  auto* countVariable = dynamic_cast<TDataSingle*>(PointsBox.SelectedObject());
  // The constant stays -1 when the entire array or a count variable is used.
  std::int32_t constant = -1;
  // Index 0 means the entire array, and a variable entry gives countVariable. Anything else must
  // be typed text, which is parsed below.
  const bool entire = PointsBox.ItemIndex == 0;
  if (!entire && !countVariable) {
    if (PointsBox.Text.empty()) {
      FHost->UI().Message(kMsgPointsEmpty);
      if (FView) FView->FocusPoints();
      return;
    }
    std::int64_t typed = 0;
    if (!ParsePoints(PointsBox.Text, typed) || typed <= 0) {
      FHost->UI().Message(kMsgPointsNotValid);
      if (FView) FView->FocusPoints();
      return;
    }
    // For example, with an array of 100 points, 150 is refused here while 100 is accepted.
    if (typed > array->GetSize()) {
      FHost->UI().Message(kMsgPointsExceedSize);
      if (FView) FView->FocusPoints();
      return;
    }
    constant = static_cast<std::int32_t>(typed);
  }
  // A float array always goes as sbFLOAT, whatever FourByte says. An integer array goes as sbLONG
  // when four bytes is checked, else as sbSHORT.
  const TSendBinaryType type = array->DataType == eatFLOAT ? sbFLOAT : FourByte ? sbLONG : sbSHORT;
  // An add creates its script only here, after every check has passed; an edit reuses the script
  // it was opened with.
  if (!Pscript) Pscript = static_cast<TSendBinaryScript*>(FBlock->AddScript(SENDBINARY));
  Pscript->SetSendBinary(device, array, type, countVariable, constant);
  FModalResult = mrOk;
  FHost->ExperimentChanged(true);
}

} // namespace vork
