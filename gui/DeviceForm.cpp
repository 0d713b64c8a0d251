/*
 * Shows TDeviceFormPresenter as a fixed-size Qt dialog. Build makes every widget once. BuildTree
 * lists the presenter's communication tree, and each child item carries a pointer to its holder.
 * Push copies the presenter's fields into the widgets and Pull copies them back. Each user action
 * runs Pull, then a presenter call, then Push, so the presenter holds the latest edits before it
 * decides anything. FPushing marks programmatic updates so that the signals they raise are
 * ignored, and Push calls ShowCaptions once at its end instead.
 */
#include "DeviceForm.h"

#include "QtText.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace vork::gui {

namespace {
// Eighteen captions, indexed by the NI slider's positions 0 to 17.
const char* const kNiCaptions[] = {"No timeout", "10 microseconds", "30 microseconds", "100 microseconds",
                                   "300 microseconds", "1 ms", "3 ms", "10 ms", "30 ms", "100 ms", "300 ms",
                                   "1 s", "3 s", "10 s", "30 s", "100 s", "300 s", "1000 s"};
const char* const kHandshakes[] = {"None", "XOn/XOff", "RTS", "DTR", "CTS", "DSR"};
} // namespace

// A code outside 0..17 gives an empty caption instead of an index past the table.
QString NiSliderCaption(int code) { return code >= 0 && code <= 17 ? QString::fromLatin1(kNiCaptions[code]) : QString(); }

TDeviceForm::TDeviceForm(TDeviceList& list, QWidget* parent) : QDialog(parent), FPresenter(list) {
  setObjectName("DeviceForm");
  setWindowTitle(ToQ(FPresenter.Caption()));
  Build();
}

