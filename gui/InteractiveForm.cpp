/*
 * Shows the non-modal window for talking to a single device. Load copies the presenter's state
 * into the widgets and Store copies it back before each action. A Send starts an exchange, and the
 * window then turns busy: a 40 ms timer calls Collect until the exchange ends, and an
 * application-wide event filter keeps input away from every other window. Cancel, Escape, closing
 * and destruction all end a running exchange. ShowLog then redraws the whole two-column coloured
 * log from the presenter.
 */
#include "InteractiveForm.h"

#include "ChangeColorForm.h"
#include "DevicePanel.h"
#include "QtText.h"
#include "VORKForm.h"
#include "communication/Gpib.h"
#include "devices/Device.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// The log grid grows in steps of this many rows.
constexpr int kRowStep = 5;
constexpr const char* kLogFilter = "Text (*.txt) | *.txt";

// Unpacks a 0xRRGGBB value, so 0xFF8000 gives red 255, green 128 and blue 0.
QColor Colour(TRgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

} // namespace

TInteractiveForm::TInteractiveForm(TVORKForm& form, TDeviceList& devices)
    : QDialog(&form, Qt::Window | Qt::WindowStaysOnTopHint), FForm(&form),
      FPresenter(form.UI(), devices, [&form] { return form.Running(); }) {
  setObjectName("InteractiveForm");
  setWindowTitle("Interact with a device");
  setModal(false);
  auto* layout = new QVBoxLayout(this);

  auto* menus = new QMenuBar(this);
  QMenu* properties = menus->addMenu("Properties");
  FShowAll = properties->addAction("Show All Interactions");
  FShowAll->setObjectName("ShowAllInteractions");
  FShowAll->setCheckable(true);
  FShowAll->setChecked(true);
  // Toggling writes through immediately; Store also copies the check state before each Send.
  connect(FShowAll, &QAction::toggled, this, [this](bool on) { FPresenter.ShowAllInteractions = on; });
  connect(properties->addAction("Colors"), &QAction::triggered, this, [this] { ColorsClicked(); });
  layout->setMenuBar(menus);

  auto* deviceRow = new QHBoxLayout;
  deviceRow->addWidget(new QLabel("Device", this));
  FDevice = new QComboBox(this);
  FDevice->setObjectName("DeviceComboBox");
  FDevice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  deviceRow->addWidget(FDevice, 1);
  FEdit = new QPushButton("Edit", this);
  FEdit->setObjectName("Edit");
  deviceRow->addWidget(FEdit);
  layout->addLayout(deviceRow);

  FPages = new QTabWidget(this);
  FPages->setObjectName("Pages");
  auto* devicePage = new QWidget(FPages);
  auto* grid = new QGridLayout(devicePage);
  FSend = new QCheckBox("Send", devicePage);
  FSend->setObjectName("SendCheck");
  FText = new QLineEdit(devicePage);
  FText->setObjectName("SendText");
  FRead = new QCheckBox("Read", devicePage);
  FRead->setObjectName("ReadCheck");
  FCount = new QLineEdit(devicePage);
  FCount->setObjectName("ByteCount");
  grid->addWidget(FSend, 0, 0);
  grid->addWidget(FText, 0, 1, 1, 2);
  grid->addWidget(FRead, 1, 0);
  grid->addWidget(new QLabel("Number of Bytes", devicePage), 1, 1);
  grid->addWidget(FCount, 1, 2);
  FPages->addTab(devicePage, "Device");
  auto* gpibPage = new QWidget(FPages);
  auto* bus = new QHBoxLayout(gpibPage);
  const char* names[] = {"REN", "GTL", "DCL", "IFC", "LLO"};
  for (int i = 0; i < 5; ++i) {
    FBus[i] = new QCheckBox(names[i], gpibPage);
    FBus[i]->setObjectName(names[i]);
    bus->addWidget(FBus[i]);
  }
  FPages->addTab(gpibPage, "GPIB");
  layout->addWidget(FPages);

  auto* buttons = new QHBoxLayout;
  FSendButton = new QPushButton("Send", this);
  FSendButton->setObjectName("Send");
  FSendButton->setDefault(true);
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("Cancel");
  FSaveLog = new QPushButton("Save Log", this);
  FSaveLog->setObjectName("SaveLog");
  FDone = new QPushButton("Done", this);
  FDone->setObjectName("Done");
  for (QPushButton* b : {FSendButton, FCancel, FSaveLog, FDone}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  // The default is set again after the loop has turned off auto-default on all four buttons.
  FSendButton->setDefault(true);
  layout->addLayout(buttons);

  FLog = new QTableWidget(kRowStep, 2, this);
  FLog->setObjectName("LogGrid");
  FLog->setHorizontalHeaderLabels({"Action", "Result"});
  FLog->verticalHeader()->hide();
  FLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FLog->setSelectionMode(QAbstractItemView::NoSelection);
  FLog->horizontalHeader()->setStretchLastSection(true);
  FLog->setColumnWidth(0, 140);
  layout->addWidget(FLog, 1);
  resize(560, 420);

  FPoll = new QTimer(this);
  FPoll->setInterval(40);
  connect(FPoll, &QTimer::timeout, this, [this] { Poll(); });
  // Stores the fields into the device being left before switching, so its entries are kept.
  // FLoading suppresses this while Load refills the list.
  connect(FDevice, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FLoading) return;
    Store();
    FPresenter.Select(index);
    Load();
  });
  connect(FSend, &QCheckBox::toggled, this, [this](bool on) { FText->setEnabled(on); });
  connect(FRead, &QCheckBox::toggled, this, [this](bool on) { FCount->setEnabled(on); });
  connect(FSendButton, &QPushButton::clicked, this, [this] { SendClicked(); });
  connect(FCancel, &QPushButton::clicked, this, [this] { CancelExchange(); });
  // After the device has been edited, the presenter refreshes its copy and the widgets are
  // reloaded to match.
  connect(FEdit, &QPushButton::clicked, this, [this] {
    if (TDevice* d = FPresenter.Current()) {
      FForm->Devices()->EditDevice(*d);
      FPresenter.RefreshCurrent();
      Load();
    }
  });
  connect(FSaveLog, &QPushButton::clicked, this, [this] { SaveLogClicked(); });
  connect(FDone, &QPushButton::clicked, this, [this] { close(); });
}

