/*
 * A Qt dialog for one variable that acts as a passive view over TDataFormPresenter: the presenter
 * holds every value and rule, and the form only copies values between itself and the widgets.
 * ShowModal attaches the presenter and Refresh fills the widgets from it, including which controls
 * are enabled or visible. Each button press first Stores the widget contents back into the
 * presenter, then calls the presenter's handler. The dialog ends only when that handler has set a
 * modal result. The presenter pointer is set only during ShowModal or after Preview, and Store,
 * Press and Refresh do nothing while it is null.
 */
#include "DataForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

TDataForm::TDataForm(QWidget* parent) : QDialog(parent) {
  setObjectName("DataForm");
  FName = new QLineEdit(this);
  FName->setObjectName("VarName");
  FIniValue = new QLineEdit(this);
  FIniValue->setObjectName("IniValueEdit");
  FSize = new QLineEdit(this);
  FSize->setObjectName("ArraySizeEdit");
  FSizeLabel = new QLabel("Array Size", this);
  FReadOnly = new QCheckBox("Read Only", this);
  FReadOnly->setObjectName("ReadOnlyBox");
  auto* typeBox = new QGroupBox("Type", this);
  auto* typeLayout = new QVBoxLayout(typeBox);
  FType = new QButtonGroup(this);
  const char* names[] = {"String", "Integer", "Float"};
  const char* objects[] = {"StringButton", "IntButton", "FloatButton"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(names[i], typeBox);
    radio->setObjectName(objects[i]);
    // The button ids double as TExpAttType values, so Store and Refresh convert between the
    // checked id and the type with a plain cast.
    FType->addButton(radio, i); // eatSTRING 0, eatINTEGER 1, eatFLOAT 2
    typeLayout->addWidget(radio);
  }
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  auto* help = new QPushButton("Help", this);
  help->setObjectName("Help");
  BindHelp(this, help, 16);
  FAdd = new QPushButton("Add", this);
  FAdd->setObjectName("Add");

  auto* form = new QFormLayout;
  form->addRow("Variable Name", FName);
  form->addRow("Initial Value", FIniValue);
  form->addRow(FSizeLabel, FSize);
  auto* middle = new QHBoxLayout;
  middle->addLayout(form, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(typeBox);
  right->addWidget(FReadOnly);
  middle->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FAdd);
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(middle);
  layout->addLayout(buttons);

  // Every button goes through Press, so the presenter sees the current text of the fields before
  // its handler runs.
  connect(FOk, &QPushButton::clicked, this, [this] { Press(&TDataFormPresenter::OkClicked); });
  connect(FAdd, &QPushButton::clicked, this, [this] { Press(&TDataFormPresenter::AddClicked); });
  connect(cancel, &QPushButton::clicked, this, [this] { Press(&TDataFormPresenter::CancelClicked); });
}

void TDataForm::Store() {
  if (!FPresenter) return;
  FPresenter->VarName = FromQ(FName->text());
  FPresenter->IniValue = FromQ(FIniValue->text());
  FPresenter->ArraySize = FromQ(FSize->text());
  FPresenter->ReadOnly = FReadOnly->isChecked();
  // checkedId returns -1 when no button is checked; std::max clamps that to 0, so an unchecked
  // group stores the first type.
  FPresenter->Type = static_cast<TExpAttType>(std::max(0, FType->checkedId()));
}

void TDataForm::Press(void (TDataFormPresenter::*button)()) {
  if (!FPresenter) return;
  Store();
  (FPresenter->*button)();
  // The presenter decides whether the dialog closes. If OkClicked leaves ModalResult at mrNone,
  // the dialog stays open. mrOk maps to Accepted, and any other result maps to Rejected.
  if (FPresenter->ModalResult() != mrNone) done(FPresenter->ModalResult() == mrOk ? Accepted : Rejected);
}

// Overwrites every widget from the presenter, so any edit that has not been Stored is lost.
void TDataForm::Refresh() {
  if (!FPresenter) return;
  TDataFormPresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  FName->setText(ToQ(p.VarName));
  FIniValue->setText(ToQ(p.IniValue));
  FSize->setText(ToQ(p.ArraySize));
  FReadOnly->setChecked(p.ReadOnly);
  FReadOnly->setEnabled(p.ReadOnlyEnabled);
  const int type = static_cast<int>(p.Type);
  // A type outside 0..2 checks the first button, so the group is never left without a check.
  if (QAbstractButton* b = FType->button(type >= 0 && type <= 2 ? type : 0)) b->setChecked(true);
  FType->button(0)->setEnabled(p.StringEnabled);
  FType->button(1)->setEnabled(p.IntegerEnabled);
  FType->button(2)->setEnabled(p.FloatEnabled);
  FSizeLabel->setVisible(p.ArraySizeVisible());
  FSize->setVisible(p.ArraySizeVisible());
  FAdd->setVisible(p.AddVisible());
  FOk->setEnabled(p.OkEnabled());
}

void TDataForm::FocusField(TDataFormField field) {
  switch (field) {
  case TDataFormField::VarName: FName->setFocus(); break;
  case TDataFormField::IniValueEdit: FIniValue->setFocus(); break;
  case TDataFormField::ArraySizeEdit: FSize->setFocus(); break;
  case TDataFormField::TypeButtons: FType->button(0)->setFocus(); break;
  case TDataFormField::ReadOnlyBox: FReadOnly->setFocus(); break;
  }
}

void TDataForm::ShowModal(TDataFormPresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
  FName->setFocus();
  // Blocks until Press calls done or the window is closed.
  exec();
  // Closed by the window's close box: as Cancel.
  if (presenter.ModalResult() == mrNone) presenter.CancelClicked();
  // Clearing the pointer turns Store, Press and Refresh into no-ops until the next ShowModal or
  // Preview.
  FPresenter = nullptr;
}

} // namespace vork::gui
