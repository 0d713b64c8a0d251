#include "run/ExperimentThread.h"

#include "base/Errors.h"
#include "base/Prefetch.h"
#include "communication/RunHooks.h"
#include "communication/StopSignal.h"
#include "experiment/Block.h"
#include "experiment/ExperimentHost.h"
#include "run/RunController.h"
#include "scripts/Script.h"

#include <chrono>
#include <vector>

namespace vork {

TExperimentThread::TExperimentThread(TRunController& controller) : FController(&controller) {}

TExperimentThread::~TExperimentThread() {
  if (FThread.joinable()) {
    Terminate();
    FThread.join();
  }
}

void TExperimentThread::Resume() { FThread = std::thread([this] { Execute(); }); }

void TExperimentThread::Terminate() {
  {
    std::lock_guard lock(FSleepMutex);
    FTerminated = true;
  }
  FSleepWake.notify_all();
  // A command may be blocked inside an instrument transfer rather than in a Wait.
  StopChannelTransfers();
}

bool TExperimentThread::SleepUnlessTerminated(long milliseconds) {
  std::unique_lock lock(FSleepMutex);
  return FSleepWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return FTerminated.load(); });
}

void TExperimentThread::SyncShowValue(const std::function<void()>& task) {
  FController->Host().MainThread().RunAndWait(task);
}

void TExperimentThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TExperimentThread::RunCommands() {
  TMainThread& main = FController->Host().MainThread();
  TBlock* block = Pstartblock;
  TScript* script = nullptr;
  // Empty blocks are skipped.
  if (block && Trace) Trace(block->BlockName);
  while (block && !script && !IsTerminated()) {
    script = block->FirstScript();
    if (!script) {
      block = block->NextBlock();
      if (block && Trace) Trace(block->BlockName);
    }
  }
  while (!IsTerminated() && script) {
    if (script->NeedsMainThread()) {
      Psyncscript = script;
      // Commands that need the main thread one after another (two Plots in a row) share one
      // hand-over; each has done its work, a Plot's value is in its window's model, before
      // the next one starts.
      main.RunAndWait([this] {
        if (Psyncscript) Psyncscript = RunOne(Psyncscript);
        while (Psyncscript && Psyncscript->NeedsMainThread() && !IsTerminated()) Psyncscript = RunOne(Psyncscript);
      });
      script = Psyncscript;
      Psyncscript = nullptr;
    } else {
      // The command that usually runs next is fetched from memory while this one runs: its
      // objects (expressions, values) lie in the lines after it, where a read made them.
      FetchLines(script->Pnextscript, 8);
      script = RunOne(script);
    }
    // The next block is taken only after the last command of a block has run, so that a
    // Decision at the end of the block has chosen it.
    while (!script && block && !IsTerminated()) {
      block = block->NextBlock();
      if (block) {
        if (Trace) Trace(block->BlockName);
        script = block->FirstScript();
      }
    }
  }
}

TScript* TExperimentThread::RunOne(TScript* script) {
  if (!Trace) return script->Execute();
  Trace(script->GetText());
  std::vector<std::string> lines;
  TScript* next = nullptr;
  try {
    next = script->ExecuteLogged(lines);
  } catch (...) {
    // What the command did before it failed comes before the failure.
    for (const std::string& line : lines) Trace(line);
    throw;
  }
  for (const std::string& line : lines) Trace(line);
  return next;
}

void TExperimentThread::Execute() {
  TExperimentHost& host = FController->Host();
  TMainThread& main = host.MainThread();
  TRunOutcome outcome = TRunOutcome::Complete;
  if (!Pstartblock) {
    RunMessage = "No blocks to run";
    outcome = TRunOutcome::NoBlocks;
  } else {
    main.RunAndWait([&host] { host.ExperimentRunning = true; });
    try {
      RunCommands();
      if (IsTerminated()) {
        RunMessage = "Aborted";
        outcome = TRunOutcome::Aborted;
      } else {
        RunMessage = "Experiment Complete";
      }
    } catch (const ETransferStopped&) {
      // Stop ended a transfer: the run was stopped, nothing failed.
      RunMessage = "Aborted";
      outcome = TRunOutcome::Aborted;
    } catch (const EExperimentError& e) {
      RunMessage = e.Message;
      outcome = TRunOutcome::Error;
    } catch (const std::exception& e) {
      RunMessage = e.what();
      outcome = TRunOutcome::Error;
    } catch (...) {
      RunMessage = "Unknown error";
      outcome = TRunOutcome::Error;
    }
  }
  try {
    if (Trace) Trace(RunMessage);
    main.RunAndWait([this, outcome] { FController->RunFinished(RunMessage, outcome); });
    main.RunAndWait([this] { FController->EndOfRun(); });
  } catch (...) {
    // Nothing can be reported from here any more; the main thread still reaps the thread.
  }
  FFinished = true;
  main.Post([] {}); // wakes a main thread that waits for this thread to finish
}

} // namespace vork
