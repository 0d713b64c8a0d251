/*
 * Connects the main window's device view, actions and menu items to a TDeviceList that the panel
 * owns, and answers the list's placement questions about occupied addresses and reassignment. The
 * constructor creates the list and the device, command, interactive and scan dialogs. TakeOver
 * then finds the "DeviceView" tree and rewires the window's device actions to this panel. The
 * list's Changed callback redraws the view, whose top-level rows follow Devices() in order, and
 * Selected maps the current row back to a device by that index. Most commands check
 * FForm->Running() and do nothing, or disable their entries, during a run.
 */
#include "DevicePanel.h"

#include "AddDeviceScriptsForm.h"
#include "CommandEntries.h"
#include "DeviceForm.h"
#include "GpibSettingsForm.h"
#include "InteractiveForm.h"
#include "ScanForDevicesForm.h"
#include "PreferencesForm.h"
#include "QtText.h"
#include "VORKForm.h"
#include "communication/Communication.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceScript.h"
#include "devices/InsertDeviceScript.h"
#include "experiment/Experiment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace vork::gui {

namespace {

// These filters are passed with their extensions to the window's open and save file prompts.
constexpr const char* kDeviceFilter = "Device (*.dev) | *.dev";
constexpr const char* kConfigurationFilter = "Device Configuration(*.dcg) | *.dcg";

// The default device icon: an instrument front panel.
QIcon DefaultDeviceIcon() {
  // A 32x32 transparent pixmap with a rounded body, a green display and two knobs.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(70, 90, 120));
  p.setPen(QColor(30, 40, 60));
  p.drawRoundedRect(2, 7, 28, 19, 3, 3);
  p.setBrush(QColor(150, 220, 150));
  p.drawRect(6, 11, 12, 7);
  p.setBrush(QColor(230, 230, 230));
  p.drawEllipse(QPoint(24, 15), 3, 3);
  p.drawEllipse(QPoint(24, 22), 2, 2);
  return QIcon(pixmap);
}

QIcon DeviceIcon(const TDevice& device) {
  const auto& png = device.CoreDevice().Icon;
  // Icon bytes that are empty or unreadable fall back to the drawn icon.
  if (png.empty()) return DefaultDeviceIcon();
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()));
  return image.isNull() ? DefaultDeviceIcon() : QIcon(QPixmap::fromImage(image));
}

// A menu item of the menu bar by the captions of its menu path, accelerators left out.
QAction* MenuItem(QMenuBar* bar, const QStringList& path) {
  // Searches one menu level per caption and moves into a submenu when the match has one. For
  // example, {"File", "Open...", "Device"} matches "&File", then "Open..." inside it, then
  // "Device". A missing level returns null.
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (const QString& caption : path) {
    found = nullptr;
    for (QAction* a : actions)
      if (QString(a->text()).remove('&') == caption) {
        found = a;
        break;
      }
    if (!found) return nullptr;
    if (found->menu()) actions = found->menu()->actions();
  }
  return found;
}

// Replaces whatever an action did with call.
void Rewire(QAction* action, QObject* context, const std::function<void()>& call) {
  if (!action) return;
  // Every slot on triggered is disconnected, so the action's earlier handler no longer runs as
  // well. A null action is ignored, so an absent menu item costs nothing.
  QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
  QObject::connect(action, &QAction::triggered, context, [call] { call(); });
}

} // namespace

TDevicePanel::TDevicePanel(TVORKForm& form) : QObject(&form), FForm(&form) {
  setObjectName("DevicePanel");
  FList = std::make_unique<TDeviceList>(form);
  FList->PlacementView = this;
  // The settings are set before the first BuildTree, which builds the tree from them.
  FList->GpibSettings = {true, 1, 1};
  FList->BuildTree();
  // From now on, every change to the list redraws the device view.
  FList->Changed = [this] { Refresh(); };
  FDeviceForm = new TDeviceForm(*FList, &form);
  FCommandForm = new TAddDeviceScriptsForm(form, &form);
  FDeviceForm->ChangeGpibSettings = [this] { ChangeGpibSettings(); };
  FInteractive = new TInteractiveForm(form, *FList);
  FScanForm = new TScanForDevicesForm(form, *FList);
  // TakeOver runs last because the handlers it connects use the dialogs created above.
  TakeOver();
}

