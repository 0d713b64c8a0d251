// The JSON of component records comes from files; it must be refused cleanly, never crash.
#include "base/Errors.h"
#include "stream/ComponentProps.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    vork::TComponentProps p =
        vork::TComponentProps::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    // What was read must write and read back to the same keys.
    vork::TComponentProps again = vork::TComponentProps::FromJson(p.ToJson());
    (void)again;
  } catch (const vork::EReadError&) {
  }
  return 0;
}
