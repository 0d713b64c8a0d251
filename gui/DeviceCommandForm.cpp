/*
 * Shows a device-command presenter as a Qt dialog. The constructor lays out the fixed widgets
 * once, Preview binds a presenter, Build makes one check box per presenter check, and Refresh
 * copies the presenter's state into the widgets. Widget signals write back into the presenter only
 * while FPresenter is set and FLoading is false, so Refresh's own clear, add and setCurrentIndex
 * calls never feed back. ShowModal runs Preview and then exec, and it drops the presenter
 * afterwards so that later signals do nothing.
 */
#include "DeviceCommandForm.h"

#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

TDeviceCommandForm::TDeviceCommandForm(QWidget* parent) : QDialog(parent) {
  setObjectName("DeviceCommandForm");
  FDeviceLabel = new QLabel(this);
  FDevices = new QComboBox(this);
  FDevices->setObjectName("DeviceComboBox");
  FDevices->setMinimumWidth(280);
  FDeviceLabel->setBuddy(FDevices);
  FChecksBox = new QWidget(this);
  FChecksLayout = new QVBoxLayout(FChecksBox);
  FChecksLayout->setContentsMargins(0, 0, 0, 0);
  FVariableRow = new QWidget(this);
  FVariableLabel = new QLabel(FVariableRow);
  FVariables = new QComboBox(FVariableRow);
  FVariables->setObjectName("VariableComboBox");
  FVariableLabel->setBuddy(FVariables);
  auto* newVariable = new QPushButton("New", FVariableRow);
  newVariable->setObjectName("NewButton");
  newVariable->setAutoDefault(false);
  auto* variableRow = new QHBoxLayout(FVariableRow);
  variableRow->setContentsMargins(0, 0, 0, 0);
  variableRow->addWidget(FVariableLabel);
  variableRow->addWidget(FVariables, 1);
  variableRow->addWidget(newVariable);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FVariableRow);
  layout->addWidget(FDeviceLabel);
  layout->addWidget(FDevices);
  layout->addWidget(FChecksBox);
  layout->addStretch();
  layout->addLayout(buttons);

  // The combo index goes straight to the presenter's box. The -1 that clear() emits during Refresh
  // is suppressed by FLoading.
  connect(FDevices, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (FPresenter && !FLoading) FPresenter->DeviceBox.Select(index);
  });
  connect(FVariables, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (FPresenter && !FLoading) FPresenter->VariableBox.Select(index);
  });
  // A new variable can change the presenter's lists, so every widget is reloaded from it.
  connect(newVariable, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->NewVariableClicked();
    Refresh();
  });
  // The dialog closes only when the presenter has set a modal result; otherwise it stays open for
  // another try.
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// FPresenter must already be set, as Preview does, because this method dereferences it without a
// check.
void TDeviceCommandForm::Build() {
  // The check boxes belong to the command type shown: made again for each showing.
  for (QCheckBox* box : FChecks) delete box;
  FChecks.clear();
  for (std::size_t i = 0; i < FPresenter->Checks.size(); ++i) {
    auto* box = new QCheckBox(ToQ(FPresenter->Checks[i].Caption), FChecksBox);
    box->setObjectName(QString("Check%1").arg(i));
    FChecksLayout->addWidget(box);
    // i is captured by value, so each box writes only its own entry. This relies on Checks keeping
    // FChecks' size until the next Build.
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
      if (FPresenter && !FLoading) FPresenter->Checks[i].Checked = on;
    });
    FChecks.push_back(box);
  }
  FChecksBox->setVisible(!FChecks.empty());
}

void TDeviceCommandForm::Refresh() {
  if (!FPresenter) return;
  TDeviceCommandPresenter& p = *FPresenter;
  // FLoading covers the whole reload, so the signals from clearing and refilling cannot overwrite
  // the presenter's ItemIndex or Checked values.
  FLoading = true;
  setWindowTitle(ToQ(p.Caption()));
  FDeviceLabel->setText(ToQ(p.DeviceLabel()));
  FDevices->clear();
  for (const TComboItem& item : p.DeviceBox.Items) FDevices->addItem(ToQ(item.Text));
  FDevices->setCurrentIndex(p.DeviceBox.ItemIndex);
  // Checks is indexed by FChecks' size, so Build must have run for this same presenter.
  for (std::size_t i = 0; i < FChecks.size(); ++i) FChecks[i]->setChecked(p.Checks[i].Checked);
  FVariableRow->setVisible(p.HasVariable);
  FVariableLabel->setText(ToQ(p.VariableLabel()));
  FVariables->clear();
  for (const TComboItem& item : p.VariableBox.Items) FVariables->addItem(ToQ(item.Text));
  FVariables->setCurrentIndex(p.VariableBox.ItemIndex);
  FOk->setEnabled(p.OkEnabled());
  FLoading = false;
}

void TDeviceCommandForm::Preview(TDeviceCommandPresenter& presenter) {
  FPresenter = &presenter;
  Build();
  Refresh();
  adjustSize();
}

void TDeviceCommandForm::ShowModal(TDeviceCommandPresenter& presenter) {
  Preview(presenter);
  FDevices->setFocus();
  // Cancel is reported only when the dialog was not accepted and the presenter has no result yet,
  // as after the Cancel button or Escape. A presenter that has already decided is left alone.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  // With the pointer cleared, every handler returns at once until the next Preview.
  FPresenter = nullptr;
}

} // namespace vork::gui
