// Expression evaluation with changing variable values, against muparser doing the same
// arithmetic; and a loop of Calculate, Increment and Repeat Until through the real runner,
// against the same loop written in python3 and timed in the same run.
//
// Run: build-bench/bench/expressions/vork_bench_expressions
// The decimal pair (BM_VorkDecimal / BM_MuparserDecimal) is the one the target names; the
// loop reports commands per second as "commands/s".

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "run/RunController.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatUntilScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace vork;

// Discards every message and answers Yes to every question, so that no dialog blocks a run.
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

// An experiment with the variables of the two expressions.
struct TBenchExperiment {
  // All five variables belong to block B. OFFSET's 16 elements hold 0, 0.25, …, 3.75, and Offsets
  // holds the same values as doubles, so muparser adds the same offsets.
  TBenchExperiment() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 0, 0));
    T = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, eatFLOAT, 1, "T"));
    I = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, eatINTEGER, 1, "I"));
    STATUS = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, eatINTEGER, 1, "STATUS"));
    RESULT = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, eatFLOAT, 1, "RESULT"));
    OFFSET = static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, eatFLOAT, 16, "OFFSET"));
    auto& offsets = static_cast<TValueFloatArray&>(OFFSET->ValueArray());
    for (int k = 0; k < 16; ++k) {
      offsets.SetValue(0.25f * static_cast<float>(k), k);
      Offsets[k] = 0.25 * k;
    }
  }
  // A Calculate into RESULT, parsed as the Calculator dialog does.
  TCalculateScript* Calculate(const std::string& text) {
    auto* calc = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
    auto expression = std::make_unique<TMathExpression>(calc);
    auto list = std::make_unique<TVORKMathList>(calc);
    TVORKMathTokenList parser(&X);
    TMathPostfix postfix;
    // Parse fills both the expression and its postfix form, and Build turns the postfix into the
    // list that Evaluate walks; the Calculate then takes ownership of both, with RESULT as its
    // target.
    parser.Parse(true, text, *expression, postfix);
    list->Build(postfix);
    calc->SetCalculation(std::move(list), std::move(expression), RESULT);
    return calc;
  }
  TValueFloat& TValue() { return static_cast<TValueFloat&>(T->Value()); }
  TValueInt& IValue() { return static_cast<TValueInt&>(I->Value()); }
  TValueInt& StatusValue() { return static_cast<TValueInt&>(STATUS->Value()); }

  TBenchHost Host;
  TExperiment X{Host};
  TBlock* B = nullptr;
  TDataSingle *T, *I, *STATUS, *RESULT;
  TDataArray* OFFSET;
  double Offsets[16];
};

