/*
 * Collects the variable and amount for an Increment command. ExecuteAdd and ExecuteEdit both fill
 * ConstantBox through Fill, which keeps only writable integer and float single variables of the
 * block, and then run the modal loop in Show. OkClicked checks the amount and, when adding,
 * creates the command only at that point. It then stores the increment and sets the modal result
 * that ends the loop.
 */
#include "dialogs/IncrementPresenter.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "dialogs/CalculatorPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/IncrementScript.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

namespace vork {

// Two separate refusals exist: a block with no single variables at all, and one whose variables
// are all non-numeric or read-only. Each has its own message.
bool TIncrementPresenter::Fill(TBlock* block) {
  FBlock = block;
  ConstantBox.Clear();
  std::vector<TData*> singles;
  FExperiment->DataSingleList->GetBlockVariables(block, singles);
  if (singles.empty()) {
    FHost->UI().Message(kMsgNoVariablesToIncrement);
    return false;
  }
  for (TData* v : singles)
    if ((v->DataType == eatINTEGER || v->DataType == eatFLOAT) && !v->ReadOnly) ConstantBox.AddItem(v->Name, v);
  if (ConstantBox.Count() == 0) {
    FHost->UI().Message(kMsgOnlyNumericIncrement);
    return false;
  }
  return true;
}

int TIncrementPresenter::ExecuteAdd(TExperiment& experiment, TIncrementView* view) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FExperiment = &experiment;
  TBlock* block = experiment.SelectedBlock();
  if (!block) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  // A null script marks adding, so nothing is added to the block unless OK succeeds.
  Pincrementscript = nullptr;
  if (!Fill(block)) return mrNone;
  IncEdit.clear();
  ConstantBox.Select(0);
  return Show(view);
}

int TIncrementPresenter::ExecuteEdit(TIncrementScript& script, TIncrementView* view) {
  FExperiment = &script.Experiment();
  Pincrementscript = &script;
  if (!Fill(script.Pblock)) return mrNone;
  IncEdit = script.GetIncrementText();
  // The edited command's variable is selected again, or the first entry if it is no longer
  // offered.
  const int at = ConstantBox.IndexOfObject(script.GetResultData());
  ConstantBox.Select(at >= 0 ? at : 0);
  return Show(view);
}

// Without a view, the result is Cancel. FView is set only while the dialog is modal, so focus
// requests made later go nowhere.
int TIncrementPresenter::Show(TIncrementView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view) {
    view->FocusConstantBox();
    view->ShowModal(*this);
  } else {
    FModalResult = mrCancel;
  }
  FView = nullptr;
  return FModalResult;
}

void TIncrementPresenter::OkClicked() {
  // Returning without setting FModalResult keeps the dialog open for correction.
  if (!OkEnabled()) return;
  if (IncEdit.empty()) {
    FHost->UI().Message(kMsgNoIncrementAmount);
    if (FView) FView->FocusIncEdit();
    return;
  }
  auto* variable = dynamic_cast<TDataSingle*>(ConstantBox.SelectedObject());
  if (!variable) return;
  // The amount is tried before anything is made, so that refused text neither leaves a
  // command without an amount behind nor changes the one being edited.
  try {
    TIncrementScript::NewAmount(variable->DataType)->SetAsString(IncEdit);
  } catch (const EExperimentError& e) {
    FHost->UI().Message(e.Message);
    if (FView) FView->FocusIncEdit();
    return;
  }
  // Only an add reaches this line with a null script, and the command is added to FBlock here.
  if (!Pincrementscript) Pincrementscript = static_cast<TIncrementScript*>(FBlock->AddScript(INCREMENT));
  Pincrementscript->SetIncrement(variable, IncEdit);
  FModalResult = mrOk;
  FHost->ExperimentChanged(true);
}

} // namespace vork
