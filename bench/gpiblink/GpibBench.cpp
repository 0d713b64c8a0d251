// Array transfers and transmit calls through the exported functions on the emulated board,
// with a sink instrument at 6 and a talker at 5.

#include "GpibBus.h"
#include "Instrument.h"
#include "Library.h"
#include "gpiblink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using vork::gpib::TLibrary;

constexpr int kMegabyte = 1 << 20;

// path 0: no configuration file, the plain emulated board at 0x2B8 with an empty bus;
// path 1: the board carries a FIFO block of 512 words and FIFO transfers are on;
// path 2: a PCI board with a paged-register chip (fast transfers).
vork::sim::TGpibBus& StartLibrary(int path = 0) {
  const std::string dir = "/tmp/gpiblink-bench-" + std::to_string(::getpid());
  if (path == 0) {
    ::setenv("MBX488_INI", "/nonexistent/MBX488.INI", 1);
  } else {
    std::filesystem::create_directories(dir + "/pci/0000:02:03.0");
    std::ofstream(dir + "/pci/0000:02:03.0/vendor") << "0x1b4d\n";
    std::ofstream(dir + "/pci/0000:02:03.0/device") << "0x7d31\n";
    std::ofstream(dir + "/pci/0000:02:03.0/resource")
        << "0 0 0\n0xe100 0xe17f 0x101\n0 0 0\n0xd100 0xd17f 0x101\n";
    std::ofstream(dir + "/MBX488.INI")
        << "[CONFIG]\nNI=0\n" << (path == 2 ? "PCIROOT=" + dir + "/pci\n" : "PCIROOT=/nonexistent\n")
        << "[GPIB0]\n" << (path == 1 ? "SIMFIFO=512\n" : "SIMIO=0xD100\nSIMPAGED=1\n");
    ::setenv("MBX488_INI", (dir + "/MBX488.INI").c_str(), 1);
  }
  TLibrary::Restart();
  ieee488_initialize(21, 0);
  if (path == 1)
    ieee488_enable_488ex(1);
  std::filesystem::remove_all(dir);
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
// Argument: 0 the chip's byte loop, 1 the FIFO block, 2 the paged-register chip.
BENCHMARK(BM_Tarray1MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_Rarray1MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
