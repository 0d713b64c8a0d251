// A Send+Read loop through the real runner: Label; Send "*IDN?"; Read its answer into a text
// variable; Repeat. One run of the experiment per benchmark iteration, against the
// simulator's benchmark instrument on each channel kind (sim/examples/bench.yaml: the
// emulated GPIB board, a serial pseudo-terminal, a socket on loopback), and against a channel
// that answers at once without any transfer, which leaves the runner's own cost per command.
// The counters: us_per_query (one Send + one Read) and commands_per_s (four per pass).
// pyvisa-py's side of the same loop (write, read) is sim/visa_roundtrip.py.

#include "InstrumentServer.h"

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "communication/Communication.h"
#include "communication/SerialPortTable.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "devices/ReadResponse.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "run/RunController.h"
#include "scripts/LabelScript.h"
#include "scripts/ReadScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace vork;
using namespace std::chrono_literals;

// Set by main before any benchmark runs; SendReadLoop reads the server's TCP port and serial path
// through it.
sim::TInstrumentServer* gServer = nullptr;

// Keeps the text of the last message or warning so that a failed run can report it through
// SkipWithError; every question is answered No or Cancel, so nothing waits for a user.
class TQuietUI : public TUserInterface {
public:
  void Message(const std::string& text) override { Last = text; }
  void Warning(const std::string&, const std::string& text) override { Last = text; }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
  std::string Last;
};

class TBenchHost : public TExperimentHost {
public:
  // The device list's filter accepts every communication type and board, and BuildTree fills the
  // holder tree in which Child and SocketHolder look up holders below.
  TBenchHost() : TExperimentHost(User, Queue), Devices(*this, [](TCommunicationType, int) { return true; }) {
    Devices.BuildTree();
  }
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TQuietUI User;
  TTaskQueue Queue;
  TDeviceList Devices;
};

// Answers every read at once with the benchmark instrument's identification; sends go
// nowhere. What a loop costs on it is the runner's and the commands' own time.
class TInstantChannel : public TCommunication {
public:
  TInstantChannel() : TCommunication(TCP_SOCKET) {}
  std::string MakeSendBuffer(const std::string& text, int, int, bool) override { return text + "\n"; }
  void Save(TWriteFile&) const override {}
  void Load(TReadFile&) override {}
  std::vector<std::string> Describe() const override { return {}; }
  std::string GetName() const override { return "instant"; }
  int GetBoard() const override { return 0; }

protected:
  void DoSend(const std::string&, bool, TTraceLines*) override {}
  void DoSendBinary(const std::string&, TTraceLines*) override {}
  // Returns false, the same result the other Read calls in these benchmarks treat as success, and
  // fills the buffer with the same identification on every call without waiting.
  bool DoRead(std::string& buffer, int, int, int& bytesRead, TTraceLines*) override {
    buffer = "VORK Instruments,ECHO,0000,1.0\n";
    bytesRead = static_cast<int>(buffer.size());
    return false;
  }
  void DoClose() override {}
};

enum class TKind { Instant, Socket, Serial, Gpib };

// Searches the children of the board-0 root of the given type for the holder with the given
// number; if none matches it returns nullptr, and that is what MoveToHolder then receives.
THolderDevice* Child(TDeviceList& devices, TCommunicationType type, int number) {
  for (auto& child : devices.Tree().FindRoot(type, 0)->Children)
    if (child->Number == number) return child.get();
  return nullptr;
}

