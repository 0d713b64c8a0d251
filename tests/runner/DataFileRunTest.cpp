// Data files in real runs: the lines Output To File writes, creating, appending and
// numbering across runs, the question about unused numbers (asked on the main thread), the
// failures with their messages, Read File's text layouts, and the crash tests: a program
// killed while it writes, and a disk that fills up during a run.

#include "DataFileKit.h"
#include "scripts/ReadFileScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TDataFileLab;

// Reads the file as raw bytes so that CR LF endings compare exactly. A file that cannot be opened
// gives an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates p with one short line, only so that its file number counts as used.
void Touch(const fs::path& p) { std::ofstream(p) << "old\r\n"; }

class DataFileRunTest : public ::testing::Test {
protected:
  // Each test gets its own directory, named by process id and test name, so concurrent processes
  // and tests never share files. Leftovers from an earlier run are removed before the directory is
  // made.
  DataFileRunTest() {
    Dir = fs::temp_directory_path() / ("vork-datafile-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~DataFileRunTest() override { fs::remove_all(Dir); }
  std::string P(const std::string& name) const { return (Dir / name).string(); }
  fs::path Dir;
};

// Worked cases: array A = 1, 2, 3 is written whole, then Four = 4, joined by the delimiter and
// ended with CR LF. An empty delimiter runs the fields together. Fixed notation with 3 decimals
// prints F as 0.100. Standard notation prints the single-precision value of 0.1 at full length.
TEST_F(DataFileRunTest, LinesHoldTheFieldsInTheCommandsFormat) {
  struct TCase {
    const char* Name;
    std::string Delimiter;
    TNotationType Notation;
    std::int32_t Decimals;
    bool WithArray;
    const char* Expected;
  } cases[] = {
      {"entire array then single", ",", ntSTANDARD, 1, true, "1,2,3,4\r\n"},
      {"empty delimiter", "", ntSTANDARD, 1, true, "1234\r\n"},
      {"several characters", " ; ", ntSTANDARD, 1, true, "1 ; 2 ; 3 ; 4\r\n"},
      {"fixed", ",", ntFIXED, 3, false, "0.100,4.000\r\n"},
      {"standard float", ",", ntSTANDARD, 1, false, "0.100000001490116,4\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataFileLab lab;
    TDataArray* a = lab.Array("A", eatINTEGER, 3);
    for (int i = 0; i < 3; ++i) a->ValueArray().SetAsString(std::to_string(i + 1), i);
    TDataSingle* f = lab.Single("F", eatFLOAT, "0.1");
    TDataSingle* four = lab.Single("Four", eatINTEGER, "4");
    const std::string path = P("lines.txt");
    // The first field is the whole array when WithArray is set and F otherwise. The cast gives
    // both branches of the conditional one type.
    lab.Output(lab.SingleFile(path), {c.WithArray ? static_cast<TData*>(a) : f, four}, c.Delimiter, c.Notation,
               c.Decimals);
    ASSERT_TRUE(lab.RunToEnd());
    EXPECT_EQ(lab.Run.LastOutcome(), TRunOutcome::Complete) << lab.Run.LastMessage();
    EXPECT_EQ(Bytes(path), c.Expected);
  }
}

TEST_F(DataFileRunTest, StampsHaveNoLeadingZeros) {
  // n matches a number without a leading zero: 0 alone, or a digit 1 to 9 followed by any digits.
  // The date's year must be four digits not starting with 0, and the time has four such fields.
  const std::string n = "(0|[1-9][0-9]*)";
  const std::string date = n + "/" + n + "/[1-9][0-9]{3}";
  const std::string time = n + ":" + n + ":" + n + ":" + n;
  const struct {
    bool Date, Time;
    std::string Pattern;
  } cases[] = {
      {true, true, date + "," + time + ",1\\.5,7\r\n"},
      {false, true, time + ",1\\.5,7\r\n"},
      {true, false, date + ",1\\.5,7\r\n"},
  };
  // Each case uses a fresh lab, and SingleFile overwrites by default, so the file holds only this
  // run's line.
  for (const auto& c : cases) {
    TDataFileLab lab;
    const std::string path = P("stamped.txt");
    lab.Output(lab.SingleFile(path), {lab.Single("F", eatFLOAT, "1.5"), lab.Single("I", eatINTEGER, "7")}, ",",
               ntSTANDARD, 1, c.Date, c.Time);
    ASSERT_TRUE(lab.RunToEnd());
    const std::string text = Bytes(path);
    EXPECT_TRUE(std::regex_match(text, std::regex(c.Pattern))) << text;
  }
}

TEST_F(DataFileRunTest, CreatingAppendingAndTheNameLineOverTwoRuns) {
  const struct {
    bool Overwrite, Close, WriteName;
    int NameLines, DataLines;
  } cases[] = {
      {true, false, false, 0, 3},  {false, false, false, 0, 6}, {true, true, false, 0, 3},
      {false, true, false, 0, 6},  {true, false, true, 1, 3},   {false, false, true, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "overwrite " << c.Overwrite << " close " << c.Close << " name "
                                      << c.WriteName);
    TDataFileLab lab;
    const std::string path = P("runs.txt");
    // Removing the file makes the appending cases start from nothing, not from the previous case's
    // output.
    fs::remove(path);
    TSingleExpFile* file = lab.SingleFile(path, c.Overwrite, c.Close, c.WriteName);
    TDataSingle* n = lab.Single("N", eatINTEGER, "0");
    for (int i = 0; i < 3; ++i) {
      lab.Increment(n);
      lab.Output(file, {n});
    }
    ASSERT_TRUE(lab.RunToEnd());
    ASSERT_TRUE(lab.RunToEnd());
    // Increment starts again from the initial value with every run.
    std::string expected = c.WriteName ? path + "\r\n" : "";
    // i % 3 + 1 gives 1, 2, 3 and then 1, 2, 3 again, matching Increment starting from 0 in each
    // run.
    for (int i = 0; i < c.DataLines; ++i) expected += std::to_string(i % 3 + 1) + "\r\n";
    EXPECT_EQ(Bytes(path), expected);
  }
}

// A run writes N = 1, creates a new numbered file, then writes N = 2. With new files, every run
// takes two unused numbers, so three runs fill run_0 to run_5. Appending reuses run_0 and run_1,
// adding a line to each per run. Overwriting rewrites the same two files.
TEST_F(DataFileRunTest, NumberedFilesOverThreeRuns) {
  const struct {
    std::int32_t Action;
    std::vector<std::pair<int, std::string>> Files;
  } cases[] = {
      {faNEWFILE, {{0, "1\r\n"}, {1, "2\r\n"}, {2, "1\r\n"}, {3, "2\r\n"}, {4, "1\r\n"}, {5, "2\r\n"}}},
      {faAPPEND, {{0, "1\r\n1\r\n1\r\n"}, {1, "2\r\n2\r\n2\r\n"}}},
      {faOVERWRITE, {{0, "1\r\n"}, {1, "2\r\n"}}},
  };
  // Every run counts 1, 2 again (Increment starts from the initial value).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    // A separate folder per action keeps each case's file count apart from the others.
    const fs::path dir = Dir / ("action" + std::to_string(c.Action));
    fs::create_directories(dir);
    TDataFileLab lab;
    TMultiExpFile* file = lab.MultiFile(dir.string(), "run", c.Action);
    TDataSingle* n = lab.Single("N", eatINTEGER, "0");
    lab.Increment(n);
    lab.Output(file, {n});
    lab.NewFile(file);
    lab.Increment(n);
    lab.Output(file, {n});
    for (int run = 0; run < 3; ++run) {
      ASSERT_TRUE(lab.RunToEnd());
      ASSERT_EQ(lab.Run.LastOutcome(), TRunOutcome::Complete) << lab.Run.LastMessage();
    }
    // Every entry in the folder is counted, so any unexpected extra file fails the check.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(c.Files.size()));
    for (const auto& [number, content] : c.Files)
      EXPECT_EQ(Bytes(dir / ("run_" + std::to_string(number) + ".dat")), content) << number;
  }
}

// The question about going on looking for an unused number must come from the main thread:
// this user notes when it is asked from any other.
class TThreadUI : public test::TScriptedUI {
public:
  // Records a question asked from a thread other than the queue's main thread, then answers as the
  // scripted user would.
  bool YesNo(const std::string& title, const std::string& text) override {
    if (!Queue->IsMainThread()) AskedOffMainThread = true;
    return TScriptedUI::YesNo(title, text);
  }
  // Set by TThreadHost, so the check can ask the queue which thread is the main one.
  TTaskQueue* Queue = nullptr;
  std::atomic<bool> AskedOffMainThread{false};
};

class TThreadHost : public TExperimentHost {
public:
  // Hands its own user and queue to the base host, and gives the user the queue to check threads
  // against.
  TThreadHost() : TExperimentHost(User, Queue) { User.Queue = &Queue; }
  TThreadUI User;
  TTaskQueue Queue;
};

TEST_F(DataFileRunTest, SearchingForAnUnusedNumberAsksEvery31NumbersOnTheMainThread) {
  // m_0 to m_29 exist beforehand, taking the first 30 numbers.
  for (int i = 0; i < 30; ++i) Touch(Dir / ("m_" + std::to_string(i) + ".dat"));
  {
    test::TDataFileLabOf<TThreadHost> lab;
    TMultiExpFile* file = lab.MultiFile(Dir.string(), "m", faNEWFILE);
    lab.Output(file, {lab.Single("N", eatINTEGER, "1")});
    ASSERT_TRUE(lab.RunToEnd());
    // m_30 is found without asking, so the only message, if any, is the completion message.
    EXPECT_TRUE(lab.Host.User.Shown().empty() ||
                lab.Host.User.Shown().back().Text == "Experiment Complete");
    EXPECT_EQ(Bytes(Dir / "m_30.dat"), "1\r\n");
    // The start number moves to where the search found the unused name.
    EXPECT_EQ(file->StartFileNumber, 30);
  }
  {
    // _0 to _30 exist: preparation asks; No refuses the run and keeps the start number.
    test::TDataFileLabOf<TThreadHost> lab;
    TMultiExpFile* file = lab.MultiFile(Dir.string(), "m", faNEWFILE);
    lab.Output(file, {lab.Single("N", eatINTEGER, "1")});
    lab.Host.User.Answer(TAnswer::No);
    ASSERT_TRUE(lab.RunToEnd());
    EXPECT_EQ(lab.Run.LastOutcome(), TRunOutcome::Refused);
    ASSERT_EQ(lab.Host.User.Shown().size(), 1u);
    EXPECT_EQ(lab.Host.User.Shown()[0].Title, "VORK Warning");
    EXPECT_EQ(lab.Host.User.Shown()[0].Text, kMsgNoUnusedName);
    EXPECT_EQ(file->StartFileNumber, 0);
    EXPECT_FALSE(fs::exists(Dir / "m_31.dat"));
  }
  {
    // During a run Create New File searches on the worker; the question still comes from
    // the main thread, and No ends the run saying why.
    for (int i = 31; i < 70; ++i) Touch(Dir / ("m_" + std::to_string(i) + ".dat"));
    // m_31 to m_69 now exist and m_0 is free again. The run's first file is therefore m_0, while
    // Create New File meets a long stretch of used numbers.
    fs::remove(Dir / "m_0.dat");
    test::TDataFileLabOf<TThreadHost> lab;
    TMultiExpFile* file = lab.MultiFile(Dir.string(), "m", faNEWFILE);
    TDataSingle* n = lab.Single("N", eatINTEGER, "1");
    lab.Output(file, {n});
    lab.NewFile(file);
    lab.Output(file, {n});
    // The answers are queued in order: Yes lets the search go on after the first question, and No
    // ends the run at the second.
    lab.Host.User.Answer(TAnswer::Yes);
    lab.Host.User.Answer(TAnswer::No);
    ASSERT_TRUE(lab.RunToEnd());
    EXPECT_FALSE(lab.Host.User.AskedOffMainThread);
    EXPECT_EQ(lab.Run.LastOutcome(), TRunOutcome::Error);
    EXPECT_NE(lab.Run.LastMessage().find("No file"), std::string::npos) << lab.Run.LastMessage();
    // The line written before Create New File went into m_0, which was the free number.
    EXPECT_EQ(Bytes(Dir / "m_0.dat"), "1\r\n");
  }
}

TEST_F(DataFileRunTest, FileNumbersStopAtTheLargestWithAMessage) {
  {
    // Appending: the run writes the last number's file, then Create New File refuses.
    TDataFileLab lab;
    // Starting at INT_MAX, the first write goes to big_2147483647.dat. There is no larger number
    // for Create New File, so the run ends with an error after that line.
    TMultiExpFile* file = lab.MultiFile(Dir.string(), "big", faAPPEND, INT_MAX);
    TDataSingle* n = lab.Single("N", eatINTEGER, "1");
    lab.Output(file, {n});
    lab.NewFile(file);
    lab.Output(file, {n});
    ASSERT_TRUE(lab.RunToEnd());
    EXPECT_EQ(lab.Run.LastOutcome(), TRunOutcome::Error);
    EXPECT_EQ(lab.Run.LastMessage(), "Cannot find a filename that has not been used: " + Dir.string() +
                                         "/big_X.dat has reached the largest file number, 2147483647.");
    EXPECT_EQ(Bytes(Dir / "big_2147483647.dat"), "1\r\n");
  }
  {
    // A new file wanted and the last number taken: the start is refused, saying why.
    TDataFileLab lab;
    // big_2147483647.dat already exists from the block above in the same folder. A new file at the
    // largest number therefore cannot be found, and the start is refused.
    TMultiExpFile* file = lab.MultiFile(Dir.string(), "big", faNEWFILE, INT_MAX);
    lab.Output(file, {lab.Single("N", eatINTEGER, "1")});
    ASSERT_TRUE(lab.RunToEnd());
    EXPECT_EQ(lab.Run.LastOutcome(), TRunOutcome::Refused);
    ASSERT_FALSE(lab.Host.User.Texts().empty());
    EXPECT_NE(lab.Host.User.Texts().back().find("largest file number"), std::string::npos);
  }
}

// Missing folders are caught before the run starts (Refused). A folder standing where the file
// should be fails only at the first write (Error). The single-file message names the folder with
// its trailing slash, and the multiple-file message names the folder as given.
TEST_F(DataFileRunTest, FailuresRefuseOrEndTheRunWithTheirMessages) {
  fs::create_directories(Dir / "folder");
  const struct {
    const char* Name;
    std::string SinglePath; // empty: a multiple file in MultiDir
    std::string MultiDir;
    TRunOutcome Outcome;
    std::string Message;
  } cases[] = {
      {"single file without its folder", P("none/x.txt"), "", TRunOutcome::Refused,
       "Directory " + P("none/") + " does not exist.  Cannot run experiment."},
      {"multiple file without its folder", "", P("none"), TRunOutcome::Refused,
       "Directory " + P("none") + " does not exist.  Cannot run experiment."},
      {"a folder in the file's place", P("folder"), "", TRunOutcome::Error,
       "Error Writing to file, " + P("folder") + "abort writing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataFileLab lab;
    // A multiple file is made when SinglePath is empty, with 0 as its file action. The cast gives
    // both branches one type.
    TExperimentFile* file = c.SinglePath.empty() ? static_cast<TExperimentFile*>(lab.MultiFile(c.MultiDir, "m", 0))
                                                 : lab.SingleFile(c.SinglePath);
    lab.Output(file, {lab.Single("N", eatINTEGER, "1")});
    ASSERT_TRUE(lab.RunToEnd());
    EXPECT_EQ(lab.Run.LastOutcome(), c.Outcome);
    ASSERT_FALSE(lab.Host.User.Texts().empty());
    EXPECT_EQ(lab.Host.User.Texts().back(), c.Message);
  }
}

// Worked cases: twelve values into ten elements stores the first ten and counts 10. "1.0D-3" with
// Clean becomes 0.001; without Clean the value read is 1.0. An empty file changes nothing and
// counts 0.
TEST_F(DataFileRunTest, ReadFileFillsTheArrayFromEachTextLayout) {
  const struct {
    const char* Name;
    TExpAttType Type;
    std::string Text;
    std::string Delimiter;
    bool Clean, Whitespace;
    std::vector<std::string> Expected; // elements 0.. that change
    std::int32_t Count;
  } cases[] = {
      {"blanks", eatFLOAT, "1.5 2.5 3.5\r\n", "", true, true, {"1.5", "2.5", "3.5"}, 3},
      {"own delimiter", eatFLOAT, "1.5;2.5;3.5\r\n", ";", true, true, {"1.5", "2.5", "3.5"}, 3},
      {"text line is one value", eatSTRING, "a;b c\r\n", "", true, false, {"a;b c"}, 1},
      {"text at blanks", eatSTRING, "a;b c\r\n", ";", true, true, {"a", "b", "c"}, 3},
      {"D exponent changed", eatFLOAT, "1.0D-3\r\n", "", true, true, {"0.001"}, 1},
      {"D exponent kept", eatFLOAT, "1.0D-3\r\n", "", false, true, {"1.0"}, 1},
      {"more values than elements", eatINTEGER, "1 2 3 4 5 6 7 8 9 10 11 12", "", true, true,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 10},
      {"empty file", eatINTEGER, "", "", true, true, {}, 0},
      {"lines and tabs", eatINTEGER, "1\t2\r\n3\n\n4", "", true, true, {"1", "2", "3", "4"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataFileLab lab;
    TDataArray* a = lab.Array("A", c.Type, 10);
    // Every element starts at a type-matched marker, so elements Read File leaves alone can be
    // told from those it wrote.
    const std::string keep = c.Type == eatSTRING ? "keep" : c.Type == eatFLOAT ? "9.5" : "9";
    for (int i = 0; i < 10; ++i) a->ValueArray().SetAsString(keep, i);
    // Count starts at -1, so a count of 0 written by the run can be seen.
    TDataSingle* count = lab.Single("Count", eatINTEGER, "-1");
    const std::string path = P("values.txt");
    // Binary mode writes the case's CR LF, lone LF and tabs to the file unchanged.
    std::ofstream(path, std::ios::binary) << c.Text;
    auto* read = static_cast<TReadFileScript*>(lab.B->AddScript(READFILE));
    // Passes the file, the array, the case's whitespace and clean flags, an empty string, the
    // delimiter, and Count, which ends up holding how many values were stored.
    read->SetReadFile(path, a, c.Whitespace, c.Clean, "", c.Delimiter, count);
    ASSERT_TRUE(lab.RunToEnd());
    ASSERT_EQ(lab.Run.LastOutcome(), TRunOutcome::Complete) << lab.Run.LastMessage();
    for (int i = 0; i < 10; ++i) {
      const std::string expected =
          i < static_cast<int>(c.Expected.size()) ? c.Expected[static_cast<std::size_t>(i)] : keep;
      // A float array writes all its elements in the notation its last text had.
      if (c.Type == eatFLOAT)
        EXPECT_FLOAT_EQ(std::stof(a->ValueArray().GetAsString(i)), std::stof(expected)) << i;
      else
        EXPECT_EQ(a->ValueArray().GetAsString(i), expected) << i;
    }
    EXPECT_EQ(count->Value().GetAsString(), std::to_string(c.Count));
  }
}

// The command's text names only the file's base name. The run-time error gives the full path of
// the missing file.
TEST_F(DataFileRunTest, ReadFileNamesAMissingFileAndShowsItsText) {
  TDataFileLab lab;
  TDataArray* a = lab.Array("A", eatFLOAT, 10);
  auto* read = static_cast<TReadFileScript*>(lab.B->AddScript(READFILE));
  read->SetReadFile(P("x.txt"), a, true, true, "", "", nullptr);
  EXPECT_EQ(read->GetText(), "Read x.txt into A SCN");
  ASSERT_TRUE(lab.RunToEnd());
  EXPECT_EQ(lab.Run.LastOutcome(), TRunOutcome::Error);
  EXPECT_EQ(lab.Run.LastMessage(), "Aborting...file " + P("x.txt") + " does not exist.");
}

// --- crash safety -------------------------------------------------------------------------

// The numbered lines 1, 2, ... from the start of text, whole; at most a cut piece of the
// next one after them. Returns how many whole lines there are, -1 when the text is not so.
long WholeNumberedLines(const std::string& text) {
  // Worked trace: "1\r\n2\r\n3" gives 2, because "3" begins the expected third line. "1\r\n2\r\n"
  // gives 2, since an empty rest also matches. "1\r\n3\r\n" gives -1.
  long n = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::string expected = std::to_string(n + 1) + "\r\n";
    // compare returns 0 only when the whole expected line is present at pos, including its CR LF.
    if (text.compare(pos, expected.size(), expected) == 0) {
      pos += expected.size();
      ++n;
      continue;
    }
    const std::string rest = text.substr(pos);
    // Whatever follows the last whole line must be the start of the next expected line. Anything
    // else means a line was damaged or out of order.
    return expected.compare(0, rest.size(), rest) == 0 ? n : -1;
  }
}

// Starts args[0] as a child whose standard output goes into a pipe. The parent gets the read end
// in *out and the child's pid, or -1 when the pipe or the fork fails. In the child, a failed exec
// exits with 127.
pid_t StartChild(const std::vector<std::string>& args, int* out) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    // execv needs a null-terminated array of char*. The strings outlive the call, because the
    // vector of args stays alive.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  *out = pipeFds[0];
  // The parent closed the write end, so reads on the pipe end once the child exits.
  return pid;
}

// Reads until end of file or an error, retrying reads interrupted by a signal, then closes fd.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Twelve rounds alternate the child between "keep" and "close" modes. Each round waits until the
// data file holds at least 16 bytes, sleeps a random 0 to 40 ms, and kills the child with SIGKILL.
// The file must then hold at least one whole numbered line and nothing but those lines and a cut
// piece of the next.
TEST_F(DataFileRunTest, AKilledRunLeavesEveryLineBeforeTheKillWhole) {
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 12; ++round) {
    const std::string mode = round % 2 ? "close" : "keep";
    SCOPED_TRACE(::testing::Message() << "round " << round << " " << mode);
    const fs::path data = Dir / "data.txt";
    fs::remove(data);
    int out = -1;
    const pid_t pid = StartChild({VORK_DATAFILE_CHILD, "loop", Dir.string(), mode}, &out);
    ASSERT_GT(pid, 0);
    // Wait for the first lines, then kill at a random moment while the lines pour in.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    auto size = [&] {
      std::error_code ec;
      const auto bytes = fs::file_size(data, ec);
      return ec ? 0 : bytes;
    };
    while (size() < 16 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    // The random delay moves the kill to different points in the child's writing across rounds.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(out);
    // The child must have died by the signal. Ending by itself would mean the kill never
    // interrupted its writing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    const std::string text = Bytes(data);
    const long lines = WholeNumberedLines(text);
    // Only the last 80 characters are shown, where a damaged line would be.
    EXPECT_GE(lines, 1) << "the file does not hold whole numbered lines: ..." << text.substr(text.size() > 80 ? text.size() - 80 : 0);
  }
}

// The child prints its report on standard output, and reading to end of file waits for it to exit.
// The report says whether the limit came from a tmpfs. The test then expects the write-error
// message for disk/data.txt, and more than 1000 whole numbered lines in result.txt.
TEST_F(DataFileRunTest, AFullDiskEndsTheRunWithTheMessageAndKeepsEveryLineBefore) {
  int out = -1;
  const pid_t pid = StartChild({VORK_DATAFILE_CHILD, "full", Dir.string()}, &out);
  ASSERT_GT(pid, 0);
  const std::string report = ReadAll(out);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  const bool tmpfs = report.find("limit: tmpfs") != std::string::npos;
  RecordProperty("limit", tmpfs ? "tmpfs" : "rlimit");
  std::cout << "[ full disk by " << (tmpfs ? "a 64 KiB tmpfs" : "RLIMIT_FSIZE") << " ]\n";
  const std::string dataPath = (Dir / "disk" / "data.txt").string();
  EXPECT_NE(report.find("message: Error Writing to file, " + dataPath + "abort writing."), std::string::npos)
      << report;
  const std::string text = Bytes(Dir / "result.txt");
  const long lines = WholeNumberedLines(text);
  EXPECT_GT(lines, 1000) << text.size();
}

} // namespace
} // namespace vork
