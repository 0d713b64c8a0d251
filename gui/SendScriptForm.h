#pragma once
// The Send dialog as a Qt view over TSendPresenter.

#include "dialogs/SendPresenter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vork::gui {

class TSendScriptForm : public QDialog, public TSendView {
  Q_OBJECT
public:
  explicit TSendScriptForm(QWidget* parent = nullptr);
  void ShowModal(TSendPresenter& presenter) override;
  void Refresh() override;
  void FocusText() override;
  void FocusIndex() override;
  bool AskNumberFormat(TNotationType& notation, std::int32_t& decimals) override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TSendPresenter& presenter);

private:
  TSendPresenter* FPresenter = nullptr;
  bool FLoading = false;
  QLineEdit* FText;
  QComboBox* FDevices;
  QLabel* FTerms;
  QComboBox* FVariables;
  QComboBox* FIndex;
  QRadioButton* FSingle;
  QRadioButton* FArray;
  QCheckBox* FEndChars;
  QCheckBox* FForceSpace;
  QLabel* FFormat;
  QPushButton* FChange;
  QPushButton* FOk;
};

} // namespace vork::gui
