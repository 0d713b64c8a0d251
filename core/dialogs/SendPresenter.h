#pragma once
// The Send dialog (TSendScriptForm) without its widgets: the text to send, the device (its
// send terminators shown as numbers), the variable whose value follows the text ("No
// Variable" by default; for an array the element), a variable made on the spot with "Add",
// the ending characters, the forced blank and, for a float, the number format. OK checks
// the element and that there is something to send, and stores into the command.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"
#include "values/ExpAttType.h"
#include "variables/VariableArrayComboSelection.h"

#include <cstdint>
#include <string>

namespace vork {

class TBlock;
class TData;
class TDevice;
class TExperiment;
class TSendPresenter;
class TSendScript;

class TSendView {
public:
  virtual ~TSendView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TSendPresenter& presenter) = 0;
  virtual void Refresh() {}
  virtual void FocusText() {}
  virtual void FocusIndex() {}
  // "Change": asks for a number format starting from the current one; false when cancelled.
  virtual bool AskNumberFormat(TNotationType& /*notation*/, std::int32_t& /*decimals*/) { return false; }
};

class TSendPresenter {
public:
  explicit TSendPresenter(TExperimentHost& host) : FHost(&host) {}
  TSendPresenter(const TSendPresenter&) = delete;
  TSendPresenter& operator=(const TSendPresenter&) = delete;
  ~TSendPresenter();

  std::string CommandText;      // "Command To Send"
  TComboBoxModel DeviceBox;     // "Device"
  TComboBoxModel VariableBox;   // "Variable To Send": every variable, then "No Variable"
  TComboBoxModel ArrayComboBox; // the element, shown only for an array
  bool SingleButton = true;     // "Single or" / "Array variable to send." for "Add"
  bool SendEndChars = true;     // "Send terminating characters/EOI?"
  bool ForceSpace = false;      // "Force a space between the command and the variable."
  TNotationType Notation = ntSTANDARD;
  std::int32_t Decimals = 1;

  std::string Caption() const { return "Send"; }
  bool OkEnabled() const { return !FHost->ExperimentRunning; }
  TUserInterface& UI() const { return FHost->UI(); }
  // The chosen device's SendTerm1 and SendTerm2 as numbers; empty without a device.
  std::string Term1Text() const;
  std::string Term2Text() const;
  // Shown only for a float variable: "Format: Standard", or "Format: Fixed " / "Scientific "
  // + decimals + " places after the decimal".
  bool FormatVisible() const;
  std::string FormatLabel() const;

  int ExecuteAdd(TExperiment& experiment, TSendView* view, TDevice* preselected = nullptr);
  int ExecuteEdit(TSendScript& script, TSendView* view);
  // The same in steps, for a dialog that holds this one as a page: BeginAdd fills it for a new
  // command of the current block (false, after the message, when it cannot open), CheckOk runs
  // OK's checks (nothingToSend is the message for no text and no variable), CommitOk makes
  // the command, EndAdd lets go of the view and of variables made and not used.
  bool BeginAdd(TExperiment& experiment, TSendView* view, TDevice* preselected = nullptr);
  bool CheckOk(const char* nothingToSend);
  void CommitOk();
  void EndAdd();

  void SelectDevice(int index) { DeviceBox.Select(index); }
  void SelectVariable(int index);
  void AddClicked();
  void ChangeFormat();
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TSendScript* Script() const { return Pscript; }
  TData* ChosenVariable() const;

private:
  bool Fill(TExperiment& experiment);
  void FillVariables();
  int Show(TSendView* view);
  void DestroyHeld();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TSendScript* Pscript = nullptr;
  TSendView* FView = nullptr;
  TData* holddata = nullptr; // made with "Add" and not yet used
  TVariableArrayComboSelection Pcomboselection{ArrayComboBox};
  int FModalResult = mrNone;
};

inline constexpr const char* kNoVariable = "No Variable";
inline constexpr const char* kMsgNothingToSend = "You must select a variable or enter a string to send.";

} // namespace vork
