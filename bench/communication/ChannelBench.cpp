// Query round trips through every channel kind: "*IDN?" out, the identification back, from the
// simulator's benchmark instrument (GPIB0::9 on the emulated board, ASRL1 on a pseudo-terminal,
// a socket on loopback), served in this process.

#include "InstrumentServer.h"

#include "communication/MbxGpib.h"
#include "communication/Rs232.h"
#include "communication/SerialPortTable.h"
#include "communication/StopSignal.h"
#include "communication/TcpSocket.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace vork;

// Set by main before any benchmark runs and read by the benchmark functions to get the simulator's
// serial path and TCP port, so the server it points to must outlive every run.
sim::TInstrumentServer* gServer = nullptr;

void RoundTrips(benchmark::State& state, TCommunication& channel) {
  // The query is built once, outside the timed loop, so each iteration measures only one
  // SendString and one Read.
  const std::string query = channel.MakeSendBuffer("*IDN?", '\n', 0, true);
  std::string reply;
  int n = 0;
  for (auto _ : state) {
    channel.SendString(query, true);
    // A true return from Read is taken as a time-out and marks the benchmark as failed; the reply
    // itself is not checked.
    if (channel.Read(reply, 256, '\n', n))
      state.SkipWithError("time-out");
  }
  // One item per round trip, so the reported items per second are round trips per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_QuerySerialPty(benchmark::State& state) {
  // Serial port 0 is mapped to the pseudo-terminal that the server opened for its serial
  // instrument 1, and this is done before the channel on port 0 is made.
  TSerialPortTable::Instance().SetPath(0, gServer->SerialPath(1));
  TRS232 channel(nullptr, 0);
  channel.RS232Param.baud_rate = 115200;
  channel.SetTimeout(2000000);
  RoundTrips(state, channel);
}
BENCHMARK(BM_QuerySerialPty)->Unit(benchmark::kMicrosecond);

void BM_QueryTcpLoopback(benchmark::State& state) {
  TTCPSocket channel(nullptr, "127.0.0.1", gServer->TcpPort("TCPIP::127.0.0.1::5025::SOCKET"));
  channel.SetTimeout(2000000);
  RoundTrips(state, channel);
}
BENCHMARK(BM_QueryTcpLoopback)->Unit(benchmark::kMicrosecond);

void BM_QueryEmulatedGpib(benchmark::State& state) {
  TMBXGPIB channel(nullptr, 0, 9);
  channel.ATimeOut = 2000;
  RoundTrips(state, channel);
}
BENCHMARK(BM_QueryEmulatedGpib)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // gpiblink's emulated board reads the same instrument file.
  const auto dir = std::filesystem::temp_directory_path() / ("vork-chan-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The INI file makes the emulated GPIB board serve the same YAML instrument file as the
  // in-process server; MBX488_INI points the board at this file, and its locks go in the same
  // temporary directory.
  std::ofstream(dir / "MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE=" << VORK_BENCH_YAML
                                    << "\n[GPIB0]\nTIMEOUT=1000\n";
  ::setenv("MBX488_INI", (dir / "MBX488.INI").c_str(), 1);
  ::setenv("MBX488_LOCKDIR", dir.c_str(), 1);
  // With AnyFreePort the server picks its own ports, so the benchmarks ask it for the actual TCP
  // port and serial path instead of using fixed ones.
  sim::TInstrumentServer server(sim::TInstrumentSet::FromFile(VORK_BENCH_YAML), sim::TServerOptions{.AnyFreePort = true});
  gServer = &server;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The temporary directory holding the INI file is removed only after every benchmark has run.
  std::filesystem::remove_all(dir);
  return 0;
}
