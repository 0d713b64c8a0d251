#pragma once
// The dialogs of Send GPIB, Send RS232, Serial Poll and Clear Device Buffer as one Qt view
// over their presenters: the device list, the presenter's check boxes and, for Serial Poll,
// the variable list with its "New" button. The widgets are made for each showing from what
// the presenter holds.

#include "dialogs/DeviceCommandPresenters.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vork::gui {

class TDeviceCommandForm : public QDialog, public TDeviceCommandView {
  Q_OBJECT
public:
  explicit TDeviceCommandForm(QWidget* parent = nullptr);
  void ShowModal(TDeviceCommandPresenter& presenter) override;
  void Refresh() override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TDeviceCommandPresenter& presenter);

private:
  void Build();
  TDeviceCommandPresenter* FPresenter = nullptr;
  bool FLoading = false;
  QLabel* FDeviceLabel;
  QComboBox* FDevices;
  QWidget* FChecksBox;
  QVBoxLayout* FChecksLayout;
  std::vector<QCheckBox*> FChecks;
  QWidget* FVariableRow;
  QLabel* FVariableLabel;
  QComboBox* FVariables;
  QPushButton* FOk;
};

} // namespace vork::gui
