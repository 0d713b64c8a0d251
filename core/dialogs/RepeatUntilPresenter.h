#pragma once
// The Repeat Until dialog (caption "Repeat Until Command": LabelCombo "Repeat From Label ",
// the condition part captioned "Until ") without its widgets.

#include "dialogs/ComboBox.h"
#include "dialogs/ConditionPartPresenter.h"
#include "dialogs/FlowDialogBase.h"

#include <memory>

namespace vork {

class TLabelScript;
class TRepeatUntilPresenter;
class TRepeatUntilScript;

class TRepeatUntilView : public TConditionPartView {
public:
  virtual void ShowModal(TRepeatUntilPresenter& presenter) = 0;
  virtual void FocusLabelCombo() {}
};

class TRepeatUntilPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  TComboBoxModel LabelCombo;
  // The condition part; made when the dialog opens.
  TConditionPartPresenter& Condition() { return *FCondition; }

  std::string Caption() const { return "Repeat Until Command"; }
  int HelpContext() const { return 9; }
  int ExecuteAdd(TExperiment& experiment, TRepeatUntilView* view);
  int ExecuteEdit(TRepeatUntilScript& script, TRepeatUntilView* view);
  void OkClicked();
  TRepeatUntilScript* Script() const;

private:
  bool Open(TLabelScript* current, TRepeatUntilView* view);
  int Show(TRepeatUntilView* view);
  TRepeatUntilView* FView = nullptr;
  std::unique_ptr<TConditionPartPresenter> FCondition;
};

} // namespace vork
