#pragma once
// The variable dialog ("Variables") as a Qt view over TDataFormPresenter.

#include "dialogs/DataFormPresenter.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vork::gui {

class TDataForm : public QDialog, public TDataFormView {
  Q_OBJECT
public:
  explicit TDataForm(QWidget* parent = nullptr);

  void ShowModal(TDataFormPresenter& presenter) override;
  void FocusField(TDataFormField field) override;
  void Refresh() override;

  // Loads the fields of presenter without running the dialog (pictures of the dialog).
  void Preview(TDataFormPresenter& presenter) {
    FPresenter = &presenter;
    Refresh();
  }
  // The presenter of the dialog being shown (tests drive the form through it).
  TDataFormPresenter* Presenter() const { return FPresenter; }

private:
  void Store();
  void Press(void (TDataFormPresenter::*button)());

  TDataFormPresenter* FPresenter = nullptr;
  QLineEdit* FName;
  QLineEdit* FIniValue;
  QButtonGroup* FType;
  QCheckBox* FReadOnly;
  QLabel* FSizeLabel;
  QLineEdit* FSize;
  QPushButton* FOk;
  QPushButton* FAdd;
};

} // namespace vork::gui
