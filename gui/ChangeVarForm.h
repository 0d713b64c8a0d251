#pragma once
// The rename-or-reassign dialog as a Qt view over TChangeVarPresenter: a page with the
// variables to pick from and a page for a new name.

#include "dialogs/ChangeVarPresenter.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vork::gui {

class TChangeVarForm : public QDialog, public TChangeVarView {
  Q_OBJECT
public:
  explicit TChangeVarForm(QWidget* parent = nullptr);

  void ShowModal(TChangeVarPresenter& presenter) override;
  void FocusText() override;
  TChangeVarPresenter* Presenter() const { return FPresenter; }
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TChangeVarPresenter& presenter) {
    FPresenter = &presenter;
    Load();
  }

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void Load();
  TChangeVarPresenter* FPresenter = nullptr;
  QTabWidget* FPages;
  QComboBox* FCombo;
  QLineEdit* FEdit;
  QPushButton* FCancel;
};

} // namespace vork::gui
