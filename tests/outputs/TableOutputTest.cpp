// Table outputs: channels and their data sets, Plot through the real runner, the table
// record in experiment and output files (byte-exact round trips, bad records refused), the
// row window, text exports, the clipboard text and the table's dialogs without widgets.

#include "HeadlessHost.h"
#include "base/Errors.h"
#include "dialogs/CopyDataPresenter.h"
#include "dialogs/TablePresenters.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "outputs/Output.h"
#include "outputs/TableOutput.h"
#include "outputs/TablePrintJob.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "transfer/TransferData.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a whole file as raw bytes, for byte-exact comparisons.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data sets of a table as "name|X header|Y header|output" lines.
std::vector<std::string> DataSets(const TTableOutput& t) {
  // Output data sets end in |out and imported or offline ones in |plain; for example, the first
  // channel of a new table gives Series1|X S1|Y S1|out.
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < t.Grid.DataSetCount(); ++i) {
    const TVORKGridDataSet& s = *t.Grid.DataSet(i);
    out.push_back(s.Name + "|" + s.XHeader + "|" + s.YHeader + (s.IsOutputDataSet ? "|out" : "|plain"));
  }
  return out;
}

std::vector<float> Ys(const TTableOutput& t, std::int32_t set) {
  std::vector<float> ys;
  const TVORKGridDataSet* s = t.Grid.DataSet(set);
  // A missing (null) data set yields an empty list instead of failing.
  for (std::int32_t r = 0; s && r < s->DataCount(); ++r) ys.push_back(s->DataIfAny()->Y(r));
  return ys;
}

// A table outside any output (an offline window) with data sets of the given rows.
void Fill(TTableOutput& t, std::initializer_list<std::int32_t> rows) {
  std::int32_t k = 0;
  for (const std::int32_t n : rows) {
    // Set k is named Sk with headers Xk and Yk, and row r holds (r, 10r + k); for example, set 1,
    // row 2 is (2, 21).
    TVORKGridDataSet* set = t.Grid.AddDataSet("S" + std::to_string(k), false);
    set->XHeader = "X" + std::to_string(k);
    set->YHeader = "Y" + std::to_string(k);
    for (std::int32_t r = 0; r < n; ++r) set->AddPoint(static_cast<float>(r), static_cast<float>(r * 10 + k));
    ++k;
  }
}

class TableOutputTest : public ::testing::Test {
protected:
  TableOutputTest() {
    // Each test gets its own directory, named after the process and the test, emptied first so
    // leftovers from an earlier run cannot affect it.
    Dir = fs::temp_directory_path() / ("vork-table-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    // Table outputs get a real TTableOutput form and every other kind the headless form. This must
    // be set before any output is added, and the destructor resets it to nullptr.
    SetOutputFormMaker([](TExpAttType kind) -> std::unique_ptr<TOutputForm> {
      if (kind == eatTABLE) return std::make_unique<TTableOutput>();
      return MakeHeadlessOutputForm(kind);
    });
    // Block B holds the float V and the integer C used by the plot commands.
    B = X().AddBlock(X().Diagram().AddBlock("b", 10, 10));
    V = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatFLOAT, 1, "V"));
    C = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "C"));
  }
  ~TableOutputTest() override {
    SetOutputFormMaker(nullptr);
    fs::remove_all(Dir);
  }

  TExperiment& X() { return Files.Experiment(); }
  TOutputList& Outputs() { return OutputListOf(X()); }
  // The output must be a table output: dynamic_cast gives null for any other form.
  static TTableOutput& Table(TOutput* output) { return *dynamic_cast<TTableOutput*>(output->OutputForm()); }
  template <class Cmd>
  Cmd* Add(TScriptType type) {
    X().SelectBlock(B->AExpNode);
    return dynamic_cast<Cmd*>(B->AddScript(type));
  }
  // Plots y to a fixed channel; with x null the X is the counter, as the run test's comments show.
  TPlotScript* Plot(TOutput* output, TData* y, std::int32_t channel, TData* x = nullptr) {
    auto* plot = Add<TPlotScript>(PLOT);
    plot->SetOutput(output);
    plot->PlotIndex().SetFixedIndex(channel);
    plot->SetVariables(y, x, true);
    return plot;
  }
  // Drives the host queue until the run stops. It fails after 30 s, or when the run ends other
  // than Complete, printing the runner's last message.
  void RunToEnd() {
    Run.SetExperiment(&X());
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
    ASSERT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
  }

  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
  TDataSingle* V = nullptr;
  TDataSingle* C = nullptr;
  fs::path Dir;
};

