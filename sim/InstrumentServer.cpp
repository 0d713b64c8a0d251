#include "InstrumentServer.h"

#include "Instrument.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

namespace vork::sim {

namespace {

using TClock = std::chrono::steady_clock;

// Output goes out in pieces of this size; an endless talker is cut into them.
constexpr std::size_t kChunk = 4096;

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void CloseFd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

int TimeoutMs(const std::optional<TClock::time_point>& at) {
  if (!at)
    return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - TClock::now()).count();
  return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Writes as much of pending as the descriptor takes now; answers false when it is full (or
// broken: the next poll tells). A socket is written with send, so that a client gone away
// gives an error rather than SIGPIPE.
bool WriteSome(int fd, bool socket, std::string& pending) {
  while (!pending.empty()) {
    const ssize_t n = socket ? ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL)
                             : ::write(fd, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    return false;
  }
  return true;
}

} // namespace

// One served resource: an instrument, the thread that serves it and an event that wakes the
// thread when the instrument has output or the server stops.
//
// A serial instrument sits on a pseudo-terminal. The server keeps the slave side open itself,
// in raw mode: the client's bytes never echo back, and a client closing the port does not hang
// up the master, so it can open the port again as it would a real one. A hang-up closes the
// pseudo-terminal for good: the port is gone, as when a USB adapter is pulled.
//
// A socket instrument listens on 127.0.0.1. Several clients may connect; replies go to the one
// that sent the last bytes. A hang-up closes the connections; the instrument is back for the
// next connection.
class TInstrumentServer::TChannel {
public:
  TChannel(std::shared_ptr<TInstrument> instrument, const TResource& resource, bool anyFreePort)
      : AInstrument(std::move(instrument)), AName(resource.Name) {
    try {
      AWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
      if (AWake < 0)
        Fail(AName + ": eventfd");
      if (resource.Interface != "TCPIP")
        OpenTerminal();
      else
        Listen(anyFreePort ? 0 : resource.Port);
    } catch (...) {
      CloseAll();
      throw;
    }
  }
  ~TChannel() { Stop(); }
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  void Start() {
    AThread = std::thread([this] { AMaster >= 0 ? ServeTerminal() : ServeSocket(); });
    const int wake = AWake;
    const std::thread::id server = AThread.get_id();
    // Output the serving thread queues itself (a reply to what it just passed on) goes out in
    // the same turn of its loop; only other threads need to wake it.
    AInstrument->SetNotifier([wake, server] {
      if (std::this_thread::get_id() == server)
        return;
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    });
  }

  void Stop() {
    AStop = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(AWake, &one, sizeof one);
    if (AThread.joinable())
      AThread.join();
    // The notifier runs under the instrument's lock, so none is running once this returns.
    AInstrument->SetNotifier(nullptr);
    CloseAll();
  }

  std::string Path;
  int Port = -1;

private:
  void CloseAll() {
    CloseFd(AMaster);
    CloseFd(ASlave);
    CloseFd(AListener);
    for (int& c : AClients)
      CloseFd(c);
    AClients.clear();
    CloseFd(AWake);
  }

  void OpenTerminal() {
    AMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (AMaster < 0)
      Fail(AName + ": posix_openpt");
    char name[128];
    if (::grantpt(AMaster) != 0 || ::unlockpt(AMaster) != 0 || ::ptsname_r(AMaster, name, sizeof name) != 0)
      Fail(AName + ": pseudo-terminal");
    Path = name;
    ASlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ASlave < 0)
      Fail(AName + ": " + Path);
    termios tio{};
    if (::tcgetattr(ASlave, &tio) != 0)
      Fail(AName + ": tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(ASlave, TCSANOW, &tio) != 0)
      Fail(AName + ": tcsetattr");
    if (::fcntl(AMaster, F_SETFL, ::fcntl(AMaster, F_GETFL) | O_NONBLOCK) != 0)
      Fail(AName + ": fcntl");
  }

