/*
 * Shows the Increment dialog as a Qt view over a TIncrementPresenter that is attached only during
 * Preview or ShowModal. Widget signals write straight into the presenter's fields, and Load copies
 * the presenter's state back into the widgets. OK asks the presenter to decide, and the dialog
 * closes only once the presenter has set a modal result.
 */
#include "IncrementForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

TIncrementForm::TIncrementForm(QWidget* parent) : QDialog(parent) {
  setObjectName("IncrementForm");
  FConstant = new QComboBox(this);
  FConstant->setObjectName("ConstantBox");
  FConstant->setMinimumWidth(180);
  FInc = new QLineEdit(this);
  FInc->setObjectName("IncEdit");
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  auto* help = new QPushButton("Help", this);
  help->setObjectName("Help");
  BindHelp(this, help, 5);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Increment", this), 0, 0);
  grid->addWidget(FConstant, 0, 1);
  grid->addWidget(new QLabel("By:", this), 1, 0);
  grid->addWidget(FInc, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // Each handler checks FPresenter because it is null outside Preview and ShowModal, and ShowModal
  // clears it again on return.
  connect(FConstant, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (FPresenter) FPresenter->ConstantBox.Select(index);
  });
  connect(FInc, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (FPresenter) FPresenter->IncEdit = FromQ(text);
  });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    // OkClicked may leave the result at mrNone, for example when the entry is refused; the dialog
    // then stays open.
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TIncrementForm::Load() {
  TIncrementPresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  // Blocks the combo box's signals so that clear, addItem and setCurrentIndex do not push passing
  // index changes into ConstantBox.
  const QSignalBlocker block(FConstant);
  FConstant->clear();
  for (const TComboItem& item : p.ConstantBox.Items) FConstant->addItem(ToQ(item.Text));
  FConstant->setCurrentIndex(p.ConstantBox.ItemIndex);
  FInc->setText(ToQ(p.IncEdit));
  FOk->setEnabled(p.OkEnabled());
}

void TIncrementForm::Preview(TIncrementPresenter& presenter) {
  FPresenter = &presenter;
  Load();
}

// The presenter is attached, loaded, run and detached in that order.
void TIncrementForm::ShowModal(TIncrementPresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FConstant->setFocus();
  // Any close other than OK (Cancel, Escape, the close box) reaches the presenter as
  // CancelClicked, unless the presenter has already set a result itself.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

void TIncrementForm::FocusIncEdit() { FInc->setFocus(); }
void TIncrementForm::FocusConstantBox() { FConstant->setFocus(); }

} // namespace vork::gui
