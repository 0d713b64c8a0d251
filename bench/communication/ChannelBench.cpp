// Query round trips through every channel kind: "*IDN?" out, the identification back.

#include "Peers.h"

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

std::string Reply(const std::string& message) { return message == "*IDN?" ? "VORK,BENCH,1\n" : ""; }

void RoundTrips(benchmark::State& state, TCommunication& channel) {
  const std::string query = channel.MakeSendBuffer("*IDN?", '\n', 0, true);
  std::string reply;
  int n = 0;
  for (auto _ : state) {
    channel.SendString(query, true);
    if (channel.Read(reply, 256, '\n', n))
      state.SkipWithError("time-out");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_QuerySerialPty(benchmark::State& state) {
  test::TPtyPeer peer(Reply);
  TSerialPortTable::Instance().SetPath(9, peer.SlavePath());
  TRS232 channel(nullptr, 9);
  channel.RS232Param.baud_rate = 115200;
  channel.SetTimeout(2000000);
  RoundTrips(state, channel);
}
BENCHMARK(BM_QuerySerialPty)->Unit(benchmark::kMicrosecond);

void BM_QueryTcpLoopback(benchmark::State& state) {
  test::TTcpPeer peer(Reply);
  TTCPSocket channel(nullptr, "127.0.0.1", peer.Port());
  channel.SetTimeout(2000000);
  RoundTrips(state, channel);
}
BENCHMARK(BM_QueryTcpLoopback)->Unit(benchmark::kMicrosecond);

void BM_QueryEmulatedGpib(benchmark::State& state) {
  TMBXGPIB channel(nullptr, 0, 5);
  channel.ATimeOut = 2000;
  RoundTrips(state, channel);
}
BENCHMARK(BM_QueryEmulatedGpib)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // gpiblink's emulated board with one simulated instrument at address 5.
  const auto dir = std::filesystem::temp_directory_path() / ("vork-chan-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "instruments.yaml")
      << "spec: \"1.1\"\ndevices:\n  dmm:\n    eom:\n      GPIB INSTR: {q: \"\\n\", r: \"\\n\"}\n"
         "    dialogues:\n      - q: \"*IDN?\"\n        r: \"VORK,BENCH,1\"\n"
         "resources:\n  GPIB0::5::INSTR: {device: dmm}\n";
  std::ofstream(dir / "MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE=" << (dir / "instruments.yaml").string()
                                    << "\n[GPIB0]\nTIMEOUT=1000\n";
  ::setenv("MBX488_INI", (dir / "MBX488.INI").c_str(), 1);
  ::setenv("MBX488_LOCKDIR", dir.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
