#pragma once
// The rename-or-reassign dialog (TChangeVarForm) without its widgets: a page with a list of
// variables to pick from (ComboSheet) and a page for a new name (EditSheet), OK and an
// optional Cancel. The view shows the state, writes the user's edits back through the
// setters and forwards the buttons until the presenter has a result.

#include "experiment/ExperimentHost.h"

#include <string>
#include <vector>

namespace vork {

class TData;
class TDataNameList;
class TUserInterface;
class TChangeVarPresenter;

enum class TChangeVarPage { ComboSheet, EditSheet };

class TChangeVarView {
public:
  virtual ~TChangeVarView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TChangeVarPresenter& presenter) = 0;
  // The focus goes back to the active page's text after a refused OK.
  virtual void FocusText() {}
};

class TChangeVarPresenter {
public:
  // names: the list's name list (a new name must not be in it); items: the variables
  // offered; caption empty: the default caption for the Cancel choice.
  TChangeVarPresenter(TUserInterface& ui, const TDataNameList& names, std::vector<TData*> items, bool hasCancel,
                      std::string caption = "");

  // Runs the dialog; mrOk with Chosen() or NewName() set, or mrCancel. Without a view
  // nothing is shown and the result is mrCancel.
  int Execute(TChangeVarView* view);

  // State for the view.
  const std::string& Caption() const { return FCaption; }
  bool HasCancel() const { return FHasCancel; }
  TChangeVarPage Page() const { return FPage; }
  const std::vector<TData*>& Items() const { return FItems; }
  // The text of an item: the variable's name.
  std::string ItemText(int index) const;
  int ItemIndex() const { return FItemIndex; }
  const std::string& ComboText() const { return FComboText; }
  const std::string& EditText() const { return FEditText; }

  // Edits from the view.
  void SetPage(TChangeVarPage page) { FPage = page; }
  // Picks an item (-1: none); the combo shows its text.
  void SelectItem(int index);
  // Typing in the combo: a text that is not the picked item's drops the pick.
  void SetComboText(const std::string& text);
  void SetEditText(const std::string& text) { FEditText = text; }

  // Buttons.
  void OkClicked();
  void CancelClicked();
  // The window's close box: refused without the Cancel button ("You must rename the
  // variable"); true when the dialog may close.
  bool CloseQuery();

  int ModalResult() const { return FModalResult; }
  TData* Chosen() const { return FChosen; }
  const std::string& NewName() const { return FNewName; }

private:
  TUserInterface* FUI;
  const TDataNameList* FNames;
  std::vector<TData*> FItems;
  bool FHasCancel;
  std::string FCaption;
  TChangeVarPage FPage;
  int FItemIndex = -1;
  std::string FComboText;
  std::string FEditText;
  TChangeVarView* FView = nullptr;
  int FModalResult = mrNone;
  TData* FChosen = nullptr;
  std::string FNewName;
};

} // namespace vork
