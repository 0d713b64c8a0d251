/*
 * Declares the view interface that the Label dialog's widgets implement and the presenter they
 * drive: the view runs modally and can focus the title field, and the presenter, built on
 * TFlowDialogBase, holds the typed title in LabelEdit.
 */
#pragma once
// The Label dialog (caption "Label", LabelEdit "Label Title") without its widgets.

#include "dialogs/FlowDialogBase.h"

namespace vork {

class TLabelPresenter;
class TLabelScript;

class TLabelView {
public:
  virtual ~TLabelView() = default;
  virtual void ShowModal(TLabelPresenter& presenter) = 0;
  virtual void FocusLabelEdit() {}
};

class TLabelPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  std::string LabelEdit;

  std::string Caption() const { return "Label"; }
  int HelpContext() const { return 2; }
  int ExecuteAdd(TExperiment& experiment, TLabelView* view);
  int ExecuteEdit(TLabelScript& script, TLabelView* view);
  void OkClicked();
  TLabelScript* Script() const;

private:
  int Show(TLabelView* view);
  TLabelView* FView = nullptr;
};

} // namespace vork
