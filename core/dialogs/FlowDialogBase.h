#pragma once
// What the dialogs of the flow commands share: the dialog protocol of the command dialogs
// (opening to add a command at the blank line of the current block or to edit one, OK
// disabled during a run, the experiment told of the change) and the platform's
// text-to-integer conversion, where a failed conversion counts as -1.

#include "experiment/ExperimentHost.h"

#include <cstdint>
#include <string>

namespace vork {

class TBlock;
class TExperiment;
class TScript;

// Leading blanks and a sign allowed, then decimal digits to the end; -1 otherwise.
std::int32_t StrToIntDef(const std::string& text);

class TFlowDialogBase {
public:
  explicit TFlowDialogBase(TExperimentHost& host) : FHost(&host) {}
  virtual ~TFlowDialogBase() = default;

  bool OkEnabled() const { return !FHost->ExperimentRunning; }
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }

protected:
  // Adding: no run may be in progress; without a current block the user is told and false
  // is answered (the dialog is not shown).
  bool BeginAdd(TExperiment& experiment);
  void BeginEdit(TScript& script);
  // The command being edited, or a new one made at the blank line.
  TScript* CommandFor(int type);
  // The command's values are stored: the window shows "Modified" and the dialog closes.
  void Finish();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TScript* FScript = nullptr;
  int FModalResult = mrNone;
};

} // namespace vork
