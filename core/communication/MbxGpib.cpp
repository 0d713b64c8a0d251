#include "communication/MbxGpib.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "communication/FdTransfer.h"
#include "communication/StopSignal.h"

#include <gpiblink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vork {

namespace {

// A board is held by one transfer at a time. The hold is a flag under a plain mutex rather than
// a timed mutex, so that a waiting channel can look at Stop between slices (and the thread
// sanitizer, which does not see timed locks taken with a clock, can follow it).
struct TBoardShared {
  std::mutex Guard;
  std::condition_variable Released;
  bool Held = false;
  unsigned InitialisedRun = 0;
};

// Holds a board for the life of the object; onSlice runs between waits of a slice (it may throw
// to give up, for Stop).
class TBoardHold {
public:
  template <class FOnSlice>
  TBoardHold(TBoardShared& board, FOnSlice onSlice) : FBoard(&board) {
    std::unique_lock guard(board.Guard);
    while (board.Held) {
      board.Released.wait_for(guard, std::chrono::milliseconds(kStopSliceMs));
      if (board.Held) onSlice();
    }
    board.Held = true;
  }
  ~TBoardHold() {
    {
      std::lock_guard guard(FBoard->Guard);
      FBoard->Held = false;
    }
    FBoard->Released.notify_one();
  }
  TBoardHold(const TBoardHold&) = delete;
  TBoardHold& operator=(const TBoardHold&) = delete;

private:
  TBoardShared* FBoard;
};
TBoardShared gBoards[kMbxBoardCount];
std::atomic<unsigned> gRun{1};

// A send has no slices (a transmit cannot be resumed); "no limit" is a day.
constexpr int kUnlimitedSendMs = 24 * 3600 * 1000;
// Status bits that are not errors.
constexpr int kNoErrorBits = GPIBLINK_END;
constexpr int kReadRetries = 6;

int SendLimitMs(int timeoutMs) { return timeoutMs > 0 ? timeoutMs : kUnlimitedSendMs; }

// The next wait: what is left of the deadline, never more than a slice; never 0, which
// gpiblink takes as an abort request.
int SliceMs(const TDeadline& deadline) {
  if (deadline.Unlimited())
    return kStopSliceMs;
  return std::clamp(deadline.RemainingMs(), 1, kStopSliceMs);
}

bool IsPlainByte(unsigned char c) { return c != '\'' && c >= 0x20 && c != 0x7F; }

} // namespace

// The board of a channel, selected, initialised for this run and locked against the other
// channels of this process for one transfer.
class TMBXGPIB::TBoardSession {
public:
  explicit TBoardSession(TMBXGPIB& channel)
      : FHold(BoardOf(channel), [&channel] { channel.CheckStop(); }) {
    TBoardShared& board = BoardOf(channel);
    ieee488_boardselect(channel.ABoardAddress);
    if (board.InitialisedRun != gRun.load()) {
      // The controller takes address 0, which no instrument may use, whatever the board number.
      ieee488_initialize(0, 0);
      ieee488_settimeout(SendLimitMs(channel.ATimeOut));
      int status = 0;
      ieee488_transmit("IFC UNT UNL DCL", 0xFFFF, &status);
      board.InitialisedRun = gRun.load();
    }
    channel.AInitialized = 1;
    // A send cannot be taken in slices (a transmit cannot be resumed), so gpiblink asks the
    // run's stop flag between its looks at the board and gives the wait up when it is raised.
    ieee488_setabortcheck(&StopRaised, channel.Pstop);
  }
  ~TBoardSession() { ieee488_setabortcheck(nullptr, nullptr); }
  TBoardSession(const TBoardSession&) = delete;
  TBoardSession& operator=(const TBoardSession&) = delete;

private:
  static int StopRaised(void* stop) { return static_cast<const TStopSignal*>(stop)->Raised() ? 1 : 0; }
  static TBoardShared& BoardOf(const TMBXGPIB& channel) {
    VORK_ASSERT(channel.ABoardAddress >= 0 && channel.ABoardAddress < kMbxBoardCount);
    return gBoards[channel.ABoardAddress];
  }
  TBoardHold FHold;
};

