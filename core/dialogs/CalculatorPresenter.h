#pragma once
// The Calculator dialog (TCalculateScriptForm, caption "Calculator") without its widgets:
// the expression text with its caret and keypad, the Rad/Deg choice, the list of numeric
// variables, the result variable and its index, the button that makes a new variable for
// the result, and OK: validation in order, parsing once, and storing into the command.
// The view shows the public state, writes the user's edits back and forwards the buttons
// until ModalResult() is not mrNone.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"
#include "variables/VariableArrayComboSelection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TCalculateScript;
class TCalculatorPresenter;
class TData;
class TExperiment;
class TVORKMathTokenList;

class TCalculatorView {
public:
  virtual ~TCalculatorView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TCalculatorPresenter& presenter) = 0;
  // After a refused expression: the focus goes to the expression and the span is selected
  // (start and length in the expression as the parser read it; no selection for length 0).
  virtual void SelectExpression(std::int32_t /*start*/, std::int32_t /*length*/) {}
  virtual void FocusExpression() {}
  virtual void FocusIndex() {}
  // The state changed under the view.
  virtual void Refresh() {}
};

// An entry of the variable list: the display text and the icon (0 integer single, 1 float
// single, 2 integer array, 3 float array).
struct TCalculatorVariable {
  std::string Text;
  int ImageIndex = 0;
  TData* Data = nullptr;
};

class TCalculatorPresenter {
public:
  explicit TCalculatorPresenter(TExperimentHost& host);
  TCalculatorPresenter(const TCalculatorPresenter&) = delete;
  TCalculatorPresenter& operator=(const TCalculatorPresenter&) = delete;
  ~TCalculatorPresenter();

  // The controls.
  std::string CalculateEdit;   // the expression
  std::size_t Caret = 0;       // the caret in CalculateEdit
  bool Radians = false;        // Rad down; Deg is down initially. Kept between uses.
  std::vector<TCalculatorVariable> VarListView;
  TComboBoxModel VarComboBox;   // the result variable: "I: name" / "F: name"
  TComboBoxModel ArrayComboBox; // its index, shown only for arrays
  bool SingleButton = true;     // "Single" checked, else "Array" (for the new variable)

  std::string Caption() const { return "Calculator"; }
  int HelpContext() const { return 3; }
  // OK and the new-variable button are disabled while a run is going on.
  bool OkEnabled() const;
  bool VariableButtonEnabled() const { return OkEnabled(); }

  // Opens the dialog to add a Calculate to the current block (no block: the message, and
  // nothing opens: mrNone). mrOk when a command was stored, else mrCancel.
  int ExecuteAdd(TExperiment& experiment, TCalculatorView* view);
  // Opens the dialog on a command.
  int ExecuteEdit(TCalculateScript& script, TCalculatorView* view);

  // Keypad: inserts the caption at the caret, the caret after it.
  void InsertText(const std::string& caption);
  // Function buttons (sin ... abs, Float, Binary): caption + "( )", caret before ")".
  void InsertFunction(const std::string& caption);
  // The "( )" button.
  void InsertParentheses() { InsertFunction(""); }
  void Home() { Caret = 0; }
  void End() { Caret = CalculateEdit.size(); }
  // Deletes the character before the caret.
  void Backspace();
  // C: empties the text.
  void ClearText();
  // Rad (true) and Deg (false): either click also empties the text.
  void SetRadians(bool radians);
  // A double-click in the variable list: the name, or for an array name + "[ ]" with the
  // caret before "]".
  void VariableDoubleClicked(int index);
  // VarComboBox picked an item: an array shows the (cleared) index combo, a single hides it.
  void SelectResult(int index);
  // "Variable": makes (or edits again) a variable for the result.
  void NewVariableClicked();

  void OkClicked();
  void CancelClicked();
  int ModalResult() const { return FModalResult; }

  // The command stored into by the last OK (or being edited).
  TCalculateScript* Script() const { return Pcalculatescript; }
  TData* HeldVariable() const { return holddata; }
  TData* ChosenVariable() const;
  // The block, the variable list and the result combo for it.
  void Fill(TBlock* block);

private:
  int Show(TCalculatorView* view);
  void Hide();
  bool Fail(const std::string& message);
  void AddResultItem(TData* variable);
  void DestroyHeld();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TCalculatorView* FView = nullptr;
  TCalculateScript* Pcalculatescript = nullptr;
  TData* holddata = nullptr;
  std::unique_ptr<TVORKMathTokenList> FTokenList;
  TVariableArrayComboSelection Pcomboselection{ArrayComboBox};
  int FModalResult = mrNone;
};

// The messages of the Calculator.
inline constexpr const char* kMsgNoExpressionText = "No expression";
inline constexpr const char* kMsgNoResultVariable = "You must add a variable or array.";
inline constexpr const char* kMsgNoBlockForScript = "You must select a block before you can add a script.";

} // namespace vork
