// gpiblink-diag: starts the library the way a program's first call would (same MBX488.INI,
// same environment) and prints what it found: the configuration file, the port back end,
// the boards in each slot and whether NI-488.2 could be used, and why not.
#include "Board.h"
#include "Library.h"
#include "gpiblink.h"

#include <cstdio>

int main() {
  using vork::gpib::TLibrary;
  TLibrary& lib = TLibrary::Get();
  std::printf("configuration: %s\n", lib.ConfigPath().c_str());
  for (const auto& line : lib.Diagnostics())
    std::printf("%s\n", line.c_str());
  for (int slot = 0; slot < vork::gpib::kSlots; ++slot) {
    const vork::gpib::TBoard& b = lib.Board(slot);
    if (b.IsNi())
      std::printf("slot %d: NI board %d\n", slot, b.board_code);
    else if (b.base_port)
      std::printf("slot %d: own board at 0x%X, step %u, %s, time-out %u ms\n", slot, b.base_port,
                  b.io_step, b.pci_index != -1 ? "PCI" : (b.mca_id ? "Micro Channel" : "ISA"),
                  b.transfer_timeout.load());
    else
      std::printf("slot %d: empty\n", slot);
  }
  return 0;
}
