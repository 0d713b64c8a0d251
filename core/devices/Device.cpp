/*
 * Carries a device through its lifetime, keeps its two-way link with the commands that use it,
 * places it in the communication tree and writes and reads its records. The device owns its core
 * device and its channel. Its holder, its list and a clipboard copy are only pointed at, and the
 * destructor cuts the copy and holder links before destroying the commands. Commands enter and
 * leave the script list themselves through AddScript and RemoveScript, so that list can change
 * while DestroyScripts and Detach are running. A record holds the core device first and the
 * channel second, and ReadDevice reads them in that order.
 */
#include "devices/Device.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "clipboard/CopyScript.h"
#include "communication/CommunicationFactory.h"
#include "communication/Gpib.h"
#include "communication/Rs232.h"
#include "devices/CoreDevice.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "scripts/DeviceAttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"

#include <algorithm>

namespace vork {

TDevice::TDevice(TDeviceList& list) : Pcoredevice(std::make_unique<TCoreDevice>()), Plist(&list) {}

TDevice::~TDevice() {
  // A clipboard copy naming the device can no longer be pasted.
  if (TCopyScript* copy = Pcopyscript) {
    // The pointer is cleared before Disable runs, so a call back into this device during Disable
    // finds no copy.
    Pcopyscript = nullptr;
    copy->Disable();
  }
  // Releasing the holder first means the holder does not keep pointing at a device that is being
  // destroyed.
  if (Pholderdevice) Pholderdevice->SetDevice(nullptr);
  DestroyScripts();
}

void TDevice::DestroyScripts() {
  // Each command leaves the list from its destructor.
  while (!Pscriptlist.empty()) {
    // Each pass shrinks the list, either through Destroy (the command's destructor removes it) or
    // through the pop_back below, and that is what ends the loop.
    TDeviceAttributeScript* script = Pscriptlist.back();
    // A command whose node is already being deleted is being torn down elsewhere, so it is only
    // unlinked and told that its device is gone.
    if (script->AExpNode && !script->AExpNode->Deleting())
      script->Destroy();
    else {
      Pscriptlist.pop_back();
      script->DeviceDeleted(this);
    }
  }
}

void TDevice::UpdateListItem() {
  // The list is told first so the panel redraws. Only commands that have a node get their text
  // refreshed.
  Plist->DeviceChanged(*this);
  for (TDeviceAttributeScript* s : Pscriptlist)
    if (s->AExpNode) s->RefreshNodeText();
}

std::string TDevice::CommunicationName() const {
  return Pcommunication ? Pcommunication->GetName() : "No communication";
}

std::string TDevice::GetDisplayName() const {
  if (!Pcoredevice || !Pcommunication) return "None";
  return Pcommunication->GetName() + ": " + Pcoredevice->DeviceName;
}

bool TDevice::IsGpib() const { return dynamic_cast<const TGPIB*>(Pcommunication.get()) != nullptr; }
bool TDevice::IsSerial() const { return dynamic_cast<const TRS232*>(Pcommunication.get()) != nullptr; }

void TDevice::AddScript(TDeviceAttributeScript* script) {
  // A command that is already listed is ignored, so repeated SetDevice calls do not add
  // duplicates.
  if (std::find(Pscriptlist.begin(), Pscriptlist.end(), script) == Pscriptlist.end()) Pscriptlist.push_back(script);
}

void TDevice::RemoveScript(TDeviceAttributeScript* script) {
  auto it = std::find(Pscriptlist.begin(), Pscriptlist.end(), script);
  if (it != Pscriptlist.end()) Pscriptlist.erase(it);
}

void TDevice::AdoptScripts(std::vector<TDeviceAttributeScript*>& list) {
  // SetDevice is what enters each command in this device's list. Clearing the caller's list
  // afterwards stops it from handing the same commands on a second time.
  for (TDeviceAttributeScript* s : list) s->SetDevice(this);
  list.clear();
}

void TDevice::Detach(bool transfer, std::vector<TDeviceAttributeScript*>& list) {
  if (Pholderdevice) Pholderdevice->SetDevice(nullptr);
  Pholderdevice = nullptr;
  // Without transfer the commands stay listed and are destroyed later with the device.
  if (!transfer) return;
  std::vector<TDeviceAttributeScript*> moving;
  // Swapping the list into a local vector first means any RemoveScript call made from
  // DeviceDeleted finds nothing to erase, so the loop is never iterating a vector that changes
  // under it.
  moving.swap(Pscriptlist);
  for (TDeviceAttributeScript* s : moving) {
    s->DeviceDeleted(this);
    list.push_back(s);
  }
}

void TDevice::MoveToHolder(THolderDevice* holder) {
  if (!holder || holder == Pholderdevice) return;
  // keep has to be worked out before the old holder is released. It is true only for a device on
  // no holder whose channel already matches this address, such as a device just read from a file;
  // any other move has the holder build a new channel from the current one, which may be null.
  const bool keep = !Pholderdevice && Pcommunication && holder->Matches(*Pcommunication);
  if (Pholderdevice) Pholderdevice->SetDevice(nullptr);
  Pholderdevice = holder;
  holder->SetDevice(this);
  if (!keep) Pcommunication = holder->CreateCommunication(Pcommunication.get());
}

void TDevice::WriteDevice(TWriteFile& file) const {
  // A device record cannot be written without a channel, because the channel record follows the
  // core record.
  VORK_ASSERT(Pcommunication);
  Pcoredevice->Write(file);
  WriteCommunication(file, *Pcommunication);
}

void TDevice::ReadDevice(TReadFile& file) {
  Pcoredevice->Read(file);
  Pcommunication = ReadCommunication(file);
}

void TDevice::WriteDeviceFile(const std::string& name) {
  TWriteFile writer(name);
  writer.WriteString(kDeviceMagic);
  writer.WriteString(VORKVersion.CurrentVersionText());
  WriteDevice(writer);
  writer.Commit();
}

void TDevice::ReadDeviceFile(TReadFile& file) {
  if (file.ReadString() != kDeviceMagic) throw EReadError("Invalid device file.");
  const std::string version = file.ReadString();
  file.SetVersion(version);
  // SetVersion leaves Version at 0 for a version text it cannot read, and nothing after the header
  // is read then.
  if (file.Version == 0) throw EReadError("Cannot read version " + version);
  ReadDevice(file);
}

void TDevice::WriteExperimentRecord(TWriteFile& file) {
  WriteDevice(file);
  file.WriteInt32(static_cast<std::int32_t>(Pscriptlist.size()));
  // Each command is written as its file object id, which the reader later matches against its own
  // script ids.
  for (TDeviceAttributeScript* s : Pscriptlist) file.WriteInt32(file.ObjectId(s));
}

void TDevice::WriteBlockRecord(TWriteFile& file, std::vector<TScript*>& pending) {
  std::vector<TDeviceAttributeScript*> inFile;
  // Only commands still in pending belong to this block file. They are collected first because
  // pending is edited further down.
  for (TDeviceAttributeScript* s : Pscriptlist)
    if (std::find(pending.begin(), pending.end(), s) != pending.end()) inFile.push_back(s);
  try {
    WriteDevice(file);
  } catch (const EFilerError&) {
    // Filer errors are turned into "Error writing device", which WriteBlockDevices passes on
    // unchanged.
    throw EWriteError("Error writing device");
  }
  file.WriteInt32(static_cast<std::int32_t>(inFile.size()));
  for (TDeviceAttributeScript* s : inFile) {
    file.WriteInt32(file.ObjectId(s));
    // Each id written is taken out of pending, so pending ends up holding only the commands that
    // no device has written yet.
    pending.erase(std::find(pending.begin(), pending.end(), s));
  }
}

void TDevice::SetCopyScript(TCopyScript* copy) {
  // Only one copy command can refer to a device at a time. ClearCopyScript has to run before
  // another copy is set.
  VORK_ASSERT(!Pcopyscript);
  Pcopyscript = copy;
}

} // namespace vork
