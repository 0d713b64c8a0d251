// vork-run: runs an experiment file without a window.

#include "TerminalHost.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "outputs/Output.h"
#include "outputs/OutputSave.h"
#include "stream/WriteFile.h"
#ifdef VORK_GRAPH_PICTURES
#include "GraphPicture.h"
#endif
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

using namespace vork;

// Exit codes; --help lists them.
constexpr int kExitComplete = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnreadable = 3;
// 130 is 128 plus SIGINT's number 2, the status that shells report for a process ended by Ctrl+C.
constexpr int kExitAborted = 130;

// The signal handler only writes this flag and the main loop polls it; being atomic, the write and
// the reads do not race.
std::atomic<bool> GInterrupted{false};

// No stop happens here; RunExperiment's loop sees the flag and asks for the stop at most once.
extern "C" void OnInterrupt(int) { GInterrupted = true; }

const char* kHelp =
    "Usage: vork-run [--list | --values] [--outputs DIR] [--trace LOG] FILE.vke\n"
    "       vork-run --help\n"
    "\n"
    "Runs a VORK experiment file without a window, exactly as Start does in the program:\n"
    "from the start block, command after command, on a worker thread.\n"
    "\n"
    "  vork-run FILE.vke           run the experiment; the end message (\"Experiment Complete\",\n"
    "                              or \"Aborted\" after Ctrl+C) goes to standard output, an\n"
    "                              error or the reason a run cannot start to standard error\n"
    "  vork-run --values FILE.vke  run it, then print every single variable as NAME = VALUE and\n"
    "                              every array variable as NAME = V0,V1,... (singles first,\n"
    "                              each list in its own order)\n"
    "  vork-run --outputs DIR FILE.vke\n"
    "                              run it, then save every output's data in its text form as\n"
    "                              DIR/NAME.txt (also after an error or Aborted), every\n"
    "                              graph also as DIR/NAME.png and DIR/NAME.svg, each file\n"
    "                              replaced only when complete, and name the files written\n"
    "                              on standard error\n"
    "  vork-run --trace LOG FILE.vke\n"
    "                              run it with the debugger's trace: every block name,\n"
    "                              command text and what the command did, and the end\n"
    "                              message, one time-stamped line each, written to LOG\n"
    "                              (replaced when the run has ended)\n"
    "  vork-run --list FILE.vke    print the experiment listing (commands, outputs, variables,\n"
    "                              data files, devices) as plain text; nothing runs\n"
    "  vork-run --help             this text\n"
    "\n"
    "Ctrl+C stops a run between commands (a Wait ends at once) and reports \"Aborted\".\n"
    "\n"
    "Exit status: 0 Experiment Complete (or --list, --help), 1 the run ended with an error\n"
    "or could not start, 2 wrong arguments, 3 the file could not be read, 130 Aborted.\n";

// Prints the problem, then the whole help, to standard error and returns status 2, so a caller can
// return the result directly.
int Usage(const char* problem) {
  std::fprintf(stderr, "vork-run: %s\n\n%s", problem, kHelp);
  return kExitUsage;
}

// Singles are printed before arrays, each list in the order GetAllVariables gives; the
// dynamic_casts skip any entry of the other kind, and names and values pass through TerminalText
// to become UTF-8.
void PrintValues(TExperiment& x) {
  std::vector<TData*> variables;
  x.DataSingleList->GetAllVariables(variables);
  for (TData* d : variables)
    if (auto* single = dynamic_cast<TDataSingle*>(d))
      std::printf("%s = %s\n", TerminalText(single->Name).c_str(), TerminalText(single->Value().GetAsString()).c_str());
  // The vector is reused for the array list, so it is emptied first or the singles would stay in
  // it.
  variables.clear();
  x.DataArrayList->GetAllVariables(variables);
  for (TData* d : variables)
    if (auto* array = dynamic_cast<TDataArray*>(d))
      std::printf("%s = %s\n", TerminalText(array->Name).c_str(),
                  TerminalText(array->ValueArray().GetListString()).c_str());
  std::fflush(stdout);
}

