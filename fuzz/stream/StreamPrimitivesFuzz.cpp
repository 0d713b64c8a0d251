// Reads arbitrary bytes as a sequence of primitives chosen by the input itself.
#include "base/Errors.h"
#include "stream/ReadFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte is kept as the program that picks reads; only the remaining bytes are read.
  vork::TReadFile r = vork::TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::uint8_t program = data[0];
  try {
    // The 64-step cap ends the loop even if a read takes no bytes and AtEnd never turns true.
    for (int step = 0; step < 64 && !r.AtEnd(); ++step) {
      // Each step takes two bits of the program, cycling every four steps; 0xE4 reads string,
      // int32, icon, component, then repeats.
      switch ((program >> (step % 4 * 2)) & 3) {
      case 0: r.ReadString(); break;
      case 1: r.ReadInt32(); break;
      case 2: {
        std::vector<std::uint8_t> icon;
        r.ReadIcon(icon);
        break;
      }
      case 3: r.ReadComponent(); break;
      }
    }
  } catch (const vork::EFilerError&) {
  }
  // A filing error from any read ends the run without a crash.
  return 0;
}
