// The device file reader over any bytes: a read either gives a device or one failure and no
// device; a device read is written, read and written again to the same bytes.

#include "FuzzDeviceHost.h"
#include "base/Errors.h"
#include "devices/Device.h"
#include "stream/ReadFile.h"

#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  fuzz::TFuzzDeviceHost host;
  TDevice* device = host.Devices.NewDevice();
  try {
    TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.dev");
    device->ReadDeviceFile(reader);
  } catch (const EFilerError&) {
    host.Devices.DestroyDevice(device);
    if (!host.Devices.IsEmpty()) __builtin_trap();
    return 0;
  }
  if (!host.Devices.PlaceDevice(*device)) return 0;
  static const std::string path = "/tmp/vork-fuzz-" + std::to_string(::getpid()) + ".dev";
  device->WriteDeviceFile(path);
  const std::string first = fuzz::FileBytes(path);
  TDevice* again = host.Devices.NewDevice();
  TReadFile reader = TReadFile::FromBytes(first, "again.dev");
  again->ReadDeviceFile(reader); // written by the program: must read
  again->WriteDeviceFile(path);
  if (fuzz::FileBytes(path) != first) __builtin_trap();
  ::unlink(path.c_str());
  return 0;
}
