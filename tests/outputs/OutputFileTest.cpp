// Output files and offline windows: .opt files saved and read again byte for byte, bad
// files refused with their messages, the offline list ("Opened Outputs"), taking a live
// window offline; and the pieces the output windows share: the number-format check, the
// colour palette and coloured lines, the clipboard's series form, printed page lengths.

#include "HeadlessHost.h"
#include "base/Errors.h"
#include "dialogs/NumberFormatPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "outputs/ClipboardSeries.h"
#include "outputs/ColorString.h"
#include "outputs/DeadOutputList.h"
#include "outputs/Output.h"
#include "outputs/OutputFile.h"
#include "outputs/OutputSave.h"
#include "outputs/TextOutput.h"
#include "run/RunController.h"
#include "scripts/PlotScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "transfer/TransferData.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a whole file as raw bytes for byte-exact comparisons. A file that cannot be opened gives
// an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own temporary folder, named from the process id and the test name, so tests
// and concurrent runs do not share files.
class OutputFileTest : public ::testing::Test {
protected:
  OutputFileTest() {
    Dir = fs::temp_directory_path() / ("vork-opt-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes anything left behind under the same name before creating the folder afresh.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  // Deletes the folder and every file the test wrote into it.
  ~OutputFileTest() override { fs::remove_all(Dir); }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  // A file written field by field, as a broken or foreign program might have.
  std::string Write(const std::string& name, const std::function<void(TWriteFile&)>& fill) {
    const std::string path = Path(name);
    TWriteFile writer(path);
    fill(writer);
    // Commit comes after fill, so the file holds exactly the fields fill wrote, in that order.
    writer.Commit();
    return path;
  }
  // Writes the part of a text window file that follows the header: the title, the component
  // carrying the "Lines" strings, then the decimal places and the notation as two int32 fields.
  static void TextBody(TWriteFile& w, std::int32_t decimals, std::int32_t notation) {
    w.WriteString("Readings");
    TComponentProps control;
    control.SetStrings("Lines", {"1, 2.5", "2, 3.5"});
    w.WriteComponent(control);
    w.WriteInt32(decimals);
    w.WriteInt32(notation);
  }

  fs::path Dir;
};

// Each window is saved, read back and compared field by field. The read copy is then saved again,
// and that second file must match the first byte for byte.
TEST_F(OutputFileTest, TextAndBigNumberWindowsSaveAndReadBackByteForByte) {
  TTextOutput text;
  text.SetTitle("Readings");
  // Includes non-ASCII bytes and an empty line, so the round trip covers both.
  text.Lines = {"0, 1.5", "1, \xe9t\xe9", ""};
  text.Notation = ntFIXED;
  text.Decimals = 3;
  text.Control.SetNumber("Width", 320);
  TBigNumOutput big;
  big.SetTitle("Now");
  big.Label = "21.537";
  big.Notation = ntSCIENTIFIC;
  big.Decimals = 2;
  // Both windows go through the same TOutputForm calls, so one loop body checks the text and
  // big-number formats.
  for (TOutputForm* form : {static_cast<TOutputForm*>(&text), static_cast<TOutputForm*>(&big)}) {
    SCOPED_TRACE(form->Title);
    const std::string first = Path(form->Title + ".opt");
    SaveOutputFile(*form, first);
    // Saving records the path the window was written to; the read copy reports the same path.
    EXPECT_EQ(form->LastFileName, first);
    std::unique_ptr<TOutputForm> back = ReadOutputFile(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetOutputType(), form->GetOutputType());
    EXPECT_EQ(back->Title, form->Title);
    // A window read from a file is captioned with its title plus " Inactive".
    EXPECT_EQ(back->Caption, form->Title + " Inactive") << "a window read from a file belongs to no output";
    EXPECT_EQ(back->Notation, form->Notation);
    EXPECT_EQ(back->Decimals, form->Decimals);
    EXPECT_EQ(back->DataText(), form->DataText());
    EXPECT_EQ(back->LastFileName, first);
    const std::string second = Path(form->Title + "-again.opt");
    SaveOutputFile(*back, second);
    // Equal bytes show that reading keeps everything saving writes.
    EXPECT_EQ(Bytes(second), Bytes(first));
  }
}

// Each case writes a file that is wrong in one place and must be refused with an EFilerError.
// Where the message is null, only the error type is checked.
TEST_F(OutputFileTest, BadOutputFilesAreRefusedWithTheirMessages) {
  struct TCase {
    const char* name;
    std::function<void(TWriteFile&)> fill;
    const char* message; // null: any filing error
  };
  // Returns a writer for the header alone: the magic string, the version string, and the output
  // kind as an int32.
  auto header = [](const char* version, std::int32_t kind) {
    return [=](TWriteFile& w) {
      w.WriteString(kOutputFileMagic);
      w.WriteString(version);
      w.WriteInt32(kind);
    };
  };
  // Returns a writer for a complete text file whose decimals and notation fields can be given bad
  // values.
  auto text = [&](std::int32_t decimals, std::int32_t notation) {
    return [=](TWriteFile& w) {
      header("VORK 1.5", eatTEXT)(w);
      TextBody(w, decimals, notation);
    };
  };
  // A variable kind (eatFLOAT), 7 and -1 are all refused with the same message as a wrong magic
  // string. A header with no body, and an empty file, fail with some filing error.
  const TCase cases[] = {
      {"wrong magic", [](TWriteFile& w) { w.WriteString("VORK Experiment"); }, "Invalid output file."},
      {"unknown version", header("VORK one", eatTEXT), "Cannot read this version number VORK one"},
      {"variable kind", header("VORK 1.5", eatFLOAT), "Invalid output file."},
      {"kind past the last", header("VORK 1.5", 7), "Invalid output file."},
      {"negative kind", header("VORK 1.5", -1), "Invalid output file."},
      {"body cut short", header("VORK 1.5", eatTEXT), nullptr},
      {"negative places", text(-1, ntFIXED), "Invalid output file."},
      {"unknown notation", text(2, 3), "Invalid output file."},
      {"empty file", [](TWriteFile&) {}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad.opt", c.fill);
    try {
      // If this returns at all, the bad file was accepted, and the case fails.
      ReadOutputFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const EFilerError& e) {
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
  // A file that does not exist is also reported as a filing error.
  EXPECT_THROW(ReadOutputFile(Path("missing.opt")), EFilerError);
}

// The notation field holds 0x0101, and the form reads it as ntFIXED: only the low byte 0x01 is
// taken.
TEST_F(OutputFileTest, OnlyTheLowByteOfTheNotationCountsAndOldFilesHaveNoNumberFormat) {
  const std::string high = Write("high.opt", [](TWriteFile& w) {
    w.WriteString(kOutputFileMagic);
    w.WriteString("VORK 1.5");
    w.WriteInt32(eatTEXT);
    TextBody(w, 4, 0x0101);
  });
  auto form = ReadOutputFile(high);
  EXPECT_EQ(form->Notation, ntFIXED);
  EXPECT_EQ(form->Decimals, 4);
  // Before "VORK 1.4" the body ends after the component.
  const std::string old = Write("old.opt", [](TWriteFile& w) {
    w.WriteString(kOutputFileMagic);
    w.WriteString("VORK 1.3");
    w.WriteInt32(eatBIGNUM);
    w.WriteString("Old");
    TComponentProps label;
    label.SetString("Caption", "7");
    w.WriteComponent(label);
  });
  form = ReadOutputFile(old);
  EXPECT_EQ(form->Notation, ntSTANDARD);
  EXPECT_EQ(form->Decimals, 0);
  EXPECT_EQ(form->DataText(), "7\r\n");
}

// The offline list of windows read from .opt files: a bad file is refused, a good one can be
// opened twice, and entries are renamed and deleted.
TEST_F(OutputFileTest, TheOfflineListOpensShowsRenamesAndDeletesWindows) {
  test::TScriptedUI ui;
  TDeadOutputList dead(ui);
  int changes = 0;
  // Four list changes succeed below (two opens, a rename, a delete), and the test expects four
  // notifications.
  dead.Changed = [&] { ++changes; };
  const std::string bad = Write("bad.opt", [](TWriteFile& w) { w.WriteString("nonsense"); });
  // An unreadable file gives null and one message naming the path and the reader's error, and it
  // adds no entry.
  EXPECT_EQ(dead.OpenOutputFile(bad), nullptr);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error openning " + bad + "\r\nInvalid output file."});
  EXPECT_EQ(dead.Count(), 0);

  TTextOutput text;
  text.SetTitle("Readings");
  text.Lines = {"1", "2"};
  const std::string good = Path("good.opt");
  SaveOutputFile(text, good);
  // Opening the same file twice gives two separate entries.
  for (int i = 0; i < 2; ++i) ASSERT_NE(dead.OpenOutputFile(good), nullptr);
  ASSERT_EQ(dead.Count(), 2);
  // Captions are numbered in list order with an "&" accelerator and end in "...".
  EXPECT_EQ(dead.Caption(0), "&1 Readings...");
  EXPECT_EQ(dead.Caption(1), "&2 Readings...");
  TOutputForm* second = dead.Form(1);
  EXPECT_TRUE(second->IsShowing());
  EXPECT_EQ(second->Pdeadoutputlist, &dead);
  EXPECT_EQ(second->Caption, "Readings Inactive");
  EXPECT_EQ(second->DataText(), "1\r\n2\r\n");
  // After the title changes, Rename updates the caption, which here has neither number nor dots.
  second->SetTitle("Renamed");
  dead.Rename(second);
  EXPECT_EQ(dead.Caption(1), "Renamed");
  // Deleting the first entry moves the second one to index 0.
  dead.Delete(dead.Form(0));
  ASSERT_EQ(dead.Count(), 1);
  EXPECT_EQ(dead.Form(0), second);
  EXPECT_EQ(changes, 4);
}

// Taking a live window offline detaches it from its output. The next run makes a fresh window for
// the output and leaves the offline one untouched.
TEST_F(OutputFileTest, ALiveWindowGoesOfflineWithItsDataAndTheOutputMakesANewOneWhenNeeded) {
  test::THeadlessHost host;
  TExperimentFiles files{host};
  TExperiment& x = files.Experiment();
  TBlock* block = x.AddBlock(x.Diagram().AddBlock("b", 10, 10));
  // V is an integer, so the plotted value prints as "5".
  auto* v = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(block, eatINTEGER, 1, "V"));
  TOutput* output = OutputListOf(x).AddOutput("Log", eatTEXT, 1);
  x.SelectBlock(block->AExpNode);
  auto* plot = static_cast<TPlotScript*>(block->AddScript(PLOT));
  plot->SetOutput(output);
  plot->PlotIndex().SetFixedIndex(0);
  plot->SetVariables(v, nullptr, false);
  auto* live = static_cast<TTextOutput*>(output->OutputForm());
  live->Lines = {"old"};

  TDeadOutputList dead(host.User);
  host.ExperimentRunning = true;
  // During a run TakeOffline refuses with the message and returns null, and the output keeps its
  // window.
  EXPECT_EQ(dead.TakeOffline(*live, host), nullptr);
  EXPECT_EQ(host.User.Texts(), std::vector<std::string>{kMsgOfflineWhileRunning});
  EXPECT_EQ(output->OutputFormIfAny(), live);
  host.ExperimentRunning = false;

  // On success the same window comes back, with Poutput cleared and an "Inactive" caption.
  ASSERT_EQ(dead.TakeOffline(*live, host), live);
  EXPECT_EQ(live->Poutput, nullptr);
  EXPECT_EQ(live->Caption, "Log Inactive");
  EXPECT_EQ(output->OutputFormIfAny(), nullptr) << "a text output keeps no window after it went offline";

  // A real run then plots V = 5. The output must create a new "Active" window, and the old lines
  // of the offline one must stay unchanged.
  TRunController run{host};
  v->Value().SetAsString("5");
  run.SetExperiment(&x);
  run.StartButtonClick();
  // Pumps the host queue on this thread until the runner is idle, failing after 30 seconds.
  ASSERT_TRUE(host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, 30s));
  ASSERT_EQ(run.LastOutcome(), TRunOutcome::Complete) << run.LastMessage();
  ASSERT_NE(output->OutputFormIfAny(), nullptr);
  EXPECT_NE(output->OutputFormIfAny(), live);
  EXPECT_EQ(output->OutputFormIfAny()->DataText(), "5\r\n");
  EXPECT_EQ(output->OutputFormIfAny()->Caption, "Log Active");
  EXPECT_EQ(live->Lines, std::vector<std::string>{"old"}) << "the run reached the offline window";
}

// A 500-byte file is replaced by 6 bytes of text. The result must be exactly the new text, with no
// old bytes left behind it.
TEST_F(OutputFileTest, SavingTextReplacesALongerFileWhole) {
  const std::string path = Path("out.txt");
  std::ofstream(path, std::ios::binary) << std::string(500, 'x');
  TTextOutput text;
  text.Lines = {"1", "2"};
  SaveTextFile(path, text.DataText());
  EXPECT_EQ(Bytes(path), "1\r\n2\r\n");
}

// Each text goes through Ok. Rejected texts must give exactly one message, and accepted ones must
// set places.
TEST(NumberFormat, DecimalPlacesMustBeAnIntegerAboveZero) {
  struct TCase {
    const char* text;
    const char* message; // null: accepted
    std::int32_t places;
  };
  // Empty and blank texts ask for a value. Zero, negatives, fractions, words and a number too big
  // for int32 are refused. " 3 " is accepted as 3, so surrounding blanks are ignored.
  const TCase cases[] = {{"", kMsgEnterDecimals, 0},          {"   ", kMsgEnterDecimals, 0},
                         {"0", kMsgDecimalsPositive, 0},       {"-2", kMsgDecimalsPositive, 0},
                         {"1.5", kMsgDecimalsPositive, 0},     {"two", kMsgDecimalsPositive, 0},
                         {"99999999999", kMsgDecimalsPositive, 0}, {" 3 ", nullptr, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    test::TScriptedUI ui;
    TNumberFormatPresenter presenter;
    presenter.DecimalsText = c.text;
    // -7 is a value no case expects, so finding 3 afterwards shows Ok wrote it.
    std::int32_t places = -7;
    EXPECT_EQ(presenter.Ok(ui, places), c.message == nullptr);
    if (c.message) EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message});
    else EXPECT_EQ(places, c.places);
  }
}

TEST(Colors, RolesAndLinesGoThroughThePalette) {
  TAllowedColors colors;
  // Palette entries are looked up by index. 16 and -1 lie outside the palette and give 0.
  EXPECT_EQ(TAllowedColors::PaletteColor(1), 0x808000u);
  EXPECT_EQ(TAllowedColors::PaletteColor(16), 0u);
  EXPECT_EQ(TAllowedColors::PaletteColor(-1), 0u);
  EXPECT_STREQ(TAllowedColors::RoleName(acGPIB), "GPIB Text");
  // The default colour of each of the 7 roles, in role order.
  const std::array<TRgb, 7> defaults = {0xFFFFFF, 0xFFFF00, 0x000000, 0x0000FF, 0x008000, 0x008080, 0xFF0000};
  for (int role = 0; role < 7; ++role) EXPECT_EQ(colors.RoleColor(role), defaults[static_cast<std::size_t>(role)]) << role;
  std::array<int, 7> roles = colors.CopyOut();
  // Roles hold palette indices, so setting acERROR to index 3 makes its colour palette entry 3.
  roles[acERROR] = 3;
  colors.CopyIn(roles);
  EXPECT_EQ(colors.RoleColor(acERROR), 0x000080u);
  // Index 16 lies outside the palette and is not stored as given: acSEND is expected to report
  // index 7 afterwards.
  roles[acSEND] = 16;
  colors.CopyIn(roles);
  EXPECT_EQ(colors.RoleIndex(acSEND), 7) << "an index outside the palette was taken in";

  TColorString lines(colors);
  // Add returns the new line's index and takes a foreground role and, optionally, a background
  // role.
  EXPECT_EQ(lines.Add("*IDN?", acSEND, acBACK2), 0);
  EXPECT_EQ(lines.Add("oops", acERROR), 1);
  // fg and bg start at 1, so the checks below show that Get wrote them.
  TRgb fg = 1, bg = 1;
  EXPECT_EQ(lines.Get(0, fg, bg), "*IDN?");
  EXPECT_EQ(fg, 0x0000FFu);
  EXPECT_EQ(bg, 0xFFFF00u);
  EXPECT_EQ(lines.Get(1, fg, bg), "oops");
  EXPECT_EQ(fg, 0x000080u);
  // An index past the last line is not an error: Get returns "none" with black on white.
  EXPECT_EQ(lines.Get(2, fg, bg), "none");
  EXPECT_EQ(fg, 0x000000u);
  EXPECT_EQ(bg, 0xFFFFFFu);
}

TEST(ClipboardSeries, OnlyTheSeriesFormIsReadAndItsSizeIsBounded) {
  struct TCase {
    const char* name;
    std::string text;
    bool read;
  };
  // The accepted form is an OutputType line, a NumberOfSeries line, one tab-separated X/Y name
  // pair per series, then rows of tab-separated pairs. Both "\r\n" and "\n" line ends are read.
  // OutputType 3, plain text, a count above 25 or beyond what the text holds, a count that is not
  // a number, missing names and a cell that is not a number are all refused.
  const TCase cases[] = {
      {"two series", "OutputType=4\r\nNumberOfSeries=2\r\nt\tV\tt\tI\r\n1\t2\t1\t5\r\n2\t3\t \t \r\n", true},
      {"graph, last name ends the line", "OutputType=5\nNumberOfSeries=1\nX\tY\n0\t1\n", true},
      {"no series", "OutputType=4\r\nNumberOfSeries=0\r\n\r\n", true},
      {"text kind", "OutputType=3\r\nNumberOfSeries=1\r\nX\tY\r\n0\t1\r\n", false},
      {"plain text", "1\t2\r\n3\t4\r\n", false},
      {"more series than a window holds", "OutputType=4\r\nNumberOfSeries=26\r\nX\tY\r\n", false},
      {"a count no clipboard holds", "OutputType=4\r\nNumberOfSeries=2147483647\r\nX\tY\r\n0\t1\r\n", false},
      {"count not a number", "OutputType=4\r\nNumberOfSeries=2x\r\nX\tY\r\n", false},
      {"names missing", "OutputType=4\r\nNumberOfSeries=2\r\nX\tY\r\n0\t1\t2\t3\r\n", false},
      {"a cell not a number", "OutputType=4\r\nNumberOfSeries=1\r\nX\tY\r\n0\tabc\r\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTransferData data;
    EXPECT_EQ(ReadClipboardSeries(c.text, data), c.read);
  }
  TTransferData data;
  ASSERT_TRUE(ReadClipboardSeries(cases[0].text, data));
  ASSERT_EQ(data.GetTSCount(), 2);
  EXPECT_EQ(data.GetSeries(1)->XName, "t");
  EXPECT_EQ(data.GetSeries(1)->YName, "I");
  EXPECT_EQ(data.GetSeries(0)->GetCount(), 2);
  // In the first case, row 2 has blanks in the second pair, so series 1 stops at one point while
  // series 0 has two.
  EXPECT_EQ(data.GetSeries(1)->GetCount(), 1) << "an empty cell ends the series";
  // Index 1 of series 0 is the second row's first y, 3.
  EXPECT_FLOAT_EQ(data.GetSeries(0)->GetY(1), 3.0f);
}

TEST(TextPrinting, APageHoldsAtLeastOneLine) {
  struct TCase {
    double page, line;
    std::int32_t lines;
  };
  // 1000 by 10 gives 96 lines. Wherever the page is shorter than a line, or either size is 0, the
  // result is still 1.
  const TCase cases[] = {{1000, 10, 96}, {100, 20, 1}, {30, 40, 1}, {0, 10, 1}, {100, 0, 1}};
  for (const TCase& c : cases) EXPECT_EQ(PrintLinesPerPage(c.page, c.line), c.lines) << c.page << "/" << c.line;
}

} // namespace
} // namespace vork
