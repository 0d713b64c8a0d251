/*
 * Runs a test instrument on a background thread: StartServing makes a wake pipe and starts Serve
 * on one descriptor, which waits with poll, splits incoming bytes at each line feed, stores every
 * message under the mutex and writes back what Reply returns. The derived constructors call
 * StartServing last, after their descriptor exists, and their destructors call StopServing before
 * closing it, so the virtual Accept and the descriptor stay valid while the thread runs.
 * StopServing sets the flag and writes one byte into the pipe so a blocked poll returns.
 */
#include "Peers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vork::test {

TPeer::~TPeer() { StopServing(); }

std::vector<std::string> TPeer::Messages() {
  std::lock_guard lock(FMutex);
  return FMessages;
}

void TPeer::StartServing(int fd) {
  if (::pipe(FWake) != 0)
    throw std::runtime_error("pipe");
  FThread = std::thread([this, fd] { Serve(fd); });
}

void TPeer::StopServing() {
  // Returns at once when serving never started or already stopped, so the base destructor can call
  // it again after a derived one did.
  if (!FThread.joinable())
    return;
  FStop = true;
  [[maybe_unused]] auto n = ::write(FWake[1], "x", 1);
  FThread.join();
  ::close(FWake[0]);
  ::close(FWake[1]);
}

void TPeer::Serve(int listenFd) {
  int fd = -1;
  std::string pending;
  while (!FStop) {
    if (fd < 0) {
      pollfd p[2] = {{listenFd, POLLIN, 0}, {FWake[0], POLLIN, 0}};
      if (::poll(p, 2, -1) <= 0 || FStop)
        break;
      fd = Accept(listenFd);
      if (fd < 0)
        continue;
      // A new connection starts with no partial line left from the one before.
      pending.clear();
    }
    pollfd p[2] = {{fd, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 || FStop)
      break;
    char chunk[256];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR))
        continue;
      // A TCP connection that ended is closed and Serve goes back to accepting; the pty master is
      // kept instead, and the pause keeps the loop from spinning while no slave is open.
      if (fd != listenFd)
        ::close(fd);
      if (fd == listenFd) // the pty's slave was closed: wait for it to come back
        ::usleep(10000);
      fd = fd == listenFd ? listenFd : -1;
      continue;
    }
    pending.append(chunk, static_cast<std::size_t>(n));
    // One chunk may hold several messages and one message may span chunks; only complete lines
    // leave pending.
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string message = pending.substr(0, end);
      pending.erase(0, end + 1);
      {
        std::lock_guard lock(FMutex);
        FMessages.push_back(message);
      }
      const std::string answer = Reply ? Reply(message) : std::string();
      if (!answer.empty())
        [[maybe_unused]] auto w = ::write(fd, answer.data(), answer.size());
    }
  }
  if (fd >= 0 && fd != listenFd)
    ::close(fd);
}

TPtyPeer::TPtyPeer(TReplyFn reply) {
  Reply = std::move(reply);
  FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0)
    throw std::runtime_error("no pseudo-terminal");
  FSlave = ::ptsname(FMaster);
  StartServing(FMaster);
}

TPtyPeer::~TPtyPeer() {
  StopServing();
  ::close(FMaster);
}

TTcpPeer::TTcpPeer(TReplyFn reply) {
  Reply = std::move(reply);
  FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port asks the system for any free one, which getsockname then reports.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(FListen, 4) != 0 || ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no loopback socket");
  FPort = ntohs(a.sin_port);
  StartServing(FListen);
}

TTcpPeer::~TTcpPeer() {
  StopServing();
  ::close(FListen);
}

int TTcpPeer::Accept(int fd) {
  const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  FConnection = c;
  return c;
}

void TTcpPeer::HangUp() {
  // The exchange lets each connection be hung up at most once; shutdown instead of close makes
  // Serve's read return 0, so the serving thread closes the descriptor itself.
  const int c = FConnection.exchange(-1);
  if (c >= 0)
    ::shutdown(c, SHUT_RDWR);
}

} // namespace vork::test