TDevicePanel::~TDevicePanel() {
  // The devices go after the window's widgets: nothing may redraw them then.
  FList->Changed = nullptr;
}

void TDevicePanel::TakeOver() {
  FView = FForm->findChild<QTreeWidget*>("DeviceView");
  if (FView) {
    FView->setIconSize(QSize(24, 24));
    // The window's own popup handler is removed so that only this panel's menu appears.
    QObject::disconnect(FView, &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(FView, &QWidget::customContextMenuRequested, this, [this](QPoint p) { ShowPopup(p); });
    connect(FView, &QTreeWidget::itemDoubleClicked, this, [this] {
      if (TDevice* d = Selected()) EditDevice(*d);
    });
    // The filter turns the Delete key into deleting the device (see eventFilter).
    FView->installEventFilter(this);
  }
  Rewire(FForm->Action("DevAdd"), this, [this] { AddDevice(); });
  Rewire(FForm->Action("DevClear"), this, [this] {
    if (FList->ClearAll(true)) FForm->ExperimentChanged(true);
  });
  Rewire(FForm->Action("DevOpen"), this, [this] { OpenDevice(); });
  Rewire(FForm->Action("DevOpenConfig"), this, [this] { OpenConfiguration(); });
  Rewire(FForm->Action("DevSaveConfig"), this, [this] { SaveConfiguration(); });
  Rewire(FForm->Action("DevInteract"), this, [this] { Interact(Selected()); });
  Rewire(FForm->Action("DevScan"), this, [this] { ScanForDevices(); });
  QMenuBar* bar = FForm->menuBar();
  Rewire(MenuItem(bar, {"File", "New", "Device"}), this, [this] { AddDevice(); });
  Rewire(MenuItem(bar, {"File", "Open...", "Device"}), this, [this] { OpenDevice(); });
  Rewire(MenuItem(bar, {"File", "Open...", "Device Configuration"}), this, [this] { OpenConfiguration(); });
  Rewire(MenuItem(bar, {"File", "Save...", "Device Configuration"}), this, [this] { SaveConfiguration(); });
}

TDevice* TDevicePanel::Selected() const {
  // The current item must also be selected, so a leftover current row with no selection gives no
  // device.
  if (!FView || !FView->currentItem() || !FView->currentItem()->isSelected()) return nullptr;
  const int index = FView->indexOfTopLevelItem(FView->currentItem());
  // A row outside Devices() gives null instead of an index past the list.
  return index >= 0 && index < static_cast<int>(FList->Devices().size()) ? FList->Devices()[static_cast<std::size_t>(index)].get()
                                                                          : nullptr;
}

void TDevicePanel::Interact(TDevice* device) { FInteractive->Interact(device); }

void TDevicePanel::ScanForDevices() {
  if (FForm->Running()) return; // the run's boards are the run's
  // The experiment is marked changed only when the scan reports a count above zero.
  if (FScanForm->Execute() > 0) FForm->ExperimentChanged(true);
}

bool TDevicePanel::ExchangeBusy() const { return FInteractive && FInteractive->Busy(); }

void TDevicePanel::Refresh() {
  if (FInteractive) FInteractive->DevicesChanged();
  if (!FView) return;
  // The row index is restored after the rebuild if it still exists. After the last of three rows
  // is deleted, row 2 is gone and no row becomes current.
  const int current = FView->currentItem() ? FView->indexOfTopLevelItem(FView->currentItem()) : -1;
  FView->clear();
  for (auto& d : FList->Devices()) {
    auto* item = new QTreeWidgetItem(FView, {ToQ(d->CoreDevice().DeviceName), ToQ(d->CommunicationName())});
    item->setIcon(0, DeviceIcon(*d));
  }
  if (current >= 0 && current < FView->topLevelItemCount()) FView->setCurrentItem(FView->topLevelItem(current));
  FView->resizeColumnToContents(0);
}

std::string TDevicePanel::DeviceFolder() const {
  const QString folder = FForm->Preferences()->Folder(TPreferencesForm::fDevice);
  // The result is empty when no folder is set or the folder does not exist, which leaves the start
  // folder to the file prompt.
  return !folder.isEmpty() && QDir(folder).exists() ? PathFromQ(folder) : std::string();
}

void TDevicePanel::AddDevice() {
  if (FForm->Running()) return;
  FDeviceForm->ShowAdd();
}

void TDevicePanel::EditDevice(TDevice& device) { FDeviceForm->ShowEdit(device); }

void TDevicePanel::EditCommands(TDevice& device) {
  if (FCommandForm->Execute(device.CoreDevice()) == QDialog::Accepted) Refresh();
}

void TDevicePanel::OpenDevice() {
  std::string path;
  if (!FForm->AskOpenFileName(kDeviceFilter, "dev", DeviceFolder(), path)) return;
  OpenDeviceFile(PathToQ(path));
}

bool TDevicePanel::OpenDeviceFile(const QString& path) { return FList->LoadDeviceFile(PathFromQ(path)) != nullptr; }

void TDevicePanel::SaveDevice(TDevice& device, bool as) {
  // Save reuses the device's FileName. Save As, or a device with no file name, asks for a path and
  // proposes DeviceName only for a plain Save.
  std::string path = as ? std::string() : device.FileName;
  if (path.empty() &&
      !FForm->AskSaveFileName(kDeviceFilter, "dev", as ? std::string() : device.CoreDevice().DeviceName, DeviceFolder(), path))
    return;
  FList->SaveDeviceFile(device, path);
}

void TDevicePanel::OpenConfiguration() {
  std::string path;
  if (!FForm->AskOpenFileName(kConfigurationFilter, "dcg", DeviceFolder(), path)) return;
  OpenConfigurationFile(PathToQ(path));
}

bool TDevicePanel::OpenConfigurationFile(const QString& path) { return FList->LoadConfiguration(PathFromQ(path)); }

void TDevicePanel::SaveConfiguration() {
  // An empty list gives a message and no file prompt.
  if (FList->IsEmpty()) {
    FForm->UI().Message("No Devices to save.");
    return;
  }
  std::string path;
  // The proposed name is the experiment's name followed by "Devices", or just "Devices" when there
  // is no experiment.
  const std::string proposed = (FForm->Experiment() ? FForm->Experiment()->ExperimentName : std::string()) + "Devices";
  if (!FForm->AskSaveFileName(kConfigurationFilter, "dcg", proposed, DeviceFolder(), path)) return;
  FList->SaveConfiguration(path);
}

void TDevicePanel::SetGpibSettings(const TGPIBSettings& settings) {
  // Equal settings skip the rebuild.
  if (FList->GpibSettings == settings) return;
  FList->GpibSettings = settings;
  FList->BuildTree();
}

void TDevicePanel::ChangeGpibSettings() {
  // The warning appears before the dialog, and only when devices exist.
  if (!FList->IsEmpty()) FForm->UI().Message("Any changes made will result in ALL GPIB devices being deleted.");
  TGPIBAdvancedPresenter presenter(FForm->UI());
  presenter.Settings = FList->GpibSettings;
  TGPIBAdvancedForm view(FForm);
  bool changed = false;
  // Nothing changes unless the dialog ends with OK and reports a change.
  if (presenter.Execute(view, &changed) != mrOk || !changed) return;
  FList->GpibSettings = presenter.Settings;
  FList->RebuildGpibBoards();
  FForm->ExperimentChanged(true);
}

void TDevicePanel::ShowPopup(QPoint pos) {
  // Right-clicking makes the item under the cursor current and selected. On empty space, the
  // current item is cleared, so the menu offers the list-wide entries.
  QTreeWidgetItem* under = FView->itemAt(pos);
  FView->setCurrentItem(under);
  if (under) under->setSelected(true);
  TDevice* device = Selected();
  const bool running = FForm->Running();
  QMenu menu(FView);
  menu.setObjectName("DevicePopup");
  if (!device) {
    menu.addAction("Add Device", this, [this] { AddDevice(); })->setEnabled(!running);
    menu.addAction("Open Device", this, [this] { OpenDevice(); })->setEnabled(!running);
    menu.addAction("Open Device Configuration", this, [this] { OpenConfiguration(); })->setEnabled(!running);
    menu.addAction("Scan For Devices", this, [this] { ScanForDevices(); })->setEnabled(!running);
  } else {
    menu.addAction("Add/Edit Device Commands", this, [this, device] { EditCommands(*device); });
    QMenu* stored = menu.addMenu("Device Commands...");
    int index = 0;
    for (TDeviceScript* c : device->CoreDevice().Commands())
      stored->addAction(ToQ(c->DisplayText()), this, [this, device, i = index++] {
        // Needs an open experiment, and it marks the experiment changed only when the insert
        // succeeds.
        if (FForm->Experiment() && InsertDeviceScript(*device, i, *FForm->Experiment())) FForm->ExperimentChanged(true);
      });
    stored->setEnabled(device->CoreDevice().CommandCount() > 0 && !running);
    QMenu* commands = menu.addMenu("Commands...");
    for (const TMenuEntry& entry : DeviceCommandsEntries()) {
      // The key is copied so the lambda does not refer to the loop's entry.
      const std::string key = entry.Key;
      QAction* a = commands->addAction(entry.Caption, this, [this, key, device] {
        // No exception may cross Qt's event loop: a failed check becomes a message.
        try {
          FForm->CommandEntry(key, false, device);
        } catch (const std::exception& e) {
          FForm->UI().Message(e.what());
        }
      });
      const QString e = entry.Caption;
      // These entries follow the device's bus type, and the others stay enabled. The whole submenu
      // is disabled during a run.
      if (e == "Send GPIB" || e == "Serial Poll") a->setEnabled(device->IsGpib());
      if (e == "Send RS232") a->setEnabled(device->IsSerial());
    }
    commands->setEnabled(!running);
    menu.addAction("Interact", this, [this, device] { Interact(device); })->setEnabled(!running);
    menu.addAction("Save", this, [this, device] { SaveDevice(*device, false); })->setEnabled(!running);
    // Save As and Edit stay enabled even during a run.
    menu.addAction("Save As", this, [this, device] { SaveDevice(*device, true); });
    menu.addAction("Edit", this, [this, device] { EditDevice(*device); });
    menu.addAction("Delete", this, [this, device] { FList->DeleteDevice(device); })->setEnabled(!running);
    // Reset only closes the device's communication, if it has one.
    menu.addAction("Reset", this, [device] {
      if (device->Communication()) device->Communication()->Close();
    })->setEnabled(!running);
  }
  // The popup is modal. The position is mapped from the viewport to screen coordinates.
  menu.exec(FView->viewport()->mapToGlobal(pos));
}

bool TDevicePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FView && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !FForm->Running()) {
    if (TDevice* d = Selected()) {
      FList->DeleteDevice(d);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

TOccupiedChoice TDevicePanel::DeviceOccupied(const std::string& channelName, const std::string& usedBy, bool& transfer) {
  QDialog dialog(FForm);
  dialog.setObjectName("DeviceOccupiedForm");
  dialog.setWindowTitle("Device Address Occupied");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(ToQ(channelName), &dialog));
  layout->addWidget(new QLabel(ToQ(usedBy), &dialog));
  auto* overwrite = new QRadioButton("Overwrite", &dialog);
  auto* reassign = new QRadioButton("Reassign", &dialog);
  auto* skip = new QRadioButton("Skip This Device", &dialog);
  // Overwrite is the default, with script transfer checked. The check box is visible only while
  // Overwrite is chosen.
  overwrite->setChecked(true);
  auto* scripts = new QCheckBox("Transfer Scripts?", &dialog);
  scripts->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(overwrite), static_cast<QWidget*>(scripts), static_cast<QWidget*>(reassign),
                     static_cast<QWidget*>(skip)})
    layout->addWidget(w);
  connect(overwrite, &QRadioButton::toggled, scripts, &QWidget::setVisible);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setDefault(true);
  layout->addWidget(ok);
  connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  // The dialog closes only through OK.
  dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
  // exec is repeated until it returns Accepted, so Escape just opens the dialog again and one
  // choice is always returned.
  while (dialog.exec() != QDialog::Accepted) {
  }
  // transfer is read even when the box is hidden. The checked radio then decides the result, with
  // Skip as the last case.
  transfer = scripts->isChecked();
  return overwrite->isChecked() ? TOccupiedChoice::Overwrite
                                : reassign->isChecked() ? TOccupiedChoice::Reassign : TOccupiedChoice::Skip;
}

