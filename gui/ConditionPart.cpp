/*
 * Shows one condition over a TConditionPartPresenter: a first variable with an optional index, a
 * comparison, then either a second variable with its index or a constant. Two helpers move
 * combo-box state between a TComboBoxModel and a QComboBox, and the command dialogs use them too.
 * Every user choice takes one path. Store pushes the typed texts into the presenter, the presenter
 * edit runs, and Refresh reloads all widgets. While Refresh runs, FLoading is set, and the
 * handlers ignore signals.
 */
#include "ConditionPart.h"

#include "QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace vork::gui {

// The blocker silences clear, addItem and setCurrentIndex, so loading a model never reaches the
// connected handlers.
void LoadCombo(QComboBox* combo, const TComboBoxModel& model) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (const TComboItem& item : model.Items) combo->addItem(ToQ(item.Text));
  combo->setCurrentIndex(model.ItemIndex);
  // Set after the current index, so a typed text the model holds is not replaced by the item text.
  if (combo->isEditable()) combo->setEditText(ToQ(model.Text));
  combo->setVisible(model.Visible);
  combo->setEnabled(model.Enabled);
}

void StoreComboText(QComboBox* combo, TComboBoxModel& model) {
  // Type is called only when the shown text differs from the model's, so an untouched combo leaves
  // its model unchanged.
  if (combo->isEditable() && FromQ(combo->currentText()) != model.Text) model.Type(FromQ(combo->currentText()));
}

TConditionPartWidget::TConditionPartWidget(QWidget* parent) : QWidget(parent) {
  FCaption = new QLabel(this);
  FVariable1 = new QComboBox(this);
  FVariable1->setObjectName("Variable1Combo");
  FVariable1->setMinimumWidth(150);
  FIndex1 = new QComboBox(this);
  FIndex1->setObjectName("Variable1ArrayCombo");
  FIndex1->setEditable(true);
  FCompare = new QComboBox(this);
  FCompare->setObjectName("CompareCombo");
  FVariableButton = new QRadioButton("Variable", this);
  FVariableButton->setObjectName("VariableButton");
  FConstantButton = new QRadioButton("Constant", this);
  FConstantButton->setObjectName("ConstantButton");
  FVariable2 = new QComboBox(this);
  FVariable2->setObjectName("Variable2Combo");
  FVariable2->setMinimumWidth(150);
  FIndex2 = new QComboBox(this);
  FIndex2->setObjectName("Variable2ArrayCombo");
  FIndex2->setEditable(true);
  FConstant = new QLineEdit(this);
  FConstant->setObjectName("ConEdit");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // "<caption> <variable> [index] is <comparison> to <variable or constant>"
  auto* is = new QLabel(QStringLiteral("is"), this);
  is->setObjectName("IsLabel");
  auto* to = new QLabel(QStringLiteral("to"), this);
  to->setObjectName("ToLabel");
  grid->addWidget(FCaption, 0, 0);
  grid->addWidget(FVariable1, 0, 1);
  grid->addWidget(FIndex1, 0, 2);
  grid->addWidget(is, 0, 3);
  grid->addWidget(FCompare, 0, 4);
  grid->addWidget(to, 0, 5);
  // The two choices side by side under the first variable, so that the index column stays
  // narrow and "is" follows the variable.
  auto* choice = new QHBoxLayout;
  choice->addWidget(FVariableButton);
  choice->addWidget(FConstantButton);
  choice->addStretch();
  // The radio pair spans the variable and index columns of row 1.
  grid->addLayout(choice, 1, 1, 1, 2);
  grid->addWidget(FVariable2, 2, 1);
  grid->addWidget(FIndex2, 2, 2);
  // Shares the cells of the second variable and its index; Refresh decides by visibility which of
  // the two is shown.
  grid->addWidget(FConstant, 2, 1, 1, 2); // in place of the second variable

  // Store comes first, so text typed into an index or the constant is not lost when Refresh
  // reloads everything from the presenter. Signals arrive only through activated and clicked,
  // which fire on user actions.
  auto changed = [this](const std::function<void(TConditionPartPresenter&)>& edit) {
    if (!FPresenter || FLoading) return;
    Store();
    edit(*FPresenter);
    Refresh();
  };
  connect(FVariable1, qOverload<int>(&QComboBox::activated), this,
          [changed](int i) { changed([i](TConditionPartPresenter& p) { p.SelectVariable1(i); }); });
  connect(FVariable2, qOverload<int>(&QComboBox::activated), this,
          [changed](int i) { changed([i](TConditionPartPresenter& p) { p.SelectVariable2(i); }); });
  connect(FCompare, qOverload<int>(&QComboBox::activated), this,
          [changed](int i) { changed([i](TConditionPartPresenter& p) { p.SelectComparison(i); }); });
  connect(FIndex1, qOverload<int>(&QComboBox::activated), this,
          [changed](int i) { changed([i](TConditionPartPresenter& p) { p.Variable1ArrayCombo.Select(i); }); });
  connect(FIndex2, qOverload<int>(&QComboBox::activated), this,
          [changed](int i) { changed([i](TConditionPartPresenter& p) { p.Variable2ArrayCombo.Select(i); }); });
  connect(FVariableButton, &QRadioButton::clicked, this,
          [changed] { changed([](TConditionPartPresenter& p) { p.SetVariableChosen(true); }); });
  connect(FConstantButton, &QRadioButton::clicked, this,
          [changed] { changed([](TConditionPartPresenter& p) { p.SetVariableChosen(false); }); });
}

