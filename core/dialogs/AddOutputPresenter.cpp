/*
 * Runs the Add Output dialog for adding or editing an output. ExecuteAdd or ExecuteEdit sets the
 * target and fields, then Show runs the view modally. The view calls OkClicked, AddClicked or
 * CancelClicked, which set FModalResult; mrNone keeps the dialog open, and Show resets the fields
 * once the view returns. Check validates in order: title, then channel count, then confirming
 * plots lost to fewer channels. After that, Create adds a new output or ApplyEdit changes the
 * edited one.
 */
#include "dialogs/AddOutputPresenter.h"

#include "base/UserInterface.h"
#include "dialogs/FlowDialogBase.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "outputs/OutputKind.h"

namespace vork {

namespace {

// Strips spaces, tabs and line breaks at both ends: "  ab \n" gives "ab", and text with only
// whitespace gives "".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

void TAddOutputPresenter::SetKind(TExpAttType kind) {
  // Any kind that is not an output kind falls back to Text; kinds without a typed count get "1".
  FKind = IsOutputKind(kind) ? kind : eatTEXT;
  if (!ChannelsEnabled()) Channels = "1";
}

void TAddOutputPresenter::Reset() {
  Title.clear();
  Channels = "1";
  FKind = eatTEXT;
  FAddMany = false;
}

int TAddOutputPresenter::ExecuteAdd(TExperiment& experiment, TAddOutputView* view, bool many) {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message(kMsgCannotAddOutputRunning);
    // The view is never shown, and mrNone tells the caller the add was refused.
    return mrNone;
  }
  FExperiment = &experiment;
  Poutput = nullptr;
  Reset();
  FAddMany = many;
  return Show(view);
}

int TAddOutputPresenter::ExecuteEdit(TOutput& output, TAddOutputView* view) {
  FExperiment = &output.Experiment();
  Poutput = &output;
  Reset();
  Title = output.AttributeName;
  FKind = output.Poutputtype;
  Channels = std::to_string(output.NumberOfChannels);
  return Show(view);
}

int TAddOutputPresenter::Show(TAddOutputView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view) {
    view->FocusTitle();
    view->ShowModal(*this);
  } else {
    // Without a view the dialog counts as cancelled, so nothing is created.
    FModalResult = mrCancel;
  }
  // Cleared before Reset so that later messages do not move focus in a view that has closed.
  FView = nullptr;
  Reset();
  return FModalResult;
}

bool TAddOutputPresenter::Check(std::int32_t& channels) {
  if (Trimmed(Title).empty()) {
    FHost->UI().Message(kMsgEnterTitle);
    if (FView) FView->FocusTitle();
    return false;
  }
  channels = 1;
  if (!ChannelsEnabled()) return true;
  const std::string text = Trimmed(Channels);
  const char* problem = nullptr;
  if (text.empty()) {
    problem = kMsgEnterChannels;
  } else {
    // The count must lie between 1 and kMaxChannels; the first failure found becomes the message.
    channels = StrToIntDef(text);
    if (channels <= 0)
      problem = kMsgChannelsPositive;
    else if (channels > kMaxChannels)
      problem = kMsgChannelsAtMost25;
  }
  // Only an edit that lowers the count asks about plots, and declining leaves the dialog open with
  // focus on the count.
  if (!problem && Poutput && channels < Poutput->NumberOfChannels) {
    const std::vector<std::string> lost = Poutput->PlotsOutsideChannels(channels);
    if (!lost.empty()) {
      std::string question = "The following plots use the channels to be deleted:\r\n";
      for (const std::string& plot : lost) question += plot + "\r\n";
      question += "Press OK if you wish the plots to be deleted.";
      if (!FHost->UI().YesNo(kTitleWarning, question)) {
        if (FView) FView->FocusChannels();
        return false;
      }
    }
  }
  if (!problem) return true;
  FHost->UI().Message(problem);
  if (FView) FView->FocusChannels();
  return false;
}

void TAddOutputPresenter::Create(std::int32_t channels) {
  OutputListOf(*FExperiment).AddOutput(Trimmed(Title), FKind, channels);
  FHost->ExperimentChanged(true);
}

bool TAddOutputPresenter::ApplyEdit(std::int32_t channels) {
  TOutput& output = *Poutput;
  if (FKind != output.Poutputtype && !output.CheckTypeChange(FKind)) {
    if (!FHost->UI().YesNo(kTitleMessage, kMsgKindDropsPlots)) return false;
    // Only the users that cannot follow go; the kind is set after they have gone.
    const TExpAttType old = output.Poutputtype;
    // With the new kind set for a moment, ApplyTypeChange drops the incompatible users. Restoring
    // the old kind then lets ChangeKind below start from the real previous kind.
    output.Poutputtype = FKind;
    output.ApplyTypeChange();
    output.Poutputtype = old;
  }
  output.ChangeKind(FKind);
  output.SetName(Trimmed(Title));
  output.SetChannels(channels);
  FHost->ExperimentChanged(true);
  return true;
}

void TAddOutputPresenter::OkClicked() {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message(kMsgCannotChangeOutputRunning);
    // Closes the dialog as cancelled, unlike a failed Check, which leaves mrNone and keeps it
    // open.
    FModalResult = mrCancel;
    return;
  }
  // In add-many mode OK with an empty title only closes the dialog.
  if (FAddMany && !Poutput && Trimmed(Title).empty()) {
    FModalResult = mrCancel;
    return;
  }
  std::int32_t channels = 1;
  if (!Check(channels)) return;
  if (Poutput) {
    // A "No" to dropping plots closes the dialog as cancelled with the output unchanged.
    FModalResult = ApplyEdit(channels) ? mrOk : mrCancel;
    return;
  }
  Create(channels);
  FModalResult = mrOk;
}

void TAddOutputPresenter::AddClicked() {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message(kMsgCannotChangeOutputRunning);
    return;
  }
  std::int32_t channels = 1;
  if (!Check(channels)) return;
  Create(channels);
  // Only the title is cleared, so the kind and channel count carry over to the next output added.
  Title.clear();
  if (FView) FView->FocusTitle();
}

} // namespace vork
