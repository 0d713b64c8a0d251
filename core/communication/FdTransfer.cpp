#include "communication/FdTransfer.h"

#include "base/Errors.h"
#include "communication/StopSignal.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <climits>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace vork {

namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for events on fd or Stop; returns the fd's revents, 0 on time-out.
short WaitFor(int fd, short events, const TDeadline& deadline, const TStopSignal& stop) {
  for (;;) {
    if (stop.Raised())
      throw ETransferStopped();
    pollfd p[2] = {{fd, events, 0}, {stop.WaitHandle(), POLLIN, 0}};
    const int n = stop.WaitHandle() >= 0 ? 2 : 1;
    int wait = deadline.RemainingMs();
    if (n == 1 && (wait < 0 || wait > kStopSliceMs))
      wait = kStopSliceMs;
    const int rc = ::poll(p, n, wait);
    if (rc < 0) {
      if (errno == EINTR)
        continue;
      return POLLERR;
    }
    if (stop.Raised())
      throw ETransferStopped();
    if (rc > 0 && p[0].revents)
      return p[0].revents;
    if (deadline.Passed())
      return 0;
  }
}

} // namespace

TDeadline::TDeadline(int milliseconds) : FUnlimited(milliseconds <= 0) {
  if (!FUnlimited)
    FEndNs = NowNs() + static_cast<long long>(milliseconds) * 1000000;
}

int TDeadline::RemainingMs() const {
  if (FUnlimited)
    return -1;
  const long long left = FEndNs - NowNs();
  if (left <= 0)
    return 0;
  const long long ms = (left + 999999) / 1000000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

std::size_t WriteWithDeadline(int fd, const char* data, std::size_t count, int timeoutMs,
                              const TStopSignal& stop) {
  const TDeadline deadline(timeoutMs);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, data + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      break;
    const short ev = WaitFor(fd, POLLOUT, deadline, stop);
    if (ev == 0 || (ev & (POLLERR | POLLNVAL)))
      break;
  }
  return done;
}

TFdReadResult ReadWithDeadline(int fd, std::string& out, int count, int terminator, int timeoutMs,
                               const TStopSignal& stop, std::string& pending, bool endOfFile) {
  TFdReadResult result;
  const TDeadline deadline(timeoutMs);
  const std::size_t limit = count > 0 ? static_cast<std::size_t>(count) : 0;
  // Takes bytes from `pending` up to the limit or the terminator; true when the read is done.
  const auto take = [&] {
    std::size_t n = std::min(pending.size(), limit - out.size());
    if (terminator > 0) {
      const auto end = pending.find(static_cast<char>(terminator));
      if (end != std::string::npos && end < n) {
        n = end + 1;
        result.Terminated = true;
      }
    }
    out.append(pending, 0, n);
    pending.erase(0, n);
    return result.Terminated || out.size() >= limit;
  };
  char chunk[4096];
  while (!take()) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      pending.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0 && endOfFile) { // the socket's peer closed
      result.HungUp = true;
      return result;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) { // EIO: a terminal whose other side is gone
      result.HungUp = true;
      return result;
    }
    const short ev = WaitFor(fd, POLLIN, deadline, stop);
    if (ev == 0) {
      result.TimedOut = true;
      return result;
    }
    if ((ev & POLLIN) == 0 && (ev & (POLLHUP | POLLERR | POLLNVAL))) {
      result.HungUp = true;
      return result;
    }
  }
  return result;
}

void DrainInput(int fd) {
  // A device that streams without a pause keeps the input full: the drain ends after a
  // bounded number of reads and a fifth of a second, whichever comes first, so that Close
  // and Clear Device Buffer return while it goes on talking.
  char chunk[4096];
  const TDeadline drained(200);
  for (int i = 0; i < 1024 && !drained.Passed(); ++i) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0)
      break;
  }
}

void FinishTransmit(std::size_t sent, std::size_t count, std::vector<std::string>* log) {
  if (sent != count) {
    if (log)
      log->push_back("Transmission Error");
    throw EExperimentError("Transmission error.");
  }
  if (log)
    log->push_back("Transmit OK");
}

} // namespace vork
