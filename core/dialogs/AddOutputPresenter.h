#pragma once
// The Add Output dialog (TAddOutputForm, caption "Add Output") without its widgets: title,
// kind, channel count; one output (OK), many (Add, then OK), or an edit of an output.

#include "experiment/ExperimentHost.h"
#include "values/ExpAttType.h"

#include <cstdint>
#include <string>

namespace vork {

class TAddOutputPresenter;
class TExperiment;
class TOutput;

class TAddOutputView {
public:
  virtual ~TAddOutputView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TAddOutputPresenter& presenter) = 0;
  virtual void FocusTitle() {}
  virtual void FocusChannels() {}
};

class TAddOutputPresenter {
public:
  explicit TAddOutputPresenter(TExperimentHost& host) : FHost(&host) {}

  std::string Title;
  std::string Channels = "1";
  // The kind choice: "Text" (default), "Big Number", "Table", "Graph".
  TExpAttType Kind() const { return FKind; }
  void SetKind(TExpAttType kind);
  // The channel count is typed only for tables and graphs; otherwise it shows "1".
  bool ChannelsEnabled() const { return FKind == eatTABLE || FKind == eatGRAPH; }
  bool AddVisible() const { return FAddMany; }

  std::string Caption() const { return "Add Output"; }
  int HelpContext() const { return 17; }

  // One output; with many, the Add button too. mrNone when refused during a run.
  int ExecuteAdd(TExperiment& experiment, TAddOutputView* view, bool many = false);
  // The output's edit (OK only).
  int ExecuteEdit(TOutput& output, TAddOutputView* view);

  void OkClicked();
  void AddClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }

private:
  // The checks in order; false (with the message and the focus) on the first failure.
  bool Check(std::int32_t& channels);
  void Create(std::int32_t channels);
  bool ApplyEdit(std::int32_t channels);
  int Show(TAddOutputView* view);
  void Reset();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TOutput* Poutput = nullptr; // the output being edited
  TAddOutputView* FView = nullptr;
  TExpAttType FKind = eatTEXT;
  bool FAddMany = false;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgCannotAddOutputRunning = "Cannot add output while experiment is running";
inline constexpr const char* kMsgCannotChangeOutputRunning = "You cannot change an output while running an experiment";
inline constexpr const char* kMsgEnterTitle = "You must enter a title";
inline constexpr const char* kMsgEnterChannels = "You must enter a number of channels";
inline constexpr const char* kMsgChannelsPositive = "The number of channels must be a positive integer greater than 0.";
inline constexpr const char* kMsgChannelsAtMost25 = "There can be no more than 25 channels in one output.";
inline constexpr const char* kMsgKindDropsPlots =
    "The output type you have selected does not support one or more of the plot commands. "
    "\r\nDo you wish to delete the plot(s) (Yes) or abort (No).";

} // namespace vork