THolderDevice* TDevicePanel::ReassignDevice(TReassignPresenter& presenter) {
  QDialog dialog(FForm);
  dialog.setObjectName("ReassignDeviceForm");
  dialog.setWindowTitle("Reassign Device To...");
  auto* grid = new QGridLayout(&dialog);
  std::vector<QComboBox*> lists;
  auto* group = new QButtonGroup(&dialog);
  // Each bus gets a row with a radio button and a list of its free holders. The radio's id is the
  // bus index.
  for (std::size_t i = 0; i < presenter.Buses.size(); ++i) {
    auto* radio = new QRadioButton(ToQ(presenter.Buses[i].Caption), &dialog);
    auto* list = new QComboBox(&dialog);
    for (THolderDevice* h : presenter.Buses[i].Free) list->addItem(ToQ(h->FreeText()));
    // No address is preselected.
    list->setCurrentIndex(-1);
    group->addButton(radio, static_cast<int>(i));
    grid->addWidget(radio, static_cast<int>(i), 0);
    grid->addWidget(list, static_cast<int>(i), 1);
    lists.push_back(list);
  }
  auto refresh = [&] {
    for (std::size_t i = 0; i < lists.size(); ++i)
      lists[i]->setEnabled(static_cast<int>(i) == presenter.CheckedBus && presenter.Buses[i].Enabled());
  };
  connect(group, &QButtonGroup::idClicked, &dialog, [&](int id) {
    presenter.CheckBus(id);
    // Switching bus clears that list's selection. If the index changes, the resulting
    // currentIndexChanged(-1) resets ChosenAddress.
    lists[static_cast<std::size_t>(id)]->setCurrentIndex(-1);
    refresh();
  });
  for (std::size_t i = 0; i < lists.size(); ++i)
    connect(lists[i], &QComboBox::currentIndexChanged, &dialog, [&presenter](int index) { presenter.ChosenAddress = index; });
  if (!lists.empty()) group->button(0)->setChecked(true);
  // CheckBus(0) runs even when there are no buses, and the radio is checked only when one exists.
  presenter.CheckBus(0);
  refresh();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  grid->addWidget(buttons, static_cast<int>(lists.size()), 0, 1, 2);
  THolderDevice* chosen = nullptr;
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // The dialog closes only when the presenter's Ok returns a holder; otherwise it stays open.
    if ((chosen = presenter.Ok())) dialog.accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Cancel returns null.
  return dialog.exec() == QDialog::Accepted ? chosen : nullptr;
}

} // namespace vork::gui