  void Listen(int port) {
    AListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (AListener < 0)
      Fail(AName + ": socket");
    const int on = 1;
    ::setsockopt(AListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(AListener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
      Fail(AName + ": cannot bind 127.0.0.1:" + std::to_string(port));
    if (::listen(AListener, 8) != 0)
      Fail(AName + ": listen");
    socklen_t size = sizeof addr;
    if (::getsockname(AListener, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
      Fail(AName + ": getsockname");
    Port = ntohs(addr.sin_port);
  }

  // Pushes out what the instrument has ready until the link is full or nothing is ready; wakeAt
  // says when the instrument will have more (a delayed reply, unsolicited output).
  bool Flush(int fd, std::optional<TClock::time_point>& wakeAt) {
    wakeAt.reset();
    for (;;) {
      if (APending.empty())
        APending = AInstrument->TakeOutput(kChunk, wakeAt);
      if (APending.empty())
        return true;
      if (!WriteSome(fd, fd != AMaster, APending))
        return false;
    }
  }

  void WaitForStop() {
    pollfd wake{AWake, POLLIN, 0};
    while (!AStop)
      if (::poll(&wake, 1, -1) > 0)
        DrainWake();
  }

  void DrainWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(AWake, &count, sizeof count);
  }

  void ServeTerminal() {
    char buffer[kChunk];
    while (!AStop) {
      if (AInstrument->HungUp()) {
        CloseFd(AMaster);
        CloseFd(ASlave);
        WaitForStop();
        return;
      }
      std::optional<TClock::time_point> wakeAt;
      const bool drained = Flush(AMaster, wakeAt);
      pollfd fds[2] = {{AMaster, static_cast<short>(POLLIN | (drained ? 0 : POLLOUT)), 0},
                       {AWake, POLLIN, 0}};
      if (::poll(fds, 2, drained ? TimeoutMs(wakeAt) : -1) < 0)
        continue;
      if (fds[1].revents)
        DrainWake();
      if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        const ssize_t n = ::read(AMaster, buffer, sizeof buffer);
        if (n > 0) {
          AInstrument->Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          // The terminal broke (it should not while the slave is held): rather than spin on
          // it, serve nothing more.
          CloseFd(AMaster);
          CloseFd(ASlave);
          WaitForStop();
          return;
        }
      }
    }
  }

  void DropClient(std::size_t i) {
    if (static_cast<int>(i) == ACurrent) {
      ACurrent = -1;
      APending.clear();
    } else if (static_cast<int>(i) < ACurrent) {
      --ACurrent;
    }
    CloseFd(AClients[i]);
    AClients.erase(AClients.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void ServeSocket() {
    char buffer[kChunk];
    std::vector<pollfd> fds;
    while (!AStop) {
      if (AInstrument->HungUp()) {
        while (!AClients.empty())
          DropClient(AClients.size() - 1);
        AInstrument->Reconnect();
      }
      std::optional<TClock::time_point> wakeAt;
      // With nobody connected, output waits in the instrument (a banner for the first client).
      const bool drained = ACurrent < 0 || Flush(AClients[static_cast<std::size_t>(ACurrent)], wakeAt);
      fds.assign({{AWake, POLLIN, 0}, {AListener, POLLIN, 0}});
      for (std::size_t i = 0; i < AClients.size(); ++i)
        fds.push_back({AClients[i], static_cast<short>(POLLIN | (!drained && static_cast<int>(i) == ACurrent ? POLLOUT : 0)), 0});
      if (::poll(fds.data(), fds.size(), drained && ACurrent >= 0 ? TimeoutMs(wakeAt) : -1) < 0)
        continue;
      if (fds[0].revents)
        DrainWake();
      if (fds[1].revents & POLLIN) {
        const int client = ::accept4(AListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
          const int on = 1;
          ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
          AClients.push_back(client);
          if (ACurrent < 0)
            ACurrent = static_cast<int>(AClients.size()) - 1;
        }
      }
      // From the last client back, so that dropping one leaves the others' indexes alone.
      for (std::size_t k = fds.size(); k-- > 2;) {
        const std::size_t i = k - 2;
        if (!fds[k].revents)
          continue;
        const ssize_t n = ::recv(AClients[i], buffer, sizeof buffer, 0);
        if (n > 0) {
          if (static_cast<int>(i) != ACurrent) {
            ACurrent = static_cast<int>(i);
            APending.clear();
          }
          AInstrument->Receive(std::string_view(buffer, static_cast<std::size_t>(n)));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          DropClient(i);
        }
      }
    }
  }

  std::shared_ptr<TInstrument> AInstrument;
  std::string AName;
  std::atomic<bool> AStop{false};
  int AWake = -1;
  int AMaster = -1, ASlave = -1;   // serial
  int AListener = -1;              // socket
  std::vector<int> AClients;
  int ACurrent = -1;               // the client replies go to
  std::string APending;            // taken from the instrument, not yet written
  std::thread AThread;
};

TInstrumentServer::TInstrumentServer(const TInstrumentSet& set, TServerOptions options)
    : TInstrumentServer(set, set.Instantiate(), options) {}

TInstrumentServer::TInstrumentServer(const TInstrumentSet& set, TInstruments instruments,
                                     TServerOptions options)
    : AInstruments(std::move(instruments)) {
  int usbTmc = 0;
  for (const TResource& r : set.Resources()) {
    if (r.Interface != "ASRL" && r.Interface != "TCPIP" && r.Interface != "USB")
      continue;
    auto it = AInstruments.find(r.Name);
    if (it == AInstruments.end())
      throw ESimConfigError("no instrument made for " + r.Name);
    auto channel = std::make_unique<TChannel>(it->second, r, options.AnyFreePort);
    TServedResource served;
    served.Resource = r.Name;
    served.Interface = r.Interface;
    if (r.Interface == "ASRL") {
      served.SerialPort = r.Board;
      served.Path = channel->Path;
    } else if (r.Interface == "USB") {
      served.UsbTmc = usbTmc++;
      served.Path = channel->Path;
    } else {
      served.Port = channel->Port;
    }
    AServed.push_back(served);
    AChannels.push_back(std::move(channel));
  }
  for (auto& c : AChannels)
    c->Start();
}

TInstrumentServer::~TInstrumentServer() { Stop(); }

void TInstrumentServer::Stop() {
  for (auto& c : AChannels)
    c->Stop();
}

std::string TInstrumentServer::UsbTmcPath(int number) const {
  for (const auto& s : AServed)
    if (s.Interface == "USB" && s.UsbTmc == number)
      return s.Path;
  return "";
}

std::string TInstrumentServer::SerialPath(int serialPort) const {
  for (const auto& s : AServed)
    if (s.Interface == "ASRL" && s.SerialPort == serialPort)
      return s.Path;
  return "";
}

int TInstrumentServer::TcpPort(const std::string& resource) const {
  for (const auto& s : AServed)
    if (s.Interface == "TCPIP" && s.Resource == resource)
      return s.Port;
  return -1;
}

std::shared_ptr<TInstrument> TInstrumentServer::Instrument(const std::string& resource) const {
  auto it = AInstruments.find(resource);
  return it == AInstruments.end() ? nullptr : it->second;
}

} // namespace vork::sim
