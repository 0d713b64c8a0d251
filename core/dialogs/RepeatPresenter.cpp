/*
 * Runs the Repeat dialog's add and edit paths. Each one fills LabelBox with the block's labels and
 * returns mrNone when there are none, then shows the view modally and returns the result that
 * OkClicked or the view left behind. OkClicked checks the count first and the label second,
 * focusing the control at fault. Only then does it write the label and count into the command from
 * CommandFor and call Finish.
 */
#include "dialogs/RepeatPresenter.h"

#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/BlankScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"

namespace vork {

bool TRepeatPresenter::Fill(TLabelScript* current) {
  LabelBox.Clear();
  std::vector<TLabelScript*> labels;
  FBlock->CollectLabels(labels, FScript, current);
  for (TLabelScript* l : labels) LabelBox.AddItem(l->GetText(), l);
  if (LabelBox.Count() == 0) {
    FHost->UI().Message("No labels to repeat from.");
    return false;
  }
  // Editing preselects the script's own label; a new command starts on the first one.
  LabelBox.Select(current ? LabelBox.IndexOfObject(current) : 0);
  FocusCountFirst = LabelBox.Count() == 1;
  return true;
}

int TRepeatPresenter::ExecuteAdd(TExperiment& experiment, TRepeatView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  CountEdit.clear();
  // Clearing before Fill means an add starts with an empty count, not one left from earlier use.
  if (!Fill(nullptr)) return mrNone;
  return Show(view);
}

int TRepeatPresenter::ExecuteEdit(TRepeatScript& script, TRepeatView* view) {
  BeginEdit(script);
  CountEdit = std::to_string(script.RepeatCount);
  // A script with no label does not open the dialog, so the result is mrNone.
  if (!script.Plabelscript || !Fill(script.Plabelscript)) return mrNone;
  return Show(view);
}

int TRepeatPresenter::Show(TRepeatView* view) {
  FView = view;
  // With no view there is nothing to show, so the result is mrCancel and no command is made.
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TRepeatScript* TRepeatPresenter::Script() const { return static_cast<TRepeatScript*>(FScript); }

void TRepeatPresenter::OkClicked() {
  if (!OkEnabled()) return;
  const std::int32_t count = StrToIntDef(CountEdit);
  // Any count not above zero is refused, for example "0" or "-3"; the label is checked only after
  // the count passes.
  if (count <= 0) {
    FHost->UI().Message("You must enter an integer value greater than 0");
    if (FView) FView->FocusCountEdit();
    return;
  }
  auto* label = dynamic_cast<TLabelScript*>(LabelBox.SelectedObject());
  if (!label) {
    FHost->UI().Message("You must select a label to repeat from");
    if (FView) FView->FocusLabelBox();
    return;
  }
  static_cast<TRepeatScript*>(CommandFor(REPEAT))->SetLabelAndCount(label, count);
  Finish();
}

} // namespace vork
