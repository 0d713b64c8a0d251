/*
 * Drives the Label dialog for a new or an existing label command: each entry point fills
 * LabelEdit, Show hands the presenter to the view's modal loop, and OK writes a non-empty title
 * into the command and finishes.
 */
#include "dialogs/LabelPresenter.h"

#include "scripts/LabelScript.h"

namespace vork {

int TLabelPresenter::ExecuteAdd(TExperiment& experiment, TLabelView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  LabelEdit.clear();
  return Show(view);
}

int TLabelPresenter::ExecuteEdit(TLabelScript& script, TLabelView* view) {
  BeginEdit(script);
  LabelEdit = script.LabelName;
  return Show(view);
}

int TLabelPresenter::Show(TLabelView* view) {
  FView = view;
  // With no view the dialog counts as cancelled.
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TLabelScript* TLabelPresenter::Script() const { return static_cast<TLabelScript*>(FScript); }

void TLabelPresenter::OkClicked() {
  if (!OkEnabled()) return;
  // The title is taken whole, blanks included.
  if (LabelEdit.empty()) {
    FHost->UI().Message("You must enter a label title");
    if (FView) FView->FocusLabelEdit();
    return;
  }
  static_cast<TLabelScript*>(CommandFor(LABEL))->SetLabelName(LabelEdit);
  Finish();
}

} // namespace vork
