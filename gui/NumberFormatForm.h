#pragma once
// The Number Format dialog of the output windows as a Qt view over TNumberFormatPresenter.

#include "dialogs/NumberFormatPresenter.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace vork {
class TUserInterface;
}

namespace vork::gui {

class TNumberFormatForm : public QDialog {
  Q_OBJECT
public:
  TNumberFormatForm(QWidget* parent, TUserInterface& ui);
  // Shows the dialog on notation and decimals; true (with both changed) on an accepted OK.
  bool Execute(TNotationType& notation, std::int32_t& decimals);

private:
  TUserInterface* FUI;
  TNumberFormatPresenter FPresenter;
  QRadioButton* FNotations[3];
  QLineEdit* FDecimals;
  std::int32_t FAccepted = 0;
};

} // namespace vork::gui
