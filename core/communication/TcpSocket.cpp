/*
 * Implements the TCP channel. Each transfer first calls Connect, which does nothing while a
 * descriptor is open. Otherwise it resolves the host with LookUp and tries each address with a
 * non-blocking connect, bounded by one deadline and the stop signal. Writes and reads use the
 * shared deadline helpers on the single descriptor AFd, and bytes that arrive after a reply's
 * terminator wait in APending for the next read. A short write or a hang-up closes the descriptor,
 * so the next transfer connects again. Save and Load keep host, port and time-out in that order.
 */
#include "communication/TcpSocket.h"

#include "base/Errors.h"
#include "communication/FdTransfer.h"
#include "communication/Rs232.h"
#include "communication/StopSignal.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vork {

namespace {
// Ten seconds. It holds until a loaded record or the previous channel's time-out replaces it.
constexpr int kDefaultTcpTimeoutMs = 10000;

using TAddresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// A name lookup that can take as long as the resolver's own retries (half a minute when the
// name server is away), which neither Stop nor the time-out could end: it runs on a thread of
// its own, and a wait given up leaves that thread to free what it finds. Numeric addresses
// need no thread.
TAddresses LookUp(const std::string& host, int port, const TDeadline& deadline, const TStopSignal& stop) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  const std::string service = std::to_string(port);
  addrinfo* found = nullptr;
  // With AI_NUMERICHOST, getaddrinfo fails at once for a host name instead of asking a resolver,
  // so a literal IPv4 or IPv6 address is resolved here without starting a thread.
  hints.ai_flags = AI_NUMERICHOST;
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0)
    return {found, &::freeaddrinfo};
  hints.ai_flags = 0;
  // State shared by the caller and the detached thread. The shared_ptr keeps it alive until both
  // have let go. Abandoned tells the thread that nobody will take its result, so the thread must
  // free it.
  struct TLookup {
    std::mutex Guard;
    std::condition_variable Done;
    bool Finished = false;
    bool Abandoned = false;
    addrinfo* Found = nullptr;
  };
  auto lookup = std::make_shared<TLookup>();
  // host, service and hints are captured by value because the caller may return before the lookup
  // ends.
  std::thread([lookup, host, service, hints] {
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0)
      result = nullptr;
    // The lock is taken only after getaddrinfo returns, so either the caller has already set
    // Abandoned and the result is freed here, or the caller will find Found filled in.
    std::lock_guard guard(lookup->Guard);
    if (lookup->Abandoned) {
      if (result)
        ::freeaddrinfo(result);
    } else {
      lookup->Found = result;
    }
    lookup->Finished = true;
    lookup->Done.notify_all();
  }).detach();
  std::unique_lock guard(lookup->Guard);
  while (!lookup->Finished) {
    // The wait is cut into stop-sized slices. The clamp keeps it at least 1 ms, so a deadline that
    // has just run out still gives one short wait instead of zero or a negative time.
    const int wait = deadline.Unlimited() ? kStopSliceMs : std::clamp(deadline.RemainingMs(), 1, kStopSliceMs);
    lookup->Done.wait_for(guard, std::chrono::milliseconds(wait));
    // A lookup that finished during the last slice is still used, even if the deadline has now
    // passed.
    if (lookup->Finished)
      break;
    if (stop.Raised() || deadline.Passed()) {
      lookup->Abandoned = true;
      if (stop.Raised())
        throw ETransferStopped();
      // An abandoned lookup returns no addresses, just as a failed one does; Connect reports both
      // as "Cannot find".
      return {nullptr, &::freeaddrinfo};
    }
  }
  return {lookup->Found, &::freeaddrinfo};
}

} // namespace

TTCPSocket::TTCPSocket() : TCommunication(TCP_SOCKET) { ATimeOut = kDefaultTcpTimeoutMs; }

TTCPSocket::TTCPSocket(const TCommunication* old, const std::string& host, int port) : TTCPSocket() {
  AHost = host;
  APort = port;
  if (old)
    ATimeOut = MicrosecondsToMilliseconds(old->GetTimeout());
}

TTCPSocket::~TTCPSocket() { DoClose(); }

bool TTCPSocket::IsValidHost(const std::string& host) {
  if (host.empty() || host.size() > 255)
    return false;
  for (unsigned char c : host)
    if (c <= ' ' || c >= 0x7F)
      return false;
  return true;
}

std::string TTCPSocket::MakeSendBuffer(const std::string& text, int term1, int term2, bool) {
  return AppendTerminators(text, term1, term2);
}

