/*
 * Shows the GPIB board settings over TGPIBAdvancedPresenter. ShowModal attaches the presenter and
 * Fill copies its values into the widgets. OK copies them back with Take and closes only when
 * OkClicked leaves a non-zero ModalResult.
 */
#include "GpibSettingsForm.h"

#include "QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

TGPIBAdvancedForm::TGPIBAdvancedForm(QWidget* parent)
    : QDialog(parent), FAutoDetect(new QCheckBox(tr("Auto Detect"), this)),
      FNational(new QLineEdit(this)), FMBX(new QLineEdit(this)) {
  setObjectName("GPIBAdvancedForm");
  FAutoDetect->setObjectName("AutoDetect");
  FNational->setObjectName("NationalCount");
  FMBX->setObjectName("MBXCount");
  auto* form = new QFormLayout;
  form->addRow(tr("Number of National Boards"), FNational);
  form->addRow(tr("Number of MBX Boards"), FMBX);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FAutoDetect);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Checking Auto Detect writes straight to the presenter and greys out both counts. The presenter
  // test lets the box be toggled while none is attached.
  connect(FAutoDetect, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter)
      FPresenter->AutoDetect = on;
    FNational->setEnabled(!on);
    FMBX->setEnabled(!on);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (!FPresenter)
      return;
    Take();
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != 0)
      accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    if (FPresenter)
      FPresenter->CancelClicked();
    reject();
  });
}

void TGPIBAdvancedForm::Fill() {
  setWindowTitle(ToQ(FPresenter->Caption()));
  FAutoDetect->setChecked(FPresenter->AutoDetect);
  FNational->setText(ToQ(FPresenter->NationalCount));
  FMBX->setText(ToQ(FPresenter->MBXCount));
  // The enabled state is taken from CountsEnabled, because the toggle handler fires only when
  // setChecked actually changes the box.
  FNational->setEnabled(FPresenter->CountsEnabled());
  FMBX->setEnabled(FPresenter->CountsEnabled());
}

void TGPIBAdvancedForm::Take() {
  FPresenter->AutoDetect = FAutoDetect->isChecked();
  FPresenter->NationalCount = FromQ(FNational->text());
  FPresenter->MBXCount = FromQ(FMBX->text());
}

void TGPIBAdvancedForm::ShowModal(TGPIBAdvancedPresenter& presenter) {
  FPresenter = &presenter;
  Fill();
  exec();
  // A zero result after exec means the run ended without an accepted OK, so the presenter is told
  // to cancel.
  if (presenter.ModalResult() == 0)
    presenter.CancelClicked();
  // The fields are emptied while the dialog is hidden.
  FNational->clear();
  FMBX->clear();
  FPresenter = nullptr;
}

void TGPIBAdvancedForm::FocusNationalCount() { FNational->setFocus(); }
void TGPIBAdvancedForm::FocusMBXCount() { FMBX->setFocus(); }

} // namespace vork::gui