std::string MbxDataTokens(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!out.empty())
      out += ' ';
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsPlainByte(c)) {
      out += std::to_string(c);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsPlainByte(static_cast<unsigned char>(text[end])))
      ++end;
    out += '\'';
    out.append(text, i, end - i);
    out += '\'';
    i = end;
  }
  return out;
}

TMBXGPIB::TMBXGPIB() : TGPIB(MBX_GPIB) { ATimeOut = kMbxDefaultTimeoutMs; }

TMBXGPIB::TMBXGPIB(const TCommunication* old, int board, int address) : TMBXGPIB() {
  ABoardAddress = board;
  ADeviceAddress = address;
  if (old)
    ATimeOut = static_cast<int>(std::min<std::int64_t>(old->GetTimeout() / 1000, INT32_MAX / 1000));
  if (const auto* gpib = dynamic_cast<const TGPIB*>(old))
    AEOI = gpib->AEOI;
}

TMBXGPIB::~TMBXGPIB() { DoClose(); }

void TMBXGPIB::StartRun() { ++gRun; }

bool TMBXGPIB::IsBoardPresent(int board) {
  if (board < 0 || board >= kMbxBoardCount || !ieee488_board_present())
    return false;
  TBoardHold hold(gBoards[board], [] {});
  ieee488_boardselect(board);
  return ieee488_feature(204) == board;
}

std::string TMBXGPIB::GetName() const {
  return "MBX GPIB-Device Address: " + std::to_string(ADeviceAddress);
}

std::string TMBXGPIB::GetTalkCommand() const { return "UNT UNL MLA TALK " + AddressTokens(); }

// Stored addresses of 100 and more are primary x 100 + secondary, but the transmit language
// takes numbers up to 30 only: a secondary goes after SEC (LISTEN 5 SEC 12), or gpiblink
// refuses the whole text as a bad address and the device can never be talked to.
std::string TMBXGPIB::AddressTokens() const {
  if (ADeviceAddress < 100)
    return std::to_string(ADeviceAddress);
  return std::to_string(ADeviceAddress / 100) + " SEC " + std::to_string(ADeviceAddress % 100);
}

std::string TMBXGPIB::MakeSendBuffer(const std::string& text, int term1, int term2, bool endWithEOI) {
  std::lock_guard lock(AChannelLock);
  std::string out = "UNT UNL MTA LISTEN " + AddressTokens() + " DATA";
  const bool eoi = AEOI && endWithEOI;
  AOutputEOS1 = term1 > 0 ? term1 : 0;
  AOutputEOS2 = term1 > 0 && term2 > 0 ? term2 : 0;
  std::string body = text;
  std::string last;
  if (eoi && term1 <= 0 && !body.empty()) {
    // Without an ending character EOI marks the end: it goes with the last byte.
    last = " EOI " + std::to_string(static_cast<unsigned char>(body.back()));
    body.pop_back();
  }
  const std::string tokens = MbxDataTokens(body);
  if (!tokens.empty())
    out += " " + tokens;
  out += last;
  if (term1 > 0)
    out += eoi ? " EOI END" : " END";
  return out;
}

std::string TMBXGPIB::MakeBusCommand(int flags) const { return TGPIB::MakeBusCommand(flags); }

void TMBXGPIB::DoSend(const std::string& buffer, bool, TTraceLines* log) {
  CheckStop();
  {
    TBoardSession session(*this);
    ieee488_setoutputEOS(AOutputEOS1, AOutputEOS2);
    ieee488_settimeout(SendLimitMs(ATimeOut));
    ieee488_transmit(buffer.c_str(), 0xFFFF, &AStatus);
  }
  CheckStop();
  if (log) {
    log->push_back("transmit(" + buffer + ")");
    log->push_back("Status is 0x" + Hex4(AStatus));
  }
  if (AStatus & ~kNoErrorBits)
    throw EExperimentError("Send Command " + buffer + " timed out");
}

