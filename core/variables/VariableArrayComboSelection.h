#pragma once
// The index combo box of a command dialog for one array reference: it lists the integer
// single variables usable as an index and, where the command allows it, one "Entire Array"
// item carried by a TEntireArray marker; the user may also type a number. It validates the
// combo on OK and moves the choice into and out of a TVariableArrayIndex.

#include "base/Object.h"
#include "dialogs/ComboBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TData;
class TUserInterface;
class TVariableArrayIndex;
class TVarListObject;

// The object behind the "Entire Array" item.
class TEntireArray : public TObject {};

inline constexpr const char* kEntireArrayText = "Entire Array";

class TVariableArrayComboSelection {
public:
  explicit TVariableArrayComboSelection(TComboBoxModel& combo) : FCombo(&combo) {}

  // Refills the combo with the integer single variables among variables (by name), and the
  // "Entire Array" item when allowEntireArray.
  void Fill(const std::vector<TData*>& variables, bool allowEntireArray);
  // Adds the "Entire Array" item unless present; returns its position.
  int AddEntireArray();

  // The check of the command dialog's OK: a picked item is valid; otherwise the trimmed
  // text must be an item's text or an index below arraySize. The first failure is shown.
  bool Validate(TUserInterface& ui, std::int32_t arraySize) const;
  // Moves the choice into index: a variable item sets a variable index, "Entire Array" the
  // entire array, a typed number a constant index. Call after Validate.
  void Apply(TVariableArrayIndex& index) const;
  void Apply(TVarListObject& item) const;
  // Shows index: picks "Entire Array" or the index variable, or writes the constant.
  void Show(const TVariableArrayIndex& index);

  TComboBoxModel& Combo() const { return *FCombo; }
  // The trimmed text of the choice (the picked item's text or what was typed).
  std::string ChoiceText() const;

private:
  // The item the choice stands for: the picked one, or one whose text was typed; -1 else.
  int ChosenItem() const;

  TComboBoxModel* FCombo;
  TEntireArray FEntireArray;
};

} // namespace vork
