// Arbitrary MBX488.INI texts and values: the reader and the number rules never fail, and a
// number is never read past its 49 bytes.
#include "IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto ini = vork::gpib::TIniFile::FromText(text);
  for (const char* section : {"GPIB0", "GPIB1", "GPIB2", "GPIB3", "CONFIG"})
    for (const char* key : {"IO", "IOSTEP", "CLOCK", "TIMEOUT", "NI", "ATNMODE", "FORCEADDR",
                            "NOFIFO", "DELAY", "SRQPOLL", "BACKEND", "SIMFILE"}) {
      (void)ini.Number(section, key, 7);
      (void)ini.Text(section, key);
    }
  const std::uint32_t whole = vork::gpib::ParseProfileNumber(text);
  if (text.size() <= 49 && vork::gpib::TIniFile::FromText("[A]\nK=" + text).Number("A", "K", whole) != whole &&
      text.find_first_of("\r\n;[\"' \t=") == std::string::npos)
    std::abort();
  return 0;
}