TInteractiveForm::~TInteractiveForm() {
  // The filter and the exchange may still be active if the window is destroyed while busy.
  qApp->removeEventFilter(this);
  FPresenter.Cancel();
}

void TInteractiveForm::Interact(TDevice* device) {
  // While busy, a second request only brings the window to the front and leaves the exchange
  // alone.
  if (Busy()) {
    raise();
    return;
  }
  if (!FPresenter.Open(device)) return;
  // Opened from a modal window (the debugger), it must take input above that window; from
  // the main window it stays beside it. The modality can change only while hidden.
  QWidget* modal = QApplication::activeModalWidget();
  const Qt::WindowModality modality = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
  if (windowModality() != modality) {
    hide();
    setWindowModality(modality);
  }
  FShowAll->setChecked(true);
  // Each opening starts a fresh log of kRowStep empty rows.
  FLog->clearContents();
  FLog->setRowCount(kRowStep);
  FLog->setColumnWidth(0, 140);
  Load();
  SetBusy(false);
  show();
  raise();
  activateWindow();
  FText->setFocus();
}

void TInteractiveForm::DevicesChanged() {
  // Nothing is refreshed while hidden or during an exchange. When Reload fails (no device is left)
  // the window closes.
  if (!isVisible() || Busy()) return;
  if (!FPresenter.Reload()) {
    close();
    return;
  }
  Load();
}

void TInteractiveForm::Load() {
  FLoading = true;
  FDevice->clear();
  for (const std::string& name : FPresenter.DeviceNames()) FDevice->addItem(ToQ(name));
  FDevice->setCurrentIndex(FPresenter.Selected());
  FSend->setChecked(FPresenter.SendChecked);
  FText->setText(ToQ(FPresenter.SendText));
  FText->setEnabled(FPresenter.SendChecked);
  FRead->setChecked(FPresenter.ReadChecked);
  FCount->setText(ToQ(FPresenter.ByteCount));
  FCount->setEnabled(FPresenter.ReadChecked);
  // Bit i of GpibFlags matches checkbox i in the order REN, GTL, DCL, IFC, LLO, so flags 5 (binary
  // 101) checks REN and DCL.
  for (int i = 0; i < 5; ++i) FBus[i]->setChecked((FPresenter.GpibFlags & (1 << i)) != 0);
  const bool gpib = FPresenter.GpibPageEnabled();
  FPages->setTabEnabled(1, gpib);
  // When the GPIB page is disabled, the view falls back to the Device page so that no disabled tab
  // stays showing.
  if (!gpib) FPages->setCurrentIndex(0);
  FLoading = false;
}

void TInteractiveForm::Store() {
  FPresenter.SendChecked = FSend->isChecked();
  FPresenter.SendText = FromQ(FText->text());
  FPresenter.ReadChecked = FRead->isChecked();
  FPresenter.ByteCount = FromQ(FCount->text());
  // GpibPage is reported only when the GPIB tab is both shown and enabled.
  FPresenter.GpibPage = FPages->currentIndex() == 1 && FPresenter.GpibPageEnabled();
  int flags = 0;
  for (int i = 0; i < 5; ++i)
    if (FBus[i]->isChecked()) flags |= 1 << i;
  FPresenter.GpibFlags = flags;
  FPresenter.ShowAllInteractions = FShowAll->isChecked();
}

