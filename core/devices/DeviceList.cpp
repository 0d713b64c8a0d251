/*
 * Keeps the device list and its communication tree, runs the dialogs that put a device on an
 * address, and writes and reads the device parts of .dev, .dcg, experiment and block files. A
 * device taken from any of these files is made with NewDevice, read, then passed to PlaceDevice;
 * if reading or placing fails it is destroyed again. DestroyDevice removes one device and calls
 * Notify, so the Changed callback hears about each such removal. Every count read from a file is
 * checked against the bytes left before its loop runs.
 */
#include "devices/DeviceList.h"

#include "base/Errors.h"
#include "base/UserInterface.h"
#include "communication/Gpib.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "experiment/ExperimentHost.h"
#include "experiment/Listing.h"
#include "scripts/DeviceAttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"

#include <algorithm>

namespace vork {

namespace {
constexpr const char* kTitleQuestion = "VORK message";
// The smallest device record: the core record (an empty name, four terminators, two flags),
// the kind and the smallest channel record.
constexpr std::size_t kMinDeviceRecord = 4 + 16 + 1 + 1 + 4 + 8;
// All corrupt counts and unmatched command ids in a device list end up here.
[[noreturn]] void BadDeviceList() { throw EReadError("Error reading device list"); }
} // namespace

// ---- TReassignPresenter

TReassignPresenter::TReassignPresenter(TUserInterface& ui, const TCommunicationTree& tree) : FUI(&ui) {
  // There is one entry per root, even when a bus has no free address, so a bus's index matches its
  // place in the tree. New sockets are never offered.
  for (auto& root : tree.Roots()) {
    TBus bus{root->Text(), {}};
    for (THolderDevice* h : root->FreeChildren())
      if (!h->IsNewSocket()) bus.Free.push_back(h);
    Buses.push_back(std::move(bus));
  }
}

void TReassignPresenter::CheckBus(int bus) {
  CheckedBus = bus;
  // The address index refers to the previously checked bus's Free list, so it has to be cleared.
  ChosenAddress = -1;
}

THolderDevice* TReassignPresenter::Ok() {
  // Both indices are checked. With the defaults (bus 0, address -1) OK shows the message and
  // returns null until an address is picked.
  if (CheckedBus < 0 || CheckedBus >= static_cast<int>(Buses.size()) || ChosenAddress < 0 ||
      ChosenAddress >= static_cast<int>(Buses[static_cast<std::size_t>(CheckedBus)].Free.size())) {
    FUI->Message("You must choose a communication or press Cancel");
    return nullptr;
  }
  return Buses[static_cast<std::size_t>(CheckedBus)].Free[static_cast<std::size_t>(ChosenAddress)];
}

// ---- TDeviceList

TDeviceList::TDeviceList(TExperimentHost& host, TCommunicationTree::TPresence presence) : FHost(&host) {
  // A presence function replaces the tree's own only when one is given. The tree's reports are
  // shown through the host's UI.
  if (presence) FTree.Present = std::move(presence);
  FTree.Report = [this](const std::string& text) { FHost->UI().Message(text); };
}

TDeviceList::~TDeviceList() {
  // Devices go last first, each taking its commands along.
  while (!FDevices.empty()) FDevices.pop_back();
}

void TDeviceList::Notify() {
  if (Changed) Changed();
}

void TDeviceList::BuildTree() {
  // All holder links are dropped before the rebuild. Afterwards a device returns to a free holder
  // whose address matches its channel; if two devices share a channel, the earlier one in the list
  // gets it.
  for (auto& d : FDevices) d->Pholderdevice = nullptr;
  FTree.Build(GpibSettings);
  // Devices that were on the old tree go back to their addresses where these still exist.
  for (auto& d : FDevices)
    if (d->Communication())
      if (THolderDevice* h = FTree.FindHolder(*d->Communication()); h && !h->ADevice) d->MoveToHolder(h);
}

void TDeviceList::RebuildGpibBoards() {
  // Destroying a device destroys its commands as well.
  for (TDevice* d : FTree.RemoveGpibRoots()) DestroyDevice(d);
  // A device read while its board was absent sits on no holder; it goes too.
  std::vector<TDevice*> offTree;
  // The GPIB devices off the tree are collected first, because DestroyDevice erases from FDevices
  // and would break this loop.
  for (auto& d : FDevices)
    if (!d->Pholderdevice && d->IsGpib()) offTree.push_back(d.get());
  for (TDevice* d : offTree) DestroyDevice(d);
  FTree.AddGpibBoards(GpibSettings, true);
  Notify();
}

std::vector<TDevice*> TDeviceList::GetDevices() const {
  std::vector<TDevice*> out;
  for (auto& d : FDevices) out.push_back(d.get());
  return out;
}

int TDeviceList::IndexOf(const TDevice* device) const {
  for (std::size_t i = 0; i < FDevices.size(); ++i)
    if (FDevices[i].get() == device) return static_cast<int>(i);
  return -1;
}

TDevice* TDeviceList::NewDevice() {
  FDevices.push_back(std::make_unique<TDevice>(*this));
  return FDevices.back().get();
}

void TDeviceList::DestroyDevice(TDevice* device) {
  auto it = std::find_if(FDevices.begin(), FDevices.end(), [&](auto& d) { return d.get() == device; });
  if (it == FDevices.end()) return;
  // The device leaves FDevices before its destructor runs, so callbacks made while its commands
  // are destroyed no longer find it in the list. An unknown pointer is ignored and nothing is
  // notified.
  std::unique_ptr<TDevice> gone = std::move(*it);
  FDevices.erase(it);
  gone.reset();
  Notify();
}

bool TDeviceList::DeleteDevice(TDevice* device) {
  if (!device) return false;
  std::string text = "Do you really want to delete this device.\r";
  if (device->HasScripts())
    text += device->CoreDevice().DeviceName + " has scripts that are using it." +
            "  Those scripts will be deleted with the device.\r";
  text += "Press Yes to delete.";
  // The experiment is marked changed only when the user answers Yes.
  if (!FHost->UI().YesNo(kTitleQuestion, text)) return false;
  DestroyDevice(device);
  FHost->ExperimentChanged(true);
  return true;
}

void TDeviceList::ReplaceDevice(TDevice* device, std::vector<TDeviceAttributeScript*>& list) {
  bool transfer = false;
  // A device with no commands is replaced without a question, and transfer stays false.
  if (device->HasScripts())
    transfer = FHost->UI().YesNo(kTitleQuestion, device->CoreDevice().DeviceName + " has scripts that are using it." +
                                                     "  Do you want these scripts transfered to the replacing device.\r" +
                                                     "Press Yes to transfer the scripts.");
  // Commands that were not transferred stay with the device and die with it.
  device->Detach(transfer, list);
  DestroyDevice(device);
}

bool TDeviceList::ClearAll(bool ask) {
  if (ask && !FHost->UI().YesNo(kTitleQuestion, std::string("This will clear all devices in the experiment.\r") +
                                                    "Any scripts that are using these devices will be deleted as well." +
                                                    "Press Yes to delete."))
    return false;
  while (!FDevices.empty()) DestroyDevice(FDevices.back().get());
  return true;
}

// A free matching holder takes the device. With no placement view the device stays off the tree
// and counts as placed. A taken address offers Overwrite, Reassign or Skip, and a missing address
// shows a message; both cases then lead to the reassign dialog, whose Cancel returns false.
bool TDeviceList::PlaceDevice(TDevice& device) {
  TCommunication* channel = device.Communication();
  if (!channel) return false;
  THolderDevice* holder = FTree.FindHolder(*channel);
  if (holder && !holder->ADevice) {
    device.MoveToHolder(holder);
    return true;
  }
  // Without the dialogs nobody can choose: the device keeps the channel it was read with.
  if (!PlacementView) return true;
  if (holder) {
    bool transfer = true;
    switch (PlacementView->DeviceOccupied(channel->GetName(),
                                          "Is already being used by " + holder->ADevice->CoreDevice().DeviceName,
                                          transfer)) {
    case TOccupiedChoice::Overwrite: {
      std::vector<TDeviceAttributeScript*> moved;
      TDevice* other = holder->ADevice;
      // The occupant releases the holder and, when transfer is checked, hands its commands to
      // moved. It is destroyed before this device moves onto the freed holder and adopts those
      // commands.
      other->Detach(transfer, moved);
      DestroyDevice(other);
      device.MoveToHolder(holder);
      device.AdoptScripts(moved);
      return true;
    }
    // Reassign falls through to the reassign dialog below.
    case TOccupiedChoice::Reassign: break;
    case TOccupiedChoice::Skip: return false;
    }
  } else {
    FHost->UI().Message("The communication used by this device is not present on this machine.\r It was at " +
                        channel->GetName());
  }
  TReassignPresenter presenter(FHost->UI(), FTree);
  THolderDevice* chosen = PlacementView->ReassignDevice(presenter);
  if (!chosen) return false;
  device.MoveToHolder(chosen);
  return true;
}

void TDeviceList::DeviceChanged(TDevice&) { Notify(); }

// ---- device files

TDevice* TDeviceList::LoadDeviceFile(const std::string& name) {
  TDevice* device = NewDevice();
  try {
    // The file is opened inside the try, so an open failure is also reported and the new device
    // removed.
    TReadFile file(name);
    device->ReadDeviceFile(file);
  } catch (const EFilerError& e) {
    FHost->UI().Message(e.what());
    DestroyDevice(device);
    return nullptr;
  }
  // The file name is set before placing, so it is already there while the dialogs run.
  device->FileName = name;
  if (!PlaceDevice(*device)) {
    DestroyDevice(device);
    return nullptr;
  }
  device->UpdateListItem();
  FHost->ExperimentChanged(true);
  return device;
}

bool TDeviceList::SaveDeviceFile(TDevice& device, const std::string& name) {
  try {
    device.WriteDeviceFile(name);
  } catch (const EFilerError& e) {
    FHost->UI().Message(e.what());
    return false;
  }
  // The file name changes only after a successful write.
  device.FileName = name;
  return true;
}

bool TDeviceList::SaveConfiguration(const std::string& name) {
  try {
    TWriteFile writer(name);
    writer.WriteString(kDeviceConfigurationMagic);
    writer.WriteString(VORKVersion.CurrentVersionText());
    writer.WriteInt32(static_cast<std::int32_t>(FDevices.size()));
    for (auto& d : FDevices) d->WriteDevice(writer);
    // Commit is the last step and is reached only after every record has been written.
    writer.Commit();
  } catch (const EFilerError& e) {
    FHost->UI().Message(e.what());
    return false;
  }
  return true;
}

void TDeviceList::ReadConfiguration(TReadFile& file) {
  if (file.ReadString() != kDeviceConfigurationMagic) throw EReadError("Invalid device configuration file");
  const std::string version = file.ReadString();
  file.SetVersion(version);
  if (file.Version == 0) throw EReadError("Cannot read this version number " + version);
  const std::int32_t count = file.ReadInt32();
  // Every device record takes at least kMinDeviceRecord (34) bytes. For example, a count of 10
  // with 300 bytes left is refused, because 300 / 34 = 8.
  if (count < 0 || static_cast<std::size_t>(count) > file.Remaining() / kMinDeviceRecord) BadDeviceList();
  for (std::int32_t i = 0; i < count; ++i) {
    TDevice* device = NewDevice();
    try {
      device->ReadDevice(file);
    } catch (...) {
      // Only the device that failed to read is removed; devices read before it stay in the list.
      // Any exception is passed on.
      DestroyDevice(device);
      throw;
    }
    if (PlaceDevice(*device))
      device->UpdateListItem();
    else
      DestroyDevice(device);
  }
}

bool TDeviceList::LoadConfiguration(const std::string& name) {
  try {
    TReadFile file(name);
    ReadConfiguration(file);
  } catch (const EFilerError& e) {
    FHost->UI().Message(e.what());
    // Notify still runs, so the panel shows any devices placed before the failure.
    Notify();
    return false;
  }
  FHost->ExperimentChanged(true);
  return true;
}

// ---- experiment and block file sections

void TDeviceList::WriteDevices(TWriteFile& file) {
  // Devices are written in panel order, and ReadDevices adds them back in that order.
  file.WriteInt32(static_cast<std::int32_t>(FDevices.size()));
  for (auto& d : FDevices) d->WriteExperimentRecord(file);
}

void TDeviceList::ReadDevices(TReadFile& file) {
  const std::int32_t count = file.ReadInt32();
  if (count < 0 || static_cast<std::size_t>(count) > file.Remaining() / kMinDeviceRecord) BadDeviceList();
  auto& pending = file.DeviceAttributeScriptList();
  std::vector<TDevice*> added;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      TDevice* device = NewDevice();
      added.push_back(device);
      device->ReadDevice(file);
      const std::int32_t uses = file.ReadInt32();
      // Each use is a 4-byte id, so for example 3 uses with 10 bytes left are refused (10 / 4 =
      // 2).
      if (uses < 0 || static_cast<std::size_t>(uses) > file.Remaining() / 4) BadDeviceList();
      for (std::int32_t j = 0; j < uses; ++j) {
        const std::int32_t id = file.ReadInt32();
        auto it = std::find_if(pending.begin(), pending.end(), [id](TScript* s) { return s->PreadscriptID == id; });
        if (id <= 0 || it == pending.end()) BadDeviceList();
        auto* script = dynamic_cast<TDeviceAttributeScript*>(*it);
        if (!script) BadDeviceList();
        // An id that has been bound is erased from pending, so a second use of the same id is
        // refused.
        pending.erase(it);
        script->SetDevice(device);
      }
      if (PlaceDevice(*device)) {
        device->UpdateListItem();
      } else {
        // The device is taken out of added first, so the catch below does not destroy it a second
        // time.
        added.pop_back();
        DestroyDevice(device);
      }
    }
  } catch (const EFilerError&) {
    // A file that cannot be read leaves none of its devices behind.
    for (auto it = added.rbegin(); it != added.rend(); ++it) DestroyDevice(*it);
    throw;
  }
}

