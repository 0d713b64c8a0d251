// SetAsString and GetFormattedString of each value type and notation.

#include "values/Value.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The texts run from zero to the int32 extremes and end with "3.7", which is not a whole number,
// so that text is timed as well.
const std::vector<std::string>& IntegerTexts() {
  static const std::vector<std::string> texts = {"0", "42", "-17", "123456", "-2147483648",
                                                 "3.7"};
  return texts;
}

// The texts mix trailing zeros, both exponent letter cases, a negative exponent and a whole
// number.
const std::vector<std::string>& FloatTexts() {
  static const std::vector<std::string> texts = {"0.1", "2.500", "-1.5e3", "1.2345678E-7",
                                                 "3.14159", "1500"};
  return texts;
}

void BM_IntSetAsString(benchmark::State& state) {
  vork::TValueInt value;
  const auto& texts = IntegerTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    // i++ % texts.size() cycles through the texts in order, so with six texts the seventh pass
    // parses texts[0] again; DoNotOptimize keeps the parsed value from being discarded.
    value.SetAsString(texts[i++ % texts.size()]);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_IntSetAsString);

void BM_FloatSetAsString(benchmark::State& state) {
  vork::TValueFloat value;
  const auto& texts = FloatTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    value.SetAsString(texts[i++ % texts.size()]);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FloatSetAsString);

void BM_StringSetAsString(benchmark::State& state) {
  vork::TValueString value;
  // Text shaped like a number followed by a suffix.
  const std::string text = "+1.23456E-03,OK";
  for (auto _ : state) {
    value.SetAsString(text);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_StringSetAsString);

void BM_IntGetFormattedString(benchmark::State& state) {
  // state.range(0) is the notation registered below (0, 1 or 2), cast to TNotationType; each value
  // runs as a separate benchmark.
  const auto notation = static_cast<vork::TNotationType>(state.range(0));
  const std::vector<vork::TValueInt> values = {vork::TValueInt(0), vork::TValueInt(42),
                                               vork::TValueInt(-123456),
                                               vork::TValueInt(2147483647)};
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(values[i++ % values.size()].GetFormattedString(notation, 3));
}
// Three runs, one per notation value, labelled "notation" in the report.
BENCHMARK(BM_IntGetFormattedString)->ArgName("notation")->Arg(0)->Arg(1)->Arg(2);

void BM_FloatGetFormattedString(benchmark::State& state) {
  const auto notation = static_cast<vork::TNotationType>(state.range(0));
  // The values are built once, outside the timed loop, with ntSTANDARD and 1, so only
  // GetFormattedString with the notation under test is timed.
  const std::vector<vork::TValueFloat> values = {
      vork::TValueFloat(0.1f, vork::ntSTANDARD, 1), vork::TValueFloat(2.5f, vork::ntSTANDARD, 1),
      vork::TValueFloat(-1500.0f, vork::ntSTANDARD, 1),
      vork::TValueFloat(1.2345678e-7f, vork::ntSTANDARD, 1)};
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(values[i++ % values.size()].GetFormattedString(notation, 3));
}
BENCHMARK(BM_FloatGetFormattedString)->ArgName("notation")->Arg(0)->Arg(1)->Arg(2);

void BM_StringGetFormattedString(benchmark::State& state) {
  const vork::TValueString value("+1.23456E-03,OK");
  for (auto _ : state)
    benchmark::DoNotOptimize(value.GetFormattedString(vork::ntFIXED, 3));
}
BENCHMARK(BM_StringGetFormattedString);

// For scale only: the C library's locale-dependent conversions of the same texts and values.
void BM_Baseline_strtof(benchmark::State& state) {
  const auto& texts = FloatTexts();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(std::strtof(texts[i++ % texts.size()].c_str(), nullptr));
}
BENCHMARK(BM_Baseline_strtof);

void BM_Baseline_snprintf_g15(benchmark::State& state) {
  // The float literals are widened to double, so the baseline prints the float's exact value; 0.1f
  // prints as 0.100000001490116 under %.15G.
  const std::vector<double> values = {0.1f, 2.5f, -1500.0f, 1.2345678e-7f};
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%.15G", values[i++ % values.size()]);
    // Building a std::string matches GetFormattedString returning one, so the allocation is timed
    // as well.
    benchmark::DoNotOptimize(std::string(buf));
  }
}
BENCHMARK(BM_Baseline_snprintf_g15);

} // namespace

// BENCHMARK_MAIN supplies main, which reads the benchmark library's command-line flags and runs
// each registered benchmark.
BENCHMARK_MAIN();
