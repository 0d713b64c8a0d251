// The outputs section reader over any bytes. The first byte chooses the file version the
// section is read under. A read either makes every output of the section or raises one
// read error and leaves none; what it made is written again, read back and written a third
// time, which must give the same bytes.

#include "../files/FuzzFileHost.h"
#include "base/Errors.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "outputs/Output.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using namespace vork;

const char* const kVersions[] = {"VORK 1.0", "VORK 1.1", "VORK 1.2", "VORK 1.3", "VORK 1.4", "VORK 1.5"};

std::string WriteSection(TOutputList& list) {
  static const std::string path = "/tmp/vork-fuzz-outputs-" + std::to_string(::getpid()) + ".bin";
  {
    TWriteFile writer(path);
    list.WriteAll(writer);
    writer.Commit();
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ::unlink(path.c_str());
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::TFuzzHost host;
  TExperiment x(host);
  TOutputList& list = OutputListOf(x);
  TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz");
  reader.SetVersion(kVersions[data[0] % 6]);
  try {
    list.ReadAll(reader);
  } catch (const EReadError& e) {
    if (list.OutputCount() != 0 || std::string(e.what()) != "Error opening output.") std::abort();
    return 0;
  }
  TListing listing;
  list.ListAttributes(listing);
  // Written in the current version, the outputs read back and write the same bytes.
  const std::string first = WriteSection(list);
  fuzz::TFuzzHost host2;
  TExperiment y(host2);
  TReadFile again = TReadFile::FromBytes(first, "again");
  again.SetVersion("VORK 1.5");
  OutputListOf(y).ReadAll(again);
  if (WriteSection(OutputListOf(y)) != first) std::abort();
  return 0;
}
