#pragma once
// The base of every command that talks to an instrument (Send, Read, Send GPIB, Send RS232,
// Send Binary, Serial Poll, Clear Device Buffer): it points to a device, and the device keeps
// the reverse list so that deleting a device deletes the commands that use it.

#include "scripts/AttributeScript.h"

namespace vork {

class TDevice;

class TDeviceAttributeScript : public TAttributeScript {
public:
  using TAttributeScript::TAttributeScript;
  ~TDeviceAttributeScript() override;

  TDevice* Device = nullptr;

  // When different: the old device forgets the command, the new one registers it, and the
  // node text is refreshed.
  void SetDevice(TDevice* device);
  // Clears Device when it is that device (the device forgets the command itself).
  void DeviceDeleted(TDevice* device);
  bool IsDeviceScript() const override { return true; }
};

} // namespace vork
