#pragma once
// Paces a wait that polls a board (a register bit, the emulated bus) so that it keeps its exact
// time-out without burning a core: the first looks follow each other at once, since a chip
// usually answers within microseconds; then the thread yields; after that it sleeps between
// looks in steps below a millisecond, never past the deadline. The clock is read only once the
// first look found the board not ready, which keeps the common case as cheap as before.

#include <chrono>
#include <cstdint>

namespace vork::gpib {

// The calling thread's request to give up its waits (see ieee488_setabortcheck): asked at each
// look; a non-zero answer makes the wait expire at once.
using TAbortCheck = int (*)(void* context);
void SetThreadAbortCheck(TAbortCheck check, void* context);

class TWaitPacer {
public:
  using Clock = std::chrono::steady_clock;

  explicit TWaitPacer(std::uint32_t limitMs) : ALimit(std::chrono::milliseconds(limitMs)) {}

  // True once limitMs have passed since the wait began (the first call begins it), or once the
  // thread's abort check asks to give up.
  bool Expired();
  // Between two looks.
  void Pause();
  // The limit counts again from now (a transfer that moved data goes on).
  void Restart() { AStarted = false; ALooks = 0; }

private:
  Clock::duration ALimit;
  Clock::time_point AStart{};
  bool AStarted = false;
  unsigned ALooks = 0;
};

} // namespace vork::gpib
