/*
 * Runs the Repeat Until dialog. Open fills LabelCombo with the block's labels and stops with a
 * message when there are none. It then builds a fresh condition part for the view and lets that
 * part load from the current script. Add and edit both return mrNone when Open fails, and
 * otherwise the modal result. OkClicked checks the label before the condition, then sets the label
 * and applies the condition to the command from CommandFor before Finish.
 */
#include "dialogs/RepeatUntilPresenter.h"

#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/BlankScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatUntilScript.h"

namespace vork {

bool TRepeatUntilPresenter::Open(TLabelScript* current, TRepeatUntilView* view) {
  LabelCombo.Clear();
  std::vector<TLabelScript*> labels;
  FBlock->CollectLabels(labels, FScript, current);
  for (TLabelScript* l : labels) LabelCombo.AddItem(l->GetText(), l);
  if (LabelCombo.Count() == 0) {
    FHost->UI().Message("No labels to repeat from.");
    return false;
  }
  LabelCombo.Select(current ? LabelCombo.IndexOfObject(current) : 0);
  // The condition part is rebuilt on every open and bound to this view, so Condition() can only be
  // used once Open has reached this line.
  FCondition = std::make_unique<TConditionPartPresenter>(*FExperiment, view);
  FCondition->Caption = "Until ";
  // Open's result is the condition part's result, so a failure there keeps the dialog from
  // showing.
  return FCondition->Open(static_cast<TConditionAttributeScript*>(FScript));
}

int TRepeatUntilPresenter::ExecuteAdd(TExperiment& experiment, TRepeatUntilView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  if (!Open(nullptr, view)) return mrNone;
  return Show(view);
}

int TRepeatUntilPresenter::ExecuteEdit(TRepeatUntilScript& script, TRepeatUntilView* view) {
  BeginEdit(script);
  if (!script.Plabelscript || !Open(script.Plabelscript, view)) return mrNone;
  return Show(view);
}

int TRepeatUntilPresenter::Show(TRepeatUntilView* view) {
  FView = view;
  // With no view the result is mrCancel and no command is made.
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TRepeatUntilScript* TRepeatUntilPresenter::Script() const { return static_cast<TRepeatUntilScript*>(FScript); }

void TRepeatUntilPresenter::OkClicked() {
  if (!OkEnabled()) return;
  auto* label = dynamic_cast<TLabelScript*>(LabelCombo.SelectedObject());
  if (!label) {
    FHost->UI().Message("You must select a label");
    if (FView) FView->FocusLabelCombo();
    return;
  }
  // A failed condition check leaves the dialog open and gives no message from here.
  if (!FCondition->Validate()) return;
  auto* script = static_cast<TRepeatUntilScript*>(CommandFor(REPUNTIL));
  script->SetLabel(label);
  FCondition->Apply(*script);
  Finish();
}

} // namespace vork