TEST_F(TableOutputTest, ChannelsAreOutputDataSetsAheadOfImportedOnes) {
  // Three channels give three output data sets named Series1 to Series3.
  TOutput* out = Outputs().AddOutput("T", eatTABLE, 3);
  TTableOutput& t = Table(out);
  EXPECT_EQ(t.GetOutputType(), eatTABLE);
  EXPECT_EQ(DataSets(t), (std::vector<std::string>{"Series1|X S1|Y S1|out", "Series2|X S2|Y S2|out",
                                                  "Series3|X S3|Y S3|out"}));
  TTransferData imported;
  imported.AddSeries("Imp", 1)->SetPoint(0, 1, 2);
  // The imported set stays behind the channels: SetChannels(5) adds two output sets before Imp,
  // and SetChannels(2) drops the third to fifth while Imp survives.
  t.ImportTransferData(imported);
  out->SetChannels(5);
  EXPECT_EQ(DataSets(t), (std::vector<std::string>{"Series1|X S1|Y S1|out", "Series2|X S2|Y S2|out",
                                                  "Series3|X S3|Y S3|out", "Series 3|X S3|Y S3|out",
                                                  "Series 4|X S4|Y S4|out", "Imp|||plain"}));
  out->SetChannels(2);
  EXPECT_EQ(DataSets(t), (std::vector<std::string>{"Series1|X S1|Y S1|out", "Series2|X S2|Y S2|out", "Imp|||plain"}));
  // Columns: row numbers, then X and Y of every shown data set in list order.
  t.Grid.DataSet(1)->ShowX = false;
  // Worked count: column 0 holds row numbers, set 0 takes 1 and 2, and set 1 (X hidden) takes 3
  // for Y. Set 2 takes 4 and 5, six columns in all; a hidden X gets column number -1.
  EXPECT_EQ(t.Grid.RebuildColumns(), 6);
  EXPECT_EQ(t.Grid.DataSetOfColumn(3), t.Grid.DataSet(1));
  EXPECT_EQ(t.Grid.DataSet(2)->AColumnNumberX, 3 + 1);
  EXPECT_EQ(t.Grid.DataSet(1)->AColumnNumberX, -1);
  EXPECT_TRUE(t.CanAddSeries());
  EXPECT_EQ(t.GetMaxSeries(), 25);
}

TEST_F(TableOutputTest, PlotsFromTheRunnerLandInTheirChannelsAndARunStartsClean) {
  TOutput* out = Outputs().AddOutput("T", eatTABLE, 3);
  auto* a = static_cast<TDataArray*>(X().DataArrayList->CreateNamed(B, eatFLOAT, 3, "A"));
  a->SetInitialValue("0.5");
  // The program: a label, C += 1, plot C against the counter on channel 0, and plot V against C on
  // channel 1. It then repeats from the label for 3 passes and finally plots the three-element
  // array A on channel 2.
  auto* label = Add<TLabelScript>(LABEL);
  label->SetLabelName("again");
  Add<TIncrementScript>(INCREMENT)->SetIncrement(C, "1");
  Plot(out, C, 0);                  // against the counter
  TPlotScript* againstC = Plot(out, V, 1, C); // V against C
  Add<TRepeatScript>(REPEAT)->SetLabelAndCount(label, 3);
  Plot(out, a, 2);                  // the whole array: (i, element i)
  V->SetInitialValue("2.5");
  RunToEnd();
  TTableOutput& t = Table(out);
  // C counts 1, 2, 3 across the passes while the counter X runs 0, 1, 2; on channel 1 the X is C,
  // so row 2 holds (3, 2.5).
  EXPECT_EQ(Ys(t, 0), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(t.Grid.DataSet(0)->DataIfAny()->X(2), 2.0F) << "the counter is the X";
  EXPECT_EQ(t.Grid.DataSet(1)->DataIfAny()->X(2), 3.0F) << "C is the X";
  // Plotting the array adds one row per element, (index, value), giving three rows of 0.5.
  EXPECT_EQ(Ys(t, 2), (std::vector<float>{0.5F, 0.5F, 0.5F}));
  EXPECT_EQ(t.Grid.Rows.Highest, 3);
  EXPECT_FALSE(t.AutoScrolling) << "the end of the run stops auto-scroll";
  // DataText gives one tab-separated line per row with the X and Y of each set. Row 0 is counter 0
  // and C 1, then C 1 and V 2.5, then index 0 and 0.5.
  EXPECT_EQ(t.DataText(), "0\t1\t1\t2.5\t0\t0.5\r\n1\t2\t2\t2.5\t1\t0.5\r\n2\t3\t3\t2.5\t2\t0.5\r\n");

  RunToEnd();
  // A second run leaves three rows, not six, so starting a run empties the data sets.
  EXPECT_EQ(t.Grid.DataSet(0)->DataCount(), 3) << "the second run did not start from empty data sets";

  // The debugger's log is in standard notation with no decimals, whatever the table shows.
  t.Notation = ntFIXED;
  t.Decimals = 3;
  // Fixed notation with 3 decimals changes only what the table shows. The logged line has C's own
  // string and 2.5, while the point it appended as row 3 displays as 2.500.
  t.ApplyNumberFormat();
  std::vector<std::string> lines;
  againstC->ExecuteLogged(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], C->Value().GetAsString() + ", 2.5");
  EXPECT_EQ(t.Grid.DataSet(1)->DataIfAny()->YText(3), "2.500");
}

