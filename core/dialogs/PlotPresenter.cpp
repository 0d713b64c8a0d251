/*
 * Backs the Plot dialog with combo-box models and the plot command it edits or creates. Gather
 * collects the experiment's variables into all, numeric and integer-single lists, and the outputs
 * still able to take a plot. The Select methods cascade from the output to the channel, variable
 * and index boxes, each refill keeping the previous pick where it can. ExecuteAdd and ExecuteEdit
 * prime that state and run the view modally, and OkClicked checks in a fixed order before writing
 * output, variables, channel and indices into the command.
 */
#include "dialogs/PlotPresenter.h"

#include "base/UserInterface.h"
#include "dialogs/CalculatorPresenter.h"
#include "dialogs/FlowDialogBase.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "outputs/OutputForm.h"
#include "outputs/OutputKind.h"
#include "scripts/PlotScript.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <utility>

namespace vork {

namespace {

// Text of spaces, tabs, CR or LF alone becomes empty; otherwise both ends are cut.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

TOutput* SelectedOutput(const TComboBoxModel& box) { return dynamic_cast<TOutput*>(box.SelectedObject()); }
TData* SelectedData(const TComboBoxModel& box) { return dynamic_cast<TData*>(box.SelectedObject()); }

} // namespace

bool TPlotPresenter::IsArray(const TComboBoxModel& box) {
  const TData* data = SelectedData(box);
  return data && data->IsArray();
}

bool TPlotPresenter::Gather(TExperiment& experiment) {
  // The lists are rebuilt on each call, so an edit never sees entries left from an earlier add.
  FAll.clear();
  FNumeric.clear();
  FChannelVariables.clear();
  experiment.AllVariables(FAll);
  if (FAll.empty()) {
    FHost->UI().Message(kMsgNoVariablesToPlot);
    return false;
  }
  for (TData* data : FAll) {
    // Strings go only into the all-variables list; integer singles also serve as channel
    // variables.
    if (data->DataType != eatSTRING) FNumeric.push_back(data);
    if (data->DataType == eatINTEGER && !data->IsArray()) FChannelVariables.push_back(data);
  }
  OutputBox.Clear();
  std::vector<TOutput*> outputs;
  // A multi-channel output is offered only if some numeric variable exists to feed it.
  OutputListOf(experiment).Outputs(outputs);
  for (TOutput* output : outputs)
    if (!IsMultiChannel(output->Poutputtype) || !FNumeric.empty()) OutputBox.AddItem(output->AttributeName, output);
  if (OutputBox.Count() == 0) {
    FHost->UI().Message(kMsgNoOutputToPlot);
    return false;
  }
  // Outputs that take no more Plot commands, except the one the edited command uses.
  const TOutput* own = Pplotscript ? Pplotscript->Output() : nullptr;
  // While editing, the command's own output stays even when its form is full, so the edited
  // command can keep its output.
  std::erase_if(OutputBox.Items, [own](const TComboItem& item) {
    auto* output = static_cast<TOutput*>(item.Object);
    TOutputForm* form = output->OutputForm();
    return output != own && form && !form->CanAddSeries();
  });
  if (OutputBox.Count() == 0) {
    FHost->UI().Message(kMsgOutputsFull);
    return false;
  }
  return true;
}

void TPlotPresenter::FillVariables(TComboBoxModel& box, bool numericOnly) {
  TData* previous = SelectedData(box);
  box.Clear();
  for (TData* data : numericOnly ? FNumeric : FAll) box.AddItem(data->Name, data);
  // The previous pick survives the refill when still listed; otherwise the first item is chosen.
  const int at = box.IndexOfObject(previous);
  box.Select(at >= 0 ? at : 0);
}

void TPlotPresenter::FillIndex(TComboBoxModel& variableBox, TComboBoxModel& indexBox, bool allowEntire) {
  TVariableArrayComboSelection& selection = &indexBox == &YIndexBox ? FYIndex : FXIndex;
  const std::string previous = indexBox.Text;
  if (!IsArray(variableBox)) {
    indexBox.Clear();
    return;
  }
  selection.Fill(FChannelVariables, allowEntire);
  // Text typed before is kept: reselected if it matches an item, else put back as typed text.
  const int at = indexBox.IndexOfText(previous);
  if (at >= 0)
    indexBox.Select(at);
  else
    indexBox.Type(previous);
}

void TPlotPresenter::SelectOutput(int index) {
  OutputBox.Select(index);
  TOutput* output = SelectedOutput(OutputBox);
  if (!output) return;
  const bool multi = IsMultiChannel(output->Poutputtype);
  // Multi-channel outputs hide the None choice and take numeric variables only; a None pick
  // becomes Counter.
  NoneVisible = !multi;
  if (multi && XChoice == TPlotX::None) XChoice = TPlotX::Counter;
  FillVariables(YBox, multi);
  FillVariables(XBox, multi);
  ChannelBox.Clear();
  // A non-multi or single-channel output plots channel 0 only; otherwise a channel variable can be
  // picked or a number typed, and the label shows the count, e.g. "(4)" for four channels.
  if (!multi || output->NumberOfChannels == 1) {
    ChannelBox.AddItem("0");
    ChannelBox.Select(0);
    ChannelBox.Enabled = false;
    MaxChannelLabel.clear();
  } else {
    for (TData* data : FChannelVariables) ChannelBox.AddItem(data->Name, data);
    ChannelBox.Enabled = true;
    MaxChannelLabel = "(" + std::to_string(output->NumberOfChannels) + ")";
  }
  // Both variable lists were refilled, so their index boxes are refreshed too.
  SelectY(YBox.ItemIndex);
  SelectXVariable(XBox.ItemIndex);
}

void TPlotPresenter::SelectX(TPlotX choice) {
  XChoice = choice;
  // The X choice decides whether Y's index may cover the whole array, so Y's index box is
  // refilled.
  SelectY(YBox.ItemIndex);
}

void TPlotPresenter::SelectY(int index) {
  YBox.Select(index);
  const TOutput* output = SelectedOutput(OutputBox);
  // The whole-array index is allowed only with a chosen output that is not a big-number one and no
  // X variable.
  FillIndex(YBox, YIndexBox, output && output->Poutputtype != eatBIGNUM && XChoice != TPlotX::Variable);
}

void TPlotPresenter::SelectXVariable(int index) {
  XBox.Select(index);
  FillIndex(XBox, XIndexBox, false);
}

int TPlotPresenter::ExecuteAdd(TExperiment& experiment, TPlotView* view, TData* variable, TOutput* output) {
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  // A null command marks add mode; OkClicked creates the command then.
  Pplotscript = nullptr;
  if (!Gather(experiment)) return mrNone;
  int pick = 0;
  if (output) {
    pick = OutputBox.IndexOfObject(output);
    if (pick < 0) {
      FHost->UI().Message("The output " + output->AttributeName + " cannot plot any of variables.  Cannot create plot command");
      return mrNone;
    }
  } else if (variable && variable->DataType == eatSTRING) {
    pick = -1;
    for (int i = 0; i < OutputBox.Count() && pick < 0; ++i)
      if (!IsMultiChannel(static_cast<TOutput*>(OutputBox.Items[static_cast<std::size_t>(i)].Object)->Poutputtype))
        pick = i;
    if (pick < 0) {
      FHost->UI().Message(kMsgNoOutputForVariable);
      return mrNone;
    }
  }
  XChoice = TPlotX::None;
  SelectOutput(pick);
  if (variable) SelectY(YBox.IndexOfObject(variable));
  // The default X is None where the output allows it, Counter otherwise.
  XChoice = NoneVisible ? TPlotX::None : TPlotX::Counter;
  // An enabled channel box starts empty so a channel must be picked or typed.
  if (ChannelBox.Enabled) ChannelBox.Text.clear();
  return Show(view);
}

int TPlotPresenter::ExecuteEdit(TPlotScript& script, TPlotView* view) {
  FBlock = script.Pblock;
  Pplotscript = &script;
  if (!Gather(script.Experiment())) return mrNone;
  // The X choice is restored before SelectOutput so the index boxes are filled for it.
  XChoice = script.AVariableX ? TPlotX::Variable : script.UseCounter ? TPlotX::Counter : TPlotX::None;
  // The lists keep the picked variable when the output fills them.
  for (auto [box, ref] : {std::pair{&XBox, script.AVariableX.get()}, std::pair{&YBox, script.AVariableY.get()}}) {
    box->Clear();
    if (ref && ref->GetData()) box->Select(box->AddItem(ref->GetName(), ref->GetData()));
  }
  SelectOutput(OutputBox.IndexOfObject(script.Output()));
  TPlotIndex& index = script.PlotIndex();
  if (ChannelBox.Enabled) {
    // A channel variable is reselected by object; a fixed channel is shown as its number typed in.
    if (index.PvIndex)
      ChannelBox.Select(ChannelBox.IndexOfObject(index.PvIndex->GetData()));
    else
      ChannelBox.Type(std::to_string(index.iIndex));
  }
  if (auto* y = dynamic_cast<TVariableDataArray*>(script.AVariableY.get())) FYIndex.Show(y->ArrayIndex());
  if (auto* x = dynamic_cast<TVariableDataArray*>(script.AVariableX.get())) FXIndex.Show(x->ArrayIndex());
  return Show(view);
}

int TPlotPresenter::Show(TPlotView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  // The view is forgotten once the modal loop returns, so later focus calls are skipped.
  FView = nullptr;
  return FModalResult;
}

void TPlotPresenter::OkClicked() {
  if (!OkEnabled()) return;
  TOutput* output = SelectedOutput(OutputBox);
  if (!output) {
    FHost->UI().Message(kMsgSelectAnOutputToPlot);
    if (FView) FView->FocusOutput();
    return;
  }
  const std::string channelText = Trimmed(ChannelBox.Text);
  const std::int32_t channel = StrToIntDef(channelText);
  TData* channelVariable = nullptr;
  // When StrToIntDef gives a negative number the text is taken as a variable name and must match a
  // channel box item; otherwise the number must be below the output's channel count, e.g. 2 is
  // refused for a two-channel output.
  if (channel < 0) {
    const int at = ChannelBox.IndexOfText(channelText);
    channelVariable = at >= 0 ? static_cast<TData*>(ChannelBox.Items[static_cast<std::size_t>(at)].Object) : nullptr;
    if (!channelVariable) {
      FHost->UI().Message(kMsgInvalidPlotChannel);
      if (FView) FView->FocusChannel();
      return;
    }
  } else if (channel >= output->NumberOfChannels) {
    FHost->UI().Message("The channel " + std::to_string(channel) + " is out of range.");
    if (FView) FView->FocusChannel();
    return;
  }
  // X is read only when Variable is chosen; an array X also needs a valid index.
  TData* x = XChoice == TPlotX::Variable ? SelectedData(XBox) : nullptr;
  if (XChoice == TPlotX::Variable) {
    if (!x) {
      FHost->UI().Message(kMsgSelectX);
      if (FView) FView->FocusX();
      return;
    }
    if (x->IsArray() && !FXIndex.Validate(FHost->UI(), x->GetSize())) return;
  }
  TData* y = SelectedData(YBox);
  if (!y) {
    FHost->UI().Message(kMsgSelectY);
    if (FView) FView->FocusY();
    return;
  }
  if (y->IsArray() && !FYIndex.Validate(FHost->UI(), y->GetSize())) return;
  // Plotting a variable against itself, as the same scalar or with the same index text, asks
  // first; No keeps the dialog open.
  if (x && x == y && (!x->IsArray() || FXIndex.ChoiceText() == FYIndex.ChoiceText()) &&
      !FHost->UI().YesNo(kTitleWarning, kMsgSameXY))
    return;
  // In add mode the command is created only here, after every check passed.
  if (!Pplotscript) Pplotscript = static_cast<TPlotScript*>(FBlock->AddScript(PLOT));
  Pplotscript->SetOutput(output);
  Pplotscript->SetVariables(y, x, XChoice == TPlotX::Counter);
  // A channel variable is stored as the plot index; otherwise the fixed channel number.
  if (channelVariable)
    Pplotscript->PlotIndex().SetVariable(static_cast<TDataSingle*>(channelVariable));
  else
    Pplotscript->PlotIndex().SetFixedIndex(channel);
  // Indices are written into the array references SetVariables just gave the command.
  if (auto* ref = dynamic_cast<TVariableDataArray*>(Pplotscript->AVariableY.get())) FYIndex.Apply(ref->ArrayIndex());
  if (auto* ref = dynamic_cast<TVariableDataArray*>(Pplotscript->AVariableX.get())) FXIndex.Apply(ref->ArrayIndex());
  Pplotscript->RefreshNodeText();
  FModalResult = mrOk;
  FHost->ExperimentChanged(true);
}

} // namespace vork
