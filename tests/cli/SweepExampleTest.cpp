// The sweep examples run by vork-run --values, as a user runs them: over GPIB on gpiblink's
// emulated board, and over serial pseudo-terminals served by the simulator. Each ends with the
// values the connected instruments give at the last set-point. The committed files are what
// the generator writes.

#include "Instrument.h"
#include "InstrumentServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

class SweepExampleTest : public ::testing::Test {
protected:
  SweepExampleTest() {
    Dir = fs::temp_directory_path() / ("vork-sweep-test-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  ~SweepExampleTest() override { fs::remove_all(Dir); }

  // Runs program with args and extra environment entries; waits for it.
  TResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    const std::string out = (Dir / "out").string(), err = (Dir / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadAll(Dir / "out"),
            ReadAll(Dir / "err")};
  }

  static std::string Example(const char* name) { return std::string(VORK_EXAMPLES_DIR) + "/" + name; }

  fs::path Dir;
};

// Five set-points, 0 to 4 V; the meter reads 4 mA through 1 kOhm and 4 V at the last one.
const char* const kExpectedValues = "Experiment Complete\nvolts = 5\npoints = 5\nack = OK\nreading = 0.0040,4.0000\n";

TEST_F(SweepExampleTest, OverGpibOnTheEmulatedBoard) {
  const fs::path ini = Dir / "MBX488.INI";
  std::ofstream(ini) << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE=" << Example("sweep.yaml")
                     << "\n[GPIB0]\nTIMEOUT=2000\n";
  const TResult r = Run(VORK_RUN_PATH, {"--values", Example("sweep-gpib.vke")},
                        {{"MBX488_INI", ini.string()}, {"MBX488_LOCKDIR", Dir.string()}});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, kExpectedValues) << r.Err;
}

TEST_F(SweepExampleTest, OverSerialPseudoTerminals) {
  vork::sim::TInstrumentServer server(vork::sim::TInstrumentSet::FromFile(Example("sweep.yaml")),
                                      vork::sim::TServerOptions{.AnyFreePort = true});
  const fs::path table = Dir / "ports.ini";
  std::ofstream(table) << "COM1=" << server.SerialPath(1) << "\nCOM2=" << server.SerialPath(2) << "\n";
  const TResult r = Run(VORK_RUN_PATH, {"--values", Example("sweep-serial.vke")}, {{"VORK_PORT_TABLE", table.string()}});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, kExpectedValues) << r.Err;
  // The source saw every set-point.
  const std::vector<std::string> expected{"VSET 0.000", "VSET 1.000", "VSET 2.000", "VSET 3.000", "VSET 4.000"};
  EXPECT_EQ(server.Instrument("ASRL1::INSTR")->Messages(), expected);
}

// The demo's measurement: the data file holds the header and every point, whole, with the
// current a diode passes at each set voltage, and the graph's points are saved.
TEST_F(SweepExampleTest, DiodeSweepWritesEveryPointToItsDataFile) {
  const fs::path experiment = Dir / "diode-sweep.vke";
  ASSERT_EQ(Run(VORK_MAKE_EXAMPLE_PATH, {"--diode", experiment.string()}).Status, 0);
  const fs::path ini = Dir / "MBX488.INI";
  std::ofstream(ini) << "[CONFIG]\nBACKEND=EMULATED\nNI=0\nSIMFILE=" << Example("sweep.yaml")
                     << "\n[GPIB0]\nTIMEOUT=2000\n";
  fs::create_directories(Dir / "outputs");
  const TResult r = Run(VORK_RUN_PATH, {"--outputs", (Dir / "outputs").string(), experiment.string()},
                        {{"MBX488_INI", ini.string()}, {"MBX488_LOCKDIR", Dir.string()}});
  ASSERT_EQ(r.Status, 0) << r.Err;

  // The file sits beside the experiment, one CR LF line per write.
  const std::string text = ReadAll(Dir / "diode-sweep.csv");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 18u) << text;
  EXPECT_EQ(lines[0], "set V,current A,diode V");
  double previous = -1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    double set = 0, current = 0, diode = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf,%lf,%lf", &set, &current, &diode), 3) << lines[i];
    const double volts = 0.125 * static_cast<double>(i - 1);
    EXPECT_NEAR(set, volts, 1e-4) << lines[i];
    EXPECT_NEAR(diode, volts, 1e-4) << lines[i];
    EXPECT_NEAR(current, 1e-12 * std::expm1(volts / (3.6 * 0.025852)), 1e-3 * current + 1e-15) << lines[i];
    EXPECT_GT(current, previous) << lines[i];
    previous = current;
  }
  EXPECT_GT(previous, 1e-3); // at 2 V the diode passes milliamperes
  EXPECT_TRUE(fs::exists(Dir / "outputs" / "DiodeCurve.txt")) << r.Err;
}

TEST_F(SweepExampleTest, CommittedExamplesAreWhatTheGeneratorWrites) {
  for (const char* bus : {"gpib", "serial"}) {
    const std::string name = std::string("sweep-") + bus + ".vke";
    const fs::path made = Dir / name;
    ASSERT_EQ(Run(VORK_MAKE_EXAMPLE_PATH, {"--sweep", bus, made.string()}).Status, 0);
    EXPECT_EQ(ReadAll(made), ReadAll(Example(name.c_str()))) << name;
  }
}

} // namespace