TEST_F(TableOutputTest, TableRecordsSaveLoadAndSaveByteForByte) {
  // The name and header carry non-ASCII bytes, which must survive the round trip unchanged.
  TOutput* out = Outputs().AddOutput("Volts \xB5V", eatTABLE, 2);
  TTableOutput& t = Table(out);
  t.Notation = ntSCIENTIFIC;
  t.Decimals = 2;
  t.Grid.DataSet(1)->ShowY = false;
  t.Grid.DataSet(0)->XHeader = "Time \xE9";
  Plot(out, V, 1);
  TTransferData imported;
  imported.AddSeries("Imp", 2)->SetPoint(1, 3, 4);
  t.ImportTransferData(imported);

  fs::create_directories(Dir / "a");
  fs::create_directories(Dir / "b");
  const fs::path first = Dir / "a" / "t.vke", second = Dir / "b" / "t.vke";
  // Save, read, then save again to another folder: equal bytes mean reading keeps everything the
  // writer stores.
  ASSERT_TRUE(Files.SaveExperimentFile(first.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(first.string())) << ::testing::PrintToString(Host.User.Texts());
  ASSERT_TRUE(Files.SaveExperimentFile(second.string()));
  EXPECT_EQ(Bytes(first), Bytes(second));
  TTableOutput& read = Table(Outputs().Output(0));
  // Reading marks the caption Active for an output inside the experiment; an output file read
  // later gives Inactive.
  EXPECT_EQ(read.Caption, "Volts \xB5V Active");
  EXPECT_EQ(read.Grid.DataSet(0)->XHeader, "Time \xE9");
  EXPECT_FALSE(read.Grid.DataSet(1)->ShowY);
  EXPECT_EQ(read.Grid.DataSet(2)->DataCount(), 0) << "experiment files carry no values";
  // Scientific notation with 2 decimals becomes the format 0.00E-0.
  EXPECT_EQ(read.Grid.NumberFormat, "0.00E-0");

  // Output-file bodies carry the values; read back, every data set is a plain one.
  read.Grid.DataSet(0)->AddPoint(1.5F, -2.25F);
  read.Grid.DataSet(2)->AddPoint(3, 4);
  // Writes a table's output-file body to a temporary file, commits it, and returns its bytes.
  auto body = [](TTableOutput& table) {
    const fs::path p = fs::temp_directory_path() / ("vork-table-body-" + std::to_string(::getpid()));
    TWriteFile writer(p.string());
    table.WriteToOutputFile(writer);
    writer.Commit();
    std::string bytes = Bytes(p);
    fs::remove(p);
    return bytes;
  };
  const std::string saved = body(read);
  TTableOutput offline;
  // The reader carries the name t.opt, which the table keeps as LastFileName.
  TReadFile reader = TReadFile::FromBytes(saved, "t.opt");
  reader.SetVersion("VORK 1.5");
  offline.ReadFromOutputFile(reader);
  // AtEnd means the body was consumed exactly, and writing the offline table again reproduces the
  // same bytes.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(body(offline), saved);
  EXPECT_EQ(offline.LastFileName, "t.opt");
  EXPECT_EQ(offline.Caption, "Volts \xB5V Inactive");
  // An offline table has no output data sets, yet values and set positions are kept: set 0 holds
  // (1.5, -2.25) and set 2 holds (3, 4).
  EXPECT_EQ(offline.Grid.OutputDataSetCount(), 0);
  EXPECT_EQ(offline.Grid.DataSet(0)->DataIfAny()->Y(0), -2.25F);
  EXPECT_EQ(offline.Grid.DataSet(2)->DataIfAny()->X(0), 3.0F);
}

TEST_F(TableOutputTest, BadTableRecordsAreRefused) {
  // Builds a one-set output-file record. It holds the title, decimals, notation, set count and a
  // flag byte, then the set's name and headers, two bytes of 1, the row count, and one (x, y)
  // point of (1, 2).
  auto record = [](std::int32_t decimals, std::int32_t notation, std::int32_t count, std::uint8_t flag,
                   std::int32_t rows) {
    const fs::path p = fs::temp_directory_path() / ("vork-table-bad-" + std::to_string(::getpid()));
    {
      TWriteFile w(p.string());
      w.WriteString("T");
      w.WriteInt32(decimals);
      w.WriteInt32(notation);
      w.WriteInt32(count);
      w.WriteByte(flag);
      for (const char* text : {"S", "X", "Y"}) w.WriteString(text);
      w.WriteByte(1);
      w.WriteByte(1);
      w.WriteInt32(rows);
      w.WriteFloat32(1);
      w.WriteFloat32(2);
      w.Commit();
    }
    std::string bytes = Bytes(p);
    fs::remove(p);
    return bytes;
  };
  struct TCase {
    const char* name;
    std::string bytes;
    bool good;
  } const cases[] = {
      {"good", record(2, 1, 1, 0, 1), true},
      {"negative decimals", record(-1, 1, 1, 0, 1), false},
      {"notation 3", record(2, 3, 1, 0, 1), false},
      {"negative count", record(2, 1, -1, 0, 1), false},
      {"count beyond the file", record(2, 1, 0x7FFFFFFF, 0, 1), false},
      {"flag 2", record(2, 1, 1, 2, 1), false},
      {"rows beyond the file", record(2, 1, 1, 0, 0x10000000), false},
      {"negative rows", record(2, 1, 1, 0, -5), false},
      {"cut short", record(2, 1, 1, 0, 1).substr(0, 30), false},
  };
  // Each bad case changes one field of the good record, and reading must throw EFilerError. Counts
  // larger than the bytes left in the file, and a record cut to 30 bytes, are refused rather than
  // read.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTableOutput t;
    TReadFile reader = TReadFile::FromBytes(c.bytes);
    if (c.good) {
      EXPECT_NO_THROW(t.ReadFromOutputFile(reader));
      // The good record gives one set whose single Y is 2.
      EXPECT_EQ(Ys(t, 0), std::vector<float>{2});
    } else {
      EXPECT_THROW(t.ReadFromOutputFile(reader), EFilerError);
    }
  }
}

