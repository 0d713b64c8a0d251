#include "run/RunController.h"

#include "base/Assert.h"
#include "communication/RunHooks.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "run/ExperimentThread.h"
#include "scripts/BlankScript.h"

#include <system_error>

namespace vork {

namespace {
constexpr int kStatusRun = 0;
constexpr int kStatusBlock = 1;
} // namespace

TRunController::TRunController(TExperimentHost& host) : FHost(&host) {}

TRunController::~TRunController() {
  if (FThread) CloseDuringRun();
}

void TRunController::SetRunControls(bool stopped) {
  FHost->SetRunControls(stopped);
  FHost->SetStatusText(kStatusRun, stopped ? "Stopped" : "Running");
  if (!stopped) FHost->SetStatusText(kStatusBlock, "");
}

void TRunController::StartButtonClick() {
  // One run at a time: a second Start only puts the controls into the running state.
  if (FHost->ExperimentRunning || FThread) {
    SetRunControls(false);
    return;
  }
  VORK_ASSERT(Pexperiment);
  FHost->BringOutputsToFront();
  SetRunControls(false);
  FThread = std::make_unique<TExperimentThread>(*this);
  FThread->Trace = Trace;
  TBlock* current = Pexperiment->SelectedBlock();
  if (Pexperiment->PrepareRun(*FThread)) {
    FOutcome = TRunOutcome::None;
    FMessage.clear();
    // Clears an earlier run's Stop and lets own boards be initialised again at first use.
    StartChannelRun();
    try {
      FThread->Resume();
      return;
    } catch (const std::system_error& e) {
      // No thread could be made: the run never began.
      Pexperiment->EndRun();
      FHost->UI().Message(e.what());
    }
  }
  FThread.reset();
  FOutcome = TRunOutcome::Refused;
  SetRunControls(true);
  // A refused start has already removed the blank line: give the editor its insertion
  // point back where it was.
  if (current) Pexperiment->SelectBlock(current->AExpNode);
}

void TRunController::StopButtonClick() {
  VORK_ASSERT(FThread);
  FThread->Terminate();
}

void TRunController::RunFinished(const std::string& message, TRunOutcome outcome) {
  FOutcome = outcome;
  FMessage = message;
  ShowRunMessage(message, outcome);
}

void TRunController::ShowRunMessage(const std::string& message, TRunOutcome) { FHost->UI().Message(message); }

void TRunController::EndOfRun() {
  Pexperiment->EndRun();
  FHost->BringOutputsToFront();
  if (!Closing) FHost->StartReapTimer([this] { TimerTimer(); });
}

void TRunController::TimerTimer() {
  if (!FThread) return;
  FThread->WaitFor();
  FThread.reset();
  Pexperiment->AfterRun();
  SetRunControls(true);
  FHost->ExperimentRunning = false;
}

void TRunController::CloseDuringRun() {
  if (!FThread) return;
  Closing = true;
  FThread->Terminate();
  TExperimentThread* thread = FThread.get();
  FHost->MainThread().ProcessUntil([thread] { return thread->Finished(); });
  FThread->WaitFor();
  FThread.reset();
  if (Pexperiment) Pexperiment->AfterRun();
  SetRunControls(true);
  FHost->ExperimentRunning = false;
}

} // namespace vork