void BM_VorkDecimal(benchmark::State& state) {
  TBenchExperiment e;
  TCalculateScript* calc = e.Calculate("2*SIN(T)+OFFSET[I]");
  TVORKMathList& list = *calc->Pmathlist;
  // The values change in place, as a Read or another Calculate changes them.
  TValueFloat& t = e.TValue();
  TValueInt& i = e.IValue();
  std::int32_t k = 0;
  double sum = 0;
  for (auto _ : state) {
    t.SetValue(static_cast<float>(k % 360));
    i.SetValue(k & 15);
    // Only the evaluation is timed here, without the store into RESULT that Execute adds (see
    // BM_CalculateExecute).
    sum += list.Evaluate().Float;
    ++k;
  }
  // Using the sum keeps the compiler from dropping the evaluations.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_VorkDecimal);

void BM_MuparserDecimal(benchmark::State& state) {
  TBenchExperiment e; // only for the same offsets
  double t = 0, offset = 0;
  mu::Parser parser;
  parser.DefineVar("T", &t);
  // muparser is given no array here: the element is picked in C++ and passed as the plain variable
  // OFFSET_I, so this side does no index lookup.
  parser.DefineVar("OFFSET_I", &offset);
  parser.SetExpr("2*sin(T)+OFFSET_I");
  std::int32_t k = 0;
  double sum = 0;
  for (auto _ : state) {
    // The same inputs as on the Vork side: for k = 20, T is 20 and the offset is Offsets[4] = 1.0.
    t = static_cast<double>(k % 360);
    offset = e.Offsets[k & 15];
    sum += parser.Eval();
    ++k;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MuparserDecimal);

void BM_VorkBinary(benchmark::State& state) {
  TBenchExperiment e;
  // The mask keeps the low four bits of STATUS: for example, 27 gives 11.0.
  TCalculateScript* calc = e.Calculate("FLOAT(BINARY(STATUS)&0X0F)");
  TVORKMathList& list = *calc->Pmathlist;
  TValueInt& status = e.StatusValue();
  std::int32_t k = 0;
  double sum = 0;
  for (auto _ : state) {
    status.SetValue(k);
    sum += list.Evaluate().Float;
    ++k;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_VorkBinary);

// Truncates both operands to 32-bit integers, ANDs them and returns the result as a double:
// band(27, 15) gives 11.
double BitAnd(double a, double b) {
  return static_cast<double>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

void BM_MuparserBinary(benchmark::State& state) {
  double status = 0;
  mu::Parser parser;
  parser.DefineVar("STATUS", &status);
  parser.DefineFun("band", BitAnd);
  parser.SetExpr("band(STATUS,15)");
  std::int32_t k = 0;
  double sum = 0;
  for (auto _ : state) {
    status = k;
    sum += parser.Eval();
    ++k;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MuparserBinary);

// The whole command: evaluation and the store through the variable's text.
void BM_CalculateExecute(benchmark::State& state) {
  TBenchExperiment e;
  TCalculateScript* calc = e.Calculate("2*SIN(T)+OFFSET[I]");
  std::int32_t k = 0;
  for (auto _ : state) {
    e.TValue().SetValue(static_cast<float>(k % 360));
    e.IValue().SetValue(k & 15);
    // Execute evaluates the expression and stores the result into RESULT, so this measures the
    // whole command.
    calc->Execute();
    ++k;
  }
}
BENCHMARK(BM_CalculateExecute);

// The number of passes in one run of the runner loop and of the Python loop alike.
constexpr std::int32_t kLoopCount = 1000000;

// Label L; Calculate(RESULT=C*2+1); Increment C by 1; Repeat L Until C >= 1,000,000,
// started with Start as the window does. Four commands run per pass (the Label included).
void BM_RunnerLoop(benchmark::State& state) {
  TBenchExperiment e;
  // C is created in the same block as the other variables and starts each run at its initial value
  // 0.
  auto* counter = static_cast<TDataSingle*>(e.X.DataSingleList->CreateNamed(e.B, eatINTEGER, 1, "C"));
  counter->SetInitialValue("0");
  auto* label = static_cast<TLabelScript*>(e.B->AddScript(LABEL));
  label->SetLabelName("L");
  // The Calculate stores into RESULT; only its evaluation cost matters here.
  e.Calculate("C*2+1");
  static_cast<TIncrementScript*>(e.B->AddScript(INCREMENT))->SetIncrement(counter, "1");
  auto* until = static_cast<TRepeatUntilScript*>(e.B->AddScript(REPUNTIL));
  until->SetLabel(label);
  // The loop ends when C ≥ 1,000,000; C starts at 0 and goes up by 1 per pass, so each run makes
  // exactly 1,000,000 passes.
  until->SetConstantCondition(counter, std::to_string(kLoopCount), GREATEREQUAL);
  TRunController run(e.Host);
  run.SetExperiment(&e.X);
  for (auto _ : state) {
    run.StartButtonClick();
    e.Host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, std::chrono::minutes(5));
    if (run.LastOutcome() != TRunOutcome::Complete) state.SkipWithError(run.LastMessage().c_str());
  }
  // Checked after the last run: C must then hold exactly kLoopCount, or the loop counted wrongly.
  if (counter->Value().GetAsString() != std::to_string(kLoopCount)) state.SkipWithError("wrong count");
  // kIsRate divides by the elapsed time: 4 commands × 1,000,000 passes × iterations.
  state.counters["commands/s"] =
      benchmark::Counter(4.0 * kLoopCount * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Five fixed iterations, since each one already runs a million passes.
BENCHMARK(BM_RunnerLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same loop in python3; the script times its own loop, so the interpreter's start-up
// does not count.
void BM_PythonLoop(benchmark::State& state) {
  // The Python program runs the same loop and prints only the seconds between its two perf_counter
  // readings; the program is passed to -c in double quotes, with its newlines inside.
  const std::string command = std::string(VORK_PYTHON3) +
                              " -c \"import time\n"
                              "t=time.perf_counter()\n"
                              "c=0\n"
                              "while True:\n"
                              "    result=float(c*2+1)\n"
                              "    c+=1\n"
                              "    if c>=" +
                              std::to_string(kLoopCount) +
                              ":\n"
                              "        break\n"
                              "print(time.perf_counter()-t)\"";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      state.SkipWithError("python3 did not start");
      return;
    }
    double seconds = 0;
    // Anything other than one number read from the output counts as a failure.
    const int read = std::fscanf(pipe, "%lf", &seconds);
    pclose(pipe);
    if (read != 1) {
      state.SkipWithError("python3 gave no time");
      return;
    }
    // Manual time: the iteration counts only the time Python measured, not the start-up of popen
    // and the interpreter.
    state.SetIterationTime(seconds);
  }
  // The same command count as the runner loop, so that the two commands/s figures can be compared
  // directly.
  state.counters["commands/s"] =
      benchmark::Counter(4.0 * kLoopCount * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PythonLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
