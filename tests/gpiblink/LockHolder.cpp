// A second process for the board-lock tests: takes the lock of one slot, says "locked" on
// standard output, and keeps it until its standard input closes (or it is killed).
#include "BoardLock.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const int slot = argc > 1 ? std::atoi(argv[1]) : 0;
  vork::gpib::TBoardLock lock(vork::gpib::DefaultLockDirectory(),
                              "MBX488MUTEX" + std::to_string(slot));
  if (!lock.Acquire(10000))
    return 2;
  std::puts("locked");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  lock.Release();
  return 0;
}
