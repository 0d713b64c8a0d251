/*
 * A Qt dialog for a device's command list and the fields of one command, with the
 * TAddDeviceScriptsPresenter as the single source of state. Push copies the presenter into the
 * widgets and Pull copies the widgets back. Every user action runs Pull, then a presenter call,
 * then Push, so the presenter always works on what is on screen and the screen always shows what
 * it decided. FPushing stops the radio buttons' toggled signals, which fire while Push sets them,
 * from starting another round.
 */
#include "AddDeviceScriptsForm.h"

#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

namespace {
// Two radio buttons side by side in a row of their own.
QWidget* Pair(QRadioButton* a, QRadioButton* b, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* l = new QHBoxLayout(row);
  // Zero margins keep the pair lined up with the other fields of the form layout.
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(a);
  l->addWidget(b);
  l->addStretch();
  return row;
}
} // namespace

TAddDeviceScriptsForm::TAddDeviceScriptsForm(TExperimentHost& host, QWidget* parent) : QDialog(parent), FPresenter(host) {
  setObjectName("AddDeviceScriptsForm");
  setWindowTitle(ToQ(FPresenter.Caption()));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel("Command List", this));
  FList = new QListWidget(this);
  FList->setObjectName("CommandList");
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  left->addWidget(FList);
  top->addLayout(left, 1);
  // A double-click edits whichever row is current, which is the clicked one. Push then shows the
  // loaded entry.
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    FPresenter.EditEntry(FList->currentRow());
    Push();
  });
  connect(FList, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    QMenu menu(this);
    // The row is captured when the menu opens, so Edit and Delete act on that row even if the
    // selection changes while the menu is open.
    const int row = FList->currentRow();
    QAction* edit = menu.addAction("Edit", this, [this, row] {
      FPresenter.EditEntry(row);
      Push();
    });
    QAction* remove = menu.addAction("Delete", this, [this, row] {
      FPresenter.DeleteEntry(row);
      Push();
    });
    edit->setVisible(row >= 0);
    remove->setVisible(row >= 0);
    // With no row selected, no menu is shown at all.
    if (row >= 0) menu.exec(FList->viewport()->mapToGlobal(p));
  });

  auto* right = new QVBoxLayout;
  top->addLayout(right, 2);
  auto* form = new QFormLayout;
  FCommand = new QLineEdit(this);
  FCommand->setObjectName("CommandString");
  form->addRow("Command String", FCommand);
  FResponseNo = new QRadioButton("No", this);
  FResponseYes = new QRadioButton("Yes", this);
  form->addRow("Is Response?", Pair(FResponseNo, FResponseYes, this));
  FEndChars = new QCheckBox("Send ending characters/EOI?", this);
  form->addRow(FEndChars);
  right->addLayout(form);

  FResponse = new QGroupBox("Response", this);
  auto* rf = new QFormLayout(FResponse);
  FAscii = new QRadioButton("ASCII", FResponse);
  FBinary = new QRadioButton("Binary", FResponse);
  rf->addRow("Read As", Pair(FAscii, FBinary, FResponse));
  FInterpret = new QComboBox(FResponse);
  FInterpret->addItems({"String", "Integer", "Float"});
  // The combo index is stored as InterpretAs, so the order String, Integer, Float is the numbering
  // the presenter sees.
  rf->addRow("Intrepret As", FInterpret);
  FConstant = new QRadioButton("Constant", FResponse);
  FVariable = new QRadioButton("Variable", FResponse);
  rf->addRow("Number of Points to Read", Pair(FConstant, FVariable, FResponse));
  FSizeLabel = new QLabel(FResponse);
  FSize = new QLineEdit(FResponse);
  FSize->setObjectName("PointCount");
  rf->addRow(FSizeLabel, FSize);
  FBytes = new QLineEdit(FResponse);
  FBytes->setObjectName("BytesPerPoint");
  rf->addRow("Number of Bytes/Point", FBytes);
  FStoreCount = new QCheckBox("Store the number of bytes read?", FResponse);
  rf->addRow(FStoreCount);
  FDelimiter = new QLineEdit(FResponse);
  FDelimiter->setObjectName("Delimiter");
  // At most four characters can be typed as the delimiter.
  FDelimiter->setMaxLength(4);
  rf->addRow("Delimiter for reading an ASCII Array", FDelimiter);
  FLeftToRight = new QRadioButton("Read Left to Right", FResponse);
  FRightToLeft = new QRadioButton("Read Right to Left", FResponse);
  rf->addRow(Pair(FLeftToRight, FRightToLeft, FResponse));
  right->addWidget(FResponse);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  FAdd = new QPushButton("Add", this);
  FAdd->setObjectName("AddButton");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OkButton");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelButton");
  buttons->addWidget(FAdd);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  right->addLayout(buttons);
  connect(FAdd, &QPushButton::clicked, this, [this] {
    // Pull first so the presenter adds what is typed. Push runs only when AddClicked answers true,
    // so a refused entry stays in the fields as typed.
    Pull();
    if (FPresenter.AddClicked()) Push();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // The presenter is told before the dialog closes, and the dialog closes whatever the presenter
    // does.
    FPresenter.OkClicked();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    FPresenter.CancelClicked();
    reject();
  });
  // Only these six buttons react at once. The two direction buttons are read by Pull only when
  // another action happens.
  for (QRadioButton* r : {FResponseNo, FResponseYes, FConstant, FVariable, FAscii, FBinary})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // Skips changes made by Push, and the unchecking half of each pair, so each user choice is
      // handled once.
      if (FPushing || !on) return;
      Pull();
      // Answer type and point count change what other fields show, so the presenter decides and
      // Push redraws.
      if (r == FBinary || r == FAscii) FPresenter.SetBinary(r == FBinary);
      if (r == FConstant || r == FVariable) FPresenter.SetVariableCount(r == FVariable);
      Push();
    });
  resize(720, 420);
}

