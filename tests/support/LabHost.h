#pragma once
// A headless host with a device list, for experiment files that hold devices.

#include "HeadlessHost.h"
#include "devices/DeviceList.h"

namespace vork::test {

class TLabHost : public THeadlessHost {
public:
  TLabHost() : Devices(*this) {}
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TDeviceList Devices;
};

} // namespace vork::test