void TMBXGPIB::DoSendBinary(const std::string& bytes, TTraceLines* log) {
  CheckStop();
  {
    TBoardSession session(*this);
    ieee488_settimeout(SendLimitMs(ATimeOut));
    const std::string listen = "UNT UNL MTA LISTEN " + AddressTokens();
    int status = 0;
    ieee488_transmit(listen.c_str(), 0xFFFF, &status);
    ieee488_tarray(bytes.data(), static_cast<int>(bytes.size()), AEOI, &AStatus);
  }
  CheckStop();
  if (log)
    log->push_back("Status is 0x" + Hex4(AStatus));
  if (AStatus & ~kNoErrorBits)
    throw EExperimentError("Send Command timed out");
}

bool TMBXGPIB::DoRead(std::string& buffer, int count, int, int& bytesRead, TTraceLines* log) {
  if (!CanRead(count))
    throw EExperimentError(std::to_string(count) + (log ? " exceeds 64K limit" : " bytes exceeds 64K limit"));
  if (log)
    log->push_back("rarray(response, " + std::to_string(count) + ")");
  CheckStop();
  buffer.assign(static_cast<std::size_t>(std::max(count, 0)), '\0');
  int got = 0;
  {
    TBoardSession session(*this);
    const TDeadline deadline(ATimeOut);
    // The plain read addresses the talker first; the logged one first tries without.
    bool address = log == nullptr;
    int tries = 0;
    for (;;) {
      if (address) {
        const std::string talk =
            (log ? "UNT UNL MLA TALK " : "MLA TALK ") + AddressTokens();
        int status = 0;
        ieee488_settimeout(SendLimitMs(ATimeOut));
        ieee488_transmit(talk.c_str(), 0xFFFF, &status);
        address = false;
      }
      // The wait for the reply comes in slices so that Stop gets through; the talker stays
      // addressed between them and the transfer goes on where it stopped.
      ieee488_settimeout(SliceMs(deadline));
      int received = 0;
      ieee488_rarray(buffer.data() + got, count - got, &received, &AStatus);
      got += std::clamp(received, 0, count - got);
      if (AStatus & GPIBLINK_NOT_ADDRESSED) {
        if (++tries >= kReadRetries)
          throw EExperimentError("Read command error,  PC was not a listener");
        address = true;
        continue;
      }
      if ((AStatus & GPIBLINK_TIMEOUT) && got < count && !deadline.Passed()) {
        CheckStop();
        continue;
      }
      break;
    }
  }
  AReadCount = got;
  bytesRead = got;
  buffer.resize(static_cast<std::size_t>(got));
  if (log)
    log->push_back(" Status is 0x" + Hex4(AStatus));
  if (AStatus & ~(kNoErrorBits | GPIBLINK_TIMEOUT))
    throw EExperimentError("Read command error, status 0x" + Hex4(AStatus));
  return (AStatus & GPIBLINK_TIMEOUT) != 0;
}

std::uint8_t TMBXGPIB::DoSerialPoll(TTraceLines* log) {
  CheckStop();
  char poll = 0;
  {
    TBoardSession session(*this);
    // A poll is whole in itself, so a silent device is polled again slice by slice until the
    // time-out, and Stop gets through between the slices.
    const TDeadline deadline(ATimeOut);
    for (;;) {
      ieee488_settimeout(SliceMs(deadline));
      poll = 0;
      ieee488_spoll(ADeviceAddress, &poll, &AStatus);
      if (!(AStatus & GPIBLINK_TIMEOUT) || deadline.Passed())
        break;
      CheckStop();
    }
  }
  const auto byte = static_cast<std::uint8_t>(poll);
  if (log)
    log->push_back(" Poll result: OX" + Hex4(byte));
  if (AStatus & ~kNoErrorBits)
    throw EExperimentError("Read Command timed out.");
  return byte;
}

void TMBXGPIB::DoClose() {
  // The bus is shared by every device on the board: closing one channel sends nothing.
  AInitialized = 0;
}

void TMBXGPIB::LoadTimeout(std::int32_t value) {
  if (value < 0 || value > INT32_MAX / 1000)
    ThrowCommunicationReadError();
  ATimeOut = value;
}

std::vector<std::string> TMBXGPIB::Describe() const {
  return {"\t\tType:\tMBX GPIB", "\t\tBoard Address:\t" + std::to_string(ABoardAddress),
          "\t\tDevice Address:\t" + std::to_string(ADeviceAddress),
          "\t\tTime Out:\t" + DescribeMilliseconds(ATimeOut)};
}

} // namespace vork
