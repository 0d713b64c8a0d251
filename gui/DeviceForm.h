#pragma once
// The device dialog ("Add or Edit a Device"): the communication tree on the left, the name,
// icon, time-out, EOI, terminators, serial line and socket on the right. A thin view over
// TDeviceFormPresenter, which does every check and every change.

#include "dialogs/DeviceFormPresenter.h"

#include <QDialog>

class QButtonGroup;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vork::gui {

class TDeviceForm : public QDialog {
  Q_OBJECT
public:
  TDeviceForm(TDeviceList& list, QWidget* parent);

  TDeviceFormPresenter& Presenter() { return FPresenter; }
  // Add mode: the "Add" button adds and stays; OK adds and closes.
  int ShowAdd();
  // Edit mode: OK applies to the device.
  int ShowEdit(TDevice& device);
  // Fills the widgets from the presenter without showing (screenshots).
  void Preview();
  // Where the icon files are offered from; the chosen file (tests answer here).
  std::function<QString()> AskIconFile;
  // "GPIB Settings" / "Change Settings"; the tree is built again afterwards.
  std::function<void()> ChangeGpibSettings;

private:
  void Build();
  void BuildTree();
  void Push();
  void Pull();
  void TreeSelected(QTreeWidgetItem* item);
  void ShowCaptions();
  void AddClicked();
  void OkClicked();
  void ChangeIcon();

  TDeviceFormPresenter FPresenter;
  QTreeWidget* FTree = nullptr;
  QLineEdit* FName = nullptr;
  QLabel* FIcon = nullptr;
  QPushButton* FChangeIcon = nullptr;
  QLabel* FAddress = nullptr;
  QTabWidget* FTabs = nullptr;
  QStackedWidget* FTimeStack = nullptr;
  QRadioButton* FTimeDisable = nullptr;
  QRadioButton* FTimeEnable = nullptr;
  QScrollBar* FTimeBar = nullptr;
  QComboBox* FTimeUnit = nullptr;
  QLabel* FTimeLabel = nullptr;
  QSlider* FNiSlider = nullptr;
  QLabel* FNiLabel = nullptr;
  QCheckBox* FEOI = nullptr;
  QComboBox* FTerms[4] = {};
  QRadioButton* FDecimal = nullptr;
  QRadioButton* FHex = nullptr;
  QWidget* FSerialTab = nullptr;
  QWidget* FSocketTab = nullptr;
  QLineEdit* FBaud = nullptr;
  QComboBox* FStopBits = nullptr;
  QComboBox* FParity = nullptr;
  QComboBox* FInHand = nullptr;
  QComboBox* FOutHand = nullptr;
  QLineEdit* FHost = nullptr;
  QLineEdit* FPort = nullptr;
  QPushButton* FAdd = nullptr;
  QPushButton* FOk = nullptr;
  QAction* FGpibSettings = nullptr;
  bool FPushing = false;
};

// The NI time-out slider's captions, "No timeout" to "1000 s".
QString NiSliderCaption(int code);

} // namespace vork::gui