void TInteractiveForm::SendClicked() {
  if (Busy()) return;
  Store();
  TInteractivePresenter::TField focus = TInteractivePresenter::fNone;
  // On refusal, the presenter names the field at fault and focus moves there. Busy mode starts
  // only when Send succeeds.
  if (!FPresenter.Send(focus)) {
    if (focus == TInteractivePresenter::fText) FText->setFocus();
    if (focus == TInteractivePresenter::fCount) FCount->setFocus();
    return;
  }
  SetBusy(true);
}

void TInteractiveForm::Poll() {
  // Collect returns false while the exchange is still running, and the timer then simply fires
  // again.
  if (!FPresenter.Collect()) return;
  SetBusy(false);
  ShowLog();
}

void TInteractiveForm::SetBusy(bool busy) {
  FSendButton->setEnabled(!busy);
  FCancel->setEnabled(busy);
  FDevice->setEnabled(!busy);
  FEdit->setEnabled(!busy);
  FDone->setEnabled(!busy);
  FSaveLog->setEnabled(!busy);
  // The event filter and the polling timer are installed and removed together with the busy state.
  if (busy) {
    qApp->installEventFilter(this);
    FPoll->start();
  } else {
    qApp->removeEventFilter(this);
    FPoll->stop();
  }
}

void TInteractiveForm::ShowLog() {
  const int rows = FPresenter.RowCount();
  // Grows to the next step above the row count: 5 rows in a 5-row grid become 10, and 12 rows
  // become 15. The grid never shrinks here.
  if (rows >= FLog->rowCount()) FLog->setRowCount((rows / kRowStep + 1) * kRowStep);
  for (int r = 0; r < rows; ++r) {
    const TColorString* lists[] = {&FPresenter.Actions(), &FPresenter.Results()};
    for (int c = 0; c < 2; ++c) {
      TRgb fore = 0, back = 0;
      const std::string text = lists[c]->Get(r, fore, back);
      // Each call rebuilds every cell, so a change of colours repaints the whole log.
      auto* item = new QTableWidgetItem(ToQ(TInteractivePresenter::Visible(text)));
      item->setForeground(Colour(fore));
      item->setBackground(Colour(back));
      FLog->setItem(r, c, item);
    }
  }
  if (rows > 0) {
    FLog->scrollToItem(FLog->item(rows - 1, 0));
    // Widens the Result column to fit the newest result plus 10 pixels. It only ever grows.
    const int wanted = FLog->fontMetrics().horizontalAdvance(FLog->item(rows - 1, 1)->text()) + 10;
    if (FLog->columnWidth(1) < wanted) FLog->setColumnWidth(1, wanted);
  }
}

void TInteractiveForm::SaveLogClicked() {
  std::string path;
  // A cancelled file question leaves the log unsaved.
  if (!FForm->AskSaveFileName(kLogFilter, "txt", "Interactions", "", path)) return;
  FPresenter.SaveLog(path);
}

void TInteractiveForm::ColorsClicked() {
  TInteractiveChangeColorForm dialog(this);
  // The dialog edits a copy, and the colours return to the presenter only on acceptance.
  dialog.Colors().CopyIn(FPresenter.Colors().CopyOut());
  if (dialog.Execute() != QDialog::Accepted) return;
  FPresenter.Colors().CopyIn(dialog.Colors().CopyOut());
  ShowLog();
}

bool TInteractiveForm::eventFilter(QObject* watched, QEvent* event) {
  // While an exchange runs only this window takes input (Cancel above all).
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride:
  case QEvent::Wheel:
  case QEvent::ContextMenu: {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input to a widget outside this window, or to any object that is not a widget, is swallowed.
    // Events inside this window go on as usual.
    if (!widget || widget->window() != this) return true;
    break;
  }
  default: break;
  }
  return QDialog::eventFilter(watched, event);
}

void TInteractiveForm::CancelExchange() {
  if (!Busy()) return;
  // Does nothing when idle, so closing or destroying an idle window leaves the presenter alone.
  FPresenter.Cancel(); // logs the exchange's rows
  SetBusy(false);
  ShowLog();
}

// A running exchange is cancelled before the window closes.
void TInteractiveForm::closeEvent(QCloseEvent* event) {
  CancelExchange();
  QDialog::closeEvent(event);
}

void TInteractiveForm::reject() {
  if (Busy()) {
    CancelExchange();
    return;
  }
  QDialog::reject();
}

} // namespace vork::gui
