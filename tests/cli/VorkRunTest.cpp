// vork-run as a subprocess: the example experiment, the three modes, the exit codes, an
// unreadable file, and Ctrl+C during a run.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

class VorkRunTest : public ::testing::Test {
protected:
  VorkRunTest() {
    Dir = fs::temp_directory_path() / ("vork-cli-test-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  ~VorkRunTest() override { fs::remove_all(Dir); }

  // Starts the program with its output in two files; returns the child's id.
  pid_t Start(const std::string& program, const std::vector<std::string>& args) {
    const std::string out = (Dir / "out").string(), err = (Dir / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return pid;
  }
  TResult Finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadAll(Dir / "out"),
            ReadAll(Dir / "err")};
  }
  TResult Run(const std::vector<std::string>& args) { return Finish(Start(VORK_RUN_PATH, args)); }

  std::string Example() const { return std::string(VORK_EXAMPLES_DIR) + "/flow-demo.vke"; }

  fs::path Dir;
};

TEST_F(VorkRunTest, TheExampleRunsToCompletion) {
  const TResult r = Run({Example()});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Experiment Complete\n");
}

TEST_F(VorkRunTest, ValuesPrintsEveryVariableAfterTheRun) {
  const TResult r = Run({"--values", Example()});
  EXPECT_EQ(r.Status, 0) << r.Err;
  // Loops, the branch and the Decision all took part: three passes, the Then branch once,
  // then the High block until total reached 4.
  EXPECT_EQ(r.Out, "Experiment Complete\ncount = 3\nhigh = 1\nlow = 0\ntotal = 4\nhistory = \n");
}

TEST_F(VorkRunTest, ListPrintsTheListingWithoutRunning) {
  const TResult r = Run({"--list", Example()});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out.rfind("Command Listing\nStart Block\n\touter\n\t\tWait 20 milliseconds\n", 0), 0u) << r.Out;
  EXPECT_NE(r.Out.find("\tDecision: If count>=3 goto High\nHigh\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\nMultiple File Listings\nNo multiple files\n"), std::string::npos);
  EXPECT_EQ(r.Out.find("Experiment Complete"), std::string::npos);
}

TEST_F(VorkRunTest, TheCommittedExampleIsWhatTheGeneratorWrites) {
  const fs::path made = Dir / "flow-demo.vke";
  ASSERT_EQ(Finish(Start(VORK_MAKE_EXAMPLE_PATH, {made.string()})).Status, 0);
  EXPECT_EQ(ReadAll(made), ReadAll(Example()));
}

TEST_F(VorkRunTest, HelpUsageAndUnreadableFiles) {
  TResult r = Run({"--help"});
  EXPECT_EQ(r.Status, 0);
  for (const char* part : {"vork-run FILE.vke", "--values", "--list", "Ctrl+C", "Exit status"})
    EXPECT_NE(r.Out.find(part), std::string::npos) << part;
  r = Run({});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("no experiment file given"), std::string::npos);
  r = Run({"--bogus", Example()});
  EXPECT_EQ(r.Status, 2);
  const fs::path junk = Dir / "junk.vke";
  std::ofstream(junk, std::ios::binary) << std::string("\x05\0\0\0junk", 9);
  r = Run({junk.string()});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Err, "Bad experiment file...aborting read\n");
  EXPECT_EQ(r.Out, "");
  r = Run({(Dir / "missing.vke").string()});
  EXPECT_EQ(r.Status, 3);
  EXPECT_NE(r.Err.find("Cannot open file"), std::string::npos);
}

TEST_F(VorkRunTest, AFolderAndADamagedIncrementAreUnreadable) {
  TResult r = Run({Dir.string()});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Err, "Cannot open file \"" + Dir.string() + "\". Is a directory\n");
  // The example with its incremented variable "count" turned into a String variable.
  std::string bytes = ReadAll(Example());
  const std::string countRecord = std::string{1, 0, 0, 0} + std::string{6, 0, 0, 0} + "count" + '\0';
  const std::size_t at = bytes.find(countRecord);
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 0;
  const fs::path damaged = Dir / "string-count.vke";
  std::ofstream(damaged, std::ios::binary) << bytes;
  r = Run({damaged.string()});
  EXPECT_EQ(r.Status, 3);
  EXPECT_EQ(r.Err, "Variable not defined for Increment script...aborting read\n");
  EXPECT_EQ(r.Out, "");
}

TEST_F(VorkRunTest, TraceWritesEveryStepTimeStamped) {
  const fs::path log = Dir / "run.log";
  const TResult r = Run({"--trace", log.string(), Example()});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Experiment Complete\n");
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(log));
  const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    lines.push_back(line.substr(24));
  }
  ASSERT_GE(lines.size(), 6u);
  // The block name, the Label with what it did, then the Wait with what it did.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"Start Block", "outer", "Repeating from Repeat outer 3 times",
                                      "Wait 20 milliseconds", "Slept 20ms"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "High"), lines.end());
  EXPECT_EQ(lines.back(), "Experiment Complete");
  // A log that cannot be written is said so before anything runs.
  const TResult bad = Run({"--trace", (Dir / "missing" / "run.log").string(), Example()});
  EXPECT_EQ(bad.Status, 1);
  EXPECT_NE(bad.Err.find("cannot write the trace"), std::string::npos) << bad.Err;
}

TEST_F(VorkRunTest, CtrlCStopsTheRunWithAborted) {
  // An experiment that waits far longer than the test: the Wait of the example, stretched.
  std::string bytes = ReadAll(Example());
  const std::string wait20 = std::string{1, 7, 0, 0, 0} + std::string{20, 0, 0, 0};
  const std::size_t at = bytes.find(wait20);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 5, 4, std::string{'\x60', '\xEA', 0, 0}); // 60000 ms
  const fs::path slow = Dir / "slow.vke";
  std::ofstream(slow, std::ios::binary) << bytes;
  const pid_t pid = Start(VORK_RUN_PATH, {slow.string()});
  // Wait until the run has started (the runner says so on standard error).
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (ReadAll(Dir / "err").find("Running") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run never started";
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(100ms); // let it reach the Wait; a stop before it is just as good
  ::kill(pid, SIGINT);
  const TResult r = Finish(pid);
  EXPECT_EQ(r.Status, 130) << r.Err;
  EXPECT_EQ(r.Out, "Aborted\n");
}

} // namespace
