#pragma once
// The device scan dialog as a Qt view over TScanForDevicesPresenter: the GPIB boards, "Search"
// with its progress (Cancel ends a search, else closes), the instruments found as a check
// list, "Check All", "Apply" and OK.

#include "dialogs/ScanForDevicesPresenter.h"

#include <QDialog>

class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vork::gui {

class TVORKForm;

class TScanForDevicesForm : public QDialog {
  Q_OBJECT
public:
  TScanForDevicesForm(TVORKForm& form, TDeviceList& devices);
  ~TScanForDevicesForm() override;

  // Shows the dialog modally (nothing opens without a board to scan); the devices it made.
  int Execute();
  TScanForDevicesPresenter& Presenter() { return FPresenter; }
  // Cancel or Escape: ends a search in progress; otherwise closes the dialog.
  void reject() override;

private:
  void LoadFound();
  void StoreChecks();
  void Poll();
  void UpdateButtons();

  TScanForDevicesPresenter FPresenter;
  int FMade = 0;
  QListWidget* FBuses;
  QListWidget* FFound;
  QProgressBar* FProgress;
  QPushButton* FSearch;
  QPushButton* FCheckAll;
  QPushButton* FApply;
  QPushButton* FOk;
  QPushButton* FCancel;
  QTimer* FPoll;
};

} // namespace vork::gui
