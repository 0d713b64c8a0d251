#pragma once
// The worker thread of a run: walks the blocks from the start block and executes their
// commands, one after another, until the last block ends, a command fails or Stop is asked.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vork {

class TBlock;
class TScript;
class TRunController;

class TExperimentThread {
public:
  explicit TExperimentThread(TRunController& controller);
  TExperimentThread(const TExperimentThread&) = delete;
  TExperimentThread& operator=(const TExperimentThread&) = delete;
  // Joins a thread that is still running; the owner normally does that with WaitFor().
  ~TExperimentThread();

  TBlock* Pstartblock = nullptr;
  std::string RunMessage;
  // When set, the commands run through their logged twins and every block name, command
  // text, trace line and the end message are handed to it (from the worker or the main thread).
  std::function<void(const std::string&)> Trace;
  TScript* Psyncscript = nullptr;

  // Starts the thread (it is created suspended).
  void Resume();
  // The stop request; cooperative.
  void Terminate();
  bool IsTerminated() const { return FTerminated.load(); }
  // Sleeps up to milliseconds, waking at once on Terminate(). True when terminated.
  bool SleepUnlessTerminated(long milliseconds);
  // Runs task on the main thread while this thread waits (the current-value display).
  void SyncShowValue(const std::function<void()>& task);
  bool Finished() const { return FFinished.load(); }
  void WaitFor();

private:
  void Execute();
  void RunCommands();
  TScript* RunOne(TScript* script);

  TRunController* FController;
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::mutex FSleepMutex;
  std::condition_variable FSleepWake;
};

} // namespace vork
