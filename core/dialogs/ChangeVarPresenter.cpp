/*
 * Runs the dialog that either picks an existing variable from a list or takes a new name,
 * depending on the active page. The view reports edits through SelectItem, SetComboText and
 * SetEditText. OkClicked then returns either the picked item in FChosen or a checked, trimmed name
 * in FNewName, with mrOk. Without a Cancel button the dialog closes only through a valid OK.
 */
#include "dialogs/ChangeVarPresenter.h"

#include "base/UserInterface.h"
#include "stream/VORKVersion.h"
#include "variables/Data.h"
#include "variables/DataNameList.h"

namespace vork {

TChangeVarPresenter::TChangeVarPresenter(TUserInterface& ui, const TDataNameList& names, std::vector<TData*> items,
                                         bool hasCancel, std::string caption)
    : FUI(&ui), FNames(&names), FItems(std::move(items)), FHasCancel(hasCancel), FCaption(std::move(caption)),
      FPage(FItems.empty() ? TChangeVarPage::EditSheet : TChangeVarPage::ComboSheet) {
  if (FCaption.empty()) FCaption = hasCancel ? "Rename or Change a variable" : "Name the variable.";
}

int TChangeVarPresenter::Execute(TChangeVarView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view) view->ShowModal(*this);
  FView = nullptr;
  // A view that returns without a result counts as cancelled.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

std::string TChangeVarPresenter::ItemText(int index) const {
  return index >= 0 && index < static_cast<int>(FItems.size()) ? FItems[static_cast<std::size_t>(index)]->Name
                                                                 : std::string();
}

void TChangeVarPresenter::SelectItem(int index) {
  FItemIndex = index >= 0 && index < static_cast<int>(FItems.size()) ? index : -1;
  FComboText = ItemText(FItemIndex);
}

void TChangeVarPresenter::SetComboText(const std::string& text) {
  FComboText = text;
  // The pick stays only while the text equals its name. If "ab" is picked and the text becomes
  // "abc", the pick drops and OK treats "abc" as a new name.
  if (FItemIndex >= 0 && ItemText(FItemIndex) != text) FItemIndex = -1;
}

void TChangeVarPresenter::OkClicked() {
  // A picked item wins over any text, and no name check applies to it.
  if (FPage == TChangeVarPage::ComboSheet && FItemIndex >= 0) {
    FChosen = FItems[static_cast<std::size_t>(FItemIndex)];
    FModalResult = mrOk;
    return;
  }
  // On the combo page, text that is not a pick is handled as a new name, the same as the edit
  // page's text.
  const std::string name = Trim(FPage == TChangeVarPage::ComboSheet ? FComboText : FEditText);
  if (name.empty()) {
    FUI->Message("You must enter a variable name");
  } else if (FNames->HasDataName(name)) {
    FUI->Message("This variable name is already in use, please use another.");
  } else if (const char* broken = TDataNameList::NameRuleMessage(name)) {
    // The same rule as the variable dialog's: "x-1" would otherwise read as x minus 1.
    FUI->Message(broken);
  } else {
    FNewName = name;
    FModalResult = mrOk;
    return;
  }
  // Each refused name shows one message and leaves the dialog open.
  if (FView) FView->FocusText();
}

void TChangeVarPresenter::CancelClicked() {
  // Without a Cancel button this does nothing.
  if (FHasCancel) FModalResult = mrCancel;
}

bool TChangeVarPresenter::CloseQuery() {
  // Closing is allowed when Cancel is available or after a successful OK; a close with no result
  // counts as mrCancel.
  if (FHasCancel || FModalResult == mrOk) {
    if (FModalResult == mrNone) FModalResult = mrCancel;
    return true;
  }
  FUI->Message("You must rename the variable");
  return false;
}

} // namespace vork
