/*
 * Runs the Wait dialog for a new or an existing Wait command. The edit is filled empty for a new
 * command, or with the current time for an existing one. OK parses it and stores the time through
 * the base class's CommandFor and Finish.
 */
#include "dialogs/WaitPresenter.h"

#include "scripts/WaitScript.h"

namespace vork {

int TWaitPresenter::ExecuteAdd(TExperiment& experiment, TWaitView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  WaitEdit.clear();
  return Show(view);
}

int TWaitPresenter::ExecuteEdit(TWaitScript& script, TWaitView* view) {
  BeginEdit(script);
  WaitEdit = std::to_string(script.ATime);
  return Show(view);
}

int TWaitPresenter::Show(TWaitView* view) {
  FView = view;
  // Without a view the dialog counts as cancelled.
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TWaitScript* TWaitPresenter::Script() const { return static_cast<TWaitScript*>(FScript); }

void TWaitPresenter::OkClicked() {
  if (!OkEnabled()) return;
  const std::int32_t time = StrToIntDef(WaitEdit);
  if (time <= 0) {
    FHost->UI().Message("You must enter a time greater than 0");
    if (FView) FView->FocusWaitEdit();
    return;
  }
  static_cast<TWaitScript*>(CommandFor(WAIT))->SetTime(time);
  Finish();
}

} // namespace vork
