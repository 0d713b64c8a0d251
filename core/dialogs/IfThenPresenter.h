#pragma once
// The If dialog (caption "If then command": the condition part captioned "If" and
// ElseCheckBox "Include Else Command") without its widgets.

#include "dialogs/ConditionPartPresenter.h"
#include "dialogs/FlowDialogBase.h"

#include <memory>

namespace vork {

class TIfThenPresenter;
class TIfThenScript;

class TIfThenView : public TConditionPartView {
public:
  virtual void ShowModal(TIfThenPresenter& presenter) = 0;
};

class TIfThenPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  bool ElseCheckBox = false;
  TConditionPartPresenter& Condition() { return *FCondition; }

  std::string Caption() const { return "If then command"; }
  int HelpContext() const { return 4; }
  int ExecuteAdd(TExperiment& experiment, TIfThenView* view);
  int ExecuteEdit(TIfThenScript& script, TIfThenView* view);
  // Stores the condition, makes or removes the Else, and puts the blank line into the
  // first branch.
  void OkClicked();
  TIfThenScript* Script() const;

private:
  bool Open(TIfThenView* view);
  int Show(TIfThenView* view);
  std::unique_ptr<TConditionPartPresenter> FCondition;
};

} // namespace vork
