#pragma once
// The big-number window's log file dialog (caption "BigNum Log To File") over
// TLogToFilePresenter. The window fills the fields before showing it and reads them after OK.

#include "dialogs/LogToFilePresenter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;

namespace vork {
class TUserInterface;
}

namespace vork::gui {

class TLogToFileForm : public QDialog {
public:
  TLogToFileForm(TUserInterface& ui, QWidget* parent = nullptr);

  // Shows the presenter's fields; true when closed with OK (the fields are then stored).
  bool Edit();
  TLogToFilePresenter& Presenter() { return FPresenter; }
  // The open-file question of "..."; tests answer it themselves. Empty: cancelled.
  std::function<std::string()> AskFileName;
  void Fill();

private:
  TLogToFilePresenter FPresenter;
  QLineEdit* FFileName = nullptr;
  QCheckBox* FDate = nullptr;
  QCheckBox* FTime = nullptr;
  QCheckBox* FClose = nullptr;
};

} // namespace vork::gui
