// Plot commands from the worker thread: each one hands itself to the main thread and waits
// while the value is appended to the output's model. Label; Increment C; [Plot C into a
// text output; Plot C into a big-number output;] Repeat Until C >= N, started as Start does,
// with the main thread serving the hand-overs; the same loop without the two Plot commands
// is the yardstick. The longest hand-over is reported as well: the time the main thread
// spends inside one Plot, the most it is kept from its own work by the run.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/Output.h"
#include "outputs/OutputForm.h"
#include "outputs/TextOutput.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatUntilScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vork;
using TClock = std::chrono::steady_clock;

constexpr int kPasses = 50000;

class TSilentUI : public TUserInterface {
public:
  void Message(const std::string&) override {}
  void Warning(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return true; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Yes; }
};

class TBenchHost : public TExperimentHost {
public:
  TBenchHost() : TExperimentHost(User, Queue) {}
  TSilentUI User;
  TTaskQueue Queue;
};

// The longest single plot into a text model, measured where it runs.
double GLongestPlot = 0;

class TTimedText : public TTextOutput {
public:
  void PlotValue(TPlotScript& script) override {
    const auto start = TClock::now();
    TTextOutput::PlotValue(script);
    GLongestPlot = std::max(GLongestPlot, std::chrono::duration<double>(TClock::now() - start).count());
  }
};

void RunLoop(benchmark::State& state, bool plots) {
  SetOutputFormMaker([](TExpAttType kind) -> std::unique_ptr<TOutputForm> {
    if (kind == eatTEXT) return std::make_unique<TTimedText>();
    return MakeHeadlessOutputForm(kind);
  });
  TBenchHost host;
  TExperiment x(host);
  TBlock* b = x.AddBlock(x.Diagram().AddBlock("b", 0, 0));
  auto* counter = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(b, eatINTEGER, 1, "C"));
  counter->SetInitialValue("0");
  TOutput* text = OutputListOf(x).AddOutput("Log", eatTEXT, 1);
  TOutput* big = OutputListOf(x).AddOutput("Now", eatBIGNUM, 1);
  auto* label = static_cast<TLabelScript*>(b->AddScript(LABEL));
  label->SetLabelName("L");
  static_cast<TIncrementScript*>(b->AddScript(INCREMENT))->SetIncrement(counter, "1");
  if (plots)
    for (TOutput* output : {text, big}) {
      auto* plot = static_cast<TPlotScript*>(b->AddScript(PLOT));
      plot->SetOutput(output);
      plot->PlotIndex().SetFixedIndex(0);
      plot->SetVariables(counter, nullptr, true);
    }
  auto* until = static_cast<TRepeatUntilScript*>(b->AddScript(REPUNTIL));
  until->SetLabel(label);
  until->SetConstantCondition(counter, std::to_string(kPasses), GREATEREQUAL);
  TRunController run(host);
  run.SetExperiment(&x);
  GLongestPlot = 0;
  for (auto _ : state) {
    run.StartButtonClick();
    host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, std::chrono::minutes(5));
    if (run.LastOutcome() != TRunOutcome::Complete) state.SkipWithError(run.LastMessage().c_str());
  }
  if (plots && static_cast<TTextOutput*>(text->OutputForm())->Lines.size() != kPasses)
    state.SkipWithError("lines lost");
  const double passes = kPasses * static_cast<double>(state.iterations());
  state.counters["passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
  if (plots) {
    state.counters["plots/s"] = benchmark::Counter(2 * passes, benchmark::Counter::kIsRate);
    state.counters["longest_plot_us"] = GLongestPlot * 1e6;
  }
  SetOutputFormMaker(nullptr);
}

void BM_LoopWithTwoPlots(benchmark::State& state) { RunLoop(state, true); }
void BM_LoopWithoutOutputs(benchmark::State& state) { RunLoop(state, false); }
BENCHMARK(BM_LoopWithTwoPlots)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoopWithoutOutputs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