TEST_F(TableOutputTest, TheGridHoldsAtMost200RowsAndJumpsToKeepThePositionInside) {
  TTableOutput t;
  // 1000 rows in one set; the grid holds a 200-row window starting at WindowStart, and the
  // position shown is WindowStart + TopRow.
  Fill(t, {1000});
  TTableRowWindow& rows = t.Grid.Rows;
  EXPECT_EQ(rows.Highest, 1000);
  EXPECT_EQ(rows.ShownRows(), 200);
  struct TCase {
    const char* step;
    std::function<void()> act;
    std::int32_t start, top;
  } const cases[] = {
      {"to 500", [&] { rows.ScrollTo(500); }, 400, 100},
      {"to 549 stays", [&] { rows.ScrollTo(549); }, 400, 149},
      {"to 550 jumps", [&] { rows.ScrollTo(550); }, 450, 100},
      {"to 450 jumps back", [&] { rows.ScrollTo(450); }, 350, 100},
      {"page down by 30", [&] { rows.MoveDataDown(30); }, 350, 130},
      {"page up by 30", [&] { rows.MoveDataUp(30); }, 350, 100},
      {"beyond the end", [&] { rows.ScrollTo(5000); }, 900, 100},
      {"to 1", [&] { rows.ScrollTo(0); }, 0, 1},
      {"auto-scroll with 20 rows on screen", [&] { rows.AutoScrollTick(20); }, 881, 100},
  };
  // Traced in order: 500 sits at row 100 of a window from 400, and 549 still fits (149), but 550
  // moves the window to 450. Scrolling back to 450 moves it to 350; paging moves only TopRow, and
  // 5000 is clamped to 1000 (900 + 100). Position 0 becomes row 1, and auto-scroll with 20 rows on
  // screen puts the top at 981, showing rows 981 to 1000.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.step);
    c.act();
    EXPECT_EQ(rows.WindowStart, c.start);
    EXPECT_EQ(rows.TopRow, c.top);
    EXPECT_LE(rows.ShownRows(), 200);
  }
  EXPECT_EQ(rows.TopPosition() + 20 - 1, 1000) << "auto-scroll shows the newest row at the bottom";
  // A second tick has nothing newer to follow and returns false.
  EXPECT_FALSE(rows.AutoScrollTick(20)) << "nothing to follow";
  // ClearAll empties the row window as well as the data.
  t.ClearAll();
  EXPECT_EQ(rows.Highest, 0);
  EXPECT_EQ(rows.ShownRows(), 0);
}

