// The device configuration reader over any bytes: never a crash, and what it kept (every
// device read before a damaged one, each on its own address) saves and reads back the same.

#include "FuzzDeviceHost.h"
#include "base/Errors.h"
#include "stream/ReadFile.h"

#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  fuzz::TFuzzDeviceHost host;
  try {
    TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.dcg");
    host.Devices.ReadConfiguration(reader);
  } catch (const EFilerError&) {
  }
  static const std::string path = "/tmp/vork-fuzz-" + std::to_string(::getpid()) + ".dcg";
  if (!host.Devices.SaveConfiguration(path)) __builtin_trap();
  const std::string first = fuzz::FileBytes(path);
  fuzz::TFuzzDeviceHost other;
  if (!other.Devices.LoadConfiguration(path)) __builtin_trap();
  if (!other.Devices.SaveConfiguration(path) || fuzz::FileBytes(path) != first) __builtin_trap();
  ::unlink(path.c_str());
  return 0;
}
