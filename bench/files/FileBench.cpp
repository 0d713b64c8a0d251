// Experiment files and whole experiments at scale.
//
// BM_WriteExperiment / BM_ReadExperiment: 100 blocks x 100 commands without variables. Each
// block: 20 loops of Label { Wait, Comment, Wait } Repeat (100 commands), and a chain of
// links from block to block.
//
// BM_Big*: realistic experiments of 10,000 and 100,000 commands (BigExperiment.h: variables
// with many users, expressions, nested loops and branches, a Decision), each step timed on
// its own, warm and cold (EvictCaches): read, list, write, run to the end and destroy. Every
// step must grow linearly with the size.

#include "BigExperiment.h"

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "run/RunController.h"
#include "scripts/CommentScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/WaitScript.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vork;

// Keeps the messages (a run ends with "Experiment Complete"); warnings are faults here.
class TQuietUI : public TUserInterface {
public:
  void Message(const std::string& text) override { Messages.push_back(text); }
  void Warning(const std::string&, const std::string& text) override { throw std::runtime_error(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
  std::vector<std::string> Messages;
};

class THost : public TExperimentHost {
public:
  THost() : TExperimentHost(User, Queue) {}
  TQuietUI User;
  TTaskQueue Queue;
};

constexpr int kBlocks = 100;
constexpr int kLoopsPerBlock = 20; // 5 commands each

void Build(TExperiment& x) {
  TBlock* previous = nullptr;
  for (int b = 0; b < kBlocks; ++b) {
    TBlock* block = x.AddBlock(x.Diagram().AddBlock("Block " + std::to_string(b), (b % 10) * 80, (b / 10) * 80));
    x.SelectBlock(block->AExpNode);
    for (int l = 0; l < kLoopsPerBlock; ++l) {
      auto* label = static_cast<TLabelScript*>(block->AddScript(LABEL));
      label->SetLabelName("L" + std::to_string(l));
      static_cast<TWaitScript*>(block->AddScript(WAIT))->SetTime(l + 1);
      static_cast<TCommentScript*>(block->AddScript(COMMENT))->SetCommentText("step " + std::to_string(l));
      static_cast<TWaitScript*>(block->AddScript(WAIT))->SetTime(2 * l + 1);
      static_cast<TRepeatScript*>(block->AddScript(REPEAT))->SetLabelAndCount(label, 3);
    }
    if (previous) x.Diagram().Connect(previous->Pdrawblock, block->Pdrawblock);
    previous = block;
  }
}

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".vke")).string();
}

void BM_WriteExperiment(benchmark::State& state) {
  THost host;
  TExperimentFiles files(host);
  Build(files.Experiment());
  const std::string path = TempPath("vork-bench-write-");
  for (auto _ : state)
    if (!files.SaveExperimentFile(path)) state.SkipWithError("save failed");
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteExperiment)->Unit(benchmark::kMillisecond);

void BM_ReadExperiment(benchmark::State& state) {
  THost host;
  TExperimentFiles files(host);
  Build(files.Experiment());
  const std::string path = TempPath("vork-bench-read-");
  if (!files.SaveExperimentFile(path)) state.SkipWithError("save failed");
  for (auto _ : state)
    if (!files.ReadExperimentFile(path)) state.SkipWithError("read failed");
  state.counters["commands"] = static_cast<double>(files.Experiment().ExperimentView().Count() - kBlocks - 1);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadExperiment)->Unit(benchmark::kMillisecond);

// The big experiments: 50 blocks x 10 groups and 200 blocks x 25 groups, so that both the
// number of blocks and the users of each block's variables grow.
constexpr int kBigSmall = 10000;
constexpr int kBigLarge = 100000;

void BuildBig(TExperiment& x, std::int64_t commands) {
  if (commands == kBigSmall)
    BuildBigExperiment(x, 50, 10);
  else
    BuildBigExperiment(x, 200, 25);
}

// The file of a big experiment, written once per size and process.
const std::string& BigFile(std::int64_t commands) {
  static std::string paths[2];
  std::string& path = paths[commands == kBigSmall ? 0 : 1];
  if (path.empty()) {
    THost host;
    TExperimentFiles files(host);
    BuildBig(files.Experiment(), commands);
    path = TempPath(("vork-bench-big-" + std::to_string(commands) + "-").c_str());
    if (!files.SaveExperimentFile(path)) throw std::runtime_error("save failed");
    std::atexit([] {
      for (const std::string& p : paths)
        if (!p.empty()) std::remove(p.c_str());
    });
  }
  return path;
}

