// An experiment of 100 blocks x 100 commands written to and read from an experiment file.
// Each block: 20 loops of Label { Wait, Comment, Wait } Repeat (100 commands), and a chain
// of links from block to block.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "files/ExperimentFiles.h"
#include "scripts/CommentScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/WaitScript.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace vork;

class TQuietUI : public TUserInterface {
public:
  void Message(const std::string& text) override { throw std::runtime_error(text); }
  void Warning(const std::string&, const std::string& text) override { throw std::runtime_error(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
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

} // namespace

BENCHMARK_MAIN();
