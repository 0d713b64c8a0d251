// The data-file sections of an experiment file, and Read File's splitting of a text file,
// over any bytes. What a section reads writes itself again, and that writing reads back and
// writes to the same bytes. Read File stores at most the array's size and counts truly.

#include "FuzzFileHost.h"
#include "base/Errors.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/FileSections.h"
#include "scripts/ReadFileScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string WriteSections(vork::TExperiment& x) {
  const std::string path = "/tmp/fuzz-datafile-" + std::to_string(::getpid()) + ".bin";
  {
    vork::TWriteFile writer(path);
    vork::WriteDataFileSections(writer, x, false);
    writer.Commit();
  }
  std::ifstream in(path, std::ios::binary);
  std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::TFuzzHost host;
  TExperiment x(host);
  TBlock* block = x.AddBlock(x.Diagram().AddBlock("b", 0, 0));

  if (data[0] & 1) {
    // Read File: split and clean the text into arrays of each type.
    const TExpAttType types[] = {eatINTEGER, eatFLOAT, eatSTRING};
    auto* array = static_cast<TDataArray*>(
        x.DataArrayList->CreateNamed(block, types[(data[0] >> 1) % 3], 2 + (data[0] >> 3), "A"));
    auto* count = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(block, eatINTEGER, 1, "C"));
    auto* read = static_cast<TReadFileScript*>(block->AddScript(READFILE));
    const std::string d1 = bytes.empty() ? std::string() : bytes.substr(0, 1);
    read->SetReadFile("in.txt", array, data[0] & 2, data[0] & 4, "", d1, count);
    try {
      const std::int32_t stored = read->StoreValues(bytes);
      if (stored < 0 || stored > array->GetSize()) std::abort();
    } catch (const EExperimentError&) {
    }
    return 0;
  }

  TReadFile reader = TReadFile::FromBytes(bytes, "fuzz.vke");
  reader.SetVersion("VORK 1.5");
  try {
    ReadDataFileSections(reader, x);
  } catch (const EFilerError&) {
    // What a failed read leaves is taken out by the block reader (the block file fuzzer
    // checks that); here only the reading itself is under test.
    return 0;
  }
  // What was read writes itself again, and that reads and writes to the same bytes (files
  // named twice in the bytes merged into one, so the first writing may be shorter).
  const std::string first = WriteSections(x);
  TExperiment again(host);
  TReadFile rereader = TReadFile::FromBytes(first, "again.vke");
  rereader.SetVersion("VORK 1.5");
  try {
    ReadDataFileSections(rereader, again);
  } catch (const EFilerError&) {
    std::abort();
  }
  if (WriteSections(again) != first) std::abort();
  return 0;
}
