/*
 * Keeps a command and its device's list of commands in step: each change of Device moves the
 * registration, and destruction removes it.
 */
#include "scripts/DeviceAttributeScript.h"

#include "devices/Device.h"

namespace vork {

TDeviceAttributeScript::~TDeviceAttributeScript() {
  if (Device) Device->RemoveScript(this);
}

void TDeviceAttributeScript::SetDevice(TDevice* device) {
  if (device == Device) return;
  if (Device) Device->RemoveScript(this);
  Device = device;
  if (Device) Device->AddScript(this);
  if (AExpNode) RefreshNodeText();
}

void TDeviceAttributeScript::DeviceDeleted(TDevice* device) {
  if (Device == device) Device = nullptr;
}

} // namespace vork
