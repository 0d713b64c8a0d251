// The cost of crash safety in data files.
//
// BM_OutputToFileRun: Label / Increment N / Output To File (N, F) / Repeat, 200,000 passes
// through the real runner: every line is one write(2) on an O_APPEND descriptor, so a
// killed program keeps every line written before. Counter: lines per second (goal 200,000).
// BM_BufferedFprintf: the same lines, formatted the same way, through a buffered fprintf in
// the same run: what the lines would cost without that guarantee.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/RepeatScript.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vork;
using namespace std::chrono_literals;

// The Repeat count of one run, and so the number of lines one iteration writes.
constexpr int kLines = 200000;

class TQuietUI : public TUserInterface {
public:
  void Message(const std::string& text) override { Last = text; }
  // Any warning throws, so the benchmark fails instead of the run going on.
  void Warning(const std::string&, const std::string& text) override { throw std::runtime_error(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
  std::string Last;
};

class THost : public TExperimentHost {
public:
  THost() : TExperimentHost(User, Queue) {}
  TQuietUI User;
  TTaskQueue Queue;
};

// The process id in the name keeps concurrent runs apart: for example, name + pid + ".txt" in the
// temporary directory.
std::string DataPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".txt")).string();
}

void BM_OutputToFileRun(benchmark::State& state) {
  THost host;
  TExperiment x(host);
  TRunController run(host);
  run.SetExperiment(&x);
  TBlock* b = x.AddBlock(x.Diagram().AddBlock("b", 0, 0));
  auto* n = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(b, eatINTEGER, 1, "N"));
  auto* f = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(b, eatFLOAT, 1, "F"));
  f->SetInitialValue("2.5");
  const std::string path = DataPath("vork-bench-output-");
  // The data file is registered with the experiment before the Output To File command refers to
  // it.
  TSingleExpFile* file = SingleFilesOf(x).AddFile(path, true, false, false);
  auto* label = static_cast<TLabelScript*>(b->AddScript(LABEL));
  label->SetLabelName("L");
  static_cast<TIncrementScript*>(b->AddScript(INCREMENT))->SetIncrement(n, "1");
  TVarListObject first(n), second(f);
  auto* out = static_cast<TOutputToFileScript*>(b->AddScript(OUTPUTTOFILE));
  // Each line holds N, then F, separated by ",", with F in standard format with 1 as its precision
  // argument.
  out->SetFromDialog(file, {&first, &second}, false, false, ",", ntSTANDARD, 1);
  static_cast<TRepeatScript*>(b->AddScript(REPEAT))->SetLabelAndCount(label, kLines);
  for (auto _ : state) {
    run.StartButtonClick();
    // A false result from ProcessUntilFor means the 600 s limit passed; the message check then
    // catches any run that did not end with "Experiment Complete".
    if (!host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, 600s)) state.SkipWithError("the run did not end");
    if (host.User.Last != "Experiment Complete") state.SkipWithError(host.User.Last.c_str());
  }
  // kIsRate divides by the elapsed time: 200,000 lines × iterations.
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_OutputToFileRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BufferedFprintf(benchmark::State& state) {
  const std::string path = DataPath("vork-bench-fprintf-");
  TValueFloat f;
  f.SetAsString("2.5");
  for (auto _ : state) {
    // Opening with "w" empties the file each iteration; the lines collect in stdio's buffer and
    // are written out as it fills and at fclose.
    std::FILE* out = std::fopen(path.c_str(), "w");
    for (int i = 1; i <= kLines; ++i) {
      // The value is formatted again for each line, so this side pays the formatting cost as well,
      // as the Output To File run does.
      const std::string value = f.GetFormattedString(ntSTANDARD, 1);
      std::fprintf(out, "%d,%s\r\n", i, value.c_str());
    }
    std::fclose(out);
  }
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_BufferedFprintf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
