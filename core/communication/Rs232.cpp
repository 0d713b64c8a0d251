/*
 * A serial channel over a tty device. Open opens the device file that TSerialPortTable gives for
 * APort, non-blocking and exclusive, when it is first needed, then calls Configure to apply
 * RS232Param. Both kinds of send go through Transmit, which lets earlier output drain before
 * writing under the ATimeOut deadline. DoRead reads up to a count or a terminator, and bytes past
 * the terminator wait in APending for the next read. Save and Load use seven 32-bit fields in a
 * fixed order. AChannelLock guards Configure, ClearBuffers and CopySettings.
 */
#include "communication/Rs232.h"

#include "base/Errors.h"
#include "communication/FdTransfer.h"
#include "communication/SerialLine.h"
#include "communication/SerialPortTable.h"
#include "communication/StopSignal.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <chrono>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace vork {

namespace {

constexpr int kDefaultSerialTimeoutMs = 1000000;

// Example: in_hand 2 and out_hand 1 give RtsCts true, XonXoffOut true and XonXoffIn false.
TSerialLineSettings LineSettings(const TRS232Param& p) {
  TSerialLineSettings s;
  s.BaudRate = p.baud_rate;
  s.StopBits = p.stop_bits;
  s.Parity = p.parity;
  // RTS and CTS are the two halves of one hardware handshake on Linux; DTR/DSR handshaking
  // has no kernel support and works as None.
  s.RtsCts = p.in_hand == 2 || p.in_hand == 4 || p.out_hand == 2 || p.out_hand == 4;
  s.XonXoffIn = p.in_hand == 1;
  s.XonXoffOut = p.out_hand == 1;
  return s;
}

} // namespace

// Example: ("X", 13, 10) gives "X\r\n", while ("X", 0, 10) gives "X" unchanged, because term2 is
// only looked at inside the term1 branch.
std::string AppendTerminators(const std::string& text, int term1, int term2) {
  std::string out = text;
  if (term1 > 0) {
    out += static_cast<char>(term1);
    if (term2 > 0)
      out += static_cast<char>(term2);
  }
  return out;
}

TRS232::TRS232() : TCommunication(RS232) { ATimeOut = kDefaultSerialTimeoutMs; }

// Delegates first so the default time-out is set. An old serial channel's ATimeOut is already in
// milliseconds and is copied as it is, while any other kind's GetTimeout value is converted from
// microseconds.
TRS232::TRS232(const TCommunication* old, int port) : TRS232() {
  APort = port;
  if (const auto* serial = dynamic_cast<const TRS232*>(old)) {
    RS232Param = serial->RS232Param;
    ATimeOut = serial->ATimeOut;
  } else if (old) {
    ATimeOut = MicrosecondsToMilliseconds(old->GetTimeout());
  }
}

TRS232::~TRS232() { DoClose(); }

std::string TRS232::DevicePath() const { return TSerialPortTable::Instance().Path(APort); }

std::string TRS232::MakeSendBuffer(const std::string& text, int term1, int term2, bool) {
  return AppendTerminators(text, term1, term2);
}

