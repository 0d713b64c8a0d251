/*
 * Builds the flow-command dialogs on TFlowForm, a shared base that owns the OK, Cancel and Help
 * buttons and the modal run. Each ShowModal copies presenter fields into widgets and hands Run
 * three closures. The first copies the widgets back and calls OkClicked, the second reads
 * ModalResult, and the third calls CancelClicked. OK closes the dialog only once the presenter
 * reports a result other than mrNone, so a rejected entry stays open for correction.
 * TConditionForm reuses one set of widgets for three commands by showing or hiding its combo and
 * Else box. It binds the condition part to the current presenter only for the length of the run.
 */
#include "FlowForms.h"

#include "ConditionPart.h"
#include "HelpWindow.h"
#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

TFlowForm::TFlowForm(QWidget* parent, const char* name) : QDialog(parent) {
  setObjectName(QString::fromLatin1(name));
  FBody = new QVBoxLayout;
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  auto* help = new QPushButton("Help", this);
  help->setObjectName("Help");
  // One form serves several commands: the topic is the one of the dialog being shown.
  BindHelp(this, help, [this] { return FHelpTopic; });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FBody);
  layout->addStretch();
  layout->addLayout(buttons);
  // Until Run installs an action, OK does nothing. After the action runs, the dialog accepts only
  // if the presenter's result has left mrNone; otherwise it stays open.
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FOkAction) return;
    FOkAction();
    if (FResult && FResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFlowForm::Run(const std::string& caption, int helpTopic, bool okEnabled, const std::function<void()>& ok,
                    const std::function<int()>& result, const std::function<void()>& cancel) {
  setWindowTitle(ToQ(caption));
  FHelpTopic = helpTopic;
  FOk->setEnabled(okEnabled);
  FOkAction = ok;
  FResult = result;
  // The body differs per command (for example, If Then hides the combo on the same form), so the
  // size is recomputed before each show.
  adjustSize();
  const int code = exec();
  // Cancel, Escape or the close button all end without Accepted. The presenter's cancel runs only
  // if it has no result yet, so a result set by OK is left alone.
  if (code != Accepted && result() == mrNone) cancel();
  // Cleared after each run because the closures capture the caller's presenter by reference. With
  // them null, a later OK click returns early instead of reaching it.
  FOkAction = nullptr;
  FResult = nullptr;
}

// ---- one text

TTextForm::TTextForm(QWidget* parent) : TFlowForm(parent, "TextForm") {
  FLabel = new QLabel(this);
  FEdit = new QLineEdit(this);
  FEdit->setMinimumWidth(260);
  auto* row = new QHBoxLayout;
  row->addWidget(FLabel);
  row->addWidget(FEdit, 1);
  Body()->addLayout(row);
}

template <class Presenter>
void TTextForm::ShowText(Presenter& presenter, std::string Presenter::*field, const char* label, const char* name) {
  FLabel->setText(QString::fromLatin1(label));
  // The same QLineEdit serves all three commands, so its object name is reset to match the one
  // being shown.
  FEdit->setObjectName(QString::fromLatin1(name));
  FEdit->setText(ToQ(presenter.*field));
  FEdit->setFocus();
  Run(
      presenter.Caption(), presenter.HelpContext(), presenter.OkEnabled(),
      [&] {
        // The text is written back before OkClicked so that the presenter judges what was actually
        // typed.
        presenter.*field = FromQ(FEdit->text());
        presenter.OkClicked();
      },
      [&] { return presenter.ModalResult(); }, [&] { presenter.CancelClicked(); });
}

void TTextForm::ShowModal(TWaitPresenter& p) { ShowText(p, &TWaitPresenter::WaitEdit, "Wait (in milliseconds)", "WaitEdit"); }
void TTextForm::ShowModal(TLabelPresenter& p) { ShowText(p, &TLabelPresenter::LabelEdit, "Label Title", "LabelEdit"); }
void TTextForm::ShowModal(TCommentPresenter& p) {
  ShowText(p, &TCommentPresenter::CommentEdit, "Comment Text:", "CommentEdit");
}

// ---- Repeat

TRepeatForm::TRepeatForm(QWidget* parent) : TFlowForm(parent, "RepeatForm") {
  FLabel = new QComboBox(this);
  FLabel->setObjectName("LabelBox");
  FLabel->setMinimumWidth(160);
  FCount = new QLineEdit(this);
  FCount->setObjectName("CountEdit");
  FCount->setMaximumWidth(80);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Repeat From ", this));
  row->addWidget(FLabel, 1);
  row->addWidget(FCount);
  row->addWidget(new QLabel("Times", this));
  Body()->addLayout(row);
}

void TRepeatForm::ShowModal(TRepeatPresenter& presenter) {
  LoadCombo(FLabel, presenter.LabelBox);
  FCount->setText(ToQ(presenter.CountEdit));
  if (presenter.FocusCountFirst) FCount->setFocus();
  else FLabel->setFocus();
  Run(
      presenter.Caption(), presenter.HelpContext(), presenter.OkEnabled(),
      [&] {
        // The presenter's own list is updated through Select with the combo's index, not its text.
        presenter.LabelBox.Select(FLabel->currentIndex());
        presenter.CountEdit = FromQ(FCount->text());
        presenter.OkClicked();
      },
      [&] { return presenter.ModalResult(); }, [&] { presenter.CancelClicked(); });
}

void TRepeatForm::FocusCountEdit() { FCount->setFocus(); }
void TRepeatForm::FocusLabelBox() { FLabel->setFocus(); }

// ---- condition dialogs

TConditionForm::TConditionForm(QWidget* parent) : TFlowForm(parent, "ConditionForm") {
  FComboLabel = new QLabel(this);
  FCombo = new QComboBox(this);
  FCombo->setMinimumWidth(160);
  auto* row = new QHBoxLayout;
  row->addWidget(FComboLabel);
  row->addWidget(FCombo, 1);
  FCondition = new TConditionPartWidget(this);
  FElse = new QCheckBox("Include Else Command", this);
  FElse->setObjectName("ElseCheckBox");
  Body()->addLayout(row);
  Body()->addWidget(FCondition);
  Body()->addWidget(FElse);
}

void TConditionForm::ShowModal(TRepeatUntilPresenter& presenter) {
  FComboLabel->setText("Repeat From Label ");
  FCombo->setObjectName("LabelCombo");
  LoadCombo(FCombo, presenter.LabelCombo);
  // Visibility is set on every show because If Then hides these widgets on the same form instance.
  FComboLabel->setVisible(true);
  FCombo->setVisible(true);
  FElse->setVisible(false);
  // The condition widget works on the presenter's condition only between this Bind and the
  // Bind(nullptr) after the run.
  FCondition->Bind(&presenter.Condition());
  Run(
      presenter.Caption(), presenter.HelpContext(), presenter.OkEnabled(),
      [&] {
        presenter.LabelCombo.Select(FCombo->currentIndex());
        // Store writes the condition widgets into the bound condition before OkClicked checks it.
        FCondition->Store();
        presenter.OkClicked();
      },
      [&] { return presenter.ModalResult(); }, [&] { presenter.CancelClicked(); });
  FCondition->Bind(nullptr);
}

void TConditionForm::ShowModal(TIfThenPresenter& presenter) {
  FComboLabel->setVisible(false);
  FCombo->setVisible(false);
  FElse->setVisible(true);
  FElse->setChecked(presenter.ElseCheckBox);
  FCondition->Bind(&presenter.Condition());
  Run(
      presenter.Caption(), presenter.HelpContext(), presenter.OkEnabled(),
      [&] {
        presenter.ElseCheckBox = FElse->isChecked();
        FCondition->Store();
        presenter.OkClicked();
      },
      [&] { return presenter.ModalResult(); }, [&] { presenter.CancelClicked(); });
  FCondition->Bind(nullptr);
}

void TConditionForm::ShowModal(TDecisionPresenter& presenter) {
  FComboLabel->setText("Go to block");
  FCombo->setObjectName("BlockCombo");
  LoadCombo(FCombo, presenter.BlockCombo);
  FComboLabel->setVisible(true);
  FCombo->setVisible(true);
  FElse->setVisible(false);
  FCondition->Bind(&presenter.Condition());
  Run(
      presenter.Caption(), presenter.HelpContext(), presenter.OkEnabled(),
      [&] {
        presenter.BlockCombo.Select(FCombo->currentIndex());
        FCondition->Store();
        presenter.OkClicked();
      },
      [&] { return presenter.ModalResult(); }, [&] { presenter.CancelClicked(); });
  FCondition->Bind(nullptr);
}

void TConditionForm::FocusField(TConditionField field) { FCondition->Focus(field); }
void TConditionForm::Refresh() { FCondition->Refresh(); }
// Both focus requests go to the one shared combo, which holds labels for Repeat Until and blocks
// for Decision.
void TConditionForm::FocusLabelCombo() { FCombo->setFocus(); }
void TConditionForm::FocusBlockCombo() { FCombo->setFocus(); }

} // namespace vork::gui
