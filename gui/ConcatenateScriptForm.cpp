/*
 * Runs the Concatenate String dialog as a Qt view that mirrors a TConcatenatePresenter. The
 * constructor builds and lays out the widgets. It wires each signal either to a direct write of
 * one presenter field or, through Do, to a presenter call followed by a full Refresh. Refresh
 * copies all presenter state back into the widgets with FLoading set, and the handlers whose
 * signals also fire on programmatic changes return while it is set. ShowModal binds the presenter
 * for one run of the dialog and unbinds it afterwards, so every handler does nothing while no
 * presenter is bound; Preview binds without running.
 */
#include "ConcatenateScriptForm.h"

#include "NumberFormatForm.h"
#include "QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

TConcatenateScriptForm::TConcatenateScriptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ConcatenateScriptForm");
  FTemplate = new QLineEdit(this);
  FTemplate->setObjectName("ConcatenateEdit");
  FVariables = new QListWidget(this);
  FVariables->setObjectName("VariableListBox");
  FAscii = new QComboBox(this);
  FAscii->setObjectName("AsciiComboBox");
  // The list holds codes 0 to 254 in order, so a row index equals its code; the handler below
  // stores the index as AsciiCode, and Refresh sets the index from AsciiCode.
  for (int code = 0; code <= 254; ++code) FAscii->addItem(QString::number(code));
  FAsciiChar = new QLabel(this);
  FAsciiChar->setMinimumWidth(24);
  auto* addChar = new QPushButton("Add", this);
  addChar->setObjectName("AddCharButton");
  addChar->setAutoDefault(false);
  FFormat = new QLabel(this);
  FFormat->setObjectName("FormatLabel");
  auto* change = new QPushButton("Change", this);
  change->setObjectName("ChangeFormatButton");
  change->setAutoDefault(false);
  FTrim = new QCheckBox("Remove blanks from the ends?", this);
  FTrim->setObjectName("TrimBox");
  FNoCheck = new QCheckBox("Disable variable checking?", this);
  FNoCheck->setObjectName("DisableCheckingBox");
  FResult = new QComboBox(this);
  FResult->setObjectName("VarComboBox");
  FIndex = new QComboBox(this);
  FIndex->setObjectName("ArrayComboBox");
  FIndex->setEditable(true);
  FSingle = new QRadioButton("Single", this);
  FArray = new QRadioButton("Array", this);
  auto* kind = new QButtonGroup(this);
  kind->addButton(FSingle);
  kind->addButton(FArray);
  FVariableButton = new QPushButton("Variable", this);
  FVariableButton->setObjectName("VariableButton");
  FVariableButton->setAutoDefault(false);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  cancel->setAutoDefault(false);

  auto* left = new QVBoxLayout;
  left->addWidget(FTemplate);
  left->addWidget(FTrim);
  left->addWidget(FNoCheck);
  auto* asciiRow = new QHBoxLayout;
  asciiRow->addWidget(new QLabel("Characters in ASCII (decimal form) :", this));
  asciiRow->addWidget(FAscii);
  asciiRow->addWidget(FAsciiChar);
  asciiRow->addWidget(addChar);
  asciiRow->addStretch();
  left->addLayout(asciiRow);
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(FFormat, 1);
  formatRow->addWidget(change);
  left->addLayout(formatRow);
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(new QLabel("Assign result to:", this));
  resultRow->addWidget(FResult, 1);
  resultRow->addWidget(FIndex);
  left->addLayout(resultRow);
  auto* newRow = new QHBoxLayout;
  newRow->addWidget(new QLabel("or assign result to a new ", this));
  newRow->addWidget(FSingle);
  newRow->addWidget(FArray);
  newRow->addWidget(FVariableButton);
  newRow->addStretch();
  left->addLayout(newRow);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Variables", this));
  right->addWidget(FVariables, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 3);
  top->addLayout(right, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(FTemplate, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited fires only for the user's typing, not for setText in Refresh, so this handler
    // needs no FLoading check.
    if (!FPresenter) return;
    FPresenter->Template = FromQ(text);
    // The caret is read after the edit, so Caret matches the position in the new text.
    FPresenter->Caret = static_cast<std::size_t>(FTemplate->cursorPosition());
  });
  connect(FTemplate, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
    // setText in Refresh first moves the cursor to the end; the FLoading check keeps that passing
    // position out of Caret.
    if (FPresenter && !FLoading) FPresenter->Caret = static_cast<std::size_t>(now);
  });
  connect(FTrim, &QCheckBox::toggled, this, [this](bool on) { if (FPresenter && !FLoading) FPresenter->RemoveBlanks = on; });
  connect(FNoCheck, &QCheckBox::toggled, this,
          [this](bool on) { if (FPresenter && !FLoading) FPresenter->DisableChecking = on; });
  connect(FAscii, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (!FPresenter || FLoading) return;
    FPresenter->AsciiCode = index;
    // Only the character preview is updated here; no full Refresh is needed for a change of code.
    FAsciiChar->setText(ToQ(FPresenter->AsciiCharacter()));
  });
  connect(addChar, &QPushButton::clicked, this, [this] { Do([](TConcatenatePresenter& p) { p.AddCharacter(); }); });
  connect(change, &QPushButton::clicked, this, [this] { Do([](TConcatenatePresenter& p) { p.ChangeFormat(); }); });
  connect(FSingle, &QRadioButton::clicked, this, [this] { if (FPresenter) FPresenter->SingleButton = true; });
  connect(FArray, &QRadioButton::clicked, this, [this] { if (FPresenter) FPresenter->SingleButton = false; });
  connect(FVariables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = FVariables->row(item);
    Do([row](TConcatenatePresenter& p) { p.VariableDoubleClicked(row); });
  });
  connect(FResult, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { Do([index](TConcatenatePresenter& p) { p.SelectResult(index); }); });
  connect(FIndex, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // activated fires only on a user pick, so no FLoading check is needed and no Refresh follows.
    if (FPresenter) FPresenter->ArrayComboBox.Select(index);
  });
  connect(FIndex, &QComboBox::editTextChanged, this, [this](const QString& text) {
    // editTextChanged also fires from clear and setEditText in Refresh, hence the FLoading check.
    if (FPresenter && !FLoading) FPresenter->ArrayComboBox.Type(FromQ(text));
  });
  connect(FVariableButton, &QPushButton::clicked, this,
          [this] { Do([](TConcatenatePresenter& p) { p.NewVariableClicked(); }); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    // When the presenter refuses OK it leaves ModalResult at mrNone, and the dialog stays open.
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs one presenter edit, redraws every widget from the presenter, and returns focus to the
// template so typing can go on after a button press. Does nothing while no presenter is bound.
void TConcatenateScriptForm::Do(const std::function<void(TConcatenatePresenter&)>& edit) {
  if (!FPresenter) return;
  edit(*FPresenter);
  Refresh();
  FTemplate->setFocus();
}

// Every widget is reloaded, not just the changed ones. FLoading stays set throughout, so the
// signals raised by setText, setCurrentIndex and clear are ignored by the guarded handlers.
void TConcatenateScriptForm::Refresh() {
  if (!FPresenter) return;
  TConcatenatePresenter& p = *FPresenter;
  FLoading = true;
  setWindowTitle(ToQ(p.Caption()));
  FTemplate->setText(ToQ(p.Template));
  // Must follow setText, which leaves the cursor at the end of the text.
  FTemplate->setCursorPosition(static_cast<int>(p.Caret));
  FTrim->setChecked(p.RemoveBlanks);
  FNoCheck->setChecked(p.DisableChecking);
  FAscii->setCurrentIndex(p.AsciiCode);
  FAsciiChar->setText(ToQ(p.AsciiCharacter()));
  FFormat->setText(ToQ(p.FormatLabel()));
  FSingle->setChecked(p.SingleButton);
  FArray->setChecked(!p.SingleButton);
  FVariables->clear();
  for (const TConcatenateVariable& v : p.VariableList) FVariables->addItem(ToQ(v.Text));
  FResult->clear();
  for (const TComboItem& item : p.VarComboBox.Items) FResult->addItem(ToQ(item.Text));
  FResult->setCurrentIndex(p.VarComboBox.ItemIndex);
  FIndex->clear();
  for (const TComboItem& item : p.ArrayComboBox.Items) FIndex->addItem(ToQ(item.Text));
  FIndex->setCurrentIndex(p.ArrayComboBox.ItemIndex);
  // Set after the index, so a typed index text replaces the text of the picked item.
  FIndex->setEditText(ToQ(p.ArrayComboBox.Text));
  FIndex->setVisible(p.ArrayComboBox.Visible);
  FOk->setEnabled(p.OkEnabled());
  FVariableButton->setEnabled(p.VariableButtonEnabled());
  FLoading = false;
}

// Dereferences FPresenter, so it may only be called while a presenter is bound.
bool TConcatenateScriptForm::AskNumberFormat(TNotationType& notation, std::int32_t& decimals) {
  TNumberFormatForm dialog(this, FPresenter->UI());
  return dialog.Execute(notation, decimals);
}

void TConcatenateScriptForm::Preview(TConcatenatePresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
}

void TConcatenateScriptForm::ShowModal(TConcatenatePresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
  FTemplate->setFocus();
  // Escape, closing the window or Cancel end exec without Accepted. CancelClicked runs only if the
  // presenter has not already chosen a result.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  // The presenter is borrowed, not owned; unbinding makes any later signal a no-op.
  FPresenter = nullptr;
}

void TConcatenateScriptForm::FocusTemplate() { FTemplate->setFocus(); }
void TConcatenateScriptForm::FocusIndex() { FIndex->setFocus(); }

} // namespace vork::gui