void TDeviceForm::Build() {
  auto* outer = new QVBoxLayout(this);
  auto* menuBar = new QMenuBar(this);
  // Does nothing unless the owner has set ChangeGpibSettings. Pull comes first so that unsaved
  // edits survive the rebuild and the Push that follow.
  FGpibSettings = menuBar->addMenu("GPIB Settings")->addAction("Change Settings", this, [this] {
    if (!ChangeGpibSettings) return;
    Pull();
    ChangeGpibSettings();
    // The addresses may have gone with their boards.
    FPresenter.Holder = nullptr;
    BuildTree();
    Push();
  });
  outer->setMenuBar(menuBar);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  FTree = new QTreeWidget(this);
  FTree->setObjectName("CommunicationTree");
  FTree->setHeaderHidden(true);
  FTree->setMinimumWidth(230);
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { TreeSelected(item); });
  top->addWidget(FTree);

  auto* right = new QVBoxLayout;
  top->addLayout(right);
  auto* form = new QFormLayout;
  FName = new QLineEdit(this);
  FName->setObjectName("DeviceName");
  form->addRow("Device Name", FName);
  auto* iconRow = new QHBoxLayout;
  FIcon = new QLabel(this);
  FIcon->setFixedSize(36, 36);
  FIcon->setFrameShape(QFrame::Box);
  FChangeIcon = new QPushButton("Change Icon", this);
  FChangeIcon->setObjectName("ChangeIcon");
  connect(FChangeIcon, &QPushButton::clicked, this, [this] { ChangeIcon(); });
  iconRow->addWidget(FIcon);
  iconRow->addWidget(FChangeIcon);
  iconRow->addStretch();
  form->addRow("Icon", iconRow);
  FAddress = new QLabel(this);
  FAddress->setObjectName("AddressLabel");
  form->addRow("Address", FAddress);
  right->addLayout(form);

  FTabs = new QTabWidget(this);
  right->addWidget(FTabs);
  // Time Out: one page for own boards, serial ports and sockets, one for National boards.
  FTimeStack = new QStackedWidget(this);
  auto* plain = new QWidget;
  auto* pl = new QVBoxLayout(plain);
  auto* group = new QGroupBox("Time Out", plain);
  auto* gl = new QHBoxLayout(group);
  FTimeDisable = new QRadioButton("Disable", group);
  FTimeEnable = new QRadioButton("Enable", group);
  gl->addWidget(FTimeDisable);
  gl->addWidget(FTimeEnable);
  pl->addWidget(group);
  FTimeBar = new QScrollBar(Qt::Horizontal, plain);
  FTimeBar->setObjectName("TimeOutBar");
  // The bar's value is combined with the unit combo, so a value of 250 with "seconds" selected is
  // labelled "Timeout 250 seconds".
  FTimeBar->setRange(1, 1000);
  FTimeUnit = new QComboBox(plain);
  FTimeUnit->addItems({"milliseconds", "seconds"});
  FTimeLabel = new QLabel(plain);
  FTimeLabel->setObjectName("TimeOutLabel");
  pl->addWidget(FTimeBar);
  pl->addWidget(FTimeUnit);
  pl->addWidget(FTimeLabel);
  pl->addStretch();
  FTimeStack->addWidget(plain);
  auto* ni = new QWidget;
  auto* nl = new QVBoxLayout(ni);
  FNiSlider = new QSlider(Qt::Horizontal, ni);
  // Positions 0..17 match kNiCaptions one to one.
  FNiSlider->setRange(0, 17);
  FNiLabel = new QLabel(ni);
  nl->addWidget(FNiSlider);
  nl->addWidget(FNiLabel);
  nl->addStretch();
  FTimeStack->addWidget(ni);
  FTabs->addTab(FTimeStack, "Time Out");
  // Toggling either radio changes whether the bar and the unit are enabled, so both refresh the
  // captions.
  for (QObject* w : {static_cast<QObject*>(FTimeDisable), static_cast<QObject*>(FTimeEnable)})
    connect(static_cast<QRadioButton*>(w), &QRadioButton::toggled, this, [this] { ShowCaptions(); });
  connect(FTimeBar, &QScrollBar::valueChanged, this, [this] { ShowCaptions(); });
  connect(FTimeUnit, &QComboBox::currentIndexChanged, this, [this] { ShowCaptions(); });
  connect(FNiSlider, &QSlider::valueChanged, this, [this] { ShowCaptions(); });

  auto* additional = new QWidget;
  auto* al = new QFormLayout(additional);
  FEOI = new QCheckBox("Enable EOI?", additional);
  al->addRow(FEOI);
  const char* termLabels[] = {"First character to append to send", "Second character to append to send",
                              "First character to end read", "Second character to end read"};
  for (int i = 0; i < 4; ++i) {
    FTerms[i] = new QComboBox(additional);
    FTerms[i]->setObjectName(QString("Terminator%1").arg(i + 1));
    al->addRow(termLabels[i], FTerms[i]);
  }
  // Only the first read terminator affects the captions, because it decides whether the second can
  // be chosen.
  connect(FTerms[2], &QComboBox::currentIndexChanged, this, [this] { ShowCaptions(); });
  auto* view = new QHBoxLayout;
  FDecimal = new QRadioButton("Decimal", additional);
  FHex = new QRadioButton("Hexidecimal", additional);
  view->addWidget(FDecimal);
  view->addWidget(FHex);
  al->addRow("View As", view);
  // Pull stores ViewHex and the selected terminator indices. Push then refills the four lists from
  // TerminatorCaptions and reselects those indices. The guard matters because Push's own
  // setChecked on FHex emits toggled.
  connect(FHex, &QRadioButton::toggled, this, [this] {
    if (FPushing) return;
    Pull();
    Push();
  });
  FTabs->addTab(additional, "Additional");

  // The serial and socket tabs are created here but are added to FTabs only by Push, and only when
  // the address needs them.
  FSerialTab = new QWidget;
  auto* sl = new QFormLayout(FSerialTab);
  FBaud = new QLineEdit(FSerialTab);
  FBaud->setObjectName("BaudRate");
  sl->addRow("Baud Rate", FBaud);
  FStopBits = new QComboBox(FSerialTab);
  FStopBits->addItems({"1", "2"});
  sl->addRow("Stop Bits", FStopBits);
  FParity = new QComboBox(FSerialTab);
  FParity->addItems({"No Parity", "Odd", "Even", "Space", "Mark"});
  sl->addRow("Parity", FParity);
  FInHand = new QComboBox(FSerialTab);
  FOutHand = new QComboBox(FSerialTab);
  for (const char* h : kHandshakes) {
    FInHand->addItem(h);
    FOutHand->addItem(h);
  }
  sl->addRow("Hand Shaking: Receiver", FInHand);
  sl->addRow("Hand Shaking: Transmitter", FOutHand);
  FSocketTab = new QWidget;
  auto* tl = new QFormLayout(FSocketTab);
  FHost = new QLineEdit(FSocketTab);
  FHost->setObjectName("SocketHost");
  FPort = new QLineEdit(FSocketTab);
  FPort->setObjectName("SocketPort");
  tl->addRow("Host", FHost);
  tl->addRow("Port", FPort);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  FAdd = new QPushButton("Add", this);
  FAdd->setObjectName("AddButton");
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OkButton");
  FOk->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelButton");
  buttons->addWidget(FAdd);
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  right->addLayout(buttons);
  connect(FAdd, &QPushButton::clicked, this, [this] { AddClicked(); });
  connect(FOk, &QPushButton::clicked, this, [this] { OkClicked(); });
  // The presenter is told about the cancel before the dialog closes.
  connect(cancel, &QPushButton::clicked, this, [this] {
    FPresenter.CancelClicked();
    reject();
  });
  setFixedSize(680, 430);
}

