#pragma once
// The Stop request as channels see it. A blocking transfer waits in poll() on the channel's
// descriptor and on WaitHandle() together, or in slices of at most kStopSliceMs that look at
// Raised() between them, so that Stop ends any wait within half a second.

#include <atomic>

namespace vork {

// The longest a channel waits without looking at the stop request.
inline constexpr int kStopSliceMs = 100;

class TStopSignal {
public:
  TStopSignal();
  ~TStopSignal();
  TStopSignal(const TStopSignal&) = delete;
  TStopSignal& operator=(const TStopSignal&) = delete;

  // The signal the program's Stop raises; the runner clears it when a run starts.
  static TStopSignal& Run();

  void Raise();
  void Clear();
  bool Raised() const { return FRaised.load(); }
  // A descriptor that is readable while the signal is raised (for poll()).
  int WaitHandle() const { return FEventFd; }
  // Sleeps up to milliseconds; true when the signal was raised meanwhile.
  bool SleepFor(int milliseconds) const;

private:
  std::atomic<bool> FRaised{false};
  int FEventFd = -1;
};

// Thrown by a transfer that Stop ended. It is not an EExperimentError: the run was stopped,
// nothing failed, and the runner reports the run as aborted.
class ETransferStopped : public std::exception {
public:
  const char* what() const noexcept override { return "Aborted"; }
};

} // namespace vork
