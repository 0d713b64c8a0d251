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
  // The start-up notes end with one line per slot.
  for (const auto& line : lib.Diagnostics())
    std::printf("%s\n", line.c_str());
  return 0;
}
