/*
 * Lays out the Read dialog and keeps its widgets and a TReadPresenter in step. Load copies the
 * presenter's fields into the widgets and takes each panel's visibility from the presenter. Store
 * copies the free-text fields back, and the handlers call it before any presenter call that may
 * change the panel. FLoading mutes the handlers while Load sets widgets. FPresenter is attached by
 * ShowModal or Preview and cleared when ShowModal returns, so signals that arrive with no
 * presenter are dropped.
 */
#include "ReadScriptForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

void LoadCombo(QComboBox* box, const TComboBoxModel& model) {
  // Blocks the box's signals while it is refilled, so clear and setCurrentIndex never reach the
  // presenter as a user's choice, even when called outside Load.
  const QSignalBlocker block(box);
  box->clear();
  for (const TComboItem& item : model.Items) box->addItem(ToQ(item.Text));
  // An ItemIndex of -1 leaves no item selected.
  box->setCurrentIndex(model.ItemIndex);
  // Only an editable box, here the Points box, carries free text, which may match no item.
  if (box->isEditable()) box->setEditText(ToQ(model.Text));
}

} // namespace

TReadScriptForm::TReadScriptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ReadScriptForm");
  FDevice = new QComboBox(this);
  FDevice->setObjectName("DeviceBox");
  FDevice->setMinimumWidth(240);
  FVariable = new QComboBox(this);
  FVariable->setObjectName("VariableBox");
  FSingle = new QRadioButton("Single or", this);
  FSingle->setObjectName("SingleButton");
  FArray = new QRadioButton("Array variable", this);
  FArray->setObjectName("ArrayButton");
  FAdd = new QPushButton("Add", this);
  FAdd->setObjectName("AddButton");

  FProperties = new QGroupBox("Read Properties", this);
  FProperties->setObjectName("ReadProperties");
  FAscii = new QRadioButton("ASCII", FProperties);
  FAscii->setObjectName("AsciiButton");
  FBinary = new QRadioButton("Binary", FProperties);
  FBinary->setObjectName("BinaryButton");
  FStoreCount = new QCheckBox("Store the number of bytes read?", FProperties);
  FStoreCount->setObjectName("StoreByteCount");
  FCountBox = new QComboBox(FProperties);
  FCountBox->setObjectName("ByteCountBox");
  FNewCount = new QPushButton("New", FProperties);
  FNewCount->setObjectName("NewByteCount");
  FPointsLabel = new QLabel("Number of Points", FProperties);
  FPoints = new QComboBox(FProperties);
  FPoints->setObjectName("PointsBox");
  // Editable, so a number of points can be typed as well as picked; Store reconciles the typed
  // text with the list.
  FPoints->setEditable(true);
  FNewPoints = new QPushButton("New", FProperties);
  FNewPoints->setObjectName("NewPoints");
  FBytes = new QLineEdit(FProperties);
  FBytes->setObjectName("BytesPerPoint");
  FOrder = new QGroupBox("Read bytes from", FProperties);
  FLeft = new QRadioButton("Left to Right", FOrder);
  FLeft->setObjectName("LeftToRight");
  FRight = new QRadioButton("Right to Left", FOrder);
  FRight->setObjectName("RightToLeft");
  FBlockHeader = new QCheckBox("Skip the #<n><length> block header", FOrder);
  FBlockHeader->setObjectName("BlockHeader");
  auto* orderLayout = new QVBoxLayout(FOrder);
  orderLayout->addWidget(FLeft);
  orderLayout->addWidget(FRight);
  orderLayout->addWidget(FBlockHeader);
  FDelimiterLabel = new QLabel("Delimiter", FProperties);
  FDelimiter = new QLineEdit(FProperties);
  FDelimiter->setObjectName("Delimiter");
  FDelimiter->setMaximumWidth(60);
  FClean = new QCheckBox("Change exponent symbol D to E?", FProperties);
  FClean->setObjectName("CleanString");
  FWhitespace = new QCheckBox("Consider whitespace a delimiter.", FProperties);
  FWhitespace->setObjectName("WhitespaceDelimiter");

  auto* readAs = new QHBoxLayout;
  readAs->addWidget(new QLabel("Read As", FProperties));
  readAs->addWidget(FAscii);
  readAs->addWidget(FBinary);
  readAs->addStretch();
  auto* props = new QGridLayout(FProperties);
  props->addLayout(readAs, 0, 0, 1, 3);
  props->addWidget(FStoreCount, 1, 0, 1, 3);
  props->addWidget(FCountBox, 2, 0, 1, 2);
  props->addWidget(FNewCount, 2, 2);
  props->addWidget(FPointsLabel, 3, 0);
  props->addWidget(FPoints, 3, 1);
  props->addWidget(FNewPoints, 3, 2);
  props->addWidget(new QLabel("Number of Bytes/Point", FProperties), 4, 0);
  props->addWidget(FBytes, 4, 1);
  props->addWidget(FOrder, 5, 0, 1, 3);
  props->addWidget(FDelimiterLabel, 6, 0);
  props->addWidget(FDelimiter, 6, 1);
  props->addWidget(FClean, 7, 0, 1, 3);
  props->addWidget(FWhitespace, 8, 0, 1, 3);

  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  auto* help = new QPushButton("Help", this);
  help->setObjectName("Help");
  BindHelp(this, help, 1);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel("Device", this), 0, 0);
  top->addWidget(FDevice, 0, 1, 1, 3);
  top->addWidget(new QLabel("Read Data Into Variable:", this), 1, 0);
  top->addWidget(FVariable, 1, 1, 1, 3);
  top->addWidget(FSingle, 2, 1);
  top->addWidget(FArray, 2, 2);
  top->addWidget(FAdd, 2, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FProperties);
  layout->addLayout(buttons);

  // Handlers act only while a presenter is attached and Load is not running; otherwise each
  // setChecked and setText in Load would echo back into the presenter.
  auto live = [this] { return FPresenter && !FLoading; };
  connect(FDevice, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, live](int i) {
    if (live()) FPresenter->DeviceBox.Select(i);
  });
  connect(FVariable, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, live](int i) {
    if (!live()) return;
    // Store runs first, so the typed bytes, delimiter and points reach the presenter before the
    // new variable can change the panel.
    Store();
    FPresenter->SelectVariable(i);
  });
  connect(FSingle, &QRadioButton::toggled, this, [this, live](bool on) {
    // Single and Array are the only radio buttons parented directly to the dialog, so they are
    // exclusive and Single's toggle alone sets SingleButton.
    if (live()) FPresenter->SingleButton = on;
  });
  connect(FAdd, &QPushButton::clicked, this, [this, live] {
    if (!live()) return;
    Store();
    FPresenter->AddVariableClicked();
  });
  connect(FBinary, &QRadioButton::toggled, this, [this, live](bool on) {
    if (!live()) return;
    Store();
    // Only Binary's toggle is watched, so choosing ASCII reaches the presenter as Binary turning
    // off.
    FPresenter->SetReadBinary(on);
  });
  connect(FStoreCount, &QCheckBox::toggled, this, [this, live](bool on) {
    if (!live()) return;
    FPresenter->StoreByteCount = on;
    // The count box and its New button show only while this is checked, so Load runs again to set
    // their visibility.
    Load();
  });
  connect(FCountBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, live](int i) {
    if (live()) FPresenter->ByteCountBox.Select(i);
  });
  connect(FNewCount, &QPushButton::clicked, this, [this, live] {
    if (!live()) return;
    Store();
    FPresenter->NewByteCountClicked();
  });
  connect(FNewPoints, &QPushButton::clicked, this, [this, live] {
    if (!live()) return;
    Store();
    FPresenter->NewPointsClicked();
  });
  connect(FLeft, &QRadioButton::toggled, this, [this, live](bool on) {
    // Right to Left is FLeft's exclusive partner inside FOrder, so FLeft's toggle alone sets
    // LeftToRight.
    if (live()) FPresenter->LeftToRight = on;
  });
  connect(FBlockHeader, &QCheckBox::toggled, this, [this, live](bool on) {
    if (live()) FPresenter->BlockHeader = on;
  });
  connect(FClean, &QCheckBox::toggled, this, [this, live](bool on) {
    if (live()) FPresenter->DoCleanString = on;
  });
  connect(FWhitespace, &QCheckBox::toggled, this, [this, live](bool on) {
    if (live()) FPresenter->WSDelimiter = on;
  });
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    Store();
    FPresenter->OkClicked();
    // The dialog closes only when OkClicked has set a modal result; while it stays mrNone, the
    // dialog remains open for correction.
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  // Cancel only rejects; ShowModal then tells the presenter.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TReadScriptForm::Store() {
  TReadPresenter& p = *FPresenter;
  p.BytesPerPoint = FromQ(FBytes->text());
  p.Delimiter = FromQ(FDelimiter->text());
  const QString points = FPoints->currentText();
  // Type passes the typed points text to the presenter's combo model, which sets the model's
  // ItemIndex.
  p.PointsBox.Type(FromQ(points));
  // When Type matched no item but its text equals the item the box itself has selected, the model
  // selects that item as well, so a picked entry is not treated as free text. For example, the box
  // at index 2 with item 2's text gives Select(2).
  if (p.PointsBox.ItemIndex < 0) {
    const int at = p.PointsBox.IndexOfText(p.PointsBox.Text);
    if (at >= 0 && FPoints->currentIndex() == at) p.PointsBox.Select(at);
  }
}

