#pragma once
// The run logic of the main window (Start, Stop, the end of a run and the reaping of the
// worker), kept free of any window system so that the desktop program, the headless runner
// and the tests drive the same code.

#include <functional>
#include <memory>
#include <string>

namespace vork {

class TExperiment;
class TExperimentHost;
class TExperimentThread;

// How the last run ended.
enum class TRunOutcome { None, Complete, Aborted, Error, NoBlocks, Refused };

class TRunController {
public:
  explicit TRunController(TExperimentHost& host);
  TRunController(const TRunController&) = delete;
  TRunController& operator=(const TRunController&) = delete;
  virtual ~TRunController();

  void SetExperiment(TExperiment* experiment) { Pexperiment = experiment; }
  TExperiment* Experiment() const { return Pexperiment; }
  TExperimentHost& Host() const { return *FHost; }

  void StartButtonClick();
  void StopButtonClick();
  // Main thread, from the worker as its last act.
  void EndOfRun();
  // Main thread, after EndOfRun: frees the finished worker and returns to the stopped state.
  void TimerTimer();
  void SetRunControls(bool stopped);
  // The window closes during a run: stop it, wait for it (its messages still appear), free it.
  void CloseDuringRun();

  TExperimentThread* ExperimentThread() const { return FThread.get(); }
  bool Closing = false;
  // Whether a run (or its end) is still in progress: the worker exists.
  bool Busy() const { return FThread != nullptr; }
  TRunOutcome LastOutcome() const { return FOutcome; }
  // Handed to every run's worker: the trace of the commands (see TExperimentThread::Trace).
  std::function<void(const std::string&)> Trace;
  const std::string& LastMessage() const { return FMessage; }

  // The end or error message of a run, on the main thread with the worker waiting. Shown as
  // a message box by default; the headless runner prints it instead.
  virtual void ShowRunMessage(const std::string& message, TRunOutcome outcome);

private:
  friend class TExperimentThread;
  void RunFinished(const std::string& message, TRunOutcome outcome);

  TExperimentHost* FHost;
  TExperiment* Pexperiment = nullptr;
  std::unique_ptr<TExperimentThread> FThread;
  TRunOutcome FOutcome = TRunOutcome::None;
  std::string FMessage;
};

} // namespace vork
