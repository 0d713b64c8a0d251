#pragma once
// The Wait dialog (caption "Wait", WaitEdit "Wait (in milliseconds)") without its widgets.

#include "dialogs/FlowDialogBase.h"

namespace vork {

class TWaitPresenter;
class TWaitScript;

class TWaitView {
public:
  virtual ~TWaitView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TWaitPresenter& presenter) = 0;
  virtual void FocusWaitEdit() {}
};

class TWaitPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  std::string WaitEdit;

  std::string Caption() const { return "Wait"; }
  int HelpContext() const { return 13; }
  // mrNone when the dialog does not open (no current block), else mrOk or mrCancel.
  int ExecuteAdd(TExperiment& experiment, TWaitView* view);
  int ExecuteEdit(TWaitScript& script, TWaitView* view);
  void OkClicked();
  TWaitScript* Script() const;

private:
  int Show(TWaitView* view);
  TWaitView* FView = nullptr;
};

} // namespace vork
