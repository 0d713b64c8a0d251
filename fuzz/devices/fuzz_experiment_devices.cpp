// The experiment reader with a device list over any bytes: a read either succeeds or shows one
// message and leaves a new empty experiment without devices; a good read saves again.

#include "FuzzDeviceHost.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "stream/ReadFile.h"

#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  fuzz::TFuzzDeviceHost host;
  TExperimentFiles files(host);
  TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.vke");
  const bool ok = files.ReadExperimentFrom(reader);
  TExperiment& x = files.Experiment();
  if (!ok && (x.HasBlocks() || host.User.Last.empty())) __builtin_trap();
  TListing listing;
  host.Devices.ListDevices(listing, true);
  if (ok) {
    static const std::string path = "/tmp/vork-fuzz-" + std::to_string(::getpid()) + ".vke";
    if (!files.SaveExperimentFile(path)) __builtin_trap();
    ::unlink(path.c_str());
  }
  return 0;
}
