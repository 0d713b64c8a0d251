#pragma once
// The interactive device window ("Interact with a device") as a Qt view over
// TInteractivePresenter: the device list, the pages "Device" and "GPIB", Send and Cancel, and
// the coloured log of every exchange, which "Save Log" writes as text with time stamps.
//
// The window is not modal, but while an exchange runs it takes the user's input for itself:
// nothing else (Start, deleting the device) may happen to the channel it waits on.

#include "dialogs/InteractivePresenter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QAction;

namespace vork::gui {

class TVORKForm;

class TInteractiveForm : public QDialog {
  Q_OBJECT
public:
  TInteractiveForm(TVORKForm& form, TDeviceList& devices);
  ~TInteractiveForm() override;

  // Opens the window on the device (or the first); with no devices says so and stays shut.
  void Interact(TDevice* device);
  // The device list changed: the window follows (and closes when no device is left).
  void DevicesChanged();
  bool Busy() const { return FPresenter.Busy(); }
  TInteractivePresenter& Presenter() { return FPresenter; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape while an exchange runs cancels it; otherwise it closes the window.
  void reject() override;

private:
  void Load();
  void Store();
  void ShowLog();
  void SendClicked();
  void Poll();
  void SetBusy(bool busy);
  void CancelExchange();
  void SaveLogClicked();
  void ColorsClicked();

  TVORKForm* FForm;
  TInteractivePresenter FPresenter;
  bool FLoading = false;
  QComboBox* FDevice;
  QPushButton* FEdit;
  QTabWidget* FPages;
  QCheckBox* FSend;
  QLineEdit* FText;
  QCheckBox* FRead;
  QLineEdit* FCount;
  QCheckBox* FBus[5];
  QPushButton* FSendButton;
  QPushButton* FCancel;
  QPushButton* FSaveLog;
  QPushButton* FDone;
  QAction* FShowAll;
  QTableWidget* FLog;
  QTimer* FPoll;
};

} // namespace vork::gui
