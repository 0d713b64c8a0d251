#pragma once
// The Clear Output dialog (TClearScriptForm, caption "Clear Output") without its widgets:
// the outputs to choose from and OK.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"

namespace vork {

class TBlock;
class TClearPlotPresenter;
class TClearPlotScript;
class TExperiment;

class TClearPlotView {
public:
  virtual ~TClearPlotView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TClearPlotPresenter& presenter) = 0;
};

class TClearPlotPresenter {
public:
  explicit TClearPlotPresenter(TExperimentHost& host) : FHost(&host) {}

  TComboBoxModel OutputBox; // every output in tree order

  std::string Caption() const { return "Clear Output"; }
  std::string Prompt() const { return "Select the output to clear.  Remember, all active data will be erased."; }
  int HelpContext() const { return 67; }
  bool OkEnabled() const { return !FHost->ExperimentRunning; }

  // mrNone when the dialog does not open (no block, no outputs), else mrOk or mrCancel.
  int ExecuteAdd(TExperiment& experiment, TClearPlotView* view);
  int ExecuteEdit(TClearPlotScript& script, TClearPlotView* view);

  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TClearPlotScript* Script() const { return Pclearscript; }

private:
  bool Fill(TExperiment& experiment);
  int Show(TClearPlotView* view);

  TExperimentHost* FHost;
  TBlock* FBlock = nullptr;
  TClearPlotScript* Pclearscript = nullptr;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgNoOutputToClear = "There are no output to clear, cannot create a clear output command";
inline constexpr const char* kMsgSelectAnOutput = "You must select an output";

} // namespace vork
