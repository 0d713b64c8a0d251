// The experiment file reader over any bytes. A read either succeeds or shows one message
// and leaves a new empty experiment; the result is then listed and saved again, which walks
// every structure the reader rebuilt.

#include "FuzzFileHost.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "stream/ReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  fuzz::TFuzzHost host;
  TExperimentFiles files(host);
  TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.vke");
  const bool ok = files.ReadExperimentFrom(reader);
  TExperiment& x = files.Experiment();
  if (!ok && (x.HasBlocks() || x.Diagram().Count() != 0 || host.User.Last.empty())) std::abort();
  TListing listing;
  x.ListExperiment(listing, true, true, true, true, true, true);
  if (ok) {
    static const std::string path = "/tmp/vork-fuzz-" + std::to_string(::getpid()) + ".vke";
    if (!files.SaveExperimentFile(path)) std::abort();
    ::unlink(path.c_str());
  }
  return 0;
}