// Each step is timed twice: warm, repeated on the same experiment as a benchmark does, and
// cold, with the caches filled by other memory first, as a step meets the experiment when
// the user has been doing something else. Warm, a 10,000-command experiment (6 MB) sits in
// the caches and a 100,000-command one does not, so the warm growth from one to the other
// is that of the memory hierarchy as much as of the program; cold, both come from memory.
void EvictCaches() {
  static std::vector<char> other(128u << 20, 1);
  for (std::size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<char>(other[i] + 1);
  benchmark::DoNotOptimize(other.data());
}
bool Cold(const benchmark::State& state) { return state.range(1) != 0; }

// CPU time of the calling thread: the machine is shared, and these steps run on one thread.
// Cold runs take a fixed count: evicting takes longer than most steps.
void BigArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"commands", "cold"})->Unit(benchmark::kMillisecond);
  for (const std::int64_t commands : {kBigSmall, kBigLarge}) b->Args({commands, 0});
}
void BigColdArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"commands", "cold"})->Unit(benchmark::kMillisecond)->Iterations(30);
  for (const std::int64_t commands : {kBigSmall, kBigLarge}) b->Args({commands, 1});
}

// Reading into an empty experiment (the one it replaces is destroyed untimed).
void BM_BigRead(benchmark::State& state) {
  const std::string& path = BigFile(state.range(0));
  THost host;
  TExperimentFiles files(host);
  for (auto _ : state) {
    state.PauseTiming();
    files.NewExperiment();
    if (Cold(state)) EvictCaches();
    state.ResumeTiming();
    if (!files.ReadExperimentFile(path)) state.SkipWithError("read failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_BigRead)->Apply(BigArgs);
BENCHMARK(BM_BigRead)->Apply(BigColdArgs);

// The whole listing, as vork-run --list and the report make it.
void BM_BigList(benchmark::State& state) {
  THost host;
  TExperimentFiles files(host);
  if (!files.ReadExperimentFile(BigFile(state.range(0)))) state.SkipWithError("read failed");
  std::size_t lines = 0;
  for (auto _ : state) {
    if (Cold(state)) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    TListing listing;
    files.Experiment().ListExperiment(listing, true, true, true, true, true, true);
    lines = listing.Lines().size();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BigList)->Apply(BigArgs);
BENCHMARK(BM_BigList)->Apply(BigColdArgs);

void BM_BigWrite(benchmark::State& state) {
  THost host;
  TExperimentFiles files(host);
  if (!files.ReadExperimentFile(BigFile(state.range(0)))) state.SkipWithError("read failed");
  const std::string path = TempPath("vork-bench-big-write-");
  for (auto _ : state) {
    if (Cold(state)) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    if (!files.SaveExperimentFile(path)) state.SkipWithError("save failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_BigWrite)->Apply(BigArgs);
BENCHMARK(BM_BigWrite)->Apply(BigColdArgs);

// Start to Experiment Complete through the real runner; every group runs its inner body four
// times, so about 2.5 commands execute per command of the experiment.
void BM_BigRun(benchmark::State& state) {
  THost host;
  TExperimentFiles files(host);
  if (!files.ReadExperimentFile(BigFile(state.range(0)))) state.SkipWithError("read failed");
  TRunController run(host);
  run.SetExperiment(&files.Experiment());
  for (auto _ : state) {
    host.User.Messages.clear();
    if (Cold(state)) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    run.StartButtonClick();
    host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, std::chrono::minutes(10));
    if (run.LastOutcome() != TRunOutcome::Complete) state.SkipWithError(run.LastMessage().c_str());
  }
}
// The worker thread does the work: wall-clock time.
BENCHMARK(BM_BigRun)->Apply(BigArgs)->UseRealTime();
BENCHMARK(BM_BigRun)->Apply(BigColdArgs)->UseRealTime();

// Destroying the experiment (New, Open, quitting); the read before it is not timed.
void BM_BigDestroy(benchmark::State& state) {
  const std::string& path = BigFile(state.range(0));
  THost host;
  TExperimentFiles files(host);
  for (auto _ : state) {
    state.PauseTiming();
    if (!files.ReadExperimentFile(path)) state.SkipWithError("read failed");
    if (Cold(state)) EvictCaches();
    state.ResumeTiming();
    files.NewExperiment();
  }
}
BENCHMARK(BM_BigDestroy)->Apply(BigArgs);
BENCHMARK(BM_BigDestroy)->Apply(BigColdArgs);

} // namespace

BENCHMARK_MAIN();