// Returns at once when the port is already open, so every transfer can call it. A refused
// exclusive mode counts as not connected, and AFd is back at -1 before the throw.
void TRS232::Open() {
  if (AFd >= 0)
    return;
  AFd = ::open(DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (AFd >= 0 && !MakeSerialExclusive(AFd)) {
    ::close(AFd);
    AFd = -1;
  }
  if (AFd < 0) {
    User.Message("COM port not connected.");
    throw EExperimentError("COM port not initialized");
  }
  // Configure(true) closes the port and throws when the settings are refused, so Open never
  // returns with the line unconfigured.
  Configure(true);
}

// A closed port returns true with nothing applied; the settings take effect through the Configure
// call at the next Open.
bool TRS232::Configure(bool raise) {
  std::lock_guard lock(AChannelLock);
  if (AFd < 0)
    return true;
  // Both directions are flushed first, so no byte queued under the old settings is sent or read
  // under the new ones.
  FlushSerial(AFd, true, true);
  if (ApplySerialLine(AFd, LineSettings(RS232Param)))
    return true;
  User.Message("COM port not connected.");
  DoClose();
  if (raise)
    throw EExperimentError("COM port not initialized");
  return false;
}

void TRS232::Transmit(const std::string& bytes, TTraceLines* log) {
  CheckStop();
  Open();
  // Bytes of an earlier transmit still on their way go out first: flushing them would lose
  // them (a Send right after a Send Binary dropped the binary data). Only what is still stuck
  // when the time-out passes is cleared, as a stale transmit is.
  const TDeadline drained(ATimeOut);
  // Checks the kernel's output queue every millisecond. An ioctl failure ends the wait and the
  // write goes ahead. The drain and the write each get ATimeOut, so a transmit can take up to
  // twice that.
  for (int queued = 0; ::ioctl(AFd, TIOCOUTQ, &queued) == 0 && queued > 0;) {
    if (drained.Passed()) {
      FlushSerial(AFd, true, false);
      break;
    }
    CheckStop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::size_t sent = WriteWithDeadline(AFd, bytes.data(), bytes.size(), ATimeOut, StopSignal());
  FinishTransmit(sent, bytes.size(), log);
}

void TRS232::DoSend(const std::string& buffer, bool, TTraceLines* log) {
  if (log)
    log->push_back(GetName() + " PutString(" + buffer + " , Length=" + std::to_string(buffer.size()) +
                   " bytes, Timeout=" + std::to_string(ATimeOut) + "ms)");
  Transmit(buffer, log);
}

void TRS232::DoSendBinary(const std::string& bytes, TTraceLines* log) { Transmit(bytes, log); }

// True means a time-out. Example with terminator 10 and count 100: 5 bytes without the terminator
// give true. With terminator 0, the same 5 bytes give false; only 0 bytes give true.
bool TRS232::DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) {
  if (log)
    log->push_back(GetName() + " GetString(response, Read " + std::to_string(count) +
                   " bytes, Timeout=" + std::to_string(ATimeOut) + "ms)");
  CheckStop();
  Open();
  // Cleared so that bytesRead counts only this read, together with whatever ReadWithDeadline takes
  // from APending.
  buffer.clear();
  const TFdReadResult r = ReadWithDeadline(AFd, buffer, count, terminator, ATimeOut, StopSignal(), APending, false);
  bytesRead = static_cast<int>(buffer.size());
  if (log)
    log->push_back("Read " + std::to_string(bytesRead) + " bytes");
  // With a terminator asked for, a reply the deadline cut short is a time-out, not a message.
  if (terminator > 0 && !r.Terminated && bytesRead < count)
    return true;
  return bytesRead <= 0;
}

void TRS232::ClearBuffers(bool transmit, bool receive) {
  std::lock_guard lock(AChannelLock);
  Open();
  FlushSerial(AFd, transmit, receive);
  // APending is emptied with the input, or leftover bytes of an earlier reply would start the next
  // read.
  if (receive) {
    DrainInput(AFd);
    APending.clear();
  }
}

// Returns at once on a second call, since AFd is then -1. The exclusive mode is released before
// the close.
void TRS232::DoClose() {
  if (AFd < 0)
    return;
  FlushSerial(AFd, true, true);
  DrainInput(AFd);
  ReleaseSerialExclusive(AFd);
  ::close(AFd);
  AFd = -1;
  APending.clear();
}

// Only another serial channel supplies line settings. Any other kind supplies just its time-out,
// converted from microseconds, and the false result tells the caller that the line settings were
// kept.
bool TRS232::CopySettings(const TCommunication& other) {
  const auto* serial = dynamic_cast<const TRS232*>(&other);
  std::lock_guard lock(AChannelLock);
  if (serial)
    RS232Param = serial->RS232Param;
  ATimeOut = serial ? serial->ATimeOut : MicrosecondsToMilliseconds(other.GetTimeout());
  return serial != nullptr;
}

// The field order must match Load exactly: port, baud, stop bits, parity, in handshake, out
// handshake, time-out.
void TRS232::Save(TWriteFile& file) const {
  file.WriteInt32(APort);
  file.WriteInt32(RS232Param.baud_rate);
  file.WriteInt32(RS232Param.stop_bits);
  file.WriteInt32(RS232Param.parity);
  file.WriteInt32(RS232Param.in_hand);
  file.WriteInt32(RS232Param.out_hand);
  file.WriteInt32(ATimeOut);
}

void TRS232::Load(TReadFile& file) {
  const std::int32_t port = file.ReadInt32();
  const std::int32_t baud = file.ReadInt32();
  const std::int32_t stop = file.ReadInt32();
  const std::int32_t parity = file.ReadInt32();
  const std::int32_t in = file.ReadInt32();
  const std::int32_t out = file.ReadInt32();
  const int timeout = ReadTimeoutMs(file);
  // Every field is read and checked before any member changes, so a rejected record leaves the
  // channel as it was. Example: stop bits 3, or parity 5 (past the five AParityChars), is
  // rejected; baud is only checked to be above 0.
  if (port < 0 || port > 255 || baud <= 0 || (stop != 1 && stop != 2) || parity < 0 ||
      parity >= static_cast<int>(AParityChars.size()) || in < 0 || in >= kSerialHandshakeCount ||
      out < 0 || out >= kSerialHandshakeCount)
    ThrowCommunicationReadError();
  APort = port;
  RS232Param = {baud, stop, static_cast<std::uint8_t>(parity), static_cast<std::uint8_t>(in),
                static_cast<std::uint8_t>(out)};
  ATimeOut = timeout;
}

std::vector<std::string> TRS232::Describe() const {
  return {"\t\tType:\tRS232",
          "\t\tPort:\t" + GetName(),
          "\t\tTimeOut:\t" + DescribeMilliseconds(ATimeOut),
          "\t\tBaud Rate:\t" + std::to_string(RS232Param.baud_rate),
          "\t\tStop Bits:\t" + std::to_string(RS232Param.stop_bits),
          "\t\tParity:\t" + std::to_string(RS232Param.parity),
          "\t\tIn Hand:\t" + std::to_string(RS232Param.in_hand),
          "\t\tOut Hand:\t" + std::to_string(RS232Param.out_hand)};
}

} // namespace vork