void TAddDeviceScriptsForm::ShowList() {
  FList->clear();
  for (const std::string& text : FPresenter.CommandList()) FList->addItem(ToQ(text));
}

void TAddDeviceScriptsForm::Push() {
  // While FPushing is set, each setChecked below is ignored by the toggled handler.
  FPushing = true;
  const TAddDeviceScriptsPresenter& p = FPresenter;
  ShowList();
  FCommand->setText(ToQ(p.Command));
  FResponseYes->setChecked(p.IsResponse);
  FResponseNo->setChecked(!p.IsResponse);
  FEndChars->setChecked(p.SendEndChars);
  // Commands that expect no answer show the end-character box; commands that expect an answer show
  // the Response group instead.
  FEndChars->setVisible(!p.IsResponse);
  FResponse->setVisible(p.IsResponse);
  FAscii->setChecked(!p.Binary);
  FBinary->setChecked(p.Binary);
  FInterpret->setCurrentIndex(p.InterpretAs);
  FConstant->setChecked(!p.VariableCount);
  FVariable->setChecked(p.VariableCount);
  FSizeLabel->setText(ToQ(p.SizeLabel()));
  FSize->setText(ToQ(p.Size));
  FBytes->setText(ToQ(p.BytesPerPoint));
  FStoreCount->setChecked(p.StoreByteCount);
  FDelimiter->setText(ToQ(p.Delimiter));
  // The delimiter applies only to ASCII reads, and the byte order only to binary ones.
  FDelimiter->setEnabled(!p.Binary);
  FLeftToRight->setChecked(p.LeftToRight);
  FRightToLeft->setChecked(!p.LeftToRight);
  FLeftToRight->setEnabled(p.Binary);
  FRightToLeft->setEnabled(p.Binary);
  FAdd->setText(ToQ(p.AddCaption()));
  FPushing = false;
}

void TAddDeviceScriptsForm::Pull() {
  TAddDeviceScriptsPresenter& p = FPresenter;
  p.Command = FromQ(FCommand->text());
  p.IsResponse = FResponseYes->isChecked();
  p.SendEndChars = FEndChars->isChecked();
  p.Binary = FBinary->isChecked();
  p.InterpretAs = FInterpret->currentIndex();
  p.VariableCount = FVariable->isChecked();
  // Point count and bytes per point lose surrounding spaces. The command and delimiter are kept
  // exactly as typed.
  p.Size = FromQ(FSize->text().trimmed());
  p.BytesPerPoint = FromQ(FBytes->text().trimmed());
  p.StoreByteCount = FStoreCount->isChecked();
  p.Delimiter = FromQ(FDelimiter->text());
  p.LeftToRight = FLeftToRight->isChecked();
}

int TAddDeviceScriptsForm::Execute(TCoreDevice& device) {
  // If Open refuses, the dialog is never shown and the result is Rejected.
  if (!FPresenter.Open(device)) return QDialog::Rejected;
  Push();
  return exec();
}

// Push only fills the widgets. Unlike Execute, nothing here opens the device or shows the dialog.
void TAddDeviceScriptsForm::Preview() { Push(); }

} // namespace vork::gui
