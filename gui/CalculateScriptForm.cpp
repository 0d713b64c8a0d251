/*
 * A Qt calculator dialog over a TCalculatorPresenter that it does not own. The presenter is
 * borrowed for one ShowModal or Preview call. Each button runs through Do, which changes the
 * presenter, redraws everything with Refresh and puts focus back on the expression. The only
 * direct writes are typed text, the caret, the Single/Array choice and the index combo. FLoading
 * marks Refresh's own widget updates so that signals they cause do not write back. With no
 * presenter set, every handler does nothing.
 */
#include "CalculateScriptForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

TCalculateScriptForm::TCalculateScriptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("CalculateScriptForm");
  FExpression = new QLineEdit(this);
  FExpression->setObjectName("CalculateEdit");
  FVariables = new QListWidget(this);
  FVariables->setObjectName("VarListView");
  FResult = new QComboBox(this);
  FResult->setObjectName("VarComboBox");
  FIndex = new QComboBox(this);
  FIndex->setObjectName("ArrayComboBox");
  FIndex->setEditable(true);
  FRad = new QRadioButton("Rad", this);
  FDeg = new QRadioButton("Deg", this);
  FSingle = new QRadioButton("Single", this);
  FArray = new QRadioButton("Array", this);
  FVariableButton = new QPushButton("Variable", this);
  FVariableButton->setObjectName("VariableButton");
  // Enter anywhere (most often in the expression) is OK; no other button may become the
  // default, or Enter would open the variable dialog.
  FVariableButton->setAutoDefault(false);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  cancel->setAutoDefault(false);
  auto* help = new QPushButton("Help", this);
  help->setObjectName("Help");
  BindHelp(this, help, 3);
  auto* angle = new QButtonGroup(this);
  angle->addButton(FRad);
  angle->addButton(FDeg);
  auto* kind = new QButtonGroup(this);
  kind->addButton(FSingle);
  kind->addButton(FArray);

  // The keypad: buttons that insert their caption.
  auto* keypad = new QGridLayout;
  keypad->setSpacing(2);
  // Thirty keys laid out seven per row, by i / 7 and i % 7. For example, index 20 ("&&") lands in
  // row 2, column 6.
  const char* keys[] = {"7", "8", "9", "A", "B", "+", "|",  "4", "5", "6", "C", "D", "-", "^",
                        "1", "2", "3", "E", "F", "*", "&&", "0", ".", "E", "0X", "~", "/", ">>",
                        "**", "<<"};
  int i = 0;
  for (const char* key : keys) {
    auto* b = new QPushButton(QString::fromLatin1(key), this);
    b->setAutoDefault(false);
    b->setFixedWidth(40);
    // In a Qt caption "&&" shows a single "&", because a lone "&" marks a shortcut key. The text
    // inserted into the expression is the single "&".
    const std::string text = std::string(key) == "&&" ? "&" : key;
    connect(b, &QPushButton::clicked, this, [this, text] { Do([&](TCalculatorPresenter& p) { p.InsertText(text); }); });
    keypad->addWidget(b, i / 7, i % 7);
    ++i;
  }
  auto* functions = new QGridLayout;
  functions->setSpacing(2);
  const char* names[] = {"sin", "cos", "tan", "exp", "log", "ln", "sqrt", "abs", "Float", "Binary"};
  i = 0;
  for (const char* name : names) {
    auto* b = new QPushButton(QString::fromLatin1(name), this);
    b->setAutoDefault(false);
    const std::string text = name;
    connect(b, &QPushButton::clicked, this, [this, text] { Do([&](TCalculatorPresenter& p) { p.InsertFunction(text); }); });
    // Ten function names, five per row, so they fill two rows.
    functions->addWidget(b, i / 5, i % 5);
    ++i;
  }
  auto addEdit = [&](const char* caption, std::function<void(TCalculatorPresenter&)> edit) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, edit] { Do(edit); });
    return b;
  };
  auto* editRow = new QHBoxLayout;
  editRow->addWidget(addEdit("( )", [](TCalculatorPresenter& p) { p.InsertParentheses(); }));
  editRow->addWidget(addEdit("Home", [](TCalculatorPresenter& p) { p.Home(); }));
  editRow->addWidget(addEdit("End", [](TCalculatorPresenter& p) { p.End(); }));
  editRow->addWidget(addEdit("<-", [](TCalculatorPresenter& p) { p.Backspace(); }));
  editRow->addWidget(addEdit("C", [](TCalculatorPresenter& p) { p.ClearText(); }));
  editRow->addWidget(FRad);
  editRow->addWidget(FDeg);

  auto* left = new QVBoxLayout;
  left->addWidget(FExpression);
  left->addLayout(editRow);
  left->addLayout(keypad);
  left->addLayout(functions);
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
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(FExpression, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!FPresenter) return;
    FPresenter->CalculateEdit = FromQ(text);
    // textEdited fires only for typing, not for setText, so the caret stored here always follows a
    // user edit.
    FPresenter->Caret = static_cast<std::size_t>(FExpression->cursorPosition());
  });
  connect(FExpression, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
    // setText in Refresh moves the cursor to the end. The guard stops that move from overwriting
    // the presenter's caret before setCursorPosition restores it.
    if (FPresenter && !FLoading) FPresenter->Caret = static_cast<std::size_t>(now);
  });
  connect(FRad, &QRadioButton::clicked, this, [this] { Do([](TCalculatorPresenter& p) { p.SetRadians(true); }); });
  connect(FDeg, &QRadioButton::clicked, this, [this] { Do([](TCalculatorPresenter& p) { p.SetRadians(false); }); });
  connect(FSingle, &QRadioButton::clicked, this, [this] { if (FPresenter) FPresenter->SingleButton = true; });
  connect(FArray, &QRadioButton::clicked, this, [this] { if (FPresenter) FPresenter->SingleButton = false; });
  connect(FVariables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = FVariables->row(item);
    Do([row](TCalculatorPresenter& p) { p.VariableDoubleClicked(row); });
  });
  connect(FResult, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { Do([index](TCalculatorPresenter& p) { p.SelectResult(index); }); });
  connect(FIndex, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (FPresenter) FPresenter->ArrayComboBox.Select(index);
  });
  connect(FIndex, &QComboBox::editTextChanged, this, [this](const QString& text) {
    // Clearing and filling the editable combo in Refresh changes its text. The guard keeps those
    // changes from counting as typing.
    if (FPresenter && !FLoading) FPresenter->ArrayComboBox.Type(FromQ(text));
  });
  connect(FVariableButton, &QPushButton::clicked, this, [this] { Do([](TCalculatorPresenter& p) { p.NewVariableClicked(); }); });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    // The dialog closes only if OkClicked gave a modal result. Otherwise it stays open on the same
    // presenter.
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCalculateScriptForm::Do(const std::function<void(TCalculatorPresenter&)>& edit) {
  if (!FPresenter) return;
  edit(*FPresenter);
  Refresh();
  // Focus goes back to the expression so the next typed key continues there, not on the clicked
  // button.
  FExpression->setFocus();
}

