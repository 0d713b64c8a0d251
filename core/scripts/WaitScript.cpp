/*
 * Runs the Wait command. It holds the wait's time, shows it in the node text, copies it through
 * the clipboard and stores it. It runs by sleeping the slices that Slices gives, so a stop is
 * noticed between or during them.
 */
#include "scripts/WaitScript.h"

#include "communication/StopSignal.h"
#include "experiment/Experiment.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <chrono>
#include <thread>

namespace vork {

void TWaitScript::SetTime(std::int32_t milliseconds) {
  ATime = milliseconds;
  RefreshNodeText();
}

// The dynamic_cast to a reference throws std::bad_cast if the copy is not a TCopyWait.
void TWaitScript::SetUp(TCopyScript& copy) { SetTime(dynamic_cast<TCopyWait&>(copy).ATime); }

std::unique_ptr<TCopyScript> TWaitScript::MakeCopyScript() { return std::make_unique<TCopyWait>(ATime); }

std::string TWaitScript::GetText() { return "Wait " + std::to_string(ATime) + " milliseconds"; }

std::vector<long> TWaitScript::Slices(std::int32_t milliseconds) {
  std::vector<long> out;
  if (milliseconds <= 0) return out;
  if (milliseconds < 500) return {static_cast<long>(milliseconds)};
  long remaining = milliseconds;
  while (remaining > 0) {
    // A slice is 500 until 600 or less is left, and that remainder goes whole: 1700 gives 500,
    // 500, 500, 200, and 1100 gives 500, 600.
    const long slice = remaining > 600 ? 500 : remaining;
    out.push_back(slice);
    remaining -= slice;
  }
  return out;
}

TScript* TWaitScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  TExperiment& experiment = Experiment();
  for (long slice : Slices(ATime)) {
    if (experiment.RunThread) {
      // Wakes at once on Stop, which is sooner than the end of the slice.
      if (experiment.SleepUnlessStopped(slice)) break;
    } else {
      // Without the run thread, this sleep is not cut short by Stop.
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
  }
  return Pnextscript;
}

TScript* TWaitScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  // The debugger runs this off the window's thread; its Stop raises the run's stop signal,
  // which ends the sleep at once.
  for (long slice : Slices(ATime))
    if (TStopSignal::Run().SleepFor(static_cast<int>(slice))) return Pnextscript;
  lines.push_back("Slept " + std::to_string(ATime) + "ms");
  return Pnextscript;
}

void TWaitScript::WriteScript(TWriteFile& writer) {
  // The time precedes the base record; ReadScript reads them in the same order.
  writer.WriteInt32(ATime);
  TScript::WriteScript(writer);
}

void TWaitScript::ReadScript(TReadFile& reader) {
  reader.ReadInt32(ATime);
  TScript::ReadScript(reader);
}

} // namespace vork
