/*
 * Wraps one file descriptor as a test's link to a served instrument. Serial opens a terminal path
 * raw and non-blocking, and Tcp connects a loopback socket and then makes it non-blocking; on
 * failure either one gives -1 to the private constructor. ReadUntil, ReadCount, WaitClosed and
 * Query all go through the private Read, which polls against a deadline. Read sets AClosed once
 * the other end gives end of file or an error, and it stays set, so each later Read returns empty
 * at once.
 */
#include "StreamClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vork::sim {

// O_NOCTTY keeps the terminal from becoming the process's controlling terminal, and cfmakeraw
// turns off echo and line editing so bytes pass unchanged.
TStreamClient TStreamClient::Serial(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return TStreamClient(fd);
}

TStreamClient TStreamClient::Tcp(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  // Connects while the socket still blocks, so the connection is complete before O_NONBLOCK is set
  // below.
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0)
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return TStreamClient(fd);
}

TStreamClient::~TStreamClient() {
  if (AFd >= 0)
    ::close(AFd);
}

// Sets other's descriptor to -1 so that only this object's destructor closes it.
TStreamClient::TStreamClient(TStreamClient&& other) noexcept : AFd(other.AFd), AClosed(other.AClosed) {
  other.AFd = -1;
}

// Loops until every byte is out. On EAGAIN or EINTR it waits up to a second for room; on any other
// failure it returns with the rest unsent.
void TStreamClient::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(AFd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{AFd, POLLOUT, 0};
      ::poll(&p, 1, 1000);
    } else {
      return;
    }
  }
}

// Each pass checks the terminator, then the count, then the deadline before it waits, so a reply
// that is already complete returns without another poll.
std::string TStreamClient::Read(const std::string& terminator, std::size_t count,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string out;
  char buffer[4096];
  while (!AClosed) {
    if (!terminator.empty() && out.size() >= terminator.size() &&
        out.compare(out.size() - terminator.size(), terminator.size(), terminator) == 0)
      break;
    if (count && out.size() >= count)
      break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd p{AFd, POLLIN, 0};
    // A poll time-out or EINTR goes back to the top, where the deadline check ends the loop.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      continue;
    // Reads one byte at a time once near the count, so that nothing past it is taken.
    const std::size_t want = count ? std::min(sizeof buffer, count - out.size()) : terminator.empty() ? sizeof buffer : 1;
    const ssize_t n = ::read(AFd, buffer, want);
    if (n > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
      AClosed = true;
  }
  return out;
}

std::string TStreamClient::ReadUntil(const std::string& terminator, std::chrono::milliseconds timeout) {
  return Read(terminator, 0, timeout);
}

std::string TStreamClient::ReadCount(std::size_t count, std::chrono::milliseconds timeout) {
  return Read("", count, timeout);
}

// A count of 1u << 30 is not reached in practice, so Read drains and discards data until the link
// closes or the deadline passes.
bool TStreamClient::WaitClosed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!AClosed && std::chrono::steady_clock::now() < deadline)
    Read("", 1u << 30, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  return AClosed;
}

std::string TStreamClient::Query(const std::string& message, const std::string& terminator,
                                 std::chrono::milliseconds timeout) {
  Write(message);
  return ReadUntil(terminator, timeout);
}

} // namespace vork::sim
