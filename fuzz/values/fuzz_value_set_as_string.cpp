// Every text an instrument or a user can give to a value: it is taken, or refused with
// EExperimentError, and whatever was taken prints and converts without undefined behaviour.

#include "base/Errors.h"
#include "values/Value.h"
#include "values/ValueArray.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Exercise(vork::TValue& value, const std::string& text) {
  const bool valid = value.IsValidString(text, nullptr);
  bool taken = true;
  try {
    value.SetAsString(text);
  } catch (const vork::EExperimentError&) {
    taken = false;
  }
  // Text good for typing in must be taken; a float takes exactly that text.
  if ((valid && !taken) || (value.GetDataType() == vork::eatFLOAT && taken != valid))
    __builtin_trap();
  for (const auto notation : {vork::ntSTANDARD, vork::ntFIXED, vork::ntSCIENTIFIC})
    for (const std::int32_t decimals : {-1, 0, 3, 18, 1000})
      (void)value.GetFormattedString(notation, decimals);
  const std::string printed = value.GetAsString();
  if (auto* number = dynamic_cast<vork::TValueNum*>(&value)) {
    (void)number->GetAsInteger();
    number->Add(number);
    // What a number prints is number text again (unless it overflowed to INF/NAN).
    if (taken && printed != "INF" && printed != "-INF" && printed != "NAN")
      value.SetAsString(printed);
  }
  (void)value.GetAsBinary();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vork::TValueInt integer;
  vork::TValueFloat single;
  vork::TValueString string;
  Exercise(integer, text);
  Exercise(single, text);
  Exercise(string, text);

  vork::TValueIntegerArray integers;
  vork::TValueFloatArray singles;
  vork::TValueStringArray strings;
  for (vork::TValueArray* array :
       std::initializer_list<vork::TValueArray*>{&integers, &singles, &strings}) {
    try {
      array->SetAsString(text, 3);
    } catch (const vork::EExperimentError&) {
    }
    (void)array->GetListString();
  }
  if (size >= 4) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
      word = (word << 8) | data[i];
    single.SetAsBinary(word);
    (void)single.GetAsString();
    (void)single.GetAsInteger();
  }
  return 0;
}
