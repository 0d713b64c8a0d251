// 1,000,000 points plotted live from the real runner into a shown graph window (four
// series), as whole arrays of 1000 (a trace per Plot) and as single values, with Qt's event loop as the main thread, as in the program: each Plot is handed
// to the GUI thread and waited for, the window draws on its repaint timer. The yardsticks
// are the same loop without Plot commands (no window) and the same plots into the headless
// graph model (no drawing). Reported: points per second, repaints, the longest time the
// GUI thread was kept from its events by one plot or one repaint (how soon it answers
// input), and the memory the model and the drawing hold per point.

#include "GraphForm.h"
#include "GraphPlotter.h"
#include "LiveOutputBench.h"
#include "base/UserInterface.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/GraphOutput.h"
#include "outputs/Output.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatUntilScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vork;
using namespace vork::bench;

constexpr int kSeries = 4;
constexpr int kPoints = 1000000;
constexpr int kArraySize = 1000;

enum class TInto { Nothing, Model, Window };

// arrays: every Plot plots a whole array of 1000 elements (as a trace read from an
// instrument), so a pass adds 4000 points; otherwise one value per Plot.
void RunLoop(benchmark::State& state, TInto into, bool arrays) {
  const int passes = kPoints / kSeries / (arrays ? kArraySize : 1);
  SetOutputFormMaker([into](TExpAttType kind) -> std::unique_ptr<TOutputForm> {
    if (kind != eatGRAPH) return MakeHeadlessOutputForm(kind);
    if (into == TInto::Window) return std::make_unique<TTimed<gui::TGraphForm>>();
    return std::make_unique<TTimed<TGraphOutput>>();
  });
  TBenchHost host;
  TExperiment x(host);
  TBlock* b = x.AddBlock(x.Diagram().AddBlock("b", 0, 0));
  auto* counter = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(b, eatINTEGER, 1, "C"));
  counter->SetInitialValue("0");
  auto* trace = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(b, eatFLOAT, kArraySize, "T"));
  trace->SetInitialValue("0.5");
  TOutput* graph = OutputListOf(x).AddOutput("Live", eatGRAPH, kSeries);
  auto* label = static_cast<TLabelScript*>(b->AddScript(LABEL));
  label->SetLabelName("L");
  static_cast<TIncrementScript*>(b->AddScript(INCREMENT))->SetIncrement(counter, "1");
  if (into != TInto::Nothing)
    for (int channel = 0; channel < kSeries; ++channel) {
      auto* plot = static_cast<TPlotScript*>(b->AddScript(PLOT));
      plot->SetOutput(graph);
      plot->PlotIndex().SetFixedIndex(channel);
      if (arrays)
        plot->SetVariables(trace, nullptr, true);
      else
        plot->SetVariables(counter, nullptr, true);
    }
  auto* until = static_cast<TRepeatUntilScript*>(b->AddScript(REPUNTIL));
  until->SetLabel(label);
  until->SetConstantCondition(counter, std::to_string(passes), GREATEREQUAL);
  auto* window = dynamic_cast<gui::TGraphForm*>(graph->OutputForm());
  if (window) window->ShowOutput();
  TRunController run(host);
  run.SetExperiment(&x);
  GLongest = 0;
  double longestRepaint = 0;
  int repaintsBefore = window ? window->RepaintCount() : 0;
  for (auto _ : state) {
    run.StartButtonClick();
    // The GUI thread runs its event loop until the run is over; every 200 ms it notes how
    // long the drawing took, timing a repaint of its own.
    QElapsedTimer clock;
    while (run.Busy()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (window && clock.isValid() && clock.elapsed() < 200) continue;
      clock.start();
      if (!window) continue;
      const auto start = TClock::now();
      window->Repaint();
      window->Plot()->replot();
      longestRepaint = std::max(longestRepaint, std::chrono::duration<double>(TClock::now() - start).count());
    }
    if (run.LastOutcome() != TRunOutcome::Complete) state.SkipWithError(run.LastMessage().c_str());
  }
  const double allPasses = passes * static_cast<double>(state.iterations());
  state.counters["passes/s"] = benchmark::Counter(allPasses, benchmark::Counter::kIsRate);
  if (into != TInto::Nothing) {
    auto& model = *static_cast<TGraphOutput*>(graph->OutputForm());
    std::size_t points = 0, bytes = 0;
    for (const TGraphSeries& s : model.Series) {
      points += static_cast<std::size_t>(s.Count());
      bytes += s.BytesHeld();
    }
    if (points != static_cast<std::size_t>(kPoints)) state.SkipWithError("points lost");
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(kPoints) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["longest_plot_ms"] = GLongest * 1e3;
    double perPoint = static_cast<double>(bytes) / static_cast<double>(points);
    if (window) {
      window->Repaint();
      // QCPGraphData is two doubles; the container grows like a vector.
      perPoint += 16.0 * static_cast<double>(window->Plotter().PointsHeld()) / static_cast<double>(points);
      state.counters["repaints"] = window->RepaintCount() - repaintsBefore;
      state.counters["longest_repaint_ms"] = longestRepaint * 1e3;
    }
    state.counters["bytes/point"] = perPoint;
  }
  if (window) window->HideOutput();
  SetOutputFormMaker(nullptr);
}

void BM_GraphWindowArrays(benchmark::State& state) { RunLoop(state, TInto::Window, true); }
void BM_GraphModelOnlyArrays(benchmark::State& state) { RunLoop(state, TInto::Model, true); }
void BM_NoWindowArrays(benchmark::State& state) { RunLoop(state, TInto::Nothing, true); }
void BM_GraphWindowValues(benchmark::State& state) { RunLoop(state, TInto::Window, false); }
void BM_GraphModelOnlyValues(benchmark::State& state) { RunLoop(state, TInto::Model, false); }
void BM_NoWindowValues(benchmark::State& state) { RunLoop(state, TInto::Nothing, false); }
BENCHMARK(BM_GraphWindowArrays)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GraphModelOnlyArrays)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NoWindowArrays)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GraphWindowValues)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GraphModelOnlyValues)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NoWindowValues)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