void TCalculateScriptForm::Refresh() {
  if (!FPresenter) return;
  TCalculatorPresenter& p = *FPresenter;
  FLoading = true;
  setWindowTitle(ToQ(p.Caption()));
  FExpression->setText(ToQ(p.CalculateEdit));
  FExpression->setCursorPosition(static_cast<int>(p.Caret));
  FRad->setChecked(p.Radians);
  FDeg->setChecked(!p.Radians);
  FSingle->setChecked(p.SingleButton);
  FArray->setChecked(!p.SingleButton);
  FVariables->clear();
  for (const TCalculatorVariable& v : p.VarListView) {
    const char* marks[] = {"I", "F", "I[ ]", "F[ ]"};
    // Image indexes outside 0 to 3 show the plain "I" mark.
    const int image = v.ImageIndex >= 0 && v.ImageIndex <= 3 ? v.ImageIndex : 0;
    FVariables->addItem(QString::fromLatin1(marks[image]) + QStringLiteral("  ") + ToQ(v.Text));
  }
  FResult->clear();
  for (const TComboItem& item : p.VarComboBox.Items) FResult->addItem(ToQ(item.Text));
  FResult->setCurrentIndex(p.VarComboBox.ItemIndex);
  FIndex->clear();
  for (const TComboItem& item : p.ArrayComboBox.Items) FIndex->addItem(ToQ(item.Text));
  FIndex->setCurrentIndex(p.ArrayComboBox.ItemIndex);
  // The edit text is set after the selection, so the presenter's typed text wins over the selected
  // item's text.
  FIndex->setEditText(ToQ(p.ArrayComboBox.Text));
  FIndex->setVisible(p.ArrayComboBox.Visible);
  FOk->setEnabled(p.OkEnabled());
  FVariableButton->setEnabled(p.VariableButtonEnabled());
  FLoading = false;
}

void TCalculateScriptForm::Preview(TCalculatorPresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
}

void TCalculateScriptForm::ShowModal(TCalculatorPresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
  FExpression->setFocus();
  // Cancel, Escape and the close box all end in a rejected exec, so CancelClicked runs once unless
  // the presenter already chose a result.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  // Dropping the pointer makes later signals ignored, since the presenter may not outlive this
  // call.
  FPresenter = nullptr;
}

void TCalculateScriptForm::SelectExpression(std::int32_t start, std::int32_t length) {
  FExpression->setFocus();
  // A length of zero only moves focus and leaves any selection as it was.
  if (length > 0) FExpression->setSelection(start, length);
}

void TCalculateScriptForm::FocusExpression() { FExpression->setFocus(); }
void TCalculateScriptForm::FocusIndex() { FIndex->setFocus(); }

} // namespace vork::gui