void TReadScriptForm::Load() {
  TReadPresenter& p = *FPresenter;
  // Set for the whole load and cleared only at its end, so the constructor's handlers ignore every
  // widget change made here.
  FLoading = true;
  setWindowTitle(ToQ(p.Caption()));
  LoadCombo(FDevice, p.DeviceBox);
  LoadCombo(FVariable, p.VariableBox);
  LoadCombo(FCountBox, p.ByteCountBox);
  LoadCombo(FPoints, p.PointsBox);
  FSingle->setChecked(p.SingleButton);
  // Both buttons of each pair are set explicitly, so the pair shows the presenter's state
  // whichever button was checked before.
  FArray->setChecked(!p.SingleButton);
  FAscii->setChecked(!p.ReadBinary);
  FBinary->setChecked(p.ReadBinary);
  FStoreCount->setChecked(p.StoreByteCount);
  FCountBox->setVisible(p.StoreByteCount);
  FNewCount->setVisible(p.StoreByteCount);
  FPointsLabel->setVisible(p.PointsVisible());
  FPoints->setVisible(p.PointsVisible());
  FNewPoints->setVisible(p.PointsVisible());
  FBytes->setText(ToQ(p.BytesPerPoint));
  FOrder->setVisible(p.ByteOrderVisible());
  FLeft->setChecked(p.LeftToRight);
  FRight->setChecked(!p.LeftToRight);
  FBlockHeader->setChecked(p.BlockHeader);
  FDelimiterLabel->setVisible(p.DelimiterVisible());
  FDelimiter->setVisible(p.DelimiterVisible());
  FDelimiter->setText(ToQ(p.Delimiter));
  FClean->setVisible(p.CleanVisible());
  FClean->setChecked(p.DoCleanString);
  FWhitespace->setVisible(p.WhitespaceVisible());
  FWhitespace->setChecked(p.WSDelimiter);
  FProperties->setVisible(p.PropertiesVisible());
  // One flag enables or disables all the action buttons and OK together; the combo boxes and text
  // fields stay enabled.
  const bool edits = p.EditsEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{FAdd, FSingle, FArray, FAscii, FBinary, FNewCount, FNewPoints, FOk})
    w->setEnabled(edits);
  FLoading = false;
}

void TReadScriptForm::Preview(TReadPresenter& presenter) {
  // The presenter stays attached after Preview, so widget changes still reach it as they would
  // during a modal run.
  FPresenter = &presenter;
  Load();
}

void TReadScriptForm::ShowModal(TReadPresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FVariable->setFocus();
  // Any close other than OK, such as Cancel, Escape or the close button, calls CancelClicked,
  // unless the presenter already holds a modal result.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  // Detached afterwards, so later signals find no presenter and do nothing.
  FPresenter = nullptr;
}

void TReadScriptForm::FocusVariables() { FVariable->setFocus(); }
void TReadScriptForm::FocusPoints() { FPoints->setFocus(); }
void TReadScriptForm::FocusBytes() { FBytes->setFocus(); }
void TReadScriptForm::FocusDelimiter() { FDelimiter->setFocus(); }

} // namespace vork::gui
