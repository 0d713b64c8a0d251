#pragma once
// The Calculator dialog as a Qt view over TCalculatorPresenter: the expression with its
// keypad and function buttons, the variables, and where the result goes.

#include "dialogs/CalculatorPresenter.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vork::gui {

class TCalculateScriptForm : public QDialog, public TCalculatorView {
  Q_OBJECT
public:
  explicit TCalculateScriptForm(QWidget* parent = nullptr);
  void ShowModal(TCalculatorPresenter& presenter) override;
  void SelectExpression(std::int32_t start, std::int32_t length) override;
  void FocusExpression() override;
  void FocusIndex() override;
  void Refresh() override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TCalculatorPresenter& presenter);

private:
  // Applies an edit to the presenter and shows the result.
  void Do(const std::function<void(TCalculatorPresenter&)>& edit);
  TCalculatorPresenter* FPresenter = nullptr;
  bool FLoading = false;
  QLineEdit* FExpression;
  QListWidget* FVariables;
  QComboBox* FResult;
  QComboBox* FIndex;
  QRadioButton* FRad;
  QRadioButton* FDeg;
  QRadioButton* FSingle;
  QRadioButton* FArray;
  QPushButton* FVariableButton;
  QPushButton* FOk;
};

} // namespace vork::gui
