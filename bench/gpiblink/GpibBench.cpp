// Array transfers and transmit calls through the exported functions on the emulated board,
// with a sink instrument at 6 and a talker at 5.

#include "GpibBus.h"
#include "Instrument.h"
#include "Library.h"
#include "gpiblink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using vork::gpib::TLibrary;

constexpr int kMegabyte = 1 << 20;

// fifoWords 0: no configuration file, the plain emulated board at 0x2B8 with an empty bus;
// otherwise the board carries a FIFO block of that many words and FIFO transfers are on.
vork::sim::TGpibBus& StartLibrary(int fifoWords = 0) {
  if (fifoWords) {
    const std::string path = "/tmp/gpiblink-bench-" + std::to_string(::getpid()) + ".ini";
    std::ofstream(path) << "[CONFIG]\nNI=0\n[GPIB0]\nSIMFIFO=" << fifoWords << "\n";
    ::setenv("MBX488_INI", path.c_str(), 1);
  } else {
    ::setenv("MBX488_INI", "/nonexistent/MBX488.INI", 1);
  }
  TLibrary::Restart();
  ieee488_initialize(21, 0);
  if (fifoWords)
    ieee488_enable_488ex(1);
  ieee488_settimeout(1000);
  auto& bus = *TLibrary::Get().EmulatedBus(0);
  vork::sim::TDeviceDef sink;
  sink.QueryTerm.clear(); // only EOI ends a message: binary data stays whole
  bus.Attach(6, std::make_shared<vork::sim::TInstrument>(sink));
  bus.Attach(5, std::make_shared<vork::sim::TInstrument>(vork::sim::TDeviceDef{}));
  bus.SetLogLimit(0); // count bytes, keep none
  return bus;
}

void BM_Tarray1MB(benchmark::State& state) {
  StartLibrary(static_cast<int>(state.range(0)));
  std::vector<char> data(kMegabyte, 'x');
  int status = 0;
  ieee488_transmit("UNT UNL MTA LISTEN 6", 0xFFFF, &status);
  for (auto _ : state) {
    ieee488_tarray(data.data(), kMegabyte, 1, &status);
    if (status != 0)
      state.SkipWithError("tarray failed");
  }
  state.SetBytesProcessed(state.iterations() * kMegabyte);
}
// Argument: FIFO depth in words (0: the chip's byte loop).
BENCHMARK(BM_Tarray1MB)->Arg(0)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rarray1MB(benchmark::State& state) {
  auto& bus = StartLibrary(static_cast<int>(state.range(0)));
  const std::string reply(kMegabyte, 'y');
  std::vector<char> buffer(kMegabyte);
  int status = 0, received = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bus.At(5)->QueueReply(reply);
    ieee488_transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
    state.ResumeTiming();
    ieee488_rarray(buffer.data(), kMegabyte, &received, &status);
    if (received != kMegabyte)
      state.SkipWithError("rarray short");
  }
  state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Rarray1MB)->Arg(0)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Transmit(benchmark::State& state, const char* text) {
  StartLibrary();
  int status = 0;
  for (auto _ : state) {
    ieee488_transmit(text, 0xFFFF, &status);
    if (status != 0)
      state.SkipWithError("transmit failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Transmit, address_and_data, "UNT UNL MTA LISTEN 6 DATA 'VOLT?' END")
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Transmit, talk_command, "UNT UNL MLA TALK 5")->UseRealTime();

} // namespace

BENCHMARK_MAIN();
