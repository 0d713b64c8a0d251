#pragma once
// The condition part of the If, Repeat Until and Decision dialogs, as a widget over
// TConditionPartPresenter, and the combo-box plumbing the command dialogs share.

#include "dialogs/ComboBox.h"
#include "dialogs/ConditionPartPresenter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vork::gui {

// Shows a combo model (items, pick, typed text, visibility, enabling) without signals.
void LoadCombo(QComboBox* combo, const TComboBoxModel& model);
// The user's typing in an editable combo goes back into its model.
void StoreComboText(QComboBox* combo, TComboBoxModel& model);

class TConditionPartWidget : public QWidget {
public:
  explicit TConditionPartWidget(QWidget* parent = nullptr);
  void Bind(TConditionPartPresenter* presenter);
  void Refresh();
  // The typed texts go back into the presenter (before OK).
  void Store();
  void Focus(TConditionField field);

private:
  TConditionPartPresenter* FPresenter = nullptr;
  bool FLoading = false;
  QLabel* FCaption;
  QComboBox* FVariable1;
  QComboBox* FIndex1;
  QComboBox* FCompare;
  QRadioButton* FVariableButton;
  QRadioButton* FConstantButton;
  QComboBox* FVariable2;
  QComboBox* FIndex2;
  QLineEdit* FConstant;
};

} // namespace vork::gui
