// The block file reader over any bytes, read into an experiment that already has blocks,
// links, structures and variables. A failed read must leave that experiment exactly as it
// was.

#include "FuzzFileHost.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/WaitScript.h"
#include "stream/ReadFile.h"
#include "variables/DataList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Listing(vork::TExperiment& x) {
  vork::TListing listing;
  x.ListExperiment(listing, true, true, true, true, true, true);
  return listing.PlainText() + std::to_string(x.Diagram().Count());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  fuzz::TFuzzHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TBlock* b1 = x.AddBlock(x.Diagram().AddBlock("one", 0, 0));
  TBlock* b2 = x.AddBlock(x.Diagram().AddBlock("two", 100, 0));
  x.Diagram().Connect(b1->Pdrawblock, b2->Pdrawblock);
  x.DataSingleList->CreateNamed(b1, eatINTEGER, 1, "n");
  auto* label = static_cast<TLabelScript*>(b1->AddScript(LABEL));
  static_cast<TWaitScript*>(b1->AddScript(WAIT))->SetTime(1);
  static_cast<TRepeatScript*>(b1->AddScript(REPEAT))->SetLabelAndCount(label, 2);
  const std::string before = Listing(x);

  TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.blk");
  TBlock* read = files.ReadBlockFrom(reader, 10, 10);
  if (!read && Listing(x) != before) std::abort();
  return 0;
}
