/*
 * The variable dialog's presenter. EditVariable, AddForCommand and AddMany each load the public
 * fields and call Show, which hands control to the view until a button sets the modal result;
 * afterwards the fields are read through Fields() and cleared by Reset. OkClicked and AddClicked
 * run Validate, whose first failing check shows its message through the host's UI and moves the
 * focus. In add mode each accepted Add or OK creates a variable in FBlock and counts it. In edit
 * mode the changes are written back only after the dialog closes with OK. FReadCount holds the
 * smallest array size that is allowed.
 */
#include "dialogs/DataFormPresenter.h"

#include "base/Assert.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"
#include "stream/VORKVersion.h"
#include "values/NumberText.h"
#include "values/Value.h"
#include "variables/ArrayReadCount.h"
#include "variables/DataList.h"
#include "variables/DataNameList.h"
#include "variables/VariableData.h"

#include <algorithm>

namespace vork {

TDataFormPresenter::TDataFormPresenter(TDataList& list, TDataFormView* view) : FList(&list), FView(view) {}

bool TDataFormPresenter::ArraySizeVisible() const { return FList->IsArrayList(); }

bool TDataFormPresenter::OkEnabled() const { return !FList->Host().ExperimentRunning; }

// Only Read scripts reached through TVariableData users count, and each script is asked once even
// when it refers to the array several times. A count of zero, a script that is not a
// TArrayReadCount, or a count that throws all count as 2. For example, counts 5 and 0 give max(5,
// 2) = 5. With no Read users the result stays 0.
std::int32_t TDataFormPresenter::LargestReadCount(const TData& array) {
  std::int32_t largest = 0;
  std::vector<TScript*> asked;
  for (TVariable* ref : array.Users()) {
    if (!dynamic_cast<TVariableData*>(ref)) continue;
    TScript* script = ref->GetScriptOwner();
    if (!script || script->GetScriptType() != READ) continue;
    if (std::find(asked.begin(), asked.end(), script) != asked.end()) continue;
    asked.push_back(script);
    std::int32_t count = 0;
    try {
      if (auto* reader = dynamic_cast<TArrayReadCount*>(script)) count = reader->ValuesReadCount();
    } catch (const std::exception&) {
      count = 0;
    }
    largest = std::max(largest, count > 0 ? count : 2);
  }
  return largest;
}

TVariableFields TDataFormPresenter::Fields() const {
  TVariableFields fields;
  fields.Name = Trim(VarName);
  fields.Type = Type;
  fields.InitialValue = IniValue;
  // Read only is kept only while its box is enabled, so a tick left over from an earlier use
  // cannot make a variable read-only when it may not be.
  fields.ReadOnly = ReadOnly && ReadOnlyEnabled;
  fields.Size = 1;
  // Lists that are not array lists always give size 1. A size that does not parse also stays 1
  // here, but Validate refuses it before OK.
  if (FList->IsArrayList())
    if (auto size = TextToInt32(Trim(ArraySize))) fields.Size = *size;
  return fields;
}

void TDataFormPresenter::Reset() {
  VarName.clear();
  IniValue.clear();
  Type = eatSTRING;
  ReadOnly = false;
  StringEnabled = IntegerEnabled = FloatEnabled = ReadOnlyEnabled = true;
}

bool TDataFormPresenter::Fail(TDataFormField field, const std::string& message) {
  if (!message.empty()) FList->Host().UI().Message(message);
  if (FView) FView->FocusField(field);
  return false;
}

bool TDataFormPresenter::Validate() {
  const std::string name = Trim(VarName);
  if (name.empty()) return Fail(TDataFormField::VarName, "You must enter a name for the variable or press cancel.");
  // A variable keeps its own name, in any case.
  TData* holder = FList->DataNameList().Find(name);
  // A clash counts only when some other variable holds the name; the check is skipped when an
  // edited variable keeps its name unchanged.
  if ((!FVariable || name != FVariable->Name) && holder && holder != FVariable)
    return Fail(TDataFormField::VarName, "There is already a variable with this name.");
  if (const char* broken = TDataNameList::NameRuleMessage(name)) return Fail(TDataFormField::VarName, broken);
  if (FList->IsArrayList()) {
    const auto size = TextToInt32(Trim(ArraySize));
    if (!size || *size < 2)
      return Fail(TDataFormField::ArraySizeEdit, "The array size must be an integer value greater than one.");
    // For example, FReadCount 5 with size 3 is refused with a message that names 5 twice.
    if (*size < FReadCount) {
      const std::string n = std::to_string(FReadCount);
      return Fail(TDataFormField::ArraySizeEdit, "A read command using this variable reads in " + n +
                                                     " values.\r  The array size needs to be equal to or greater than " +
                                                     n + ".");
    }
  }
  // CheckType is given the UI and shows its own message, so Fail gets an empty message and only
  // moves the focus.
  if (!IniValue.empty() && !TValue::CheckType(Type, IniValue, &FList->Host().UI()))
    return Fail(TDataFormField::IniValueEdit, "");
  if (ReadOnly && ReadOnlyEnabled && IniValue.empty())
    return Fail(TDataFormField::IniValueEdit, "A read only variable MUST have an initial value.");
  return true;
}

int TDataFormPresenter::Show(TDataFormMode mode) {
  FMode = mode;
  FModalResult = mrNone;
  if (FView) FView->ShowModal(*this);
  // Having no view, or a view that returns without any button being pressed, counts as Cancel.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

TData* TDataFormPresenter::CreateVariable() {
  TData* made = FList->CreateFromDialog(FBlock, Fields());
  FList->Host().ExperimentChanged(true);
  return made;
}

void TDataFormPresenter::OkClicked() {
  if (!OkEnabled()) return;
  if (FMode == TDataFormMode::Add) {
    // In add mode, OK with an empty name closes as Cancel without validating; variables already
    // made by Add stay, and so does the count.
    if (Trim(VarName).empty()) {
      FModalResult = mrCancel;
      return;
    }
    if (!Validate()) return;
    FCreated = CreateVariable();
    ++FAddedCount;
    FModalResult = mrOk;
    return;
  }
  if (Validate()) FModalResult = mrOk;
}

void TDataFormPresenter::AddClicked() {
  if (FMode != TDataFormMode::Add || !Validate()) return;
  FCreated = CreateVariable();
  ++FAddedCount;
  // The type and the enabled states are kept, so the next variable starts with the same type.
  VarName.clear();
  IniValue.clear();
  ReadOnly = false;
  if (FView) {
    FView->Refresh();
    FView->FocusField(TDataFormField::VarName);
  }
}

void TDataFormPresenter::CancelClicked() { FModalResult = mrCancel; }

int TDataFormPresenter::EditVariable(TData& variable) {
  FVariable = &variable;
  FBlock = variable.BlockOwner;
  VarName = variable.Name;
  Type = variable.DataType;
  IniValue = variable.GetInitialValueText();
  ReadOnlyEnabled = variable.CanSetAsReadOnly();
  ReadOnly = variable.ReadOnly;
  FReadCount = 0;
  if (variable.IsArray()) {
    ArraySize = std::to_string(variable.GetSize());
    FReadCount = LargestReadCount(variable);
  }
  const int result = Show(TDataFormMode::Edit);
  // The fields and ReadOnlyEnabled are captured before Reset clears them. FVariable is cleared so
  // that a later Validate does not treat this variable as the one being edited.
  const TVariableFields fields = Fields();
  const bool readOnlyEnabled = ReadOnlyEnabled;
  Reset();
  FVariable = nullptr;
  if (result != mrOk) return mrCancel;
  // If the type cannot be changed, none of the other edits are applied and the result is Cancel.
  if (!variable.SetDataType(fields.Type)) return mrCancel;
  variable.Rename(fields.Name);
  // An empty initial value leaves the variable's old one in place.
  if (!fields.InitialValue.empty()) variable.SetInitialValue(fields.InitialValue);
  variable.SetReadOnly(readOnlyEnabled && fields.ReadOnly);
  if (auto* array = dynamic_cast<TDataArray*>(&variable)) array->SetArraySize(fields.Size);
  FList->Host().ExperimentChanged(true);
  return mrOk;
}

TData* TDataFormPresenter::AddForCommand(TBlock* block, bool allowreadonly, const TDataFormSetup* setup) {
  VORK_ASSERT(block);
  FVariable = nullptr;
  FBlock = block;
  FReadCount = 0;
  FCreated = nullptr;
  ReadOnlyEnabled = allowreadonly;
  if (!allowreadonly) ReadOnly = false;
  if (setup) {
    StringEnabled = setup->StringEnabled;
    IntegerEnabled = setup->IntegerEnabled;
    FloatEnabled = setup->FloatEnabled;
    Type = setup->Type;
  }
  ArraySize = "10";
  // Edit mode is used, so OK validates and closes. The variable is created only after the view
  // returns with OK, so Cancel creates nothing.
  const int result = Show(TDataFormMode::Edit);
  TData* made = result == mrOk ? CreateVariable() : nullptr;
  Reset();
  return made;
}

int TDataFormPresenter::AddMany(TBlock* block) {
  VORK_ASSERT(block);
  FVariable = nullptr;
  FBlock = block;
  FReadCount = 0;
  FAddedCount = 0;
  ArraySize = "10";
  // Show's result is ignored: the return value counts every Add or OK that created a variable,
  // even if the dialog ends as Cancel.
  Show(TDataFormMode::Add);
  Reset();
  return FAddedCount;
}

int EditVariableDialog(TData& variable) {
  TDataFormPresenter presenter(*variable.Pdatalist, variable.Host().DataFormView());
  return presenter.EditVariable(variable);
}

} // namespace vork
