/*
 * Shows the device scan dialog over TScanForDevicesPresenter. The user picks a board, and Search
 * starts a scan in the presenter. A 40 ms timer then polls its progress until Collect reports an
 * end, after which the found list is reloaded as check boxes. Tick states move from the list back
 * into the presenter's Found entries only in StoreChecks, just before Apply or OK. FMade sums the
 * counts returned by Apply and OK, and Execute returns it once the modal loop ends; the destructor
 * cancels any search still running.
 */
#include "ScanForDevicesForm.h"

#include "QtText.h"
#include "VORKForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vork::gui {

TScanForDevicesForm::TScanForDevicesForm(TVORKForm& form, TDeviceList& devices)
    : QDialog(&form), FPresenter(form.UI(), devices) {
  setObjectName("ScanForDevicesForm");
  setWindowTitle("Scan For Devices");
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("GPIB Boards", this), 0, 0);
  FBuses = new QListWidget(this);
  FBuses->setObjectName("BusList");
  layout->addWidget(FBuses, 1, 0);
  layout->addWidget(new QLabel("Devices Found", this), 0, 1);
  FFound = new QListWidget(this);
  FFound->setObjectName("FoundList");
  layout->addWidget(FFound, 1, 1);
  FProgress = new QProgressBar(this);
  FProgress->setObjectName("Progress");
  layout->addWidget(FProgress, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  FSearch = new QPushButton("Search", this);
  FSearch->setObjectName("Search");
  FCheckAll = new QPushButton("Check All", this);
  FCheckAll->setObjectName("CheckAll");
  FApply = new QPushButton("Apply", this);
  FApply->setObjectName("Apply");
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("OK");
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("Cancel");
  for (QPushButton* b : {FSearch, FCheckAll, FApply, FOk, FCancel}) {
    // Auto-default is turned off on all five buttons so that Enter goes to Search, the only
    // default button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  FSearch->setDefault(true);
  layout->addLayout(buttons, 3, 0, 1, 2);
  resize(620, 320);

  FPoll = new QTimer(this);
  FPoll->setInterval(40);
  connect(FPoll, &QTimer::timeout, this, [this] { Poll(); });
  // SelectedBus follows the list row, including -1 when the list is cleared.
  connect(FBuses, &QListWidget::currentRowChanged, this, [this](int row) { FPresenter.SelectedBus = row; });
  connect(FSearch, &QPushButton::clicked, this, [this] {
    FFound->clear();
    // The old results are cleared before the presenter decides; if Search refuses, the list stays
    // empty and no polling starts.
    if (!FPresenter.Search()) return;
    // The maximum is at least 1 because a 0..0 range makes the bar a busy indicator instead of
    // showing progress.
    FProgress->setRange(0, std::max(FPresenter.ProgressTotal(), 1));
    FProgress->setValue(0);
    FPoll->start();
    UpdateButtons();
  });
  connect(FCheckAll, &QPushButton::clicked, this, [this] {
    FPresenter.CheckAll();
    LoadFound();
  });
  connect(FApply, &QPushButton::clicked, this, [this] {
    StoreChecks();
    // Apply can be pressed more than once; each call's count is added to the total.
    FMade += FPresenter.Apply();
    LoadFound();
  });
  connect(FOk, &QPushButton::clicked, this, [this] {
    StoreChecks();
    FMade += FPresenter.Ok();
    accept();
  });
  connect(FCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Ends any search still running before the presenter is destroyed.
TScanForDevicesForm::~TScanForDevicesForm() { FPresenter.Cancel(); }

int TScanForDevicesForm::Execute() {
  // When Show refuses, the dialog never opens and 0 devices are reported.
  if (!FPresenter.Show()) return 0;
  // Reset so that the count covers only this Execute call.
  FMade = 0;
  FBuses->clear();
  for (const auto& bus : FPresenter.Buses()) FBuses->addItem(ToQ(bus.Text));
  // Selecting row 0 emits currentRowChanged, so SelectedBus starts at the first board.
  FBuses->setCurrentRow(0);
  // A 0..1 range at 0 shows an empty bar until a search sets the real total.
  FProgress->setRange(0, 1);
  FProgress->setValue(0);
  LoadFound();
  exec();
  return FMade;
}

void TScanForDevicesForm::reject() {
  // Cancel ends a search first; the next one closes the dialog.
  if (FPresenter.Busy()) {
    FPresenter.Cancel(); // keeps what was found so far
    FPoll->stop();
    // Fills the bar on a cancelled search, as Poll does when a search ends.
    FProgress->setValue(FProgress->maximum());
    LoadFound();
    return;
  }
  QDialog::reject();
}

void TScanForDevicesForm::Poll() {
  FProgress->setValue(FPresenter.Progress());
  // Collect returns false while the search is still going, and the timer keeps firing until it
  // returns true.
  if (!FPresenter.Collect()) return;
  FPoll->stop();
  FProgress->setValue(FProgress->maximum());
  LoadFound();
}

void TScanForDevicesForm::LoadFound() {
  FFound->clear();
  for (const auto& found : FPresenter.Found) {
    auto* item = new QListWidgetItem(ToQ(found.Text), FFound);
    // Items are made user-checkable so StoreChecks can read the user's ticks back.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(found.Checked ? Qt::Checked : Qt::Unchecked);
  }
  UpdateButtons();
}

void TScanForDevicesForm::StoreChecks() {
  // Only indices present in both the widget and Found are walked, so a size mismatch never indexes
  // past either.
  for (int i = 0; i < FFound->count() && i < static_cast<int>(FPresenter.Found.size()); ++i)
    FPresenter.Found[static_cast<std::size_t>(i)].Checked = FFound->item(i)->checkState() == Qt::Checked;
}

void TScanForDevicesForm::UpdateButtons() {
  const bool busy = FPresenter.Busy();
  FSearch->setEnabled(!busy);
  FBuses->setEnabled(!busy);
  FOk->setEnabled(!busy);
  // Apply and Check All take their state from the presenter; Search, the board list and OK depend
  // only on whether a search is busy.
  FApply->setEnabled(FPresenter.ApplyEnabled());
  FCheckAll->setEnabled(FPresenter.CheckAllEnabled());
}

} // namespace vork::gui
