#pragma once
// The Repeat dialog (caption "Repeat": LabelBox "Repeat From ", CountEdit "Times") without
// its widgets.

#include "dialogs/ComboBox.h"
#include "dialogs/FlowDialogBase.h"

namespace vork {

class TLabelScript;
class TRepeatPresenter;
class TRepeatScript;

class TRepeatView {
public:
  virtual ~TRepeatView() = default;
  virtual void ShowModal(TRepeatPresenter& presenter) = 0;
  virtual void FocusCountEdit() {}
  virtual void FocusLabelBox() {}
};

class TRepeatPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  TComboBoxModel LabelBox; // the Labels, as their objects
  std::string CountEdit;
  // The count gets the focus when there is only one Label to choose.
  bool FocusCountFirst = false;

  std::string Caption() const { return "Repeat"; }
  int HelpContext() const { return 8; }
  // mrNone when it does not open (no block, or "No labels to repeat from.").
  int ExecuteAdd(TExperiment& experiment, TRepeatView* view);
  int ExecuteEdit(TRepeatScript& script, TRepeatView* view);
  void OkClicked();
  TRepeatScript* Script() const;

private:
  bool Fill(TLabelScript* current);
  int Show(TRepeatView* view);
  TRepeatView* FView = nullptr;
};

} // namespace vork
