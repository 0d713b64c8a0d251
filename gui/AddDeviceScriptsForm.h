#pragma once
// The device command editor ("Edit Device Scripts"): the stored commands of one device on the
// left, the command and its optional read on the right. A thin view over
// TAddDeviceScriptsPresenter.

#include "dialogs/AddDeviceScriptsPresenter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vork::gui {

class TAddDeviceScriptsForm : public QDialog {
  Q_OBJECT
public:
  TAddDeviceScriptsForm(TExperimentHost& host, QWidget* parent);
  TAddDeviceScriptsPresenter& Presenter() { return FPresenter; }
  // Opens on the device's commands; refused (with its message) while a run is in progress.
  int Execute(TCoreDevice& device);
  // Fills the widgets without showing (screenshots).
  void Preview();

private:
  void Push();
  void Pull();
  void ShowList();

  TAddDeviceScriptsPresenter FPresenter;
  QListWidget* FList = nullptr;
  QLineEdit* FCommand = nullptr;
  QRadioButton* FResponseNo = nullptr;
  QRadioButton* FResponseYes = nullptr;
  QCheckBox* FEndChars = nullptr;
  QGroupBox* FResponse = nullptr;
  QRadioButton* FAscii = nullptr;
  QRadioButton* FBinary = nullptr;
  QComboBox* FInterpret = nullptr;
  QRadioButton* FConstant = nullptr;
  QRadioButton* FVariable = nullptr;
  QLabel* FSizeLabel = nullptr;
  QLineEdit* FSize = nullptr;
  QLineEdit* FBytes = nullptr;
  QCheckBox* FStoreCount = nullptr;
  QLineEdit* FDelimiter = nullptr;
  QRadioButton* FLeftToRight = nullptr;
  QRadioButton* FRightToLeft = nullptr;
  QPushButton* FAdd = nullptr;
  bool FPushing = false;
};

} // namespace vork::gui