// The outputs' data as text files in folder; false (with the reason on standard error) when
// one could not be written.
bool SaveOutputs(TExperiment& x, const std::string& folder) {
  // An exception from either save ends the loop; paths already written have been printed, and Main
  // turns false into status 1 only when the run itself completed.
  try {
    for (const std::string& path : SaveOutputsAsText(OutputListOf(x), folder))
      std::fprintf(stderr, "Output saved to %s\n", path.c_str());
#ifdef VORK_GRAPH_PICTURES
    for (const std::string& path : gui::SaveGraphPictures(OutputListOf(x), folder))
      std::fprintf(stderr, "Output saved to %s\n", path.c_str());
#endif
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vork-run: cannot save the outputs in %s: %s\n", folder.c_str(), e.what());
    return false;
  }
}

// The trace log: time-stamped lines collected beside the log's place, put in place at the end.
class TTraceLog {
public:
  // A bare name such as "run.log" has an empty parent_path, so the check is skipped and the
  // current folder is used.
  explicit TTraceLog(const std::string& path) : FWriter(path) {
    // Said before the run starts rather than when the first line cannot be written.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder)) throw std::runtime_error("no such folder");
  }
  void Line(const std::string& text) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the second, taken from the same time point as the seconds; 1234567 ms
    // since the epoch gives 567.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[40];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // n is the length strftime wrote, so ".mmm " follows the seconds directly; the 40 bytes hold
    // the 19 characters of date and time plus this 5-character suffix.
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d ", static_cast<int>(millis));
    const std::string line = stamp + TerminalText(text) + "\n";
    // The stamp is built before the lock, so the lock guards only the failure check and the write
    // between concurrent callers.
    std::lock_guard lock(FMutex);
    // After the first write failure every later line is dropped without a word.
    if (!FFailure.empty()) return;
    // The run goes on without its trace; the failure is reported at the end.
    try {
      for (const char c : line) FWriter.WriteByte(static_cast<std::uint8_t>(c));
    } catch (const std::exception& e) {
      FFailure = e.what();
    }
  }
  // The first write failure is thrown instead, so the writer's Commit is never reached after a
  // failed write.
  void Commit() {
    if (!FFailure.empty()) throw std::runtime_error(FFailure);
    FWriter.Commit();
  }

private:
  std::mutex FMutex;
  TWriteFile FWriter;
  std::string FFailure;
};

// Drives the run through the same controller calls as the Start and Stop buttons, handles the
// host's main-thread queue while the run is busy, then maps the last outcome to an exit status.
int RunExperiment(TTerminalHost& host, TExperiment& x, TTraceLog* trace) {
  TTerminalRunController run(host);
  run.SetExperiment(&x);
  // The lambda keeps the raw pointer; Main keeps the log alive until this function has returned.
  if (trace) run.Trace = [trace](const std::string& line) { trace->Line(line); };
  // A Ctrl+C that arrived before the start, for example while the file was read, reports Aborted
  // without starting the run.
  if (GInterrupted) {
    std::printf("Aborted\n");
    return kExitAborted;
  }
  run.StartButtonClick();
  bool stopAsked = false;
  while (run.Busy()) {
    // Handles queued main-thread tasks for at most 50 ms, returning early when the run ends, so
    // the interrupt flag is checked at least that often.
    host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, std::chrono::milliseconds(50));
    // Stop is asked for once, and only while ExperimentThread() tests true; a flag set before that
    // is acted on by a later pass.
    if (GInterrupted && !stopAsked && run.ExperimentThread()) {
      run.StopButtonClick();
      stopAsked = true;
    }
  }
  // Complete gives 0, Aborted gives 130, and every other outcome, None included, gives 1.
  switch (run.LastOutcome()) {
  case TRunOutcome::Complete: return kExitComplete;
  case TRunOutcome::Aborted: return kExitAborted;
  case TRunOutcome::Error:
  case TRunOutcome::NoBlocks:
  case TRunOutcome::Refused:
  case TRunOutcome::None: return kExitFailed;
  }
  // Reached only for a value outside the listed enumerators.
  return kExitFailed;
}

