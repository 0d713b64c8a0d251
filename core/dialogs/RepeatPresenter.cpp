#include "dialogs/RepeatPresenter.h"

#include "experiment/Experiment.h"
#include "scripts/BlankScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"

namespace vork {

std::vector<TLabelScript*> CollectLabels(TScript& reference, const TScript* editing, const TLabelScript* current) {
  std::vector<TLabelScript*> out;
  TTreeNode* ref = reference.AExpNode;
  TTreeNode* first = ref->Parent() ? ref->Parent()->GetFirstChild() : ref;
  for (TTreeNode* n = first; n; n = n->GetNextSibling()) {
    if (n == ref && !current) break; // adding: only the Labels before the blank line
    if (auto* l = dynamic_cast<TLabelScript*>(n->Data()); l && (!l->HasRepeat() || l->RepeatScript() == editing))
      out.push_back(l);
    if (n == ref) break;
  }
  if (current)
    for (TTreeNode* n = current->AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
      if (auto* l = dynamic_cast<TLabelScript*>(n->Data()); l && !l->HasRepeat()) out.push_back(l);
  return out;
}

bool TRepeatPresenter::Fill(TScript& reference, TLabelScript* current) {
  LabelBox.Clear();
  for (TLabelScript* l : CollectLabels(reference, FScript, current)) LabelBox.AddItem(l->GetText(), l);
  if (LabelBox.Count() == 0) {
    FHost->UI().Message("No labels to repeat from.");
    return false;
  }
  LabelBox.Select(current ? LabelBox.IndexOfObject(current) : 0);
  FocusCountFirst = LabelBox.Count() == 1;
  return true;
}

int TRepeatPresenter::ExecuteAdd(TExperiment& experiment, TRepeatView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  CountEdit.clear();
  if (!Fill(*experiment.Pblankscript, nullptr)) return mrNone;
  return Show(view);
}

int TRepeatPresenter::ExecuteEdit(TRepeatScript& script, TRepeatView* view) {
  BeginEdit(script);
  CountEdit = std::to_string(script.RepeatCount);
  if (!script.Plabelscript || !Fill(*script.Plabelscript, script.Plabelscript)) return mrNone;
  return Show(view);
}

int TRepeatPresenter::Show(TRepeatView* view) {
  FView = view;
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TRepeatScript* TRepeatPresenter::Script() const { return static_cast<TRepeatScript*>(FScript); }

void TRepeatPresenter::OkClicked() {
  if (!OkEnabled()) return;
  const std::int32_t count = StrToIntDef(CountEdit);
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