TEST_F(TableOutputTest, TextExportsFillMissingRowsAndReplaceTheTargetWhole) {
  TTableOutput t;
  Fill(t, {2, 3});
  t.Notation = ntFIXED;
  t.Decimals = 1;
  t.ApplyNumberFormat();
  // Set 0 has 2 rows and set 1 has 3, so the third line has empty fields for set 0; all values use
  // the fixed one-decimal format.
  EXPECT_EQ(t.DelimitedText(","), "0.0,0.0,0.0,1.0\r\n1.0,10.0,1.0,11.0\r\n,,2.0,21.0\r\n");

  const fs::path target = Dir / "table.txt";
  const fs::path link = Dir / "link.txt";
  std::ofstream(target) << "old";
  // A hard link to the old file shows whether the target was rewritten through the same file or
  // replaced: the link must still read old.
  fs::create_hard_link(target, link);
  t.SaveDelimited(target.string(), "\t");
  EXPECT_EQ(Bytes(target), t.DelimitedText("\t"));
  EXPECT_EQ(Bytes(link), "old") << "the target was written in place";
  // Only table.txt and link.txt remain, so no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 2) << "a temporary file was left";
  // A target in a missing folder throws.
  EXPECT_ANY_THROW(t.SaveDelimited((Dir / "missing" / "t.txt").string(), "\t"));
}