void TDeviceList::WriteBlockDevices(TWriteFile& file) {
  std::vector<TScript*>& pending = file.BlockScriptList();
  std::vector<TDevice*> used;
  // Devices are collected in order of first use before any writing starts, because
  // WriteBlockRecord takes commands out of pending.
  for (TScript* s : pending)
    if (auto* ds = dynamic_cast<TDeviceAttributeScript*>(s); ds && ds->Device)
      if (std::find(used.begin(), used.end(), ds->Device) == used.end()) used.push_back(ds->Device);
  try {
    file.WriteInt32(static_cast<std::int32_t>(used.size()));
    for (TDevice* d : used) d->WriteBlockRecord(file, pending);
  } catch (const EWriteError& e) {
    // The device-level message is passed on unchanged, and any other write error becomes "Error
    // writing device list".
    if (std::string(e.what()) == "Error writing device") throw;
    throw EWriteError("Error writing device list");
  }
}

void TDeviceList::ListDevices(TListing& listing, bool listCommands) const {
  if (FDevices.empty()) {
    listing.AddLine("No devices");
    return;
  }
  for (auto& d : FDevices) {
    listing.AddLine("");
    listing.AddLine("Device:\t" + d->CoreDevice().DeviceName);
    listing.AddLine("\tCommunication Parameters:");
    if (d->Communication())
      for (const std::string& line : d->Communication()->Describe()) listing.AddLine(line);
    listing.AddLine("\tCommand Syntax:");
    const auto* gpib = dynamic_cast<const TGPIB*>(d->Communication());
    // EOI is reported only for a GPIB channel, and a device without a channel gets no parameter
    // lines.
    d->CoreDevice().ListSyntax(listing, gpib != nullptr, gpib && gpib->AEOI, listCommands);
  }
}

} // namespace vork