void TTCPSocket::Connect() {
  if (AFd >= 0)
    return;
  const std::string where = AHost + ":" + std::to_string(APort);
  // One deadline covers the lookup and every connect attempt, so the time-out bounds the whole of
  // Connect, not each address on its own.
  const TDeadline deadline(ATimeOut);
  const TAddresses addresses = LookUp(AHost, APort, deadline, StopSignal());
  if (!addresses)
    throw EExperimentError("Cannot find the instrument " + where);
  std::string reason = "no answer";
  // Stops at the first address that connects. reason keeps the text of the last failure, or "no
  // answer" if no socket could be created.
  for (const addrinfo* a = addresses.get(); a && AFd < 0; a = a->ai_next) {
    // The socket is non-blocking so that connect returns EINPROGRESS and the wait can be polled
    // together with the stop handle.
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0)
      continue;
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    // An immediate success skips the wait. Any other immediate error goes straight to the failure
    // branch with errno set.
    if (rc != 0 && errno == EINPROGRESS) {
      for (;;) {
        if (StopSignal().Raised()) {
          ::close(fd);
          throw ETransferStopped();
        }
        // The stop handle wakes poll, and the next pass of the loop sees Raised and throws.
        pollfd p[2] = {{fd, POLLOUT, 0}, {StopSignal().WaitHandle(), POLLIN, 0}};
        const int wait = deadline.Unlimited() ? kStopSliceMs : deadline.RemainingMs();
        const int n = ::poll(p, 2, wait);
        // A writable socket means the connect attempt has finished. SO_ERROR says whether it
        // succeeded, and it is copied into errno so that the failure branch reports the real
        // reason.
        if (n > 0 && p[0].revents) {
          int error = 0;
          socklen_t len = sizeof error;
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
          rc = error == 0 ? 0 : -1;
          errno = error;
          break;
        }
        if (deadline.Passed()) {
          errno = ETIMEDOUT;
          break;
        }
      }
    }
    if (rc == 0) {
      // Turns off Nagle's algorithm so short commands go out at once instead of waiting to be
      // merged with later data.
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      AFd = fd;
    } else {
      reason = std::strerror(errno);
      ::close(fd);
    }
  }
  if (AFd < 0)
    throw EExperimentError("Cannot connect to " + where + ": " + reason);
}

void TTCPSocket::Transmit(const std::string& bytes, TTraceLines* log) {
  CheckStop();
  Connect();
  const std::size_t sent = WriteWithDeadline(AFd, bytes.data(), bytes.size(), ATimeOut, StopSignal());
  // After a partial write the byte stream is left in an unknown state. Closing makes the next
  // transfer start on a fresh connection.
  if (sent != bytes.size())
    DoClose();
  FinishTransmit(sent, bytes.size(), log);
}

void TTCPSocket::DoSend(const std::string& buffer, bool, TTraceLines* log) {
  if (log)
    log->push_back(GetName() + " send(" + buffer + " , Length=" + std::to_string(buffer.size()) +
                   " bytes, Timeout=" + std::to_string(ATimeOut) + "ms)");
  Transmit(buffer, log);
}

void TTCPSocket::DoSendBinary(const std::string& bytes, TTraceLines* log) { Transmit(bytes, log); }

bool TTCPSocket::DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) {
  if (log)
    log->push_back(GetName() + " recv(response, Read " + std::to_string(count) + " bytes, Timeout=" +
                   std::to_string(ATimeOut) + "ms)");
  CheckStop();
  Connect();
  buffer.clear();
  const TFdReadResult r = ReadWithDeadline(AFd, buffer, count, terminator, ATimeOut, StopSignal(), APending);
  bytesRead = static_cast<int>(buffer.size());
  if (log)
    log->push_back("Read " + std::to_string(bytesRead) + " bytes");
  // If the peer hung up but data came first, that data is still returned. Only an empty read after
  // a hang-up is an error.
  if (r.HungUp) {
    // The instrument closed the connection; the next transfer connects again.
    DoClose();
    if (bytesRead == 0)
      throw EExperimentError("Connection to " + AHost + ":" + std::to_string(APort) + " closed");
  }
  // Returns true when the reply is incomplete. For example, with terminator 10 and count 100,
  // receiving 40 bytes with no terminator returns true.
  if (terminator > 0 && !r.Terminated && bytesRead < count)
    return true;
  return bytesRead <= 0;
}

void TTCPSocket::DoClose() {
  if (AFd < 0)
    return;
  ::close(AFd);
  AFd = -1;
  // Bytes left over from the old connection must not prefix a reply on the new one.
  APending.clear();
}

void TTCPSocket::Save(TWriteFile& file) const {
  file.WriteString(AHost);
  file.WriteInt32(APort);
  file.WriteInt32(ATimeOut);
}

// All fields are read and checked before any is assigned, so a bad record leaves the channel
// unchanged.
void TTCPSocket::Load(TReadFile& file) {
  std::string host = file.ReadString();
  const std::int32_t port = file.ReadInt32();
  const int timeout = ReadTimeoutMs(file);
  if (!IsValidHost(host) || port < 1 || port > 65535)
    ThrowCommunicationReadError();
  AHost = std::move(host);
  APort = port;
  ATimeOut = timeout;
}

std::vector<std::string> TTCPSocket::Describe() const {
  return {"\t\tType:\tTCP Socket", "\t\tHost:\t" + AHost, "\t\tPort:\t" + std::to_string(APort),
          "\t\tTimeOut:\t" + DescribeMilliseconds(ATimeOut)};
}

} // namespace vork
