#include "WaitPacer.h"

#include <algorithm>
#include <thread>

namespace vork::gpib {

namespace {

// Looks made back to back before the first yield, and how long the thread only yields before
// it starts to sleep. The longest sleep bounds how late a wait sees the board become ready.
constexpr unsigned kSpinLooks = 64;
constexpr auto kYieldFor = std::chrono::microseconds(200);
constexpr auto kFirstSleep = std::chrono::microseconds(20);
constexpr auto kLongestSleep = std::chrono::microseconds(500);

thread_local TAbortCheck tAbortCheck = nullptr;
thread_local void* tAbortContext = nullptr;

} // namespace

void SetThreadAbortCheck(TAbortCheck check, void* context) {
  tAbortCheck = check;
  tAbortContext = check ? context : nullptr;
}

bool TWaitPacer::Expired() {
  if (tAbortCheck && tAbortCheck(tAbortContext) != 0)
    return true;
  const auto now = Clock::now();
  if (!AStarted) {
    AStarted = true;
    AStart = now;
    return false;
  }
  return now - AStart >= ALimit;
}

void TWaitPacer::Pause() {
  ++ALooks;
  if (ALooks < kSpinLooks)
    return;
  if (!AStarted) {
    AStarted = true;
    AStart = Clock::now();
  }
  const auto now = Clock::now();
  const auto waited = now - AStart;
  if (waited < kYieldFor) {
    std::this_thread::yield();
    return;
  }
  // Steps grow with the time already waited (a fast answer is seen soon, a slow instrument
  // costs few wake-ups) and stop at the deadline so that the time-out stays exact.
  const auto remaining = AStart + ALimit - now;
  if (remaining <= Clock::duration::zero())
    return;
  const auto step = std::clamp<Clock::duration>(waited / 8, kFirstSleep, kLongestSleep);
  std::this_thread::sleep_for(std::min(step, remaining));
}

} // namespace vork::gpib
