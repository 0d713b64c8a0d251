/*
 * Runs the If dialog. Open builds a condition part captioned "If" over the command, and Show hands
 * the presenter to the view. OkClicked validates the condition, creates the command when adding,
 * stores the condition, and builds the closing commands with or without Else.
 */
#include "dialogs/IfThenPresenter.h"

#include "experiment/Experiment.h"
#include "scripts/EndPointScript.h"
#include "scripts/IfThenScript.h"

namespace vork {

bool TIfThenPresenter::Open(TIfThenView* view) {
  FCondition = std::make_unique<TConditionPartPresenter>(*FExperiment, view);
  FCondition->Caption = "If";
  return FCondition->Open(static_cast<TConditionAttributeScript*>(FScript));
}

int TIfThenPresenter::ExecuteAdd(TExperiment& experiment, TIfThenView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  // The Else box starts unchecked for a new command; when editing, it mirrors whether the command
  // already has an Else.
  ElseCheckBox = false;
  if (!Open(view)) return mrNone;
  return Show(view);
}

int TIfThenPresenter::ExecuteEdit(TIfThenScript& script, TIfThenView* view) {
  BeginEdit(script);
  ElseCheckBox = script.Else() != nullptr;
  if (!Open(view)) return mrNone;
  return Show(view);
}

int TIfThenPresenter::Show(TIfThenView* view) {
  // With no view, the dialog counts as cancelled.
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TIfThenScript* TIfThenPresenter::Script() const { return static_cast<TIfThenScript*>(FScript); }

void TIfThenPresenter::OkClicked() {
  if (!OkEnabled() || !FCondition->Validate()) return;
  auto* script = static_cast<TIfThenScript*>(CommandFor(IFTHEN));
  FCondition->Apply(*script);
  script->CreateClosing(ElseCheckBox);
  FExperiment->MoveBlankBefore(script->Pendpointscript->AExpNode);
  Finish();
}

} // namespace vork