TEST_F(TableOutputTest, ClipboardTextIsBoundedAndBuiltFromTheRowsThatExist) {
  TTableOutput t;
  Fill(t, {3, 1});
  std::string text, message;
  // One entry per data set, shown with 1-based rows: S0 has rows 1 to 3.
  auto entries = t.CopyEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Text(), "S0 1 to 3");
  ASSERT_TRUE(t.CopyText(entries, TCopyChoice::Output, text, message));
  // The Output choice starts with the type and series count, then headers and rows; where S1 has
  // no row, both cells are a single space.
  EXPECT_EQ(text, "OutputType=4\r\nNumberOfSeries=2\r\nX0\tY0\tX1\tY1\r\n0\t0\t0\t1\r\n1\t10\t \t \r\n2\t20\t \t \r\n");
  // First = 1 skips row 0, so the comma text starts at (1, 10).
  entries[0].First = 1;
  ASSERT_TRUE(t.CopyText({entries[0]}, TCopyChoice::Comma, text, message));
  EXPECT_EQ(text, "X0,Y0\r\n1,10\r\n2,20\r\n");

  // Ranges chosen before the data shrank, or beyond any data, are cut to what exists, and
  // the value limit is counted without overflow.
  TCopyObject huge{0, INT_MAX, 0, INT_MAX, "S0"};
  // The same set twice with INT_MAX bounds is cut to S0's three rows in each pair of columns.
  ASSERT_TRUE(t.CopyText({huge, huge}, TCopyChoice::Tab, text, message)) << message;
  EXPECT_EQ(text, "X0\tY0\tX0\tY0\r\n0\t0\t0\t0\r\n1\t10\t1\t10\r\n2\t20\t2\t20\r\n");
  t.ClearAll();
  // After ClearAll the old entries still give the header line, but no rows.
  ASSERT_TRUE(t.CopyText(entries, TCopyChoice::Tab, text, message));
  EXPECT_EQ(text, "X0\tY0\tX1\tY1\r\n");

  struct TCase {
    std::int32_t rows, series;
    bool ok;
  } const limits[] = {{4000, 2, true}, {5000, 2, false}, {8000, 1, true}, {8001, 1, false}};
  // Limits count rows × series × 2 values: 4000 × 2 × 2 and 8000 × 1 × 2 are 16000 and pass, while
  // 20000 and 16002 are refused. A passing call leaves the message empty.
  for (const TCase& c : limits) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.series));
    TTableOutput big;
    Fill(big, {c.rows, c.rows});
    auto chosen = big.CopyEntries();
    chosen.resize(static_cast<std::size_t>(c.series));
    EXPECT_EQ(big.CopyText(chosen, TCopyChoice::Output, text, message), c.ok);
    EXPECT_EQ(message, c.ok ? "" : "Too much data to put on the clipboard");
  }
}

TEST_F(TableOutputTest, CopyDataAndRowSelectDialogs) {
  TCopyDataPresenter copy;
  // With no entries Open refuses and tells the user.
  EXPECT_FALSE(copy.Open({}, Host.User));
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"No data to copy"});
  const TCopyObject a{0, 9, 0, 9, "A"}, b{1, 4, 0, 4, "B"}, c{2, 0, 0, 0, "C"};
  ASSERT_TRUE(copy.Open({a}, Host.User));
  EXPECT_EQ(copy.ToCopy.size(), 1u) << "a single entry starts chosen";
  ASSERT_TRUE(copy.Open({a, b, c}, Host.User));
  EXPECT_TRUE(copy.ToCopy.empty());
  // AddSelected takes indexes into Available and adds them in Available order, a before c,
  // whatever order they were given in.
  copy.AddSelected({2, 0});
  EXPECT_EQ(copy.ToCopy, (std::vector<TCopyObject>{a, c}));
  // MoveUp returns the entry's new index.
  EXPECT_EQ(copy.MoveUp(1), 0);
  EXPECT_EQ(copy.ToCopy, (std::vector<TCopyObject>{c, a}));
  copy.DoubleClickToCopy(0);
  // AddAll ends with all three in Available order, whatever was moved before; RemoveAll keeps all
  // three in Available.
  copy.AddAll();
  EXPECT_EQ(copy.ToCopy, (std::vector<TCopyObject>{a, b, c}));
  copy.RemoveAll();
  EXPECT_EQ(copy.Available.size(), 3u);

  struct TCase {
    const char* start;
    const char* end;
    const char* message; // empty: accepted
    std::int32_t first, last;
  } const cases[] = {
      {"2", "End", "", 1, 9},
      {" 3 ", "end", "", 2, 9},
      {"1", "4", "", 0, 3},
      {"4", "4", "", 3, 3},
      {"2", "99", "", 1, 9}, // never beyond the data
      {"0", "End", "The start row must be an integer value greater than 0 and less than 11", 0, 9},
      {"11", "End", "The start row must be an integer value greater than 0 and less than 11", 0, 9},
      {"x", "End", "The start row must be an integer value greater than 0 and less than 11", 0, 9},
      {"5", "4", "The end row must be an integer value greater than 5", 0, 9},
      {"5", "last", "The end row must be an integer value greater than 5", 0, 9},
  };
  // Entry a covers rows 0 to 9, shown 1-based, so the start must be 1 to 10 (spaces are trimmed).
  // The end is End in any case, or a number at least the start; a number past the data is cut to
  // row 9. For example, 1 to 4 gives First 0 and Last 3.
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.start) + " to " + k.end);
    Host.User.Clear();
    TCopyObject entry = a;
    TCopyRowSelectPresenter rows(entry);
    EXPECT_EQ(rows.StartText, "1");
    EXPECT_EQ(rows.EndText, "End");
    rows.StartText = k.start;
    rows.EndText = k.end;
    EXPECT_EQ(rows.Ok(Host.User), std::string(k.message).empty());
    EXPECT_EQ(Host.User.Texts(), std::string(k.message).empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{k.message});
    // A refused entry shows one message and leaves First and Last as they were, 0 and 9.
    EXPECT_EQ(entry.First, k.first);
    EXPECT_EQ(entry.Last, k.last);
  }
}

