/*
 * Drives a device on a National board through TNiBinding, with the time-out stored as an NI code
 * rather than milliseconds. Open makes the device handle on the first transfer, and DoClose takes
 * it offline. Each write, read and poll turns the code into a TDeadline and then loops: it sets a
 * slice code with ibtmo, makes the call and adds the count from ibcntl. It checks Stop between
 * slices. Status, error and count are the thread-local copies that TNiBinding took after the last
 * call on this thread.
 */
#include "communication/NatGpib.h"

#include "base/Errors.h"
#include "communication/FdTransfer.h"
#include "communication/NiBinding.h"
#include "communication/NiTimeout.h"
#include "communication/Rs232.h"
#include "communication/StopSignal.h"

#include <algorithm>

namespace vork {

namespace {

// The NI code of one wait slice (100 ms).
constexpr int kSliceCode = 9;

// A code whose time is under 1 ms gives 0 ms, which TDeadline takes as no deadline.
int DeadlineMs(int code) { return static_cast<int>(NiCodeToMicroseconds(code) / 1000); }

// The code for the next wait: a slice, or less when the deadline is nearer.
int SliceCode(const TDeadline& deadline) {
  if (deadline.Unlimited())
    return kSliceCode;
  const int left = deadline.RemainingMs();
  // The lower bound NG1MLS keeps even a passed deadline from giving code 0, which means no limit.
  // The upper bound keeps one wait from going past a slice, so Stop is seen at least every 100 ms.
  return std::clamp(MicrosecondsToNiCode(std::int64_t{left} * 1000), NG1MLS, kSliceCode);
}

} // namespace

TNATGPIB::TNATGPIB() : TGPIB(NAT_GPIB) { ATimeOut = kNiDefaultTimeoutCode; }

TNATGPIB::TNATGPIB(const TCommunication* old, int board, int address) : TNATGPIB() {
  ABoardAddress = board;
  ADeviceAddress = address;
  if (old)
    ATimeOut = MicrosecondsToNiCode(old->GetTimeout());
  // EOI is copied only from another GPIB channel; otherwise the default 1 stays.
  if (const auto* gpib = dynamic_cast<const TGPIB*>(old))
    AEOI = gpib->AEOI;
}

TNATGPIB::~TNATGPIB() { DoClose(); }

bool TNATGPIB::IsBoardPresent(int board) {
  TNiBinding& ni = TNiBinding::Instance();
  // A handle of 0 or more means the board exists. It is taken offline at once, so the test leaves
  // nothing open.
  const int handle = ni.ibfind("GPIB" + std::to_string(board));
  if (handle >= 0)
    ni.ibonl(handle, 0);
  return handle >= 0;
}

std::string TNATGPIB::GetName() const {
  return "National GPIB-Device Address: " + std::to_string(ADeviceAddress);
}

std::int64_t TNATGPIB::GetTimeout() const { return NiCodeToMicroseconds(ATimeOut); }

void TNATGPIB::DoSetTimeout(std::int64_t microseconds) {
  ATimeOut = MicrosecondsToNiCode(microseconds);
  // Applied before every transfer; nothing to do on an open handle.
}

std::string TNATGPIB::MakeSendBuffer(const std::string& text, int term1, int term2, bool) {
  return AppendTerminators(text, term1, term2);
}

void TNATGPIB::Open() {
  if (Pdevicenum >= 0)
    return;
  // An address of 512 opens primary 5 with secondary 0x60 + 12. The time-out given here is only a
  // slice, because every transfer sets its own code with ibtmo before the call.
  const int primary = ADeviceAddress >= 100 ? ADeviceAddress / 100 : ADeviceAddress;
  const int secondary = ADeviceAddress >= 100 ? 0x60 + ADeviceAddress % 100 : 0;
  Pdevicenum = TNiBinding::Instance().ibdev(ABoardAddress, primary, secondary, kSliceCode, AEOI, 0);
  if (Pdevicenum < 0)
    throw EExperimentError("GPIB Error: cannot open the device at address " +
                           std::to_string(ADeviceAddress) + " on board " + std::to_string(ABoardAddress));
}

int TNATGPIB::Write(const std::string& bytes) {
  TNiBinding& ni = TNiBinding::Instance();
  const TDeadline deadline(DeadlineMs(ATimeOut));
  std::size_t sent = 0;
  int status = 0;
  for (;;) {
    ni.ibtmo(Pdevicenum, SliceCode(deadline));
    status = ni.ibwrt(Pdevicenum, bytes.data() + sent, static_cast<long>(bytes.size() - sent));
    // ibcntl is clamped to what is still unsent, so the next slice goes on at bytes.data() + sent
    // and never past the end.
    sent += static_cast<std::size_t>(std::clamp<long>(TNiBinding::ibcntl(), 0, static_cast<long>(bytes.size() - sent)));
    // The write goes on only after a bare time-out with bytes left and time left. Any other
    // outcome returns the status as it is.
    if (!(status & ni::kTimo) || sent >= bytes.size() || deadline.Passed())
      return status;
    if (StopSignal().Raised())
      throw ETransferStopped();
  }
}

void TNATGPIB::DoSend(const std::string& buffer, bool endWithEOI, TTraceLines* log) {
  CheckStop();
  Open();
  TNiBinding& ni = TNiBinding::Instance();
  if (log)
    log->push_back("ibwrt(" + std::to_string(Pdevicenum) + ", " + buffer + ", " +
                   std::to_string(static_cast<long>(buffer.size()) - 1) + ")");
  // EOI with the last byte is switched off for this write alone and switched back on after it.
  const bool eotOff = !endWithEOI && AEOI;
  if (eotOff)
    ni.ibeot(Pdevicenum, 0);
  int status = Write(buffer);
  // iberr is read before the ibeot call, which would replace the thread's status copies with its
  // own.
  const int error = TNiBinding::iberr();
  if (eotOff)
    ni.ibeot(Pdevicenum, 1);
  if (log) {
    log->push_back(" Status OX" + Hex4(status));
    if (status & ni::kErr)
      log->push_back("GPIB error: " + std::to_string(error));
    // With a trace list, a time-out also raises; without one, only the error bit raises.
    if (status & (ni::kErr | ni::kTimo))
      throw EExperimentError("GPIB Error" + std::to_string(error));
  }
  if (status & ni::kErr)
    throw EExperimentError("GPIB Error: " + std::to_string(error));
}

void TNATGPIB::DoSendBinary(const std::string& bytes, TTraceLines* log) {
  CheckStop();
  Open();
  const int status = Write(bytes);
  const int error = TNiBinding::iberr();
  if (log) {
    log->push_back(" Status OX" + Hex4(status));
    if (status & ni::kErr)
      log->push_back("GPIB error: " + std::to_string(error));
  }
  if (status & (ni::kErr | ni::kTimo))
    throw EExperimentError("GPIB Error: " + std::to_string(error));
}

bool TNATGPIB::DoRead(std::string& buffer, int count, int, int& bytesRead, TTraceLines* log) {
  if (log)
    log->push_back("ibrd(" + std::to_string(count) + ")");
  CheckStop();
  Open();
  TNiBinding& ni = TNiBinding::Instance();
  // The buffer is sized to count up front, and ibrd fills it from offset got onwards. A negative
  // count gives an empty buffer.
  buffer.assign(static_cast<std::size_t>(std::max(count, 0)), '\0');
  const TDeadline deadline(DeadlineMs(ATimeOut));
  long got = 0;
  int status = 0;
  for (;;) {
    ni.ibtmo(Pdevicenum, SliceCode(deadline));
    status = ni.ibrd(Pdevicenum, buffer.data() + got, count - got);
    got += std::clamp<long>(TNiBinding::ibcntl(), 0, count - got);
    // A slice ends with kTimo set. It may come with no error, or with the error kEabo, and either
    // way counts as a slice to go on from.
    const bool timeoutAbort = (status & ni::kTimo) && (!(status & ni::kErr) || TNiBinding::iberr() == ni::kEabo);
    if (!timeoutAbort || got >= count || deadline.Passed())
      break;
    // On Stop the buffer keeps only the bytes that came before it.
    if (StopSignal().Raised()) {
      buffer.resize(static_cast<std::size_t>(got));
      throw ETransferStopped();
    }
  }
  buffer.resize(static_cast<std::size_t>(got));
  bytesRead = static_cast<int>(got);
  const int error = TNiBinding::iberr();
  if (log)
    log->push_back(" Status OX" + Hex4(status));
  // A kEabo error is not raised, so a read that runs out of time returns the bytes it got.
  if ((status & ni::kErr) && error != ni::kEabo) {
    if (log)
      log->push_back("GPIB Error: " + std::to_string(error));
    throw EExperimentError("GPIB Error " + std::to_string(error));
  }
  // True means the read ended on a time-out, possibly with part of the data.
  return (status & ni::kTimo) != 0;
}

std::uint8_t TNATGPIB::DoSerialPoll(TTraceLines* log) {
  CheckStop();
  Open();
  TNiBinding& ni = TNiBinding::Instance();
  const TDeadline deadline(DeadlineMs(ATimeOut));
  char poll = 0;
  int status = 0;
  for (;;) {
    ni.ibtmo(Pdevicenum, SliceCode(deadline));
    poll = 0;
    status = ni.ibrsp(Pdevicenum, &poll);
    // A poll cannot be resumed, so a silent device is polled again in each slice until the
    // deadline passes.
    if (!(status & ni::kTimo) || deadline.Passed())
      break;
    CheckStop();
  }
  const auto byte = static_cast<std::uint8_t>(poll);
  if (log) {
    log->push_back(" Poll result: OX" + Hex4(byte));
    if (status & ni::kErr)
      log->push_back("GPIB error: 0X" + Hex4(TNiBinding::iberr()));
  }
  // A final time-out raises too, so a poll never returns a byte the device did not send.
  if (status & (ni::kErr | ni::kTimo))
    throw EExperimentError("Error 0X" + Hex4(status));
  return byte;
}

void TNATGPIB::DoClose() {
  if (Pdevicenum < 0)
    return;
  TNiBinding::Instance().ibonl(Pdevicenum, 0);
  // -1 makes the next transfer open the handle again.
  Pdevicenum = -1;
}

void TNATGPIB::LoadTimeout(std::int32_t value) {
  // Only a valid NI time-out code is taken from a record.
  if (!IsNiTimeoutCode(value))
    ThrowCommunicationReadError();
  ATimeOut = value;
}

std::vector<std::string> TNATGPIB::Describe() const {
  return {"\t\tType:\tNational GPIB", "\t\tBoard Address:\t" + std::to_string(ABoardAddress),
          "\t\tDevice Address:\t" + std::to_string(ADeviceAddress),
          "\t\tTime Out:\t" + NiCodeText(ATimeOut)};
}

} // namespace vork
