// Whatever an instrument answers to a text read: the answer is cleaned and split into the
// values of a variable of each type, single and array, with the options the first bytes
// choose. Nothing may crash, read past the answer or allocate beyond what it holds; values
// that cannot be taken are the value's error.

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
  if (size < 3) return 0;
  const std::uint8_t options = data[0];
  const char delimiter = static_cast<char>(data[1]);
  const std::int32_t term = data[2];
  const std::string answer(reinterpret_cast<const char*>(data + 3), size - 3);
  const bool clean = options & 1;
  const bool whitespace = options & 2;
  const std::int32_t count = 1 + (options >> 2) % 4;

  for (const char* name : {"T", "I", "S"}) {
    TReadDataSingle single(nullptr);
    single.ABytesPerPoint = static_cast<std::int32_t>(answer.size()) + 1;
    single.AReadTerm1 = term;
    single.CreateMechanics(clean);
    TVariableDataSingle ref(nullptr, static_cast<TDataSingle*>(e.X.DataSingleList->FindByName(name)));
    try {
      single.ConvertResponse(ref, 1, answer);
    } catch (const EExperimentError&) {
    }
  }
  for (const char* name : {"A", "K", "TXT"}) {
    auto* array = static_cast<TDataArray*>(e.X.DataArrayList->FindByName(name));
    TReadDataArray read(nullptr);
    read.ABytesPerPoint = 10;
    read.PDelimiter = std::string(1, delimiter);
    read.WSDelimiter = whitespace;
    read.CreateMechanics(clean);
    TVariableDataArray ref(nullptr, array);
    try {
      const std::int32_t n = read.ConvertResponse(ref, count < array->GetSize() ? count : array->GetSize(), answer);
      if (n < 0 || n > array->GetSize()) __builtin_trap();
    } catch (const EExperimentError&) {
    }
  }
  // The split alone, with every value checked against the answer it came from.
  const TValueSeparators separators(whitespace, {std::string(1, delimiter)});
  SplitValues(answer, separators, eatFLOAT, clean, 1000, [&](const std::string& text, std::int32_t) {
    if (text.empty() || text.size() > answer.size()) __builtin_trap();
  });
  return 0;
}
