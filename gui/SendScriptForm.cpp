/*
 * A Qt dialog that mirrors a TSendPresenter. Widget signals write the user's edits into the
 * presenter, and Refresh rewrites every widget from it with FLoading set, so reloads are not
 * mistaken for edits. The device, variable, Add and Change actions call the presenter and then
 * Refresh, because one change there can alter other fields. The presenter calls back through
 * AskNumberFormat, FocusText and FocusIndex while the dialog is bound. The combined Send and Read
 * dialog reuses this form and finds its widgets by object name.
 */
#include "SendScriptForm.h"

#include "NumberFormatForm.h"
#include "QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

TSendScriptForm::TSendScriptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SendScriptForm");
  FText = new QLineEdit(this);
  // Object names such as DeviceComboBox, EndCharsBox, OK and Cancel are looked up by the Send and
  // Read dialog, so renaming them breaks that dialog.
  FText->setObjectName("CommandEdit");
  FDevices = new QComboBox(this);
  FDevices->setObjectName("DeviceComboBox");
  FDevices->setMinimumWidth(280);
  FTerms = new QLabel(this);
  FTerms->setObjectName("TermsLabel");
  FVariables = new QComboBox(this);
  FVariables->setObjectName("VariableComboBox");
  FIndex = new QComboBox(this);
  FIndex->setObjectName("ArrayComboBox");
  FIndex->setEditable(true);
  FSingle = new QRadioButton("Single or", this);
  FArray = new QRadioButton("Array variable to send.", this);
  auto* kind = new QButtonGroup(this);
  kind->addButton(FSingle);
  kind->addButton(FArray);
  auto* add = new QPushButton("Add", this);
  add->setObjectName("AddButton");
  add->setAutoDefault(false);
  FEndChars = new QCheckBox("Send terminating characters/EOI?", this);
  FEndChars->setObjectName("EndCharsBox");
  FForceSpace = new QCheckBox("Force a space between the command and the variable.", this);
  FForceSpace->setObjectName("ForceSpaceBox");
  FFormat = new QLabel(this);
  FFormat->setObjectName("FormatLabel");
  FChange = new QPushButton("Change", this);
  FChange->setObjectName("ChangeFormatButton");
  FChange->setAutoDefault(false);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  cancel->setAutoDefault(false);

  auto* deviceRow = new QHBoxLayout;
  deviceRow->addWidget(FDevices, 1);
  deviceRow->addWidget(FTerms);
  auto* variableRow = new QHBoxLayout;
  variableRow->addWidget(FVariables, 1);
  variableRow->addWidget(FIndex);
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(FSingle);
  addRow->addWidget(FArray);
  addRow->addWidget(add);
  addRow->addStretch();
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(FFormat, 1);
  formatRow->addWidget(FChange);
  auto* form = new QFormLayout;
  form->addRow("Command To Send", FText);
  form->addRow("Device", deviceRow);
  form->addRow("Variable To Send", variableRow);
  // The empty label puts the radio row in the field column, under the combo boxes.
  form->addRow("", addRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(FEndChars);
  layout->addWidget(FForceSpace);
  layout->addLayout(formatRow);
  layout->addLayout(buttons);

  // textEdited fires only on user typing, not on setText, so Refresh's reload needs no FLoading
  // guard here.
  connect(FText, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (FPresenter) FPresenter->CommandText = FromQ(text);
  });
  connect(FDevices, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (!FPresenter || FLoading) return;
    FPresenter->SelectDevice(index);
    Refresh();
  });
  connect(FVariables, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (!FPresenter || FLoading) return;
    FPresenter->SelectVariable(index);
    Refresh();
  });
  // activated fires only on a user choice, so this handler is not guarded by FLoading.
  connect(FIndex, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (FPresenter) FPresenter->ArrayComboBox.Select(index);
  });
  connect(FIndex, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (FPresenter && !FLoading) FPresenter->ArrayComboBox.Type(FromQ(text));
  });
  // clicked fires only for the user, so the setChecked calls in Refresh do not reach the
  // presenter.
  connect(FSingle, &QRadioButton::clicked, this, [this] { if (FPresenter) FPresenter->SingleButton = true; });
  connect(FArray, &QRadioButton::clicked, this, [this] { if (FPresenter) FPresenter->SingleButton = false; });
  connect(add, &QPushButton::clicked, this, [this] {
    if (FPresenter) FPresenter->AddClicked();
    Refresh();
  });
  // toggled also fires on setChecked, so both check boxes are guarded during Refresh.
  connect(FEndChars, &QCheckBox::toggled, this, [this](bool on) { if (FPresenter && !FLoading) FPresenter->SendEndChars = on; });
  connect(FForceSpace, &QCheckBox::toggled, this, [this](bool on) { if (FPresenter && !FLoading) FPresenter->ForceSpace = on; });
  connect(FChange, &QPushButton::clicked, this, [this] {
    if (FPresenter) FPresenter->ChangeFormat();
    Refresh();
  });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSendScriptForm::Refresh() {
  if (!FPresenter) return;
  TSendPresenter& p = *FPresenter;
  FLoading = true;
  setWindowTitle(ToQ(p.Caption()));
  FText->setText(ToQ(p.CommandText));
  FDevices->clear();
  for (const TComboItem& item : p.DeviceBox.Items) FDevices->addItem(ToQ(item.Text));
  FDevices->setCurrentIndex(p.DeviceBox.ItemIndex);
  // Both termination texts go into one label, separated by two spaces.
  FTerms->setText(ToQ(p.Term1Text() + "  " + p.Term2Text()));
  FVariables->clear();
  for (const TComboItem& item : p.VariableBox.Items) FVariables->addItem(ToQ(item.Text));
  FVariables->setCurrentIndex(p.VariableBox.ItemIndex);
  FIndex->clear();
  for (const TComboItem& item : p.ArrayComboBox.Items) FIndex->addItem(ToQ(item.Text));
  FIndex->setCurrentIndex(p.ArrayComboBox.ItemIndex);
  FIndex->setEditText(ToQ(p.ArrayComboBox.Text));
  // The index box is hidden when the presenter marks the array box not visible; its contents are
  // still reloaded.
  FIndex->setVisible(p.ArrayComboBox.Visible);
  FSingle->setChecked(p.SingleButton);
  FArray->setChecked(!p.SingleButton);
  FEndChars->setChecked(p.SendEndChars);
  FForceSpace->setChecked(p.ForceSpace);
  FFormat->setText(ToQ(p.FormatLabel()));
  // The format label and the Change button share one visibility test, so they appear and disappear
  // together.
  FFormat->setVisible(p.FormatVisible());
  FChange->setVisible(p.FormatVisible());
  FOk->setEnabled(p.OkEnabled());
  FLoading = false;
}

// Opens a modal number-format dialog on the stack with the presenter's user interface. notation
// and decimals are passed in and come back out, and the return value is Execute's result. This is
// only called while a presenter is bound, because FPresenter is dereferenced.
bool TSendScriptForm::AskNumberFormat(TNotationType& notation, std::int32_t& decimals) {
  TNumberFormatForm dialog(this, FPresenter->UI());
  return dialog.Execute(notation, decimals);
}

void TSendScriptForm::FocusText() { FText->setFocus(); }
void TSendScriptForm::FocusIndex() { FIndex->setFocus(); }

void TSendScriptForm::Preview(TSendPresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
  adjustSize();
}

void TSendScriptForm::ShowModal(TSendPresenter& presenter) {
  Preview(presenter);
  FText->setFocus();
  // A cancel is reported only when the dialog closed without the presenter having set a result.
  // Unbinding afterwards makes later signals do nothing.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

} // namespace vork::gui
