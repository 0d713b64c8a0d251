// Whatever an instrument answers to a binary read: the words of one to four bytes in either
// byte order, with or without a definite-length block header, go into integer, float and
// text arrays and singles. Only whole values that arrived are converted; nothing is read
// past the answer.

#include "FuzzExperiment.h"
#include "base/Errors.h"
#include "response/ReadData.h"
#include "response/ResponseText.h"
#include "variables/VariableData.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vork;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TFuzzExperiment e;
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  // The answer goes into a buffer of its own size, so that a read past it is seen.
  const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::int32_t bytes = 1 + (options & 3);
  const bool leftToRight = options & 4;
  const bool header = options & 8;
  const std::int32_t count = 1 + (options >> 4) % 4;

  const std::string_view block = BlockData(answer);
  if (block.size() > answer.size() || (!block.empty() && (block.data() < answer.data() ||
                                                          block.data() + block.size() > answer.data() + answer.size())))
    __builtin_trap();

  for (const char* name : {"A", "K", "TXT"}) {
    auto* array = static_cast<TDataArray*>(e.X.DataArrayList->FindByName(name));
    TReadDataArray read(nullptr);
    read.AReadType = 1;
    read.ABytesPerPoint = bytes;
    read.ALeftToRight = leftToRight;
    read.ABlockHeader = header;
    read.CreateMechanics(false);
    TVariableDataArray ref(nullptr, array);
    const std::int32_t n = read.ConvertResponse(ref, count < array->GetSize() ? count : array->GetSize(), answer);
    if (n < 0 || static_cast<std::size_t>(n) * static_cast<std::size_t>(bytes) > answer.size()) __builtin_trap();
  }
  for (const char* name : {"T", "I", "S"}) {
    TReadDataSingle single(nullptr);
    single.AReadType = 1;
    single.ABytesPerPoint = bytes;
    single.ALeftToRight = leftToRight;
    single.ABlockHeader = header;
    single.CreateMechanics(false);
    TVariableDataSingle ref(nullptr, static_cast<TDataSingle*>(e.X.DataSingleList->FindByName(name)));
    single.ConvertResponse(ref, 1, answer);
  }
  return 0;
}
