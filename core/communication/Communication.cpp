/*
 * Implements the part every channel shares. Each public transfer takes the channel's recursive
 * lock and forwards to the kind's Do method, passing a null trace for plain calls and the caller's
 * trace for logged ones. Time-outs arrive in microseconds and are kept in milliseconds by default.
 * The helpers below convert, describe and read them, and raise the channel read error.
 */
#include "communication/Communication.h"

#include "base/Errors.h"
#include "communication/StopSignal.h"
#include "stream/ReadFile.h"

#include <climits>
#include <cstdio>
#include <typeinfo>

namespace vork {

bool IsCommunicationType(std::int32_t code) { return code >= RS232 && code <= USB_TMC; }

TCommunication::TCommunication(TCommunicationType type)
    : Type(type), Pstop(&TStopSignal::Run()) {}

int TCommunication::SendString(const std::string& buffer, bool endWithEOI) {
  std::lock_guard lock(AChannelLock);
  DoSend(buffer, endWithEOI, nullptr);
  // Failures surface as exceptions from DoSend, so the return value is always 0.
  return 0;
}

void TCommunication::SendStringLogged(const std::string& buffer, bool endWithEOI, TTraceLines& log) {
  std::lock_guard lock(AChannelLock);
  DoSend(buffer, endWithEOI, &log);
}

int TCommunication::SendBinary(const std::string& bytes) {
  std::lock_guard lock(AChannelLock);
  DoSendBinary(bytes, nullptr);
  return 0;
}

void TCommunication::SendBinaryLogged(const std::string& bytes, TTraceLines& log) {
  std::lock_guard lock(AChannelLock);
  DoSendBinary(bytes, &log);
}

bool TCommunication::Read(std::string& buffer, int count, int terminator, int& bytesRead) {
  std::lock_guard lock(AChannelLock);
  return DoRead(buffer, count, terminator, bytesRead, nullptr);
}

bool TCommunication::ReadLogged(std::string& buffer, int count, int terminator, int& bytesRead,
                                TTraceLines& log) {
  std::lock_guard lock(AChannelLock);
  return DoRead(buffer, count, terminator, bytesRead, &log);
}

void TCommunication::Close() {
  std::lock_guard lock(AChannelLock);
  DoClose();
}

bool TCommunication::CopySettings(const TCommunication& other) {
  SetTimeout(other.GetTimeout());
  // The time-out is taken over whatever the other's class is; only the answer tells whether the
  // classes match.
  return typeid(*this) == typeid(other);
}

bool TCommunication::CanRead(int) const { return true; }

void TCommunication::SetTimeout(std::int64_t microseconds) {
  std::lock_guard lock(AChannelLock);
  DoSetTimeout(microseconds);
}

void TCommunication::DoSetTimeout(std::int64_t microseconds) {
  ATimeOut = MicrosecondsToMilliseconds(microseconds);
}

// Widened to 64 bits before multiplying; an unset -1 gives -1000.
std::int64_t TCommunication::GetTimeout() const { return std::int64_t{ATimeOut} * 1000; }

void TCommunication::CheckStop() const {
  if (Pstop->Raised())
    throw ETransferStopped();
}

int MicrosecondsToMilliseconds(std::int64_t microseconds) {
  if (microseconds <= 0)
    return 0;
  const std::int64_t ms = microseconds / 1000;
  // A positive value under a millisecond rounds up to 1, so it is never read as 0, which means no
  // limit. For example, 500 gives 1 and 2500 gives 2.
  if (ms < 1)
    return 1;
  // The cap of INT_MAX / 1000 keeps the value times 1000 inside an int.
  return ms > INT_MAX / 1000 ? INT_MAX / 1000 : static_cast<int>(ms);
}

std::string DescribeMilliseconds(int milliseconds) {
  if (milliseconds == 0)
    return "None";
  if (milliseconds < 1000)
    return std::to_string(milliseconds) + " milliseconds";
  // Seconds are truncated, so 1500 reads as "1 seconds".
  return std::to_string(milliseconds / 1000) + " seconds";
}

std::string Hex4(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFFu);
  return text;
}

void ThrowCommunicationReadError() { throw EReadError("Error reading communication"); }

int ReadTimeoutMs(TReadFile& file) {
  const std::int32_t ms = file.ReadInt32();
  if (ms < 0 || ms > INT_MAX / 1000)
    ThrowCommunicationReadError();
  return ms;
}

} // namespace vork
