#pragma once
// The device panel of the main window ("Experiment Devices"): the list of devices with their
// icons, its pop-up, the device tool bar and the device items of the File menu, dropped .dev
// and .dcg files, the device dialog and the two placement dialogs ("Device Address Occupied",
// "Reassign Device To..."). It owns the window's device list and takes over the panel's
// widgets and actions, which the window creates.

#include "devices/DeviceList.h"

#include <QObject>
#include <QString>
#include <memory>

class QMenu;
class QTreeWidget;

namespace vork::gui {

class TAddDeviceScriptsForm;
class TDeviceForm;
class TInteractiveForm;
class TScanForDevicesForm;
class TVORKForm;

class TDevicePanel : public QObject, public TDevicePlacementView {
  Q_OBJECT
public:
  explicit TDevicePanel(TVORKForm& form);
  ~TDevicePanel() override;

  TDeviceList& List() { return *FList; }
  TDeviceForm& DeviceForm() { return *FDeviceForm; }
  TAddDeviceScriptsForm& CommandForm() { return *FCommandForm; }
  QTreeWidget* View() const { return FView; }
  TDevice* Selected() const;

  // The commands, as the menus, buttons and pop-up call them.
  void AddDevice();
  void EditDevice(TDevice& device);
  // "Add/Edit Device Commands": the device command editor on the device.
  void EditCommands(TDevice& device);
  void OpenDevice();
  bool OpenDeviceFile(const QString& path);
  void SaveDevice(TDevice& device, bool as);
  void OpenConfiguration();
  bool OpenConfigurationFile(const QString& path);
  void SaveConfiguration();
  // The GPIB settings the tree is built from (the program settings keep them).
  void SetGpibSettings(const TGPIBSettings& settings);
  // "GPIB Settings" / "Change Settings" of the device dialog: warns when there are devices,
  // shows the GPIB settings dialog and, on a change, looks for the boards again (the devices
  // on GPIB addresses go).
  void ChangeGpibSettings();
  // The interactive window on the device (or the first); the device scan of a GPIB board.
  void Interact(TDevice* device);
  void ScanForDevices();
  TInteractiveForm* InteractiveForm() const { return FInteractive; }
  TScanForDevicesForm* ScanForm() const { return FScanForm; }
  // An interactive exchange waits on a channel: no run may start meanwhile.
  bool ExchangeBusy() const;
  // Shows the pop-up for the device (or none) at a point of the list.
  void ShowPopup(QPoint pos);
  void Refresh();

  // TDevicePlacementView
  TOccupiedChoice DeviceOccupied(const std::string& channelName, const std::string& usedBy,
                                 bool& transferScripts) override;
  THolderDevice* ReassignDevice(TReassignPresenter& presenter) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void TakeOver();
  std::string DeviceFolder() const;

  TVORKForm* FForm;
  std::unique_ptr<TDeviceList> FList;
  QTreeWidget* FView = nullptr;
  TDeviceForm* FDeviceForm = nullptr;
  TAddDeviceScriptsForm* FCommandForm = nullptr;
  TInteractiveForm* FInteractive = nullptr;
  TScanForDevicesForm* FScanForm = nullptr;
};

} // namespace vork::gui
