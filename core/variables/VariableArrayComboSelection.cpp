/*
 * Keeps an index combo box in step with an array reference's index. ChosenItem treats a picked
 * item, or typed text that matches an item, as the choice. Validate and both Apply overloads build
 * on it, so Apply must follow a successful Validate. Show is the reverse of Apply for a
 * TVariableArrayIndex.
 */
#include "variables/VariableArrayComboSelection.h"

#include "base/Assert.h"
#include "base/UserInterface.h"
#include "stream/VORKVersion.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/VarListObject.h"
#include "variables/VariableData.h"

namespace vork {

void TVariableArrayComboSelection::Fill(const std::vector<TData*>& variables, bool allowEntireArray) {
  FCombo->Clear();
  for (TData* v : variables)
    if (!v->IsArray() && v->DataType == eatINTEGER) FCombo->AddItem(v->Name, v);
  if (allowEntireArray) AddEntireArray();
}

int TVariableArrayComboSelection::AddEntireArray() {
  // Searched by the marker object rather than the text, so a variable with the same name is never
  // taken for it and repeated calls add no second item.
  const int found = FCombo->IndexOfObject(&FEntireArray);
  return found >= 0 ? found : FCombo->AddItem(kEntireArrayText, &FEntireArray);
}

std::string TVariableArrayComboSelection::ChoiceText() const { return Trim(FCombo->Text); }

int TVariableArrayComboSelection::ChosenItem() const {
  if (FCombo->ItemIndex >= 0) return FCombo->ItemIndex;
  // Typed text leaves ItemIndex at -1; matching it against item texts makes typing a variable's
  // name count as picking it.
  return FCombo->IndexOfText(ChoiceText());
}

bool TVariableArrayComboSelection::Validate(TUserInterface& ui, std::int32_t arraySize) const {
  if (ChosenItem() >= 0) return true;
  const std::string text = ChoiceText();
  if (text.empty()) {
    ui.Message("You must enter/select and index for the array");
    return false;
  }
  const auto index = TextToInt32(text);
  if (!index || *index < 0) {
    ui.Message("Invalid index for the array");
    return false;
  }
  // With arraySize 10, "9" passes and "10" is refused with a maximum of 9.
  if (*index >= arraySize) {
    ui.Message("The maximum index for this array is " + std::to_string(arraySize - 1));
    return false;
  }
  return true;
}

void TVariableArrayComboSelection::Apply(TVariableArrayIndex& index) const {
  const int item = ChosenItem();
  if (item >= 0) {
    TObject* object = FCombo->Items[static_cast<std::size_t>(item)].Object;
    // The marker is this object's own member, so it is recognised by its address.
    if (object == &FEntireArray) return index.SetEntireArray();
    auto* variable = dynamic_cast<TDataSingle*>(object);
    VORK_ASSERT(variable);
    return index.SetIndexVariable(variable);
  }
  // Reached only for text that matches no item, which Validate has checked is a non-negative
  // number.
  const auto number = TextToInt32(ChoiceText());
  VORK_ASSERT(number && *number >= 0);
  index.SetIndex(*number);
}

void TVariableArrayComboSelection::Apply(TVarListObject& entry) const {
  const int item = ChosenItem();
  if (item >= 0) {
    TObject* object = FCombo->Items[static_cast<std::size_t>(item)].Object;
    if (object == &FEntireArray) return entry.SetEntireArray();
    auto* variable = dynamic_cast<TDataSingle*>(object);
    VORK_ASSERT(variable);
    return entry.SetIndexVariable(variable);
  }
  const auto number = TextToInt32(ChoiceText());
  VORK_ASSERT(number && *number >= 0);
  entry.SetIndex(*number);
}

void TVariableArrayComboSelection::Show(const TVariableArrayIndex& index) {
  if (TDataSingle* variable = index.IndexVariable()) {
    int item = FCombo->IndexOfObject(variable);
    if (item < 0) item = FCombo->AddItem(variable->Name, variable);
    FCombo->Select(item);
  } else if (index.Index >= 0) {
    // Clearing the pick first makes the combo show the constant rather than a stale item.
    FCombo->ItemIndex = -1;
    FCombo->Text = std::to_string(index.Index);
  } else {
    // Neither a variable nor a constant means the entire array; the item is added if Fill left it
    // out, so Show can still display it.
    FCombo->Select(AddEntireArray());
  }
}

} // namespace vork
