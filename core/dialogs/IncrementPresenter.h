#pragma once
// The Increment dialog (TIncrementScriptForm, caption "Increment") without its widgets: the
// variable to increment (ConstantBox) and the amount (IncEdit), the refusals that keep the
// dialog from opening, and OK.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"

#include <string>

namespace vork {

class TBlock;
class TData;
class TExperiment;
class TIncrementPresenter;
class TIncrementScript;

class TIncrementView {
public:
  virtual ~TIncrementView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TIncrementPresenter& presenter) = 0;
  virtual void FocusIncEdit() {}
  virtual void FocusConstantBox() {}
};

class TIncrementPresenter {
public:
  explicit TIncrementPresenter(TExperimentHost& host) : FHost(&host) {}

  TComboBoxModel ConstantBox; // the numeric, writable single variables of the block
  std::string IncEdit;        // the amount, as typed (not trimmed)

  std::string Caption() const { return "Increment"; }
  int HelpContext() const { return 5; }
  // OK is disabled while a run is going on.
  bool OkEnabled() const { return !FHost->ExperimentRunning; }

  // Opens the dialog to add an Increment to the current block. mrNone when it does not open
  // (no block, no variables to increment), else mrOk or mrCancel.
  int ExecuteAdd(TExperiment& experiment, TIncrementView* view);
  int ExecuteEdit(TIncrementScript& script, TIncrementView* view);

  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TIncrementScript* Script() const { return Pincrementscript; }

private:
  // Fills ConstantBox for block; false (with the message) when there is nothing to offer.
  bool Fill(TBlock* block);
  int Show(TIncrementView* view);

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TIncrementView* FView = nullptr;
  TIncrementScript* Pincrementscript = nullptr;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgNoVariablesToIncrement = "No variables to increment.";
inline constexpr const char* kMsgOnlyNumericIncrement = "Only readable integer and float variables can be incremented.";
inline constexpr const char* kMsgNoIncrementAmount = "You must enter and amount to increment by.";

} // namespace vork
