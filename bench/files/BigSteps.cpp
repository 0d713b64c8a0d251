// vork-big-steps FILE.vke: reads the experiment, lists it, writes it to a temporary file, runs
// it to the end and destroys it, once each and each step in a function of its own, so that a
// profiler or callgrind can count one step at a time (count-big-steps.sh does). The timings of
// the file benchmark vary with the machine's load and caches; counts of instructions and of
// simulated cache misses do not.

#include "PrintHost.h"

#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "run/RunController.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace vork;

// The steps, named for the counting script. The run's own work is done by the worker thread
// (TExperimentThread::Execute); StepRun only starts it and waits.
__attribute__((noinline)) bool StepRead(TExperimentFiles& files, const char* path) {
  return files.ReadExperimentFile(path);
}
__attribute__((noinline)) std::size_t StepList(TExperimentFiles& files) {
  TListing listing;
  files.Experiment().ListExperiment(listing, true, true, true, true, true, true);
  return listing.Lines().size();
}
__attribute__((noinline)) bool StepWrite(TExperimentFiles& files, const std::string& path) {
  return files.SaveExperimentFile(path);
}
__attribute__((noinline)) bool StepRun(TPrintHost& host, TExperimentFiles& files, std::string& message) {
  TRunController run(host);
  run.SetExperiment(&files.Experiment());
  run.StartButtonClick();
  host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, std::chrono::minutes(30));
  message = run.LastMessage();
  return run.LastOutcome() == TRunOutcome::Complete;
}
__attribute__((noinline)) void StepDestroy(TExperimentFiles& files) { files.NewExperiment(); }

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vork-big-steps FILE.vke\n");
    return 2;
  }
  TPrintHost host;
  TExperimentFiles files(host);
  if (!StepRead(files, argv[1])) {
    std::fprintf(stderr, "vork-big-steps: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::size_t lines = StepList(files);
  const std::string copy =
      (std::filesystem::temp_directory_path() / ("vork-big-steps-" + std::to_string(::getpid()) + ".vke")).string();
  const bool written = StepWrite(files, copy);
  std::remove(copy.c_str());
  if (!written) {
    std::fprintf(stderr, "vork-big-steps: cannot write %s\n", copy.c_str());
    return 1;
  }
  if (std::string message; !StepRun(host, files, message)) {
    std::fprintf(stderr, "vork-big-steps: the run did not complete: %s\n", message.c_str());
    return 1;
  }
  StepDestroy(files);
  std::printf("%zu listing lines\n", lines);
  return 0;
}
