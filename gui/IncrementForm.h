#pragma once
// The Increment dialog as a Qt view over TIncrementPresenter.

#include "dialogs/IncrementPresenter.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vork::gui {

class TIncrementForm : public QDialog, public TIncrementView {
  Q_OBJECT
public:
  explicit TIncrementForm(QWidget* parent = nullptr);
  void ShowModal(TIncrementPresenter& presenter) override;
  void FocusIncEdit() override;
  void FocusConstantBox() override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TIncrementPresenter& presenter);

private:
  void Load();
  TIncrementPresenter* FPresenter = nullptr;
  QComboBox* FConstant;
  QLineEdit* FInc;
  QPushButton* FOk;
};

} // namespace vork::gui
