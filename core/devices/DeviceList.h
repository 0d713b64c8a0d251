#pragma once
// TDeviceList: the devices of the window (kept across experiments), in panel order, which is
// their order in every file and in the report; the communication tree their addresses come
// from; the device files (.dev, .dcg); and the device sections of experiment and block files.
//
// Questions go to the user through TUserInterface; the two placement dialogs ("Device Address
// Occupied", "Reassign Device To...") through a TDevicePlacementView when the program has one.
// Without it (the headless runner) a device whose address is missing or taken stays off the
// tree with the channel it was read with, so that it can still be listed.

#include "devices/Holders.h"
#include "dialogs/GpibSettingsPresenter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TDevice;
class TDeviceAttributeScript;
class TExperimentHost;
class TListing;
class TReadFile;
class TScript;
class TWriteFile;

inline constexpr const char* kDeviceConfigurationMagic = "VORK Device Configuration";

enum class TOccupiedChoice { Overwrite, Reassign, Skip };

// "Reassign Device To...": one choice per bus with its free addresses.
class TReassignPresenter {
public:
  explicit TReassignPresenter(TUserInterface& ui, const TCommunicationTree& tree);
  struct TBus {
    std::string Caption;
    std::vector<THolderDevice*> Free;
    bool Enabled() const { return !Free.empty(); }
  };
  std::vector<TBus> Buses;
  int CheckedBus = 0;      // the checked radio button
  int ChosenAddress = -1;  // index into Buses[CheckedBus].Free, -1 none
  // Checking a bus clears the address choice.
  void CheckBus(int bus);
  // OK: "You must choose a communication or press Cancel" without a choice; else the holder.
  THolderDevice* Ok();

private:
  TUserInterface* FUI;
};

class TDevicePlacementView {
public:
  virtual ~TDevicePlacementView() = default;
  // "Device Address Occupied": the channel's name, "Is already being used by " + name, the
  // choice (Overwrite by default) and "Transfer Scripts?" (checked by default).
  virtual TOccupiedChoice DeviceOccupied(const std::string& channelName, const std::string& usedBy,
                                         bool& transferScripts) = 0;
  // Shows the reassign dialog; the holder chosen on OK, null on Cancel.
  virtual THolderDevice* ReassignDevice(TReassignPresenter& presenter) = 0;
};

class TDeviceList {
public:
  explicit TDeviceList(TExperimentHost& host, TCommunicationTree::TPresence presence = {});
  TDeviceList(const TDeviceList&) = delete;
  TDeviceList& operator=(const TDeviceList&) = delete;
  ~TDeviceList();

  TExperimentHost& Host() const { return *FHost; }
  TCommunicationTree& Tree() { return FTree; }
  TGPIBSettings GpibSettings;
  TDevicePlacementView* PlacementView = nullptr;
  // Told whenever a device was added, removed or changed (the panel redraws).
  std::function<void()> Changed;

  // Builds the communication tree from the GPIB settings (at start and on a settings change
  // with no devices left on GPIB addresses).
  void BuildTree();
  // A GPIB settings change: every device on a GPIB address is destroyed (with its commands)
  // and the GPIB boards are looked for again (National boards first).
  void RebuildGpibBoards();

  const std::vector<std::unique_ptr<TDevice>>& Devices() const { return FDevices; }
  std::vector<TDevice*> GetDevices() const;
  bool IsEmpty() const { return FDevices.empty(); }
  int IndexOf(const TDevice* device) const;
  // A new device at the end of the list, not yet placed.
  TDevice* NewDevice();
  // Destroys the device and every command that uses it.
  void DestroyDevice(TDevice* device);
  // Asks ("Do you really want to delete this device. ..."); Yes destroys it.
  bool DeleteDevice(TDevice* device);
  // Another device takes this one's address: asks whether its commands go to the replacing
  // device (moved into list on Yes), then destroys it.
  void ReplaceDevice(TDevice* device, std::vector<TDeviceAttributeScript*>& list);
  // With ask, asks first; destroys every device.
  bool ClearAll(bool ask);
  // Puts a device read from a file on its address, asking when it is missing or taken.
  // False: the caller destroys the device.
  bool PlaceDevice(TDevice& device);
  void DeviceChanged(TDevice& device);

  // Open Device: a new device read from the file and placed; null (and no device) when it
  // could not be read (the reason was shown) or placed.
  TDevice* LoadDeviceFile(const std::string& name);
  bool SaveDeviceFile(TDevice& device, const std::string& name);
  // The device configuration file (.dcg): every device of the list.
  bool SaveConfiguration(const std::string& name);
  bool LoadConfiguration(const std::string& name);
  void ReadConfiguration(TReadFile& file);

  // The device section of the experiment file: Int32 count, then per device its record,
  // Int32 command count and the command ids. Reading binds the device commands the reader
  // has kept (DeviceAttributeScriptList) by id and places each device; a device that cannot
  // be placed goes with its commands. Corrupt input raises EReadError.
  void WriteDevices(TWriteFile& file);
  void ReadDevices(TReadFile& file);
  // The block file's section: only the devices the file's commands use, in order of first
  // use, each with the ids of the file's commands that use it.
  void WriteBlockDevices(TWriteFile& file);

  // The report's device listing.
  void ListDevices(TListing& listing, bool listCommands) const;

private:
  void Notify();
  TExperimentHost* FHost;
  TCommunicationTree FTree;
  std::vector<std::unique_ptr<TDevice>> FDevices;
};

} // namespace vork
