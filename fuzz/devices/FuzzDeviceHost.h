#pragma once
// A host with a device list over a fixed make-believe machine (three serial ports, one board
// of each GPIB kind, one USB-TMC instrument): nothing is probed, nobody answers.

#include "FuzzFileHost.h"
#include "devices/DeviceList.h"

#include <fstream>
#include <iterator>
#include <string>

namespace vork::fuzz {

inline bool FuzzMachine(TCommunicationType type, int number) {
  return type == TCP_SOCKET || (type == RS232 ? number >= 0 && number < 3 : number == 0);
}

class TFuzzDeviceHost : public TFuzzHost {
public:
  TFuzzDeviceHost() : Devices(*this, FuzzMachine) { Devices.BuildTree(); }
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TDeviceList Devices;
};

// The bytes of a file the program wrote.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace vork::fuzz
