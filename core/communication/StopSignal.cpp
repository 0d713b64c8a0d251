/*
 * Pairs an atomic flag with a non-blocking eventfd, so waiters can either read the flag or poll
 * the descriptor. Raise sets the flag and adds to the counter, which makes the descriptor
 * readable. Clear resets both.
 */
#include "communication/StopSignal.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vork {

TStopSignal::TStopSignal() : FEventFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TStopSignal::~TStopSignal() {
  if (FEventFd >= 0)
    ::close(FEventFd);
}

TStopSignal& TStopSignal::Run() {
  static TStopSignal signal;
  return signal;
}

void TStopSignal::Raise() {
  FRaised = true;
  const std::uint64_t one = 1;
  if (FEventFd >= 0)
    [[maybe_unused]] auto n = ::write(FEventFd, &one, sizeof one);
}

void TStopSignal::Clear() {
  FRaised = false;
  std::uint64_t value = 0;
  // A single read empties the eventfd counter; the next read fails with EAGAIN and ends the loop.
  if (FEventFd >= 0)
    while (::read(FEventFd, &value, sizeof value) > 0) {
    }
}

bool TStopSignal::SleepFor(int milliseconds) const {
  if (Raised())
    return true;
  pollfd p{FEventFd, POLLIN, 0};
  int rc;
  // Without an eventfd, poll watches no descriptors and just sleeps the full time. EINTR restarts
  // the wait with the full time again.
  do
    rc = ::poll(&p, FEventFd >= 0 ? 1 : 0, milliseconds);
  while (rc < 0 && errno == EINTR);
  return Raised();
}

} // namespace vork
