#pragma once
// The Concatenate String dialog (TConcatenateScriptForm) without its widgets: the template
// with its caret, the variable list that inserts placeholders, the character table, the
// number format, the text variable (or element) that receives the result, the button that
// makes a new one, and OK: checks in order, parsing the template once, storing into the
// command. The view shows the public state, writes the user's edits back and forwards the
// buttons until ModalResult() is not mrNone.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"
#include "values/ExpAttType.h"
#include "variables/VariableArrayComboSelection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TConcatenatePresenter;
class TConcatenateScript;
class TData;
class TExperiment;

class TConcatenateView {
public:
  virtual ~TConcatenateView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TConcatenatePresenter& presenter) = 0;
  virtual void FocusTemplate() {}
  virtual void FocusIndex() {}
  // The state changed under the view.
  virtual void Refresh() {}
  // "Change": asks for a number format starting from the current one; false when cancelled.
  virtual bool AskNumberFormat(TNotationType& /*notation*/, std::int32_t& /*decimals*/) { return false; }
};

struct TConcatenateVariable {
  std::string Text; // "S ", "I " or "F " + name, "[...]" appended for an array
  TData* Data = nullptr;
};

class TConcatenatePresenter {
public:
  explicit TConcatenatePresenter(TExperimentHost& host);
  TConcatenatePresenter(const TConcatenatePresenter&) = delete;
  TConcatenatePresenter& operator=(const TConcatenatePresenter&) = delete;
  ~TConcatenatePresenter();

  // The controls.
  std::string Template;
  std::size_t Caret = 0;
  bool RemoveBlanks = true;          // "Remove blanks from the ends?"
  bool DisableChecking = false;      // "Disable variable checking?"
  TNotationType Notation = ntSTANDARD;
  std::int32_t Decimals = 0;
  std::vector<TConcatenateVariable> VariableList;
  int AsciiCode = 32;                // "Characters in ASCII (decimal form) :" 0..254
  TComboBoxModel VarComboBox;        // the result: the block's text variables
  TComboBoxModel ArrayComboBox;      // its element, shown only for arrays
  bool SingleButton = true;          // "Single" checked, else "Array" (for the new variable)

  std::string Caption() const { return "Concatenate String"; }
  bool OkEnabled() const;
  TUserInterface& UI() const { return FHost->UI(); }
  bool VariableButtonEnabled() const { return OkEnabled(); }
  // "Float number format: Standard", or "Fixed " / "Scientific " + decimals + " places
  // after the decimal".
  std::string FormatLabel() const;
  // The character beside the code list.
  std::string AsciiCharacter() const;

  // Opens the dialog to add a Concatenate to the current block (no block: the message, and
  // nothing opens: mrNone). mrOk when a command was stored, else mrCancel.
  int ExecuteAdd(TExperiment& experiment, TConcatenateView* view);
  int ExecuteEdit(TConcatenateScript& script, TConcatenateView* view);

  // Inserts text at the caret (appends when the caret is at the end), caret after it.
  void InsertText(const std::string& text);
  // A double click in the variable list: "{name}", or "{name[ ]}" with the caret between
  // the brackets.
  void VariableDoubleClicked(int index);
  // "Add": the character of AsciiCode.
  void AddCharacter();
  void SelectResult(int index);
  // "Change": the number format through the view.
  void ChangeFormat();
  // "Variable": makes (or edits again) a text variable for the result.
  void NewVariableClicked();

  void OkClicked();
  void CancelClicked();
  int ModalResult() const { return FModalResult; }

  TConcatenateScript* Script() const { return Pscript; }
  TData* ChosenVariable() const;
  void Fill(TBlock* block);

private:
  int Show(TConcatenateView* view);
  void Hide();
  void AddResultItem(TData* variable);
  void DestroyHeld();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TConcatenateView* FView = nullptr;
  TConcatenateScript* Pscript = nullptr;
  TData* holddata = nullptr;
  TVariableArrayComboSelection Pcomboselection{ArrayComboBox};
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgEmptyConcatenate = "The expression is empty, do you really want an empty string?";

} // namespace vork
