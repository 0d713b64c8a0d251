/*
 * Lays out the Qt dialog for TChangeVarPresenter: one tab with an editable combo of items, one
 * with a line edit, and OK, Cancel and Help buttons. Each widget change is forwarded to the
 * presenter, and the presenter's ModalResult decides whether the dialog closes and with which
 * result. ShowModal binds the presenter, loads its state into the widgets, runs the dialog and
 * then unbinds the presenter; signals that arrive while no presenter is bound do nothing. The
 * close box and Escape also pass through the presenter's CloseQuery and CancelClicked.
 */
#include "ChangeVarForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vork::gui {

TChangeVarForm::TChangeVarForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ChangeVarForm");
  FPages = new QTabWidget(this);
  FCombo = new QComboBox;
  FCombo->setEditable(true);
  FCombo->setObjectName("ComboBox");
  FEdit = new QLineEdit;
  FEdit->setObjectName("Edit");
  auto* comboPage = new QWidget;
  auto* cl = new QVBoxLayout(comboPage);
  cl->addWidget(FCombo);
  cl->addStretch();
  auto* editPage = new QWidget;
  auto* el = new QVBoxLayout(editPage);
  el->addWidget(FEdit);
  el->addStretch();
  FPages->addTab(comboPage, "Choose a variable");
  FPages->addTab(editPage, "New name");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  FCancel = new QPushButton("Cancel", this);
  auto* help = new QPushButton("Help", this);
  help->setObjectName("Help");
  BindHelp(this, help, 16);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(FCancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages);
  layout->addLayout(buttons);
  resize(380, 180);

  // Tab 0 is the combo page; any other index counts as the edit page.
  connect(FPages, &QTabWidget::currentChanged, this, [this](int page) {
    if (FPresenter) FPresenter->SetPage(page == 0 ? TChangeVarPage::ComboSheet : TChangeVarPage::EditSheet);
  });
  connect(FCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (FPresenter) FPresenter->SelectItem(index);
  });
  connect(FCombo, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (FPresenter) FPresenter->SetComboText(FromQ(text));
  });
  connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (FPresenter) FPresenter->SetEditText(FromQ(text));
  });
  // OkClicked may leave ModalResult at mrNone, which keeps the dialog open. A set result closes
  // it: mrOk as Accepted, any other result as Rejected.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) done(FPresenter->ModalResult() == mrOk ? Accepted : Rejected);
  });
  connect(FCancel, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->CancelClicked();
    if (FPresenter->ModalResult() != mrNone) done(Rejected);
  });
}

void TChangeVarForm::Load() {
  TChangeVarPresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  FCancel->setVisible(p.HasCancel());
  // Blocks the combo's signals while it is refilled, so clear, addItem, setCurrentIndex and
  // setEditText do not reach the presenter as user picks. FEdit is not blocked, so its setText
  // forwards the presenter's own edit text back through SetEditText.
  const QSignalBlocker block(FCombo);
  FCombo->clear();
  for (int i = 0; i < static_cast<int>(p.Items().size()); ++i) FCombo->addItem(ToQ(p.ItemText(i)));
  FCombo->setCurrentIndex(p.ItemIndex());
  FCombo->setEditText(ToQ(p.ComboText()));
  FEdit->setText(ToQ(p.EditText()));
  // With no items to choose from, the combo tab is disabled.
  FPages->setTabEnabled(0, !p.Items().empty());
  FPages->setCurrentIndex(p.Page() == TChangeVarPage::ComboSheet ? 0 : 1);
}

void TChangeVarForm::ShowModal(TChangeVarPresenter& presenter) {
  FPresenter = &presenter;
  Load();
  exec();
  // Unbinding after exec makes any later widget signal a no-op.
  FPresenter = nullptr;
}

void TChangeVarForm::FocusText() {
  if (FPages->currentIndex() == 0) FCombo->setFocus();
  else FEdit->setFocus();
}

// While no result is set, CloseQuery may veto the close; once the presenter has set a result, the
// close goes ahead.
void TChangeVarForm::closeEvent(QCloseEvent* event) {
  if (FPresenter && FPresenter->ModalResult() == mrNone && !FPresenter->CloseQuery()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TChangeVarForm::reject() {
  // Escape and the close box: allowed only where the dialog has a Cancel choice.
  if (FPresenter && FPresenter->ModalResult() == mrNone) {
    if (!FPresenter->CloseQuery()) return;
    // If CloseQuery allowed the close but set no result, this counts as Cancel, so the presenter
    // records the cancellation before the dialog rejects.
    if (FPresenter->ModalResult() == mrNone) FPresenter->CancelClicked();
  }
  QDialog::reject();
}

} // namespace vork::gui
