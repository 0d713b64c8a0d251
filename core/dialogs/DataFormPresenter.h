#pragma once
// The variable dialog (TDataForm, caption "Variables") without its widgets. It holds the
// fields, the enabling rules, the validation order with its messages and the two modes:
//  - edit mode (editing a variable, or creating one for a command): OK validates and closes;
//  - add mode ("Add Many"): Add validates, creates the variable and clears the form for the
//    next one; OK with an empty name closes as Cancel.
// The view shows the public fields, writes the user's edits back into them and forwards the
// buttons (OkClicked, AddClicked, CancelClicked) until ModalResult() is not mrNone.

#include "experiment/ExperimentHost.h"
#include "values/ExpAttType.h"
#include "variables/Data.h"

#include <cstdint>
#include <string>

namespace vork {

class TBlock;
class TDataList;
struct TDataFormSetup;
class TDataFormPresenter;

enum class TDataFormField { VarName, IniValueEdit, ArraySizeEdit, TypeButtons, ReadOnlyBox };
enum class TDataFormMode { Edit, Add };

class TDataFormView {
public:
  virtual ~TDataFormView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TDataFormPresenter& presenter) = 0;
  // The field to which the focus goes after a failed check.
  virtual void FocusField(TDataFormField /*field*/) {}
  // The fields changed under the view (cleared after Add).
  virtual void Refresh() {}
};

class TDataFormPresenter {
public:
  // A presenter for the variables of list; view may be null (nothing is shown, the dialog
  // counts as cancelled).
  TDataFormPresenter(TDataList& list, TDataFormView* view);

  // The fields.
  std::string VarName;
  std::string IniValue;
  TExpAttType Type = eatSTRING;
  bool ReadOnly = false;
  std::string ArraySize;
  bool StringEnabled = true;
  bool IntegerEnabled = true;
  bool FloatEnabled = true;
  bool ReadOnlyEnabled = true;

  std::string Caption() const { return "Variables"; }
  TDataFormMode Mode() const { return FMode; }
  bool ArraySizeVisible() const;
  bool AddVisible() const { return FMode == TDataFormMode::Add; }
  // OK is disabled while a run is going on.
  bool OkEnabled() const;

  // Edits an existing variable: type, name, initial value, read-only flag and (arrays) size.
  int EditVariable(TData& variable);
  // Opens the dialog for a command's "new variable" button; the new variable, or null.
  TData* AddForCommand(TBlock* block, bool allowreadonly, const TDataFormSetup* setup);
  // Opens the dialog in add mode for block; returns the number of variables made.
  int AddMany(TBlock* block);

  // Buttons.
  void OkClicked();
  void AddClicked();
  void CancelClicked();
  int ModalResult() const { return FModalResult; }

  // Runs the checks in order; the first failure is shown, focused and answers false.
  bool Validate();
  // The form's fields as the description of a variable (trimmed name, size).
  TVariableFields Fields() const;
  // Back to an empty name, type String, empty initial value, Read Only unticked, and every
  // type button and the Read Only box enabled (done whenever the dialog is hidden).
  void Reset();

  // The largest count of values read by the Read commands that use an array (0 when none);
  // sizes below it are refused.
  static std::int32_t LargestReadCount(const TData& array);

private:
  int Show(TDataFormMode mode);
  bool Fail(TDataFormField field, const std::string& message);
  TData* CreateVariable();

  TDataList* FList;
  TDataFormView* FView;
  TDataFormMode FMode = TDataFormMode::Edit;
  TData* FVariable = nullptr;   // the variable being edited, or null
  TBlock* FBlock = nullptr;     // where new variables go
  std::int32_t FReadCount = 0;
  int FModalResult = mrNone;
  TData* FCreated = nullptr;
  int FAddedCount = 0;
};

// Opens the variable dialog on variable through the host's view (TData::Edit).
int EditVariableDialog(TData& variable);

} // namespace vork