// A null presenter is allowed: Refresh then returns at once, the widgets keep their last contents,
// and the handlers do nothing.
void TConditionPartWidget::Bind(TConditionPartPresenter* presenter) {
  FPresenter = presenter;
  Refresh();
}

void TConditionPartWidget::Refresh() {
  if (!FPresenter) return;
  FLoading = true;
  TConditionPartPresenter& p = *FPresenter;
  FCaption->setText(ToQ(p.Caption));
  LoadCombo(FVariable1, p.Variable1Combo);
  LoadCombo(FIndex1, p.Variable1ArrayCombo);
  LoadCombo(FCompare, p.CompareCombo);
  LoadCombo(FVariable2, p.Variable2Combo);
  LoadCombo(FIndex2, p.Variable2ArrayCombo);
  FVariable2->setVisible(p.Variable2Visible());
  // LoadCombo sets the index combo's visibility from its own model; this overrides it so the index
  // never shows when the second variable is hidden.
  if (!p.Variable2Visible()) FIndex2->setVisible(false);
  FConstant->setText(ToQ(p.ConEdit));
  FConstant->setVisible(p.ConstantVisible());
  FVariableButton->setChecked(p.VariableChosen);
  FConstantButton->setChecked(!p.VariableChosen);
  // Only the Variable button takes its enabling from the presenter; the Constant button stays
  // enabled.
  FVariableButton->setEnabled(p.VariableButtonEnabled);
  FLoading = false;
}

// Only the free-text fields are copied back. The combo picks already reached the presenter through
// their handlers.
void TConditionPartWidget::Store() {
  if (!FPresenter) return;
  FPresenter->ConEdit = FromQ(FConstant->text());
  StoreComboText(FIndex1, FPresenter->Variable1ArrayCombo);
  StoreComboText(FIndex2, FPresenter->Variable2ArrayCombo);
}

// Gives focus to the widget for one condition field, so the caller can point at a field that needs
// attention.
void TConditionPartWidget::Focus(TConditionField field) {
  switch (field) {
  case TConditionField::Variable1Combo: FVariable1->setFocus(); break;
  case TConditionField::Variable1ArrayCombo: FIndex1->setFocus(); break;
  case TConditionField::CompareCombo: FCompare->setFocus(); break;
  case TConditionField::Variable2Combo: FVariable2->setFocus(); break;
  case TConditionField::Variable2ArrayCombo: FIndex2->setFocus(); break;
  case TConditionField::ConEdit: FConstant->setFocus(); break;
  }
}

} // namespace vork::gui
