/*
 * Implements the USB-TMC channel on a device file that Open opens lazily. If the kernel driver
 * accepts the time-out ioctl, ADriver is set. Writes and reads then repeat in 100 ms driver slices
 * until the channel's deadline, with the stop signal checked between slices. Otherwise the
 * descriptor is made non-blocking and the shared poll-based helpers do the work, as for a
 * pseudo-terminal given in PathOverride. DoClose resets the descriptor, the pending bytes and
 * ADriver, so the next Open probes again.
 */
#include "communication/UsbTmc.h"

#include "base/Errors.h"
#include "communication/FdTransfer.h"
#include "communication/Rs232.h"
#include "communication/StopSignal.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vork {

namespace {
constexpr int kDefaultUsbTmcTimeoutMs = 10000;
// This slice is the longest time a driver call blocks before the stop signal is checked again.
constexpr int kDriverSliceMs = 100; // the driver's smallest time-out
} // namespace

TUSBTMC::TUSBTMC() : TCommunication(USB_TMC) { ATimeOut = kDefaultUsbTmcTimeoutMs; }

TUSBTMC::TUSBTMC(const TCommunication* old, int number) : TUSBTMC() {
  ANumber = number;
  if (old)
    ATimeOut = MicrosecondsToMilliseconds(old->GetTimeout());
}

TUSBTMC::~TUSBTMC() { DoClose(); }

std::string TUSBTMC::DevicePath() const {
  // A non-empty PathOverride replaces the path entirely and ANumber is ignored. Otherwise, for
  // example, ANumber 3 gives /dev/usbtmc3.
  return PathOverride.empty() ? "/dev/usbtmc" + std::to_string(ANumber) : PathOverride;
}

// Always checks /dev/usbtmc<n>; it never looks at PathOverride.
bool TUSBTMC::IsPresent(int number) {
  struct stat st {};
  const std::string path = "/dev/usbtmc" + std::to_string(number);
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::string TUSBTMC::MakeSendBuffer(const std::string& text, int term1, int term2, bool) {
  return AppendTerminators(text, term1, term2);
}

void TUSBTMC::Open() {
  if (AFd >= 0)
    return;
  const std::string path = DevicePath();
  AFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (AFd < 0)
    throw EExperimentError("Cannot open " + path + ": " + std::strerror(errno));
  unsigned int slice = kDriverSliceMs;
  // Whether this ioctl succeeds is the test for the kernel driver; a plain stream rejects it.
  ADriver = ::ioctl(AFd, USBTMC_IOCTL_SET_TIMEOUT, &slice) == 0;
  if (!ADriver)
    ::fcntl(AFd, F_SETFL, ::fcntl(AFd, F_GETFL) | O_NONBLOCK);
}

void TUSBTMC::Transmit(const std::string& bytes, TTraceLines* log) {
  CheckStop();
  Open();
  std::size_t sent = 0;
  if (ADriver) {
    // One write is one message; the driver gives up after its slice when the instrument does
    // not take it, and the write is tried again until the channel's time-out.
    const TDeadline deadline(ATimeOut);
    // A partial write continues from sent. ETIMEDOUT or EINTR retries until the deadline. A zero
    // or any other error stops the loop with sent short, which FinishTransmit then sees.
    while (sent < bytes.size()) {
      CheckStop();
      const ssize_t n = ::write(AFd, bytes.data() + sent, bytes.size() - sent);
      if (n > 0)
        sent += static_cast<std::size_t>(n);
      else if (n < 0 && (errno == ETIMEDOUT || errno == EINTR) && !deadline.Passed())
        continue;
      else
        break;
    }
  } else {
    sent = WriteWithDeadline(AFd, bytes.data(), bytes.size(), ATimeOut, StopSignal());
  }
  FinishTransmit(sent, bytes.size(), log);
}

void TUSBTMC::DoSend(const std::string& buffer, bool, TTraceLines* log) {
  if (log)
    log->push_back(GetName() + " write(" + buffer + " , Length=" + std::to_string(buffer.size()) +
                   " bytes, Timeout=" + std::to_string(ATimeOut) + "ms)");
  Transmit(buffer, log);
}

void TUSBTMC::DoSendBinary(const std::string& bytes, TTraceLines* log) { Transmit(bytes, log); }

bool TUSBTMC::DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) {
  if (log)
    log->push_back(GetName() + " read(response, Read " + std::to_string(count) + " bytes, Timeout=" +
                   std::to_string(ATimeOut) + "ms)");
  CheckStop();
  Open();
  buffer.clear();
  bool timedOut = false;
  if (ADriver) {
    const TDeadline deadline(ATimeOut);
    // A count of zero or less makes no read call, gives an empty buffer and returns true.
    buffer.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    ssize_t n = 0;
    for (;;) {
      CheckStop();
      n = count > 0 ? ::read(AFd, buffer.data(), buffer.size()) : 0;
      if (n >= 0)
        break;
      if (errno == ETIMEDOUT) {
        ::ioctl(AFd, USBTMC_IOCTL_ABORT_BULK_IN);
        // When the channel's deadline has passed, the read ends empty and is marked timed out.
        if (deadline.Passed()) {
          timedOut = true;
          n = 0;
          break;
        }
        continue;
      }
      if (errno == EINTR)
        continue;
      buffer.clear();
      throw EExperimentError("Read from " + DevicePath() + " failed: " + std::strerror(errno));
    }
    // Shrinks the buffer to the bytes actually received.
    buffer.resize(static_cast<std::size_t>(n));
  } else {
    const TFdReadResult r = ReadWithDeadline(AFd, buffer, count, terminator, ATimeOut, StopSignal(), APending, false);
    // Same incomplete-reply rule as the TCP channel: a terminator was expected, none came, and
    // fewer than count bytes arrived.
    timedOut = terminator > 0 && !r.Terminated && static_cast<int>(buffer.size()) < count;
  }
  bytesRead = static_cast<int>(buffer.size());
  if (log)
    log->push_back("Read " + std::to_string(bytesRead) + " bytes");
  return timedOut || bytesRead <= 0;
}

void TUSBTMC::DoClose() {
  if (AFd < 0)
    return;
  ::close(AFd);
  AFd = -1;
  APending.clear();
  // Cleared so the next Open tests for the driver again.
  ADriver = false;
}

void TUSBTMC::Save(TWriteFile& file) const {
  file.WriteInt32(ANumber);
  file.WriteInt32(ATimeOut);
}

void TUSBTMC::Load(TReadFile& file) {
  const std::int32_t number = file.ReadInt32();
  const int timeout = ReadTimeoutMs(file);
  // The number is checked before either field is assigned.
  if (number < 0 || number > 255)
    ThrowCommunicationReadError();
  ANumber = number;
  ATimeOut = timeout;
}

std::vector<std::string> TUSBTMC::Describe() const {
  return {"\t\tType:\tUSB-TMC", "\t\tDevice:\t" + DevicePath(),
          "\t\tTimeOut:\t" + DescribeMilliseconds(ATimeOut)};
}

} // namespace vork
