// 1,000,000 points plotted live from the real runner into a shown table window (four
// channels), with Qt's event loop as the main thread, as in the program: each Plot is
// handed to the GUI thread and waited for, the grid catches up on its repaint timer and
// auto-scroll follows the newest row every 500 ms. The yardsticks are the same loop
// without Plot commands (no window) and the same plots into the headless table model (no
// drawing). Reported: points per second, the longest time the GUI thread was kept from its
// events by one plot or one grid update, the grid rows the view holds at the end, and the
// memory the model holds per point.

#include "LiveOutputBench.h"
#include "TableForm.h"
#include "base/UserInterface.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/Output.h"
#include "outputs/TableOutput.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatUntilScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vork;
using namespace vork::bench;

constexpr int kChannels = 4;
constexpr int kPasses = 250000; // × 4 channels = 1,000,000 points

enum class TInto { Nothing, Model, Window };

void RunLoop(benchmark::State& state, TInto into) {
  SetOutputFormMaker([into](TExpAttType kind) -> std::unique_ptr<TOutputForm> {
    if (kind != eatTABLE) return MakeHeadlessOutputForm(kind);
    if (into == TInto::Window) return std::make_unique<TTimed<gui::TTableForm>>();
    return std::make_unique<TTimed<TTableOutput>>();
  });
  TBenchHost host;
  TExperiment x(host);
  TBlock* b = x.AddBlock(x.Diagram().AddBlock("b", 0, 0));
  auto* counter = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(b, eatINTEGER, 1, "C"));
  counter->SetInitialValue("0");
  TOutput* table = OutputListOf(x).AddOutput("Live", eatTABLE, kChannels);
  auto* label = static_cast<TLabelScript*>(b->AddScript(LABEL));
  label->SetLabelName("L");
  static_cast<TIncrementScript*>(b->AddScript(INCREMENT))->SetIncrement(counter, "1");
  if (into != TInto::Nothing)
    for (int channel = 0; channel < kChannels; ++channel) {
      auto* plot = static_cast<TPlotScript*>(b->AddScript(PLOT));
      plot->SetOutput(table);
      plot->PlotIndex().SetFixedIndex(channel);
      plot->SetVariables(counter, nullptr, true);
    }
  auto* until = static_cast<TRepeatUntilScript*>(b->AddScript(REPUNTIL));
  until->SetLabel(label);
  until->SetConstantCondition(counter, std::to_string(kPasses), GREATEREQUAL);
  auto* window = dynamic_cast<gui::TTableForm*>(table->OutputForm());
  if (window) window->ShowOutput();
  TRunController run(host);
  run.SetExperiment(&x);
  GLongest = 0;
  double longestUpdate = 0;
  for (auto _ : state) {
    run.StartButtonClick();
    // The GUI thread runs its event loop until the run is over; every 200 ms it times a
    // grid update and a paint of its own.
    QElapsedTimer clock;
    while (run.Busy()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (!window || (clock.isValid() && clock.elapsed() < 200)) continue;
      clock.start();
      const auto start = TClock::now();
      window->Repaint();
      window->GridView()->viewport()->repaint();
      longestUpdate = std::max(longestUpdate, std::chrono::duration<double>(TClock::now() - start).count());
    }
    if (run.LastOutcome() != TRunOutcome::Complete) state.SkipWithError(run.LastMessage().c_str());
  }
  const double passes = kPasses * static_cast<double>(state.iterations());
  state.counters["passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
  if (into != TInto::Nothing) {
    auto& model = *static_cast<TTableOutput*>(table->OutputForm());
    std::size_t points = 0;
    for (std::int32_t i = 0; i < model.Grid.DataSetCount(); ++i)
      points += static_cast<std::size_t>(model.Grid.DataSet(i)->DataCount());
    if (points != static_cast<std::size_t>(kPasses) * kChannels) state.SkipWithError("points lost");
    state.counters["points/s"] = benchmark::Counter(kChannels * passes, benchmark::Counter::kIsRate);
    state.counters["longest_plot_ms"] = GLongest * 1e3;
    // Two single-precision values per point, in vectors that grow by doubling.
    double capacity = 0;
    for (std::int32_t i = 0; i < model.Grid.DataSetCount(); ++i)
      capacity += 8.0 * model.Grid.DataSet(i)->DataCount();
    state.counters["bytes/point"] = capacity / static_cast<double>(points);
    if (window) {
      window->Repaint();
      state.counters["longest_update_ms"] = longestUpdate * 1e3;
      state.counters["grid_rows"] = window->Model()->rowCount();
      state.counters["bottom_row"] = window->Grid.Rows.TopPosition() + window->VisibleRows() - 1;
    }
  }
  if (window) window->HideOutput();
  SetOutputFormMaker(nullptr);
}

void BM_TableWindow(benchmark::State& state) { RunLoop(state, TInto::Window); }
void BM_TableModelOnly(benchmark::State& state) { RunLoop(state, TInto::Model); }
void BM_NoWindow(benchmark::State& state) { RunLoop(state, TInto::Nothing); }
BENCHMARK(BM_TableWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TableModelOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NoWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
