#pragma once
// The Decision dialog (caption "Decision Command": the condition part captioned "If" and
// BlockCombo "Go to block" listing the true block, then the false block) without its
// widgets. A Decision is only ever edited: the block links make it.

#include "dialogs/ComboBox.h"
#include "dialogs/ConditionPartPresenter.h"
#include "dialogs/FlowDialogBase.h"

#include <memory>

namespace vork {

class TDecisionPresenter;
class TDecScript;

class TDecisionView : public TConditionPartView {
public:
  virtual void ShowModal(TDecisionPresenter& presenter) = 0;
  virtual void FocusBlockCombo() {}
};

class TDecisionPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  TComboBoxModel BlockCombo; // the two blocks, as their objects
  TConditionPartPresenter& Condition() { return *FCondition; }

  std::string Caption() const { return "Decision Command"; }
  int HelpContext() const { return 15; }
  int ExecuteEdit(TDecScript& script, TDecisionView* view);
  // The block chosen becomes the true block (the other the false block).
  void OkClicked();

private:
  std::unique_ptr<TConditionPartPresenter> FCondition;
  TDecisionView* FView = nullptr;
};

} // namespace vork
