#pragma once
// The Send Binary Data dialog as a Qt view over TSendBinaryPresenter.

#include "dialogs/SendBinaryPresenter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vork::gui {

class TSendBinaryForm : public QDialog, public TSendBinaryView {
  Q_OBJECT
public:
  explicit TSendBinaryForm(QWidget* parent = nullptr);
  void ShowModal(TSendBinaryPresenter& presenter) override;
  void Refresh() override;
  void FocusPoints() override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TSendBinaryPresenter& presenter);

private:
  TSendBinaryPresenter* FPresenter = nullptr;
  bool FLoading = false;
  QComboBox* FDevices;
  QComboBox* FArrays;
  QWidget* FIntegerChoice;
  QRadioButton* FTwoByte;
  QRadioButton* FFourByte;
  QLabel* FFloatLabel;
  QComboBox* FPoints;
  QPushButton* FOk;
};

} // namespace vork::gui
