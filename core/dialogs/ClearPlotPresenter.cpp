/*
 * Runs the Clear Output dialog. Fill lists the experiment's outputs in OutputBox, ExecuteAdd or
 * ExecuteEdit preselects one, and OkClicked stores the chosen output into a Clear command. When
 * adding, OkClicked first creates that command in the block. With no outputs the dialog never
 * opens.
 */
#include "dialogs/ClearPlotPresenter.h"

#include "dialogs/CalculatorPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/PlotScript.h"

namespace vork {

bool TClearPlotPresenter::Fill(TExperiment& experiment) {
  OutputBox.Clear();
  std::vector<TOutput*> outputs;
  OutputListOf(experiment).Outputs(outputs);
  for (TOutput* output : outputs) OutputBox.AddItem(output->AttributeName, output);
  // An empty list is refused with a message, and both Execute methods then return mrNone.
  if (OutputBox.Count() > 0) return true;
  FHost->UI().Message(kMsgNoOutputToClear);
  return false;
}

int TClearPlotPresenter::ExecuteAdd(TExperiment& experiment, TClearPlotView* view) {
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  Pclearscript = nullptr;
  if (!Fill(experiment)) return mrNone;
  OutputBox.Select(0);
  return Show(view);
}

int TClearPlotPresenter::ExecuteEdit(TClearPlotScript& script, TClearPlotView* view) {
  FBlock = script.Pblock;
  Pclearscript = &script;
  if (!Fill(script.Experiment())) return mrNone;
  // An output that is no longer listed gives -1, so nothing is picked and OK asks for a choice.
  OutputBox.Select(OutputBox.IndexOfObject(script.Output()));
  return Show(view);
}

int TClearPlotPresenter::Show(TClearPlotView* view) {
  FModalResult = mrNone;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  return FModalResult;
}

void TClearPlotPresenter::OkClicked() {
  if (!OkEnabled()) return;
  auto* output = dynamic_cast<TOutput*>(OutputBox.SelectedObject());
  if (!output) {
    FHost->UI().Message(kMsgSelectAnOutput);
    return;
  }
  // A null command means adding, so the command is created only now that a valid output is chosen.
  if (!Pclearscript) Pclearscript = static_cast<TClearPlotScript*>(FBlock->AddScript(CLEARPLOT));
  Pclearscript->SetOutput(output);
  FModalResult = mrOk;
  FHost->ExperimentChanged(true);
}

} // namespace vork
