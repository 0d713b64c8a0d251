/*
 * Edits a Decision. The combo lists the script's true block and then its false block, with the
 * first preselected only when the script has a condition, and the condition part loads from the
 * script. A failed Open returns mrNone before any view is shown.
 */
#include "dialogs/DecisionPresenter.h"

#include "experiment/Block.h"
#include "scripts/DecScript.h"

namespace vork {

int TDecisionPresenter::ExecuteEdit(TDecScript& script, TDecisionView* view) {
  BeginEdit(script);
  BlockCombo.Clear();
  if (script.ATrueBlock) BlockCombo.AddItem(script.ATrueBlock->BlockName, script.ATrueBlock);
  if (script.AFalseBlock) BlockCombo.AddItem(script.AFalseBlock->BlockName, script.AFalseBlock);
  BlockCombo.Select(script.HasCondition() ? 0 : -1);
  FCondition = std::make_unique<TConditionPartPresenter>(*FExperiment, view);
  FCondition->Caption = "If";
  if (!FCondition->Open(&script)) return mrNone;
  FView = view;
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

void TDecisionPresenter::OkClicked() {
  if (!OkEnabled()) return;
  auto* chosen = dynamic_cast<TBlock*>(BlockCombo.SelectedObject());
  if (!chosen) {
    FHost->UI().Message("You must select a block");
    if (FView) FView->FocusBlockCombo();
    return;
  }
  if (!FCondition->Validate()) return;
  auto* script = static_cast<TDecScript*>(FScript);
  // For example, choosing the false block swaps the two, so it becomes the true block.
  TBlock* other = chosen == script->ATrueBlock ? script->AFalseBlock : script->ATrueBlock;
  script->SetBlocks(chosen, other);
  FCondition->Apply(*script);
  Finish();
}

} // namespace vork