void SendReadLoop(benchmark::State& state, TKind kind) {
  // The Repeat count, and so the number of queries in one run: for example 2000 for the socket.
  const auto passes = static_cast<std::int32_t>(state.range(0));
  TBenchHost host;
  TExperiment x(host);
  TDevice* device = host.Devices.NewDevice();
  device->CoreDevice().DeviceName = "Echo";
  device->CoreDevice().SendTerm1 = '\n';
  device->CoreDevice().ReadTerm1 = '\n';
  switch (kind) {
  // The instant channel is installed as the device's communication directly; it gets no holder in
  // the tree.
  case TKind::Instant: device->Pcommunication = std::make_unique<TInstantChannel>(); break;
  case TKind::Socket:
    device->MoveToHolder(host.Devices.Tree().SocketHolder("127.0.0.1", gServer->TcpPort("TCPIP::127.0.0.1::5025::SOCKET")));
    break;
  case TKind::Serial:
    // The same mapping as in the channel benchmark: serial port 0 goes to the server's
    // pseudo-terminal for its instrument 1.
    TSerialPortTable::Instance().SetPath(0, gServer->SerialPath(1));
    device->MoveToHolder(Child(host.Devices, RS232, 0));
    break;
  case TKind::Gpib: device->MoveToHolder(Child(host.Devices, MBX_GPIB, 9)); break;
  }
  // Applies to whichever channel the switch set up, the instant one included.
  device->Communication()->SetTimeout(2000000);

  TBlock* block = x.AddBlock(x.Diagram().AddBlock("Loop", 0, 0));
  x.SelectBlock(block->AExpNode);
  // The one-element text variable into which the Read command stores each answer.
  auto* id = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(block, eatSTRING, 1, "id"));
  auto* label = static_cast<TLabelScript*>(block->AddScript(LABEL));
  label->SetLabelName("again");
  static_cast<TSendScript*>(block->AddScript(SEND))->SetSend(device, "*IDN?", true, nullptr, ntSTANDARD, 1, false);
  TReadResponse text;
  text.SetSingleDefaults();
  static_cast<TReadScript*>(block->AddScript(READ))->SetRead(device, id, text, true, true);
  // Repeat jumps back to the label, so one pass runs four commands: Label, Send, Read and Repeat.
  static_cast<TRepeatScript*>(block->AddScript(REPEAT))->SetLabelAndCount(label, passes);

  TRunController run(host);
  run.SetExperiment(&x);
  double seconds = 0;
  // Each benchmark iteration is one whole run, started as the Start button starts it and waited
  // for by processing the host's queue until the runner is no longer busy, for at most 600 s.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run.StartButtonClick();
    host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, 600s);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Any outcome other than Complete reports the last UI text and ends the loop, so that failed
    // runs are not repeated.
    if (run.LastOutcome() != TRunOutcome::Complete) {
      state.SkipWithError(host.User.Last.c_str());
      break;
    }
  }
  // For example, 3 iterations of 2000 passes give 6000 queries; if they took 1.2 s, us_per_query
  // is 1.2 / 6000 × 1e6 = 200 and commands_per_s is 6000 × 4 / 1.2 = 20000. Both counters give 0
  // instead of dividing by zero.
  const double queries = static_cast<double>(state.iterations()) * passes;
  state.counters["us_per_query"] = queries > 0 ? seconds / queries * 1e6 : 0;
  state.counters["commands_per_s"] = seconds > 0 ? queries * 4 / seconds : 0;
  state.SetItemsProcessed(static_cast<std::int64_t>(queries));
}

void BM_SendReadInstant(benchmark::State& state) { SendReadLoop(state, TKind::Instant); }
void BM_SendReadTcpLoopback(benchmark::State& state) { SendReadLoop(state, TKind::Socket); }
void BM_SendReadSerialPty(benchmark::State& state) { SendReadLoop(state, TKind::Serial); }
void BM_SendReadEmulatedGpib(benchmark::State& state) { SendReadLoop(state, TKind::Gpib); }
// Each channel gets its own pass count. Real time is used because the run's work is done on the
// runner's worker thread, not on the benchmark thread.
BENCHMARK(BM_SendReadInstant)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendReadTcpLoopback)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendReadSerialPty)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendReadEmulatedGpib)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // gpiblink's emulated board reads the same instrument file.
  const auto dir = std::filesystem::temp_directory_path() / ("vork-read-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "MBX488.INI") << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE=" << VORK_BENCH_YAML
                                    << "\n[GPIB0]\nTIMEOUT=1000\n";
  ::setenv("MBX488_INI", (dir / "MBX488.INI").c_str(), 1);
  ::setenv("MBX488_LOCKDIR", dir.c_str(), 1);
  sim::TInstrumentServer server(sim::TInstrumentSet::FromFile(VORK_BENCH_YAML), sim::TServerOptions{.AnyFreePort = true});
  gServer = &server;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
