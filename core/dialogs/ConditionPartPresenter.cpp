/*
 * Implements the condition part that the If, Repeat Until and Decision dialogs embed. Open
 * collects the experiment's variables, splits them into text and number lists, fills the
 * first-variable and index lists, then loads an existing condition into the controls. Choosing the
 * first variable rebuilds the second-variable list from variables of the same kind, and the
 * Variable/Constant choice decides whether the second combo or the constant edit is shown.
 * Validate runs its checks in a fixed order and stops at the first failure through Fail. Apply
 * writes the variables, comparison and indexes into the script and expects Validate to have
 * passed.
 */
#include "dialogs/ConditionPartPresenter.h"

#include "base/Assert.h"
#include "conditions/Condition.h"
#include "experiment/Experiment.h"
#include "scripts/ConditionAttributeScript.h"
#include "stream/VORKVersion.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <algorithm>

namespace vork {

TConditionPartPresenter::TConditionPartPresenter(TExperiment& experiment, TConditionPartView* view)
    : FExperiment(&experiment), FView(view) {
  // The list is filled in enum order, so an item index equals a TComparisonType value; Open
  // selects by Type() and Apply casts ItemIndex on that basis.
  for (int type = 0; type < kComparisonTypeCount; ++type)
    CompareCombo.AddItem(TComparison::TextOf(static_cast<TComparisonType>(type)));
}

TExperimentHost& TConditionPartPresenter::Host() const { return FExperiment->Owner(); }

bool TConditionPartPresenter::OkEnabled() const { return !Host().ExperimentRunning; }

TData* TConditionPartPresenter::Variable1() const { return dynamic_cast<TData*>(Variable1Combo.SelectedObject()); }

TData* TConditionPartPresenter::Variable2() const { return dynamic_cast<TData*>(Variable2Combo.SelectedObject()); }

bool TConditionPartPresenter::Open(TConditionAttributeScript* script) {
  FExperiment->AllVariables(FAll);
  // The kind lists are cleared so that a second Open does not add each variable twice.
  FStrings.clear();
  FNumbers.clear();
  Variable1Combo.Clear();
  for (TData* v : FAll) {
    Variable1Combo.AddItem(v->Name, v);
    (v->DataType == eatSTRING ? FStrings : FNumbers).push_back(v);
  }
  // Conditions compare elements: the index lists offer no "Entire Array".
  FIndex1.Fill(FAll, false);
  FIndex2.Fill(FAll, false);
  if (FAll.empty()) {
    Host().UI().Message(script ? "You must have at least one variable to edit this command"
                               : "You must have at least one variable to create this command");
    return false;
  }
  ConEdit.clear();
  CompareCombo.Select(-1);
  Variable2Combo.Select(-1);
  TCondition* condition = script ? script->ACondition.get() : nullptr;
  // A new command, or a condition whose first variable is missing or unbound, starts on the first
  // variable with the default choices.
  if (!condition || !condition->AVariable1 || !condition->AVariable1->IsBound()) {
    SelectVariable1(0);
    return true;
  }
  // Variable1Changed must run before the second variable is loaded, because it rebuilds the second
  // list and resets the comparison; the saved comparison is therefore selected again near the end.
  Variable1Combo.Select(Variable1Combo.IndexOfObject(condition->AVariable1->GetData()));
  Variable1Changed();
  // Shown after Variable1Changed, which clears the array index selection.
  if (auto* array = dynamic_cast<TVariableDataArray*>(condition->AVariable1.get())) FIndex1.Show(array->ArrayIndex());
  // When the condition has neither a second variable nor a constant, the radio choice stays as
  // Variable1Changed left it.
  if (auto* byVariable = dynamic_cast<TConditionVariable*>(condition); byVariable && byVariable->AVariable2) {
    SetVariableChosen(true);
    Variable2Combo.Select(Variable2Combo.IndexOfObject(byVariable->AVariable2->GetData()));
    ChoiceChanged();
    if (auto* array = dynamic_cast<TVariableDataArray*>(byVariable->AVariable2.get())) FIndex2.Show(array->ArrayIndex());
  } else if (auto* byConstant = dynamic_cast<TConditionConstant*>(condition); byConstant && byConstant->AConstant2) {
    SetVariableChosen(false);
    ConEdit = byConstant->AConstant2->AConstant;
  }
  if (condition->AComparison) CompareCombo.Select(condition->AComparison->Type());
  if (FView) FView->Refresh();
  return true;
}

void TConditionPartPresenter::SelectVariable1(int index) {
  Variable1Combo.Select(index);
  Variable1Changed();
  if (FView) FView->Refresh();
}

void TConditionPartPresenter::Variable1Changed() {
  TData* first = Variable1();
  const bool isArray = first && first->IsArray();
  Variable1ArrayCombo.Visible = isArray;
  if (isArray) Variable1ArrayCombo.Select(-1);
  const bool text = first && first->DataType == eatSTRING;
  // Text variables can only be compared with equal, so the comparison is forced to EQUAL and
  // locked.
  if (text) {
    CompareCombo.Select(EQUAL);
    CompareCombo.Enabled = false;
  } else {
    CompareCombo.Enabled = true;
    // A number variable keeps the comparison already chosen and falls back to EQUAL only when none
    // is chosen.
    if (CompareCombo.ItemIndex < 0) CompareCombo.Select(EQUAL);
  }
  // The second variable must be of the same kind (text or number) as the first.
  TData* second = Variable2();
  // The old second variable survives only if it has the same kind; for example, switching the
  // first variable from text to a number drops a text second variable.
  if (second && first && (second->DataType == eatSTRING) != text) second = nullptr;
  Variable2Combo.Clear();
  for (TData* v : text ? FStrings : FNumbers)
    if (v != first || v->IsArray()) Variable2Combo.AddItem(v->Name, v);
  Variable2Combo.Select(second ? Variable2Combo.IndexOfObject(second) : -1);
  // With no candidate of the same kind, the Variable button is disabled and SetVariableChosen
  // falls back to the constant.
  VariableButtonEnabled = Variable2Combo.Count() > 0;
  SetVariableChosen(VariableButtonEnabled);
}

void TConditionPartPresenter::SelectVariable2(int index) {
  Variable2Combo.Select(index);
  ChoiceChanged();
  if (FView) FView->Refresh();
}

void TConditionPartPresenter::SetVariableChosen(bool variable) {
  // Variable can never be chosen while its button is disabled; choosing it with nothing selected
  // takes the first entry.
  VariableChosen = variable && VariableButtonEnabled;
  if (VariableChosen && Variable2Combo.ItemIndex < 0) Variable2Combo.Select(0);
  ChoiceChanged();
}

void TConditionPartPresenter::ChoiceChanged() {
  TData* second = Variable2();
  Variable2Combo.Visible = VariableChosen;
  const bool isArray = VariableChosen && second && second->IsArray();
  // The second index selection is cleared unless the second variable was an array and still is
  // one.
  if (isArray != Variable2ArrayCombo.Visible || !isArray) Variable2ArrayCombo.Select(-1);
  Variable2ArrayCombo.Visible = isArray;
}

bool TConditionPartPresenter::Fail(TConditionField field, const std::string& message) {
  // An empty message only moves the focus; it is passed after the index checks, which are given
  // the UI, and after a declined warning.
  if (!message.empty()) Host().UI().Message(message);
  if (FView) FView->FocusField(field);
  return false;
}

bool TConditionPartPresenter::Validate() {
  TData* first = Variable1();
  if (!first) return Fail(TConditionField::Variable1Combo, "You must select a variable");
  // An array's index is checked against its element count.
  if (first->IsArray() && !FIndex1.Validate(Host().UI(), first->GetSize()))
    return Fail(TConditionField::Variable1ArrayCombo, "");
  TData* second = nullptr;
  if (VariableChosen) {
    second = Variable2();
    if (!second) return Fail(TConditionField::Variable2Combo, "You must select a variable");
    if (second->IsArray() && !FIndex2.Validate(Host().UI(), second->GetSize()))
      return Fail(TConditionField::Variable2ArrayCombo, "");
  } else {
    const std::string text = Trim(ConEdit);
    if (text.empty()) return Fail(TConditionField::ConEdit, "You must enter a value to compare to.");
    // The constant must suit the first variable's type; for example, "abc" against a number
    // variable gives "abc is not a valid " followed by the type name.
    if (!TConstant::IsValid(text, first->DataType))
      return Fail(TConditionField::ConEdit, text + " is not a valid " + TData::TypeName(first->DataType));
  }
  if (CompareCombo.ItemIndex < 0) return Fail(TConditionField::CompareCombo, "You must select a method of comparison");
  // The same array on both sides with identical index choices would compare an element with
  // itself.
  if (second && second == first && first->IsArray() && FIndex1.ChoiceText() == FIndex2.ChoiceText())
    return Fail(TConditionField::Variable2ArrayCombo, "The variables cannot use the same index");
  // The two variables share a kind but may still differ in type; with equal the user must confirm,
  // and No sends the focus back to the comparison.
  if (second && second->DataType != first->DataType && CompareCombo.ItemIndex == EQUAL &&
      !Host().UI().YesNo(kTitleWarning, first->Name + " and " + second->Name +
                                            " not the same type.\rIt is not advisable to"
                                            " compare them using equal since that may never happen.\r"
                                            "Do you really want to do this?"))
    return Fail(TConditionField::CompareCombo, "");
  return true;
}

void TConditionPartPresenter::Apply(TConditionAttributeScript& script) {
  TData* first = Variable1();
  VORK_ASSERT(first && CompareCombo.ItemIndex >= 0);
  const auto type = static_cast<TComparisonType>(CompareCombo.ItemIndex);
  if (VariableChosen) {
    VORK_ASSERT(Variable2());
    script.SetVariableCondition(first, Variable2(), type);
  } else {
    script.SetConstantCondition(first, Trim(ConEdit), type);
  }
  // After the script builds the condition, the chosen indexes are written into the array variable
  // data it holds.
  TCondition& condition = *script.ACondition;
  if (auto* array = dynamic_cast<TVariableDataArray*>(condition.AVariable1.get())) FIndex1.Apply(array->ArrayIndex());
  if (auto* byVariable = dynamic_cast<TConditionVariable*>(&condition))
    if (auto* array = dynamic_cast<TVariableDataArray*>(byVariable->AVariable2.get())) FIndex2.Apply(array->ArrayIndex());
}

} // namespace vork
