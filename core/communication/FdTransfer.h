#pragma once
// Transfers on a non-blocking file descriptor (serial port, TCP socket, a stand-in for the
// USB-TMC device) with a deadline, waking on Stop: the shared core of the byte-stream kinds.

#include <string>
#include <vector>

namespace vork {

class TStopSignal;

// A deadline counted from construction; 0 ms means none.
class TDeadline {
public:
  explicit TDeadline(int milliseconds);
  bool Unlimited() const { return FUnlimited; }
  // Milliseconds left (0 when passed); -1 when unlimited.
  int RemainingMs() const;
  bool Passed() const { return !FUnlimited && RemainingMs() == 0; }

private:
  bool FUnlimited;
  long long FEndNs = 0;
};

struct TFdReadResult {
  bool TimedOut = false;   // the deadline came before the read was complete
  bool HungUp = false;     // the other end closed (socket) or hung up (terminal)
  bool Terminated = false; // the terminator came
};

// Writes every byte before the deadline. Returns the number written (short on time-out or
// error). Throws ETransferStopped on Stop.
std::size_t WriteWithDeadline(int fd, const char* data, std::size_t count, int timeoutMs,
                              const TStopSignal& stop);
// Appends to out until count bytes in all, a byte equal to terminator (1..255; kept), the
// deadline, or a hang-up. terminator 0 or -1 stops at no character. Throws ETransferStopped.
// A read of 0 bytes is the end of a socket, but only "nothing yet" on a raw terminal
// (endOfFile false). Bytes are taken from the descriptor in pieces; what came after the
// terminator waits in `pending` for the next read (the channel drops it with its input).
TFdReadResult ReadWithDeadline(int fd, std::string& out, int count, int terminator, int timeoutMs,
                               const TStopSignal& stop, std::string& pending, bool endOfFile = true);
// The end of a byte-stream transmit: traces "Transmit OK", or traces "Transmission Error" and
// raises "Transmission error." when fewer than count bytes went.
void FinishTransmit(std::size_t sent, std::size_t count, std::vector<std::string>* log);
// Drops whatever is waiting to be read, without waiting; bounded in reads and in time.
void DrainInput(int fd);

} // namespace vork
