#pragma once
// A device's channel: moves bytes between the program and one instrument. One virtual
// interface over every bus kind; commands and windows use nothing else. Each transfer has a
// logged twin that does the same work and appends human-readable lines to a trace.
//
// Time-outs cross this interface in microseconds; every kind keeps its own unit inside.
// A time-out of 0 ("Time Out: Disable") means no limit on every kind; Stop still ends the
// wait (see TStopSignal).
//
// A channel may be used from the worker thread during a run and from the main thread
// otherwise (the interactive window, Reset); every operation holds the channel's own lock.
// Failures of transfers are raised as EExperimentError with the user's message.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vork {

class TReadFile;
class TStopSignal;
class TWriteFile;

// The communication kind, stored in every channel, holder and device record. Codes 0 to 2
// are the original buses; 3 and 4 were added for network instruments, so an experiment
// without them is written exactly as before, and an older reader refuses a file that holds
// them with its usual read error.
enum TCommunicationType : std::int32_t {
  RS232 = 0,      // serial port (TRS232)
  MBX_GPIB = 1,   // GPIB through an own board and libgpiblink (TMBXGPIB)
  NAT_GPIB = 2,   // GPIB through a National Instruments board and NI-488.2 (TNATGPIB)
  TCP_SOCKET = 3, // raw TCP socket, SCPI on port 5025 and the like (TTCPSocket)
  USB_TMC = 4,    // USB-TMC through the kernel driver's /dev/usbtmc<n> (TUSBTMC)
};
bool IsCommunicationType(std::int32_t code);

using TTraceLines = std::vector<std::string>;

// Terminator arguments: a character code 1..255, 0 for none, and for reads -1 for "stop at no
// character" (binary reads, clearing the buffer).
inline constexpr int kNoTerminator = 0;
inline constexpr int kBinaryRead = -1;

class TCommunication {
public:
  explicit TCommunication(TCommunicationType type);
  virtual ~TCommunication() = default; // each class closes itself in its own destructor
  TCommunication(const TCommunication&) = delete;
  TCommunication& operator=(const TCommunication&) = delete;

  const TCommunicationType Type;
  // Milliseconds for every kind but National, which keeps the NI time-out code; -1 unset.
  int ATimeOut = -1;

  // Sends a buffer made by MakeSendBuffer (or MakeBusCommand). Returns 0.
  int SendString(const std::string& buffer, bool endWithEOI);
  void SendStringLogged(const std::string& buffer, bool endWithEOI, TTraceLines& log);
  int SendBinary(const std::string& bytes);
  void SendBinaryLogged(const std::string& bytes, TTraceLines& log);
  // Reads up to count bytes into buffer (resized to what came). True when the read timed out
  // or got nothing (each kind says which). terminator: see kNoTerminator and kBinaryRead.
  bool Read(std::string& buffer, int count, int terminator, int& bytesRead);
  bool ReadLogged(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines& log);

  // The text plus its ending, in the form SendString needs.
  virtual std::string MakeSendBuffer(const std::string& text, int term1, int term2,
                                     bool endWithEOI) = 0;
  virtual std::string GetTalkCommand() const { return {}; }
  virtual void Save(TWriteFile& file) const = 0;
  // Only on a fresh channel. Throws EReadError ("Error reading communication") on a record
  // whose fields are out of range.
  virtual void Load(TReadFile& file) = 0;
  void Close();
  // Takes over the other channel's time-out (and, between like kinds, its line settings).
  // True when the other channel is of the same class.
  virtual bool CopySettings(const TCommunication& other);
  // Report lines, each already tab-indented.
  virtual std::vector<std::string> Describe() const = 0;
  virtual bool CanRead(int count) const;
  virtual std::string GetName() const = 0;
  virtual int GetBoard() const = 0;
  virtual int GetAddress() const { return -1; }
  void SetTimeout(std::int64_t microseconds);
  virtual std::int64_t GetTimeout() const;

  // Where Stop comes from; TStopSignal::Run() unless set. Not owned.
  void SetStopSignal(TStopSignal* signal) { Pstop = signal; }
  TStopSignal& StopSignal() const { return *Pstop; }

protected:
  // The work of each operation, with the channel lock held; log is null for plain calls.
  virtual void DoSend(const std::string& buffer, bool endWithEOI, TTraceLines* log) = 0;
  virtual void DoSendBinary(const std::string& bytes, TTraceLines* log) = 0;
  virtual bool DoRead(std::string& buffer, int count, int terminator, int& bytesRead,
                      TTraceLines* log) = 0;
  virtual void DoClose() = 0;
  virtual void DoSetTimeout(std::int64_t microseconds);

  // Throws ETransferStopped when Stop was asked.
  void CheckStop() const;

  std::recursive_mutex AChannelLock;
  TStopSignal* Pstop;
};

// Milliseconds for a time-out in microseconds: at least 1 for any positive value, 0 (no
// limit) for 0 or less, never above what an int holds.
int MicrosecondsToMilliseconds(std::int64_t microseconds);
// "None", n " milliseconds" or n/1000 " seconds": the report text of a time-out in ms.
std::string DescribeMilliseconds(int milliseconds);
// Four upper-case hexadecimal digits.
std::string Hex4(int value);
// The read error of channel records.
[[noreturn]] void ThrowCommunicationReadError();
// Reads a stored time-out in milliseconds: 0 or more, and small enough that the time-out in
// microseconds (x 1000) still fits the 32-bit field the device dialog shows.
int ReadTimeoutMs(TReadFile& file);

} // namespace vork
