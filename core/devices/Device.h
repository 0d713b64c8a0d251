#pragma once
// TDevice: one instrument of an experiment — its core device (name, icon, terminators, stored
// commands), its channel, the address it occupies in the communication tree, and the commands
// of the experiment that talk to it. Destroying a device destroys those commands.

#include "base/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCommunication;
class TCopyScript;
class TCoreDevice;
class TDeviceAttributeScript;
class TDeviceList;
class THolderDevice;
class TReadFile;
class TScript;
class TWriteFile;

inline constexpr const char* kDeviceMagic = "VORK Device";

class TDevice : public TObject {
public:
  explicit TDevice(TDeviceList& list);
  ~TDevice() override;

  std::string FileName;
  std::unique_ptr<TCoreDevice> Pcoredevice;
  std::unique_ptr<TCommunication> Pcommunication;
  THolderDevice* Pholderdevice = nullptr; // not owned
  TCopyScript* Pcopyscript = nullptr;     // not owned

  TCoreDevice& CoreDevice() const { return *Pcoredevice; }
  TCommunication* Communication() const { return Pcommunication.get(); }
  TDeviceList& List() const { return *Plist; }
  const std::vector<TDeviceAttributeScript*>& Scripts() const { return Pscriptlist; }

  // The panel shows the new name, channel and icon; the commands re-text their nodes.
  void UpdateListItem();
  // "COM1", "MBX GPIB-Device Address: 5", "No communication".
  std::string CommunicationName() const;
  // "None" without a channel, else channel name + ": " + DeviceName.
  std::string GetDisplayName() const;
  bool HasScripts() const { return !Pscriptlist.empty(); }
  bool IsGpib() const;
  bool IsSerial() const;

  // Called by TDeviceAttributeScript when its device changes or when it is destroyed.
  void AddScript(TDeviceAttributeScript* script);
  void RemoveScript(TDeviceAttributeScript* script);
  // Every command of the list uses this device from now on; the list is emptied.
  void AdoptScripts(std::vector<TDeviceAttributeScript*>& list);
  // Leaves its holder. With transfer set its commands go into list, without a device.
  void Detach(bool transfer, std::vector<TDeviceAttributeScript*>& list);
  // Occupies the holder's address; the holder makes the channel unless the existing one
  // already sits there.
  void MoveToHolder(THolderDevice* holder);
  // Destroys every command that uses the device.
  void DestroyScripts();

  // The device record: core device record, Int32 kind, the channel's record. Reading refuses
  // an unknown kind and out-of-range fields ("Error reading device", "Error reading
  // communication").
  void WriteDevice(TWriteFile& file) const;
  void ReadDevice(TReadFile& file);
  // The device file (.dev): magic, version, device record. Throws filer errors.
  void WriteDeviceFile(const std::string& name);
  void ReadDeviceFile(TReadFile& file);
  // The per-device part of the experiment section: the record, then the ids of its commands.
  void WriteExperimentRecord(TWriteFile& file);
  // The same in a block file: only the commands written to that file, which are taken out of
  // its pending list.
  void WriteBlockRecord(TWriteFile& file, std::vector<TScript*>& pending);

  // Keeps the copy command that refers to the device while commands are copied.
  void SetCopyScript(TCopyScript* copy);
  void ClearCopyScript() { Pcopyscript = nullptr; }

private:
  TDeviceList* Plist;
  std::vector<TDeviceAttributeScript*> Pscriptlist;
};

} // namespace vork