TEST_F(TableOutputTest, LabelsDialogChecksAndRenamesTheOutput) {
  TOutput* out = Outputs().AddOutput("T", eatTABLE, 2);
  TTableOutput& t = Table(out);
  struct TCase {
    const char* name;
    std::function<void(TTableLabelsPresenter&)> edit;
    const char* message;
  } const cases[] = {
      {"no title", [](TTableLabelsPresenter& p) { p.TableTitle = " "; }, "You must enter a title for the table."},
      {"no series", [](TTableLabelsPresenter& p) { p.Selected = -1; }, "You must select a series to edit"},
      {"no X label", [](TTableLabelsPresenter& p) { p.XLabel = ""; }, "You must enter a label for the x values."},
      {"no Y label", [](TTableLabelsPresenter& p) { p.YLabel = ""; }, "You must enter a label for the y values."},
      {"no name", [](TTableLabelsPresenter& p) { p.SeriesName = ""; }, "You must enter a series label."},
      {"hidden needs no labels", [](TTableLabelsPresenter& p) {
         p.ShowSeries = false;
         p.XLabel = "";
       }, ""},
  };
  // Each case empties one field of series 1. The hidden case passes with an empty X label and is
  // not undone, so set 1 stays hidden for the rest of the test.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Host.User.Clear();
    TTableLabelsPresenter labels(t);
    labels.Select(1);
    c.edit(labels);
    EXPECT_EQ(labels.Ok(Host.User), std::string(c.message).empty());
    EXPECT_EQ(Host.User.Texts(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.message});
  }
  EXPECT_EQ(t.Grid.DataSet(1)->AColumnNumberX, -1) << "the hidden series left the grid";
  TTableLabelsPresenter labels(t);
  labels.TableTitle = "Volts";
  labels.Select(0);
  labels.SeriesName = "Probe";
  labels.XLabel = "t";
  labels.ShowY = false;
  ASSERT_TRUE(labels.Ok(Host.User));
  // The title renames the output itself and the form's caption, and the series name and X label
  // replace Series1 and X S1.
  EXPECT_EQ(out->AttributeName, "Volts");
  EXPECT_EQ(t.Caption, "Volts Active");
  EXPECT_EQ(DataSets(t)[0], "Probe|t|Y S1|out");
  EXPECT_EQ(t.Grid.ColumnCount(), 2) << "only Probe's X column is left";
}