// Parses the arguments, installs the signal handlers and reads the file, then either prints the
// listing or runs the experiment with the optional trace, values and outputs.
int Main(int argc, char** argv) {
  enum class TMode { Run, Values, List } mode = TMode::Run;
  std::string file;
  std::string outputsDir;
  std::string tracePath;
  // Options may come in any order and the last --list or --values wins; --help ends parsing where
  // it is met, so an error in an earlier argument is reported first.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return kExitComplete;
    }
    if (arg == "--list")
      mode = TMode::List;
    else if (arg == "--values")
      mode = TMode::Values;
    else if (arg == "--trace") {
      // The check keeps the value from being read past the end of argv; "vork-run x.vke --trace"
      // exits with status 2.
      if (i + 1 >= argc) return Usage("--trace needs a file");
      tracePath = argv[++i];
    }
    else if (arg == "--outputs") {
      if (i + 1 >= argc) return Usage("--outputs needs a folder");
      outputsDir = argv[++i];
    }
    else if (!arg.empty() && arg[0] == '-')
      return Usage(("unknown option " + arg).c_str());
    else if (!file.empty())
      return Usage("only one experiment file can be run");
    else
      file = arg;
  }
  if (file.empty()) return Usage("no experiment file given");

  // No flags and an empty mask; SIGTERM is handled like Ctrl+C, so a terminated run also stops
  // between commands and reports Aborted.
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  TTerminalHost host;
  TExperimentFiles files(host);
  // The reader reports its own message (the one the program shows in a message box).
  if (!files.ReadExperimentFile(file)) return kExitUnreadable;
  TExperiment& x = files.Experiment();

  if (mode == TMode::List) {
    TListing listing;
    // Every listing option is on; the devices follow under their own heading, taken from the
    // host's device list.
    x.ListExperiment(listing, true, true, true, true, true, true);
    listing.AddLine("");
    listing.AddHeading("Devices", true);
    host.Devices.ListDevices(listing, true);
    std::fputs(TerminalText(listing.PlainText()).c_str(), stdout);
    return kExitComplete;
  }
  std::fprintf(stderr, "Running %s\n", file.c_str());
  std::unique_ptr<TTraceLog> trace;
  // The trace is opened only for runs, after --list has returned, and a missing folder gives
  // status 1 before anything runs.
  if (!tracePath.empty()) {
    try {
      trace = std::make_unique<TTraceLog>(tracePath);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vork-run: cannot write the trace %s: %s\n", tracePath.c_str(), e.what());
      return kExitFailed;
    }
  }
  int status = RunExperiment(host, x, trace.get());
  // The trace is committed even after an error or Aborted; a failure here turns only a complete
  // run into status 1, so 130 or an earlier 1 stays.
  if (trace) {
    try {
      trace->Commit();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vork-run: cannot write the trace %s: %s\n", tracePath.c_str(), e.what());
      if (status == kExitComplete) status = kExitFailed;
    }
  }
  // Values are printed after the run, whatever its outcome.
  if (mode == TMode::Values) PrintValues(x);
  // Outputs are saved whatever the run's status; a failed save changes the status only from 0 to
  // 1.
  if (!outputsDir.empty() && !SaveOutputs(x, outputsDir) && status == kExitComplete) return kExitFailed;
  return status;
}

} // namespace

int main(int argc, char** argv) {
  // Whatever the core did not foresee ends as a message and a failure, never as an abort.
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vork-run: %s\n", e.what());
  }
  // Reached only when an exception escaped Main.
  return kExitFailed;
}