void TDeviceForm::BuildTree() {
  // clear() and setCurrentItem both emit currentItemChanged. FPushing keeps TreeSelected from
  // treating that as the user's choice.
  FPushing = true;
  FTree->clear();
  QTreeWidgetItem* current = nullptr;
  // Roots are bold headers that carry no data. Only the children store their holder pointer for
  // TreeSelected.
  for (auto& root : FPresenter.List().Tree().Roots()) {
    auto* r = new QTreeWidgetItem(FTree, {ToQ(root->Text())});
    QFont bold = r->font(0);
    bold.setBold(true);
    r->setFont(0, bold);
    r->setBackground(0, palette().button());
    for (auto& c : root->Children) {
      auto* item = new QTreeWidgetItem(r, {ToQ(c->Text())});
      item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(c.get()));
      // The item whose holder is the presenter's Holder becomes current again. When Holder is
      // null, no item is selected.
      if (c.get() == FPresenter.Holder) current = item;
    }
    r->setExpanded(true);
  }
  if (current) FTree->setCurrentItem(current);
  FPushing = false;
}

void TDeviceForm::Push() {
  FPushing = true;
  TDeviceFormPresenter& p = FPresenter;
  FName->setText(ToQ(p.DeviceName));
  // An empty Icon shows the text "Default" in place of a picture.
  if (p.Icon.empty()) {
    FIcon->setPixmap(QPixmap());
    FIcon->setAlignment(Qt::AlignCenter);
    FIcon->setText("Default");
  } else {
    QImage image;
    // If the bytes do not load, the image stays null and the label shows an empty pixmap.
    image.loadFromData(p.Icon.data(), static_cast<int>(p.Icon.size()));
    FIcon->setPixmap(QPixmap::fromImage(image).scaled(32, 32, Qt::KeepAspectRatio));
  }
  FAddress->setText(ToQ(p.AddressText()));
  // Page 1 holds the NI slider for National boards, and page 0 holds the plain time-out for
  // everything else.
  FTimeStack->setCurrentIndex(p.IsNational() ? 1 : 0);
  FTimeEnable->setChecked(p.TimeOutEnabled);
  FTimeDisable->setChecked(!p.TimeOutEnabled);
  FTimeBar->setValue(p.TimeOutPosition);
  FTimeUnit->setCurrentIndex(p.TimeOutUnit);
  FNiSlider->setValue(p.NiTimeoutCode);
  // EOI can be edited while no holder is chosen or on GPIB, but it shows as checked only on GPIB.
  FEOI->setEnabled(!p.Holder || p.IsGpib());
  FEOI->setChecked(p.IsGpib() && p.EOI);
  const QStringList captions = [&] {
    QStringList out;
    for (const std::string& c : p.TerminatorCaptions()) out << ToQ(c);
    return out;
  }();
  // The order matches FTerms[0..3] and the row labels made in Build.
  const int terms[] = {p.SendTerm1, p.SendTerm2, p.ReadTerm1, p.ReadTerm2};
  for (int i = 0; i < 4; ++i) {
    FTerms[i]->clear();
    FTerms[i]->addItems(captions);
    FTerms[i]->setCurrentIndex(terms[i]);
    FTerms[i]->setEnabled(p.CanChange());
  }
  FHex->setChecked(p.ViewHex);
  FDecimal->setChecked(!p.ViewHex);
  FBaud->setText(ToQ(p.BaudRate));
  FStopBits->setCurrentIndex(p.StopBits == 2 ? 1 : 0);
  FParity->setCurrentIndex(p.Parity);
  FInHand->setCurrentIndex(p.InHand);
  FOutHand->setCurrentIndex(p.OutHand);
  FHost->setText(ToQ(p.Host));
  FPort->setText(ToQ(p.Port));
  // The serial tab only for serial addresses; the socket's host and port only for sockets.
  for (auto [tab, shown, title] : {std::tuple{FSerialTab, p.IsSerial(), "RS232"}, std::tuple{FSocketTab, p.IsSocket(), "TCP Socket"}}) {
    const int at = FTabs->indexOf(tab);
    if (shown && at < 0) FTabs->addTab(tab, title);
    if (!shown && at >= 0) FTabs->removeTab(at);
  }
  // The Add button appears only in add mode.
  FAdd->setVisible(p.Mode() == TDeviceFormPresenter::dmAdd);
  FAdd->setEnabled(p.CanChange());
  FOk->setEnabled(p.CanChange());
  FChangeIcon->setEnabled(p.CanChange());
  FGpibSettings->setEnabled(p.CanChangeGpibSettings());
  FPushing = false;
  // ShowCaptions runs after FPushing is cleared, so the enable states and labels follow the values
  // just pushed.
  ShowCaptions();
}

