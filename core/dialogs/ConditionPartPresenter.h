#pragma once
// The condition part shared by the If, Repeat Until and Decision dialogs
// (TConditionAttributeForm) without its widgets: the first variable and its index, the
// operator, the choice of a second variable (and its index) or a constant, their enabling
// rules, the validation order with its messages, and applying the result to a command.
// The command dialogs embed it: Open when the dialog opens, Validate and Apply on OK.

#include "conditions/Comparison.h"
#include "dialogs/ComboBox.h"
#include "variables/VariableArrayComboSelection.h"

#include <string>
#include <vector>

namespace vork {

class TConditionAttributeScript;
class TData;
class TExperiment;
class TExperimentHost;

enum class TConditionField {
  Variable1Combo,
  Variable1ArrayCombo,
  CompareCombo,
  Variable2Combo,
  Variable2ArrayCombo,
  ConEdit,
};

class TConditionPartView {
public:
  virtual ~TConditionPartView() = default;
  // The field to which the focus goes after a failed check.
  virtual void FocusField(TConditionField /*field*/) {}
  // The state changed under the view.
  virtual void Refresh() {}
};

class TConditionPartPresenter {
public:
  TConditionPartPresenter(TExperiment& experiment, TConditionPartView* view = nullptr);

  // The controls. Variable1Combo and Variable2Combo carry the variables as their objects.
  TComboBoxModel Variable1Combo;
  TComboBoxModel Variable1ArrayCombo;
  TComboBoxModel CompareCombo;
  TComboBoxModel Variable2Combo;
  TComboBoxModel Variable2ArrayCombo;
  std::string ConEdit;
  bool VariableChosen = true; // VariableButton ("Variable") checked, else ConstantButton
  bool VariableButtonEnabled = true;
  std::string Caption;        // the label each command's dialog sets ("If", "Until ")

  // Fills the lists and loads the command's condition (script null: a new command).
  // Without any variable it shows "You must have at least one variable to create this
  // command" (or "... edit this command") and answers false: the dialog is not shown.
  bool Open(TConditionAttributeScript* script);
  // OK is disabled while a run is going on.
  bool OkEnabled() const;

  // Events of the controls.
  void SelectVariable1(int index);
  void SelectVariable2(int index);
  // The Variable (true) / Constant (false) radio buttons.
  void SetVariableChosen(bool variable);
  void SelectComparison(int index) { CompareCombo.Select(index); }

  // The checks of OK, first failure wins; the message is shown and the control focused.
  bool Validate();
  // Stores the condition into script (after Validate).
  void Apply(TConditionAttributeScript& script);

  TData* Variable1() const;
  TData* Variable2() const;
  bool ConstantVisible() const { return !VariableChosen; }
  bool Variable2Visible() const { return VariableChosen; }
  TVariableArrayComboSelection& Index1() { return FIndex1; }
  TVariableArrayComboSelection& Index2() { return FIndex2; }

private:
  void Variable1Changed();
  void ChoiceChanged();
  bool Fail(TConditionField field, const std::string& message);
  TExperimentHost& Host() const;

  TExperiment* FExperiment;
  TConditionPartView* FView;
  std::vector<TData*> FAll;
  std::vector<TData*> FStrings;
  std::vector<TData*> FNumbers;
  TVariableArrayComboSelection FIndex1{Variable1ArrayCombo};
  TVariableArrayComboSelection FIndex2{Variable2ArrayCombo};
};

} // namespace vork
