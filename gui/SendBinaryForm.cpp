/*
 * A Qt dialog that mirrors a TSendBinaryPresenter and keeps no send state of its own. The
 * constructor builds the widgets and connects their signals so that user changes are written into
 * the presenter. Refresh copies the presenter's state back into every widget while FLoading is
 * set, so those programmatic changes are not written back. ShowModal binds the presenter through
 * Preview, runs the dialog, reports a cancel if no result was set, and then unbinds.
 */
#include "SendBinaryForm.h"

#include "QtText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

TSendBinaryForm::TSendBinaryForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SendBinaryForm");
  FDevices = new QComboBox(this);
  FDevices->setObjectName("DeviceComboBox");
  FDevices->setMinimumWidth(280);
  FArrays = new QComboBox(this);
  FArrays->setObjectName("ArrayComboBox");
  auto* newArray = new QPushButton("New", this);
  newArray->setObjectName("NewButton");
  newArray->setAutoDefault(false);
  // The two radio buttons sit in one container so Refresh can hide both with a single call. The
  // button group makes them exclusive.
  FIntegerChoice = new QWidget(this);
  FTwoByte = new QRadioButton("2 byte", FIntegerChoice);
  FTwoByte->setObjectName("TwoByteButton");
  FFourByte = new QRadioButton("4 byte", FIntegerChoice);
  FFourByte->setObjectName("FourByteButton");
  auto* group = new QButtonGroup(this);
  group->addButton(FTwoByte);
  group->addButton(FFourByte);
  auto* choiceRow = new QHBoxLayout(FIntegerChoice);
  choiceRow->setContentsMargins(0, 0, 0, 0);
  choiceRow->addWidget(FTwoByte);
  choiceRow->addWidget(FFourByte);
  choiceRow->addStretch();
  // The float label and the integer choice are shown or hidden separately by Refresh, each from
  // its own presenter test.
  FFloatLabel = new QLabel(ToQ(TSendBinaryPresenter::FloatLabel()), this);
  FPoints = new QComboBox(this);
  FPoints->setObjectName("PointsComboBox");
  // Editable, so a count that is not in the list can be typed; the typed text goes to
  // PointsBox.Type.
  FPoints->setEditable(true);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  cancel->setAutoDefault(false);

  auto* arrayRow = new QHBoxLayout;
  arrayRow->addWidget(FArrays, 1);
  arrayRow->addWidget(newArray);
  auto* typeBox = new QVBoxLayout;
  typeBox->addWidget(FIntegerChoice);
  typeBox->addWidget(FFloatLabel);
  auto* form = new QFormLayout;
  form->addRow("Send data to", FDevices);
  form->addRow("Using", arrayRow);
  form->addRow("Send data as", typeBox);
  form->addRow("Number of data points to send:", FPoints);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // Refresh's clear and setCurrentIndex also emit currentIndexChanged (clear emits -1). The
  // FLoading guard keeps those from being written back as choices.
  connect(FDevices, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (FPresenter && !FLoading) FPresenter->DeviceBox.Select(index);
  });
  connect(FArrays, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    if (!FPresenter || FLoading) return;
    // Refresh then reloads every widget from the presenter, so whatever SelectArray changed also
    // shows.
    FPresenter->SelectArray(index);
    Refresh();
  });
  connect(FTwoByte, &QRadioButton::toggled, this, [this](bool on) {
    // Only the two-byte button is connected. In the exclusive group, clicking "4 byte" turns "2
    // byte" off, so on is false and FourByte becomes true.
    if (FPresenter && !FLoading) FPresenter->FourByte = !on;
  });
  connect(FPoints, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (FPresenter && !FLoading) FPresenter->PointsBox.Select(index);
  });
  connect(FPoints, &QComboBox::editTextChanged, this, [this](const QString& text) {
    // Every keystroke reaches the presenter. The guard is needed because Refresh's setEditText
    // emits editTextChanged too.
    if (FPresenter && !FLoading) FPresenter->PointsBox.Type(FromQ(text));
  });
  connect(newArray, &QPushButton::clicked, this, [this] {
    if (FPresenter) FPresenter->NewArrayClicked();
    Refresh();
  });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    // The dialog does not close by itself. It closes only when the presenter sets a modal result;
    // otherwise it stays open.
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSendBinaryForm::Refresh() {
  if (!FPresenter) return;
  TSendBinaryPresenter& p = *FPresenter;
  // Set for the whole reload; each handler that writes into the presenter checks it.
  FLoading = true;
  setWindowTitle(ToQ(p.Caption()));
  FDevices->clear();
  for (const TComboItem& item : p.DeviceBox.Items) FDevices->addItem(ToQ(item.Text));
  FDevices->setCurrentIndex(p.DeviceBox.ItemIndex);
  FArrays->clear();
  for (const TComboItem& item : p.ArrayBox.Items) FArrays->addItem(ToQ(item.Text));
  FArrays->setCurrentIndex(p.ArrayBox.ItemIndex);
  FIntegerChoice->setVisible(p.IntegerChoiceVisible());
  FTwoByte->setChecked(!p.FourByte);
  FFourByte->setChecked(p.FourByte);
  FFloatLabel->setVisible(p.FloatLabelVisible());
  FPoints->clear();
  for (const TComboItem& item : p.PointsBox.Items) FPoints->addItem(ToQ(item.Text));
  FPoints->setCurrentIndex(p.PointsBox.ItemIndex);
  // Called after setCurrentIndex, which replaces the edit text with the item's text; this restores
  // typed text that is not in the list.
  FPoints->setEditText(ToQ(p.PointsBox.Text));
  FOk->setEnabled(p.OkEnabled());
  FLoading = false;
}

void TSendBinaryForm::FocusPoints() { FPoints->setFocus(); }

void TSendBinaryForm::Preview(TSendBinaryPresenter& presenter) {
  FPresenter = &presenter;
  Refresh();
  adjustSize();
}

void TSendBinaryForm::ShowModal(TSendBinaryPresenter& presenter) {
  Preview(presenter);
  FDevices->setFocus();
  // exec returns Rejected on Cancel, Escape or closing the window. CancelClicked runs only if the
  // presenter has no result yet. Clearing FPresenter afterwards makes later signals do nothing.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

} // namespace vork::gui