TEST_F(TableOutputTest, PrintingChoosesColumnsAndPagesEndWhateverThePageOrTheRun) {
  TTableOutput empty;
  TPrintTablePresenter none(empty);
  // An empty table has nothing to print, and a data set without rows still has no data, each with
  // its own message.
  EXPECT_FALSE(none.Open(Host.User));
  empty.Grid.AddDataSet("E", false);
  EXPECT_FALSE(none.Open(Host.User));
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{"Nothing to print", "No data to print"}));

  TTableOutput t;
  // Sets of 25, 0 and 10 rows, with set 2's X hidden; items 2 and 3 are S2's X and Y columns.
  Fill(t, {25, 0, 10});
  t.Grid.DataSet(2)->ShowX = false;
  TPrintTablePresenter print(t);
  ASSERT_TRUE(print.Open(Host.User));
  ASSERT_EQ(print.Items.size(), 4u);
  EXPECT_EQ(print.Items[3].Text, "S2: Y2");
  EXPECT_FALSE(print.Items[2].Checked) << "a hidden column starts unchecked";
  Host.User.Clear();
  print.CheckAll(false);
  EXPECT_FALSE(print.Ok(Host.User));
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"You must select some columns to print or press cancel."});
  // Checking items 1 and 3 prints two columns, the second headed Y2.
  print.Items[1].Checked = true;
  print.Items[3].Checked = true;
  ASSERT_TRUE(print.Ok(Host.User));

  struct TPage {
    std::int64_t height, row;
    std::int32_t rows;
  } const pages[] = {{1000, 20, 39}, {240, 20, 1}, {100, 20, 1}, {0, 20, 1}, {1000, 0, 989}};
  // Each page too short for the header still gives one row, and a zero row height still gives a
  // finite count, 989 here.
  for (const TPage& p : pages) EXPECT_EQ(TTablePrintJob::RowsPerPage(p.height, p.row), p.rows) << p.height;

  // The job takes its row count, 25, when it is made.
  TTablePrintJob job(t.Grid, t.Grid.LargestRowCount());
  ASSERT_EQ(job.Columns().size(), 2u);
  EXPECT_EQ(job.Header(job.Columns()[1]), "Y2");
  std::int32_t first = 0, end = 0, pagesPrinted = 0;
  // One row per page. Clearing the grid during page 3 ends the job after that page; Page is then
  // -1, and cells of removed rows read empty.
  while (job.NextPage(1, first, end)) {
    ++pagesPrinted;
    EXPECT_EQ(job.Page(), pagesPrinted);
    // A Clear Plot arrives while page 3 prints: the rows fixed at the start no longer exist.
    if (pagesPrinted == 3) t.ClearAll();
    ASSERT_LT(pagesPrinted, 100) << "printing does not end";
  }
  EXPECT_EQ(pagesPrinted, 3);
  EXPECT_EQ(job.Page(), -1);
  EXPECT_EQ(job.CellText(job.Columns()[0], 0), "");

  Fill(t, {50});
  TTablePrintJob cancelled(t.Grid, 50);
  // After Cancel no row is available, and no further page is given.
  ASSERT_TRUE(cancelled.NextPage(10, first, end));
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.RowAvailable(first));
  EXPECT_FALSE(cancelled.NextPage(10, first, end));
}

TEST_F(TableOutputTest, TransferDataRoundTripsAndOfflineTablesHaveOnlyPlainDataSets) {
  TOutput* out = Outputs().AddOutput("T", eatTABLE, 1);
  TTableOutput& t = Table(out);
  t.Grid.DataSet(0)->AddPoint(1, 2);
  TTransferData imported;
  TTransferSeries* s = imported.AddSeries("Imp", 2);
  s->XName = "a";
  s->YName = "b";
  s->SetPoint(0, 5, 6);
  s->SetPoint(1, 7, 8);
  t.ImportTransferData(imported);
  TTransferData data;
  // The transfer data lists the channel first and the imported series second, with its names and
  // points.
  t.GetTransferData(data);
  ASSERT_EQ(data.GetTSCount(), 2);
  EXPECT_EQ(data.GetSeries(1)->XName, "a");
  EXPECT_EQ(data.GetSeries(1)->GetY(1), 8);

  TTableOutput copy;
  // With Poutput set to the one-channel output, PutTransferData turns the first series back into
  // its output data set and keeps Imp plain.
  copy.Poutput = out;
  copy.PutTransferData(data);
  EXPECT_EQ(DataSets(copy), (std::vector<std::string>{"Series1|X S1|Y S1|out", "Imp|a|b|plain"}));
  EXPECT_EQ(Ys(copy, 1), (std::vector<float>{6, 8}));

  // The copy is taken before GoOffline and keeps the output data sets and their points; the
  // original then holds only plain sets and stops auto-scrolling.
  std::unique_ptr<TOutputForm> live = t.CopyForOutput();
  t.GoOffline();
  EXPECT_EQ(t.Grid.OutputDataSetCount(), 0);
  EXPECT_FALSE(t.AutoScroll);
  auto* liveTable = dynamic_cast<TTableOutput*>(live.get());
  ASSERT_NE(liveTable, nullptr);
  EXPECT_EQ(DataSets(*liveTable), (std::vector<std::string>{"Series1|X S1|Y S1|out", "Imp|a|b|plain"}));
  EXPECT_EQ(Ys(*liveTable, 0), std::vector<float>{2});
}

} // namespace
} // namespace vork