void TDeviceForm::Pull() {
  TDeviceFormPresenter& p = FPresenter;
  p.DeviceName = FromQ(FName->text());
  p.TimeOutEnabled = FTimeEnable->isChecked();
  p.TimeOutPosition = FTimeBar->value();
  // Combo index 1 means seconds and any other index means milliseconds.
  p.TimeOutUnit = FTimeUnit->currentIndex() == 1 ? TDeviceFormPresenter::tuSeconds : TDeviceFormPresenter::tuMilliseconds;
  p.NiTimeoutCode = FNiSlider->value();
  p.EOI = FEOI->isChecked();
  // max(0, …) turns -1, meaning no selection, into index 0.
  p.SendTerm1 = std::max(0, FTerms[0]->currentIndex());
  p.SendTerm2 = std::max(0, FTerms[1]->currentIndex());
  // The first read terminator goes through the presenter's setter. The second is taken from the
  // widget only when the presenter allows one; otherwise the presenter keeps its own value.
  p.SetReadTerm1(std::max(0, FTerms[2]->currentIndex()));
  if (p.SecondReadTermEnabled()) p.ReadTerm2 = std::max(0, FTerms[3]->currentIndex());
  p.ViewHex = FHex->isChecked();
  p.BaudRate = FromQ(FBaud->text().trimmed());
  // Index 1 means 2 stop bits and anything else means 1, the reverse of Push's mapping.
  p.StopBits = FStopBits->currentIndex() == 1 ? 2 : 1;
  p.Parity = FParity->currentIndex();
  p.InHand = FInHand->currentIndex();
  p.OutHand = FOutHand->currentIndex();
  p.Host = FromQ(FHost->text().trimmed());
  p.Port = FromQ(FPort->text().trimmed());
}

void TDeviceForm::ShowCaptions() {
  // Push calls this itself at its end, so it is skipped while widgets are being filled.
  if (FPushing) return;
  FTimeBar->setEnabled(FTimeEnable->isChecked());
  FTimeUnit->setEnabled(FTimeEnable->isChecked());
  FTimeLabel->setText(FTimeEnable->isChecked()
                          ? QString("Timeout %1 %2").arg(FTimeBar->value()).arg(FTimeUnit->currentText())
                          : QString("Timeout disabled"));
  FNiLabel->setText(NiSliderCaption(FNiSlider->value()));
  // The second read terminator only after a first one; else None.
  const bool second = FTerms[2]->currentIndex() > 0;
  FTerms[3]->setEnabled(second && FPresenter.CanChange());
  if (!second) FTerms[3]->setCurrentIndex(0);
}

void TDeviceForm::TreeSelected(QTreeWidgetItem* item) {
  if (FPushing || !item) return;
  // Header items have no data, so the holder is null and selecting a header is ignored.
  auto* holder = static_cast<THolderDevice*>(item->data(0, Qt::UserRole).value<void*>());
  if (!holder) return;
  // Edits are pulled before ChooseHolder, so the name and other fields carry over to the new
  // holder.
  Pull();
  FPresenter.ChooseHolder(holder);
  Push();
}

void TDeviceForm::Preview() {
  BuildTree();
  Push();
}

void TDeviceForm::AddClicked() {
  Pull();
  // The tree is rebuilt whether or not the add succeeded, so it always follows the presenter's
  // current holders.
  if (FPresenter.AddClicked()) Push();
  BuildTree();
}

void TDeviceForm::OkClicked() {
  Pull();
  // When the presenter refuses, the dialog stays open with the user's values.
  if (FPresenter.OkClicked()) accept();
}

void TDeviceForm::ChangeIcon() {
  // AskIconFile, when set, replaces the file dialog.
  const QString file = AskIconFile ? AskIconFile()
                                   : QFileDialog::getOpenFileName(this, "Device Icon", QString(), "Icons (*.ico)");
  if (file.isEmpty()) return;
  QImage image(file);
  // A cancelled or unreadable file leaves the icon unchanged. A readable one is stored as PNG
  // bytes within 32x32, so a 64x48 image becomes 32x24.
  if (image.isNull()) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG");
  // Pull before changing the icon so that the following Push does not lose unsaved edits.
  Pull();
  FPresenter.Icon.assign(png.begin(), png.end());
  Push();
}

// Returns QDialog's exec result, Accepted or Rejected.
int TDeviceForm::ShowAdd() {
  FPresenter.ShowAdd();
  BuildTree();
  Push();
  return exec();
}

int TDeviceForm::ShowEdit(TDevice& device) {
  FPresenter.ShowEdit(device);
  BuildTree();
  Push();
  const int result = exec();
  // Hide runs after the dialog closes, whatever the result.
  FPresenter.Hide();
  return result;
}

} // namespace vork::gui
