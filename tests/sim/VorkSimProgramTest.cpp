// The vork-sim program: what it prints, the port table it writes and removes, the instruments
// it serves, and how it ends (a signal, a bad file, a bad command line).

#include "StreamClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Declared for posix_spawn, which hands this process's environment to the child.
extern char** environ;

namespace vork::sim {
namespace {

using namespace std::chrono_literals;

// vork-sim as a child process with its standard output (and error) on a pipe.
class TVorkSim {
public:
  // The pipe is close-on-exec, so the child keeps only the copies that dup2 places on its
  // descriptors 1 and 2. If the child also held the pipe's write end, a read here would not see
  // end of file when the child exits.
  explicit TVorkSim(std::vector<std::string> args) {
    int out[2];
    // On failure APid and AOut both stay -1.
    if (::pipe2(out, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    args.insert(args.begin(), VORK_SIM);
    // argv points into args, which stays alive until posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&APid, VORK_SIM, &actions, nullptr, argv.data(), environ) != 0)
      APid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    AOut = out[0];
  }
  // Kills and reaps a child that is still running. After Wait or Signal, APid is -1 and nothing is
  // killed.
  ~TVorkSim() {
    if (APid > 0) {
      ::kill(APid, SIGKILL);
      ::waitpid(APid, nullptr, 0);
    }
    if (AOut >= 0)
      ::close(AOut);
  }
  // Output until it contains text or the program ends (or the time-out).
  std::string ReadUntil(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    // AText keeps all output across calls, so text seen by an earlier call is found again at once,
    // and the whole output so far is returned.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (AText.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{AOut, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        break;
      char buffer[4096];
      const ssize_t n = ::read(AOut, buffer, sizeof buffer);
      // Zero means every writer has closed, that is, the child has ended.
      if (n <= 0)
        break;
      AText.append(buffer, static_cast<std::size_t>(n));
    }
    return AText;
  }
  int Signal(int signal) {
    ::kill(APid, signal);
    return Wait();
  }
  int Wait() {
    int status = 0;
    ::waitpid(APid, &status, 0);
    APid = -1;
    // A child ended by a signal reports -1, not an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t APid = -1;
  int AOut = -1;
  std::string AText;
};

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(VorkSimProgram, ServesTheFileWritesThePortTableAndEndsOnSignal) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vork-sim-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto table = dir / "ports.ini";
  // The program is started once for each signal, and each run must exit with 0 and remove its port
  // table.
  for (int signal : {SIGTERM, SIGINT}) {
    TVorkSim sim({"--any-port", "--port-table", table.string(), VORK_SOURCE_DIR "/sim/examples/instruments.yaml"});
    // The port table is read only after this line has appeared in the output.
    const std::string out = sim.ReadUntil("\nready\n");
    ASSERT_NE(out.find("\nready\n"), std::string::npos) << out;
    const std::string ports = Slurp(table);
    // COM1 (ASRL1) and COM2 (ASRL2) on pseudo-terminals, the socket on a free port.
    std::string com1, com2, usbtmc;
    int port = -1;
    std::istringstream lines(ports);
    // rfind(prefix, 0) == 0 tests for a prefix. The offsets 5, 31 and 8 are the lengths of
    // "COM1=", of the socket key with its "=", and of "USBTMC0=".
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("COM1=", 0) == 0)
        com1 = line.substr(5);
      else if (line.rfind("COM2=", 0) == 0)
        com2 = line.substr(5);
      else if (line.rfind("TCPIP::127.0.0.1::5025::SOCKET=", 0) == 0)
        port = std::stoi(line.substr(31));
      else if (line.rfind("USBTMC0=", 0) == 0)
        usbtmc = line.substr(8);
    }
    ASSERT_EQ(com1.rfind("/dev/pts/", 0), 0u) << ports;
    EXPECT_NE(out.find("ASRL1::INSTR " + com1 + " (COM1)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TCPIP::127.0.0.1::5025::SOCKET 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("GPIB0::22::INSTR not served here"), std::string::npos) << out;
    auto supply = TStreamClient::Serial(com2);
    EXPECT_EQ(supply.Query("*IDN?\r", "\r"), "VORK Instruments,PSU-2,0002,2.1\r");
    auto scope = TStreamClient::Serial(usbtmc);
    EXPECT_EQ(scope.Query("*IDN?\n", "\n"), "VORK Instruments,SCOPE-4,0003,0.9\n");
    EXPECT_NE(out.find("USB0::0x1AB1::0x04CE::VORK0000001::INSTR " + usbtmc + " (usbtmc0)\n"), std::string::npos) << out;
    auto meter = TStreamClient::Tcp(port);
    // The terminator is the whole identity line, so the read goes on past the "PA-1 READY\n" line
    // that comes first.
    EXPECT_EQ(meter.Query("*IDN?\n", "VORK Instruments,PA-1,0005,1.2\n"), "PA-1 READY\nVORK Instruments,PA-1,0005,1.2\n");

    EXPECT_EQ(sim.Signal(signal), 0) << signal;
    EXPECT_FALSE(std::filesystem::exists(table)); // its paths mean nothing any more
    // Ending the program closes the socket, which WaitClosed sees as end of file.
    EXPECT_TRUE(meter.WaitClosed(5s));
  }
  std::filesystem::remove_all(dir);
}

TEST(VorkSimProgram, RefusesBadFilesAndBadCommandLines) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vork-sim-bad-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto bad = dir / "bad.yaml";
  std::ofstream(bad) << "devices: {d: {}}\nresources: {\"ASRL1::INSTR\": {device: nobody}}\n";
  struct {
    std::vector<std::string> Args;
    int Code;
    const char* Message;
  } cases[] = {
      {{bad.string()}, 1, "bad.yaml: resource ASRL1::INSTR names an unknown device: nobody"},
      {{(dir / "missing.yaml").string()}, 1, "missing.yaml"},
      {{}, 2, "usage: vork-sim"},
      {{"--bogus", bad.string()}, 2, "usage: vork-sim"},
      {{"a.yaml", "b.yaml"}, 2, "usage: vork-sim"},
  };
  for (auto& c : cases) {
    TVorkSim sim(c.Args);
    // Reads until the child's output ends or the ten-second default passes, before Wait reaps the
    // child.
    const std::string out = sim.ReadUntil("\x04"); // everything, to the end
    // File errors exit with 1 and command-line errors with 2, as the cases list.
    EXPECT_EQ(sim.Wait(), c.Code) << out;
    EXPECT_NE(out.find(c.Message), std::string::npos) << out;
  }
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vork::sim
