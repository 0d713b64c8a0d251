/*
 * Runs the Number Format dialog over a TNumberFormatPresenter. Execute loads the presenter with
 * the caller's notation and decimals, copies them into the radio buttons and the text edit, and
 * runs the dialog modally. OK copies the widgets back into the presenter and lets Ok validate the
 * text. The dialog closes only when Ok succeeds, and in that case FAccepted holds the parsed
 * decimal count.
 */
#include "NumberFormatForm.h"

#include "QtText.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

TNumberFormatForm::TNumberFormatForm(QWidget* parent, TUserInterface& ui) : QDialog(parent), FUI(&ui) {
  setObjectName(QStringLiteral("NumberFormatForm"));
  setWindowTitle(ToQ(FPresenter.Caption()));
  auto* box = new QGroupBox(QStringLiteral("Notation"), this);
  auto* boxLayout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(this);
  // The button id equals the position here, and that position is cast to TNotationType, so the
  // names must stay in the order of the enum's values.
  const char* names[3] = {"Standard", "Fixed", "Scientific"};
  for (int i = 0; i < 3; ++i) {
    FNotations[i] = new QRadioButton(QString::fromLatin1(names[i]), box);
    FNotations[i]->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Button"));
    group->addButton(FNotations[i], i);
    boxLayout->addWidget(FNotations[i]);
  }
  FDecimals = new QLineEdit(this);
  FDecimals->setObjectName(QStringLiteral("DecimalsEdit"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Number of Decimal Places:"), this));
  row->addWidget(FDecimals);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addLayout(row);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, [this] {
    FPresenter.DecimalsText = FromQ(FDecimals->text());
    for (int i = 0; i < 3; ++i)
      if (FNotations[i]->isChecked()) FPresenter.Notation = static_cast<TNotationType>(i);
    // On a refusal the dialog stays open with the focus back in the decimals edit.
    if (FPresenter.Ok(*FUI, FAccepted)) accept();
    else FDecimals->setFocus();
  });
}

bool TNumberFormatForm::Execute(TNotationType& notation, std::int32_t& decimals) {
  FPresenter.Load(notation, decimals);
  // Notation indexes the three-button array, so the presenter must hold a value from 0 to 2.
  FNotations[FPresenter.Notation]->setChecked(true);
  FDecimals->setText(ToQ(FPresenter.DecimalsText));
  if (exec() != Accepted) return false;
  notation = FPresenter.Notation;
  // The decimals come from FAccepted, which Ok filled, not from the edit's text.
  decimals = FAccepted;
  return true;
}

} // namespace vork::gui
