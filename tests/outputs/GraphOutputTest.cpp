// The graph model: plots through the real runner into channel series, active scrolling,
// the graph records of experiment and output files (byte-exact round trips, damaged
// records refused), the clipboard and text forms with their limits, clearing.

#include "HeadlessHost.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "outputs/GraphOutput.h"
#include "outputs/Output.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "transfer/TransferData.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file in binary mode, so CR LF pairs and every other byte reach the comparisons
// unchanged; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects the series titles in order, so a whole series list can be checked with one comparison.
std::vector<std::string> Titles(const TGraphOutput& g) {
  std::vector<std::string> titles;
  for (const TGraphSeries& s : g.Series) titles.push_back(s.Title);
  return titles;
}

// Adds series "A" and "B" with points (i, i/4) and axis names tA/vA and tB/vB, and returns the
// same data so it can go straight into ImportTransferData. With points = 3 each series holds (0,
// 0), (1, 0.25), (2, 0.5), and the titles "tA vs vA" and "tB vs vB" seen later come from these
// names.
TTransferData& TwoSeries(TTransferData& data, std::int32_t points) {
  for (const char* name : {"A", "B"}) {
    TTransferSeries* s = data.AddSeries(name, points);
    s->XName = std::string("t") + name;
    s->YName = std::string("v") + name;
    for (std::int32_t i = 0; i < points; ++i) s->SetPoint(i, static_cast<float>(i), static_cast<float>(i) / 4);
  }
  return data;
}

// Each test gets an experiment with one block "b" holding the integer variables C and K; C is the
// counter that Loop increments, and K is free for each test to use.
class GraphOutputTest : public ::testing::Test {
protected:
  GraphOutputTest() {
    // The folder name carries the process id and the test name, so parallel runs and separate
    // tests never share files; it is removed first so leftovers from an aborted run cannot change
    // the results.
    Dir = fs::temp_directory_path() / ("vork-graph-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    B = X().AddBlock(X().Diagram().AddBlock("b", 10, 10));
    C = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "C"));
    K = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "K"));
  }
  ~GraphOutputTest() override { fs::remove_all(Dir); }

  // The experiment is owned by Files, so saving and reading through Files acts on the same
  // experiment these helpers change.
  TExperiment& X() { return Files.Experiment(); }
  TOutputList& Outputs() { return OutputListOf(X()); }
  // Valid only for outputs created as eatGRAPH, since the form is cast without a check.
  static TGraphOutput& Graph(TOutput* output) { return *static_cast<TGraphOutput*>(output->OutputForm()); }
  template <class Cmd>
  Cmd* Add(TScriptType type) {
    X().SelectBlock(B->AExpNode);
    // The dynamic_cast gives null if AddScript makes a script of another class than the one asked
    // for.
    return dynamic_cast<Cmd*>(B->AddScript(type));
  }
  // Plots y against x on a fixed channel; with x null the third argument is true, and the first
  // runner test shows such a plot taking a pass counter as X.
  TPlotScript* Plot(TOutput* output, TData* y, TData* x, std::int32_t channel) {
    auto* plot = Add<TPlotScript>(PLOT);
    plot->SetOutput(output);
    plot->PlotIndex().SetFixedIndex(channel);
    plot->SetVariables(y, x, x == nullptr);
    return plot;
  }
  // Label; C += 1; the body; Repeat n.
  TRepeatScript* Loop(int n, const std::function<void()>& body) {
    auto* label = Add<TLabelScript>(LABEL);
    label->SetLabelName("again");
    Add<TIncrementScript>(INCREMENT)->SetIncrement(C, "1");
    body();
    auto* repeat = Add<TRepeatScript>(REPEAT);
    repeat->SetLabelAndCount(label, n);
    return repeat;
  }
  // Pumps the host's queue until the runner is no longer busy, for at most 30 s. The ASSERT only
  // leaves this helper, so callers check the outcome themselves.
  void RunToEnd() {
    Run.SetExperiment(&X());
    Run.StartButtonClick();
    ASSERT_TRUE(Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, 30s)) << "run did not end";
  }

  // Declared before Files and Run, because members are built in declaration order and both of them
  // take the host in their constructors.
  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
  TDataSingle* C = nullptr;
  TDataSingle* K = nullptr;
  fs::path Dir;
};

TEST_F(GraphOutputTest, ChannelSeriesAreMadeGrownAndShrunkAheadOfImportedOnes) {
  TOutput* out = Outputs().AddOutput("Volts", eatGRAPH, 3);
  TGraphOutput& g = Graph(out);
  EXPECT_EQ(Titles(g), (std::vector<std::string>{"", "Series 2", "Series 3"}));
  EXPECT_EQ(g.Series[0].XName, "X");
  EXPECT_EQ(g.Series[2].XName, "X Series 3");
  EXPECT_EQ(g.Series[2].YName, "Y Series3");
  EXPECT_EQ(g.TitleLines.at(0), "Volts");
  EXPECT_EQ(g.Caption, "Volts Active");

  TTransferData imported;
  g.ImportTransferData(TwoSeries(imported, 3));
  g.SetScroll(4, 10); // an imported series cannot be a scroll series in use, but its index moves
  // Growing from 3 to 5 channels puts two new channel series in front of the imported ones, so the
  // scroll series at index 4 (tB) moves to 6.
  out->SetChannels(5);
  EXPECT_EQ(Titles(g), (std::vector<std::string>{"", "Series 2", "Series 3", "Series 3", "Series 4", "tA vs vA",
                                                  "tB vs vB"}));
  EXPECT_EQ(g.Scroll.SeriesToScroll, 6);

  // With scrolling on channel 1, cutting to a single channel removes series 1 and 2, so series 1
  // is now tA with its 3 points.
  g.SetScroll(1, 10);
  out->SetChannels(1);
  EXPECT_EQ(Titles(g), (std::vector<std::string>{"", "tA vs vA", "tB vs vB"}));
  EXPECT_FALSE(g.Scroll.IsSetUp()) << "the scroll series went with its channel";
  EXPECT_EQ(g.Series[1].Count(), 3);
  EXPECT_FALSE(g.CanAddSeries() && g.SeriesCount() >= kMaxGraphSeries);
}

TEST_F(GraphOutputTest, PlotsThroughTheRunnerLandOnTheirChannelsInXOrder) {
  TOutput* out = Outputs().AddOutput("Volts", eatGRAPH, 3);
  // Three passes with K = 0 throughout: C becomes 1, 2, 3.
  K->SetInitialValue("0");
  Loop(3, [&] {
    Plot(out, C, nullptr, 0);                                // (counter, C)
    // The channel is the value of C: pass 1 plots (0, 1) on channel 1 and pass 2 plots (0, 2) on
    // channel 2. Pass 3 asks for channel 3 of a three-channel output, and the run ends with an
    // error after that pass's first plot, so series 0 still gets its third point.
    Plot(out, C, K, 1)->PlotIndex().SetVariable(C);          // channel C: 1, 2, then 3 fails
  });
  RunToEnd();
  EXPECT_EQ(Run.LastOutcome(), TRunOutcome::Error);
  EXPECT_EQ(Run.LastMessage(), "The plot index of Volts(C): Plot(K, C) is invalid.") << Run.LastMessage();
  TGraphOutput& g = Graph(out);
  EXPECT_EQ(g.Series[0].Xs(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(g.Series[0].Ys(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(g.Series[1].Ys(), (std::vector<double>{1}));
  EXPECT_EQ(g.Series[2].Ys(), (std::vector<double>{2}));

}

TEST_F(GraphOutputTest, AWholeArrayPlotsIndexAndElementAndPointsKeepXOrder) {
  TOutput* out = Outputs().AddOutput("Volts", eatGRAPH, 3);
  // Four floats, each starting at 0.5, so the whole-array plot gives one point per element with
  // the element index as X.
  auto* arrayData = static_cast<TDataArray*>(X().DataArrayList->CreateNamed(B, eatFLOAT, 4, "A"));
  arrayData->SetInitialValue("0.5");
  auto* whole = Add<TPlotScript>(PLOT);
  whole->SetOutput(out);
  whole->PlotIndex().SetFixedIndex(2);
  whole->SetVariables(arrayData, nullptr, true);
  C->SetInitialValue("-1");
  // No increment runs here, so C stays -1 and the single point (-1, -1) is placed in front of the
  // array's points, even though it is added after them.
  Plot(out, C, C, 2);
  RunToEnd();
  ASSERT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
  TGraphOutput& g = Graph(out);
  EXPECT_EQ(g.Series[2].Xs(), (std::vector<double>{-1, 0, 1, 2, 3}));
  EXPECT_EQ(g.Series[2].Ys(), (std::vector<double>{-1, 0.5, 0.5, 0.5, 0.5}));
  // The revision is saved so the test can show that an insertion in the middle moves it on.
  const std::uint64_t revision = g.Series[2].Revision();
  // X = 2 already exists at index 3, so the new point lands at index 4, after it.
  g.AddPoint(2, 2, 7);
  EXPECT_EQ(g.Series[2].Xs(), (std::vector<double>{-1, 0, 1, 2, 2, 3}));
  EXPECT_EQ(g.Series[2].Y(4), 7) << "an equal X goes after the others";
  EXPECT_GT(g.Series[2].Revision(), revision) << "a point put between others must redraw the series";
  // A whole array is merged in one pass, equal X after the older points.
  const double xs[] = {0.5, 1, 5}, ys[] = {8, 9, 10};
  std::vector<std::int32_t> indexes;
  // The indexes returned are the final positions of the new points: 0.5 at 2, 1 at 4 (after the
  // old 1), and 5 at the end, 8.
  g.Series[2].AddRising(xs, ys, 3, &indexes);
  EXPECT_EQ(g.Series[2].Xs(), (std::vector<double>{-1, 0, 0.5, 1, 1, 2, 2, 3, 5}));
  EXPECT_EQ(g.Series[2].Ys(), (std::vector<double>{-1, 0.5, 8, 0.5, 9, 0.5, 7, 0.5, 10}));
  EXPECT_EQ(indexes, (std::vector<std::int32_t>{2, 4, 8}));
}

TEST_F(GraphOutputTest, ActiveScrollingKeepsTheNewestPointInTheMiddle) {
  TOutput* out = Outputs().AddOutput("Volts", eatGRAPH, 1);
  TGraphOutput& g = Graph(out);
  g.SetScroll(0, 10);
  g.Scroll.On = true;
  struct TCase {
    int passes;
    bool automatic;
    double minimum, maximum;
  } const cases[] = {
      {11, true, 0, 10},  // points 0..10 (X = 2..22) leave the axis alone
      {12, false, 14, 34}, // point 11: start 6, X(6) = 14, X(11) = 24
      {13, false, 14, 34}, // point 12 still fits the window that starts at 6
  };
  // K goes up by 2 before each plot, so point i has X = 2(i + 1) and a 10-point window starting at
  // point 6 shows X from 14.
  K->SetInitialValue("0");
  TRepeatScript* repeat = Loop(1, [&] {
    Add<TIncrementScript>(INCREMENT)->SetIncrement(K, "2");
    Plot(out, K, K, 0);
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.passes);
    // Each case reruns the same loop with a new count on its existing label. The expected start of
    // 6 in case two only fits if each run begins with an empty series.
    repeat->SetLabelAndCount(repeat->Plabelscript, c.passes);
    RunToEnd();
    ASSERT_EQ(Run.LastOutcome(), TRunOutcome::Complete) << Run.LastMessage();
    EXPECT_EQ(g.XAxis.Automatic, c.automatic);
    // Minimum and maximum mean something only once scrolling has taken the axis off automatic.
    if (!c.automatic) {
      EXPECT_EQ(g.Scroll.Start, 6);
      EXPECT_DOUBLE_EQ(g.XAxis.Minimum, c.minimum);
      EXPECT_DOUBLE_EQ(g.XAxis.Maximum, c.maximum);
    }
  }
  // Outside a run the hook leaves the axis alone.
  g.ClearForRun();
  // Thirty points added straight to the graph, with no run going, leave the axis automatic.
  for (int i = 0; i < 30; ++i) g.AddPoint(0, i, i);
  EXPECT_TRUE(g.XAxis.Automatic);
}

TEST_F(GraphOutputTest, ExperimentAndOutputFilesSaveLoadAndSaveByteForByte) {
  TOutput* out = Outputs().AddOutput("Spectrum \xB5V", eatGRAPH, 2);
  TGraphOutput& g = Graph(out);
  g.Notation = ntFIXED;
  g.Decimals = 3;
  // Fixed notation with 3 decimals gives the value format "0.000" checked after reading.
  g.ApplyNumberFormat();
  g.XAxis.SetManual();
  g.XAxis.SetRange(0.1, 7.25);
  g.XAxis.Increment = 0.5;
  g.XAxis.Title = "Time (s)";
  g.XAxis.TitleAngle = 90; // kept, not drawn rotated
  g.YAxis.Logarithmic = true;
  g.TitleLines.push_back("second line");
  g.TitleFont.SetString("Name", "Sans");
  g.ShowLegend = true;
  // A chart key the program does not use, which must come back unchanged after reading.
  g.Chart.SetString("FutureKey", "kept as read");
  g.Series[1].PenStyle = 3;
  g.Series[1].LineWidth = 2;
  g.Series[1].MarkerVisible = true;
  g.Series[1].MarkerStyle = 5;
  g.SetScroll(1, 40);
  Plot(out, C, nullptr, 1);
  // The point on channel 0 and the imported series are not carried by the experiment file, as the
  // counts checked after reading show.
  g.AddPoint(0, 1, 2);
  TTransferData imported;
  g.ImportTransferData(TwoSeries(imported, 2));

  fs::create_directories(Dir / "a");
  fs::create_directories(Dir / "b");
  // The same file name in two folders, so the two saves match only if the folder does not reach
  // the bytes.
  const fs::path first = Dir / "a" / "g.vke", second = Dir / "b" / "g.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(first.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(first.string())) << ::testing::PrintToString(Host.User.Texts());
  ASSERT_TRUE(Files.SaveExperimentFile(second.string()));
  // Saving, reading and saving again must give identical bytes.
  EXPECT_EQ(Bytes(first), Bytes(second));
  TGraphOutput& read = Graph(Outputs().Output(0));
  EXPECT_EQ(read.SeriesCount(), 2) << "an experiment carries the channel series only";
  EXPECT_EQ(read.Series[0].Count(), 0) << "an experiment carries no points";
  EXPECT_EQ(read.Series[1].MarkerStyle, 5);
  EXPECT_EQ(read.Scroll.SeriesToScroll, 1);
  EXPECT_EQ(read.Scroll.Width, 40);
  EXPECT_EQ(read.XAxis.TitleAngle, 90);
  EXPECT_FALSE(read.XAxis.Automatic);
  // Compared at float precision, so the test still passes if the value was stored in 32 bits on
  // the way.
  EXPECT_FLOAT_EQ(static_cast<float>(read.XAxis.Minimum), 0.1f);
  EXPECT_EQ(read.XAxis.ValueFormat, "0.000");
  EXPECT_EQ(read.Chart.GetString("FutureKey"), "kept as read");
  EXPECT_EQ(read.TitleLines, (std::vector<std::string>{"Spectrum \xB5V", "second line"}));

  // Output files carry every series with its points; an offline window reads them.
  read.AddPoint(0, 1, 2);
  read.ImportTransferData(imported);
  const fs::path opt1 = Dir / "a" / "g.opt", opt2 = Dir / "b" / "g.opt";
  read.SaveOutputFile(opt1.string());
  TGraphOutput offline;
  // An output file begins with a signature string, a version string that the reader must be given
  // before the record, and the output type; ReadFromOutputFile reads only what follows, so the
  // header is used up first, in this order.
  TReadFile reader(opt1.string());
  ASSERT_EQ(reader.ReadString(), "VORK Output");
  reader.SetVersion(reader.ReadString());
  ASSERT_EQ(reader.ReadInt32(), eatGRAPH);
  offline.ReadFromOutputFile(reader);
  EXPECT_EQ(offline.Caption, "Spectrum \xB5V Inactive");
  EXPECT_EQ(offline.LastFileName, opt1.string());
  // Two channel series plus the two imported ones.
  ASSERT_EQ(offline.SeriesCount(), 4);
  EXPECT_EQ(offline.Series[0].Xs(), (std::vector<double>{1}));
  EXPECT_EQ(offline.Series[3].Ys(), (std::vector<double>{0, 0.25}));
  offline.SaveOutputFile(opt2.string());
  TGraphOutput again;
  TReadFile reader2(opt2.string());
  // The same header is skipped in the same order, with its values unchecked.
  reader2.ReadString();
  reader2.SetVersion(reader2.ReadString());
  reader2.ReadInt32();
  again.ReadFromOutputFile(reader2);
  const fs::path opt3 = Dir / "a" / "g3.opt";
  again.SaveOutputFile(opt3.string());
  EXPECT_EQ(Bytes(opt2), Bytes(opt3)) << "an offline window saves what it read";
  // The live window's file differs only by its scroll record at the end.
  EXPECT_EQ(Bytes(opt1).substr(0, Bytes(opt2).size()), Bytes(opt2));
}

// A graph record for an offline window, field by field, with one field spoiled per case.
struct TGraphRecord {
  // Written as 32-bit floats; the defaults 0..10 are the range the repaired cases expect to read
  // back.
  float xmin = 0, xmax = 10;
  std::int32_t decimals = 0, notation = 0;
  // The series count written; at most two series bodies follow whatever it says, so 26 leaves the
  // reader short and -1 writes none.
  std::int32_t count = 1;
  std::int32_t pen = 0, width = 1, marker = 0, markerWidth = 4;
  std::uint8_t lineVisible = 1;
  // The point count the record claims, while realPoints is how many are actually written, so the
  // two can disagree.
  std::int32_t points = 2;
  // Written as a length and then raw bytes; the reader expects JSON there.
  std::string component = "{}";
  std::int32_t realPoints = 2;
  // X of point 0, so one value can be spoiled; every other point has its index as X.
  float firstX = 0;
};

std::string GraphRecordBytes(const fs::path& dir, const TGraphRecord& r) {
  const fs::path path = dir / "record.bin";
  {
    TWriteFile w(path.string());
    w.WriteString("T");
    w.WriteInt32(r.decimals);
    w.WriteInt32(r.notation);
    w.WriteByte(0);
    w.WriteFloat32(r.xmin);
    w.WriteFloat32(r.xmax);
    w.WriteByte(1);
    w.WriteFloat32(0);
    w.WriteFloat32(1);
    w.WriteInt32(static_cast<std::int32_t>(r.component.size()));
    for (char c : r.component) w.WriteByte(static_cast<std::uint8_t>(c));
    w.WriteInt32(r.count);
    // At most two series are written, whatever the count says.
    for (int s = 0; s < std::min(r.count, 2); ++s) {
      w.WriteString("s");
      w.WriteString("x");
      w.WriteString("y");
      w.WriteByte(r.lineVisible);
      w.WriteInt32(r.pen);
      w.WriteInt32(r.width);
      w.WriteInt32(0xFF);
      w.WriteByte(0);
      w.WriteInt32(r.marker);
      w.WriteInt32(0xFF);
      w.WriteInt32(r.markerWidth);
      w.WriteInt32(4);
      w.WriteInt32(r.points);
      for (int i = 0; i < r.realPoints; ++i) {
        w.WriteFloat32(i == 0 ? r.firstX : static_cast<float>(i));
        w.WriteFloat32(1);
      }
    }
    // Committed inside the inner block, so the writer is finished before Bytes reads the file
    // back.
    w.Commit();
  }
  return Bytes(path);
}

TEST_F(GraphOutputTest, DamagedGraphRecordsAreRefusedAndBadRangesRepaired) {
  struct TCase {
    const char* name;
    TGraphRecord record;
  } const refused[] = {
      {"notation 3", {.notation = 3}},
      {"negative decimals", {.decimals = -1}},
      {"26 series", {.count = 26}},
      {"negative series count", {.count = -1}},
      {"pen style 5", {.pen = 5}},
      {"marker style 6", {.marker = 6}},
      {"line width 1000000", {.width = 1000000}},
      {"marker width -1", {.markerWidth = -1}},
      {"line flag 2", {.lineVisible = 2}},
      {"more points than the file holds", {.points = 0x7fffffff}},
      {"negative point count", {.points = -5}},
      {"a point whose X is no number", {.firstX = std::nanf("")}},
      {"component that is no JSON", {.component = "{oops"}},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.name);
    TGraphOutput g;
    // These bytes have no file header, so the version is set by hand before the record is read;
    // every spoiled case must throw EReadError.
    TReadFile reader = TReadFile::FromBytes(GraphRecordBytes(Dir, c.record));
    reader.SetVersion("VORK 1.5");
    EXPECT_THROW(g.ReadFromOutputFile(reader), EReadError);
  }
  struct TRange {
    const char* name;
    float xmin, xmax;
  } const repaired[] = {
      {"minimum above maximum", 5, 1},
      {"not a number", std::nanf(""), 1},
  };
  for (const TRange& c : repaired) {
    SCOPED_TRACE(c.name);
    TGraphOutput g;
    TReadFile reader = TReadFile::FromBytes(GraphRecordBytes(Dir, {.xmin = c.xmin, .xmax = c.xmax}));
    reader.SetVersion("VORK 1.5");
    // A bad X range is not refused: reading goes on, the axis comes back as 0..10, and both points
    // are read.
    g.ReadFromOutputFile(reader);
    EXPECT_EQ(g.XAxis.Minimum, 0);
    EXPECT_EQ(g.XAxis.Maximum, 10);
    EXPECT_EQ(g.Series.at(0).Count(), 2);
  }
}

TEST_F(GraphOutputTest, ClipboardRowsDragRangesAndLimits) {
  TGraphOutput g;
  g.Series.resize(3);
  for (int i = 0; i < 5; ++i) g.AddPoint(0, i * 2, i); // X 0 2 4 6 8
  g.AddPoint(2, 5, 50);                                // X 5
  g.Series[0].XName = "t";
  g.Series[0].YName = "v";
  g.Series[2].XName = "u";
  g.Series[2].YName = "w";
  // The drag range finds the points inside it by binary search; the empty series 1 is
  // skipped rather than offered with a point 0 it does not have.
  struct TDrag {
    double from, to;
    std::vector<std::int32_t> expected; // series, first, last...
  } const drags[] = {
      {1, 5, {0, 1, 2, 2, 0, 0}},
      {5, 1, {0, 1, 2, 2, 0, 0}},
      {2, 2, {0, 1, 1}},
      {8.5, 20, {}},
      {-3, -1, {}},
      {0, 8, {0, 0, 4, 2, 0, 0}},
  };
  // From 1 to 5, series 0 gives X 2 and 4 (indexes 1..2) and series 2 its point at X 5; reversed
  // bounds give the same. From 2 to 2 only series 0's index 1 is inside, and ranges beyond either
  // end give nothing.
  for (const TDrag& d : drags) {
    SCOPED_TRACE(std::to_string(d.from) + ".." + std::to_string(d.to));
    std::vector<std::int32_t> got;
    // Flattens each range into its series, first, last triple.
    for (const TSeriesRange& r : g.RangesBetween(d.from, d.to)) got.insert(got.end(), {r.Series, r.First, r.Last});
    EXPECT_EQ(got, d.expected);
  }
  std::string text, refusal;
  ASSERT_TRUE(CopyRowsText(g.CopyEntries(g.RangesBetween(1, 5)), TCopyChoice::Output, g, text, refusal));
  // The Output form puts header lines and the column names first. Rows put the series side by
  // side, and the shorter series 2 fills its missing cells with a space.
  EXPECT_EQ(text, "OutputType=4\r\nNumberOfSeries=2\r\nt\tv\tu\tw\r\n2\t1\t5\t50\r\n4\t2\t \t \r\n");
  ASSERT_TRUE(CopyRowsText(g.CopyEntries(g.RangesBetween(1, 5)), TCopyChoice::Comma, g, text, refusal));
  EXPECT_EQ(text, "t,v,u,w\r\n2,1,5,50\r\n4,2, , \r\n");

  struct TLimit {
    std::int32_t series, rows;
    bool accepted;
  } const limits[] = {
      {2, 4000, true},
      {2, 5000, false},
  };
  // Two series of 4000 rows are accepted and of 5000 refused, so the clipboard limit lies between
  // 8000 and 10000 points.
  for (const TLimit& l : limits) {
    SCOPED_TRACE(std::to_string(l.series) + " x " + std::to_string(l.rows));
    TGraphOutput big;
    big.Series.resize(static_cast<std::size_t>(l.series));
    std::vector<TSeriesRange> ranges;
    for (std::int32_t s = 0; s < l.series; ++s) {
      for (std::int32_t i = 0; i < l.rows; ++i) big.AddPoint(s, i, i);
      ranges.push_back({s, 0, l.rows - 1});
    }
    EXPECT_EQ(CopyRowsText(big.CopyEntries(ranges), TCopyChoice::Tab, big, text, refusal), l.accepted);
    EXPECT_EQ(refusal, l.accepted ? "" : "Too much data to put on the clipboard");
  }
}

TEST_F(GraphOutputTest, TextFilesAndMatlabColumnsFollowTheSeriesAsTheyAreNow) {
  TGraphOutput g;
  // A graph with no series gives an empty text.
  EXPECT_EQ(g.TabDelimitedText(), "") << "nothing to save";
  g.Series.resize(2);
  g.Notation = ntFIXED;
  g.Decimals = 1;
  g.ApplyNumberFormat();
  g.AddPoint(0, 1, 2.25);
  g.AddPoint(0, 2, 3);
  g.AddPoint(1, 7, 8);
  // 2.25 shown with one decimal comes out as 2.3. Series 1 has only one point, so the second row
  // is padded, the tab and comma forms padding differently as shown.
  EXPECT_EQ(g.TabDelimitedText(), "1.0\t2.3\t7.0\t8.0\r\n2.0\t3.0\t\t \r\n");
  EXPECT_EQ(g.DataText(), g.TabDelimitedText());
  EXPECT_EQ(g.CommaDelimitedText(), "1.0,2.3,7.0,8.0\r\n2.0,3.0, , \r\n");

  std::vector<std::vector<double>> columns;
  std::string refusal;
  // A range is {series, first, last}; each series gives an X column and a Y column.
  ASSERT_TRUE(g.MatlabColumns({{0, 0, 1}}, columns, refusal));
  EXPECT_EQ(columns, (std::vector<std::vector<double>>{{1, 2}, {2.25, 3}}));
  // Ranges chosen before a clear or a shorter run are cut to the points that are there.
  g.Series[0].Clear();
  g.AddPoint(0, 4, 5);
  // Series 0 now holds one point, so its 0..1 range is cut to that one.
  ASSERT_TRUE(g.MatlabColumns({{0, 0, 1}, {1, 0, 1}}, columns, refusal));
  EXPECT_EQ(columns, (std::vector<std::vector<double>>{{4}, {5}, {7}, {8}}));
  g.Series[1].Clear();
  EXPECT_FALSE(g.MatlabColumns({{0, 0, 1}, {1, 0, 1}}, columns, refusal));
  EXPECT_EQ(refusal, "Nothing to copy");
  // The series hold at most one point, yet the refusal is about size, so the count is checked on
  // the requested ranges before they are cut.
  EXPECT_FALSE(g.MatlabColumns({{0, 0, 250000}, {1, 0, 250000}}, columns, refusal));
  EXPECT_EQ(refusal, "Too many points to save in one matlab matrix");
}

TEST_F(GraphOutputTest, ClearKeepsEmptyChannelSeriesAndDropsImportedOnes) {
  TOutput* out = Outputs().AddOutput("Volts", eatGRAPH, 2);
  TGraphOutput& g = Graph(out);
  // A point on channel 1 plus three imported one-point series make five series.
  g.AddPoint(1, 1, 1);
  TTransferData three;
  for (const char* name : {"a", "b", "c"}) three.AddSeries(name, 1)->SetPoint(0, 1, 1);
  g.ImportTransferData(three);
  ASSERT_EQ(g.SeriesCount(), 5);
  g.ClearOutput();
  EXPECT_EQ(g.SeriesCount(), 5) << "Clear Plot empties the channel series only";
  EXPECT_EQ(g.Series[1].Count(), 0);
  EXPECT_EQ(g.Series[4].Count(), 1);
  // Drops the imported series and empties the channel ones.
  g.ClearAll();
  EXPECT_EQ(g.SeriesCount(), 2);
  EXPECT_EQ(g.Series[0].Count() + g.Series[1].Count(), 0);

  // The copy that stays live when a window goes offline keeps series, points and scrolling.
  g.AddPoint(0, 3, 4);
  g.SetScroll(1, 7);
  // The copy comes back as the base form type and must be cast to reach graph members.
  std::unique_ptr<TOutputForm> copy = g.CopyForOutput();
  auto* live = dynamic_cast<TGraphOutput*>(copy.get());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->Series[0].Xs(), (std::vector<double>{3}));
  EXPECT_EQ(live->Scroll.Width, 7);
  EXPECT_EQ(live->ChannelCount(), 2);
}

TEST_F(GraphOutputTest, VorkRunSavesEveryGraphAsTextAndPictures) {
  // The slash in the name becomes an underscore in the file names checked below.
  TOutput* out = Outputs().AddOutput("Sweep/1", eatGRAPH, 2);
  Loop(4, [&] {
    Plot(out, C, nullptr, 0);
    Plot(out, C, C, 1);
  });
  const fs::path experiment = Dir / "run.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(experiment.string()));
  const fs::path folder = Dir / "out";
  fs::create_directories(folder);
  const fs::path err = Dir / "stderr.txt";
  // Unsetting DISPLAY and QT_QPA_PLATFORM makes the program run with neither display setting;
  // stdout is thrown away and stderr is kept to show on failure.
  const std::string command = std::string("env -u DISPLAY -u QT_QPA_PLATFORM '") + VORK_RUN_PATH + "' --outputs '" +
                              folder.string() + "' '" + experiment.string() + "' >/dev/null 2>'" + err.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << Bytes(err);
  // Four passes: series 0 is (pass counter 0..3, C 1..4) and series 1 is (C, C), side by side on
  // each row.
  EXPECT_EQ(Bytes(folder / "Sweep_1.txt"), "0\t1\t1\t1\r\n1\t2\t2\t2\r\n2\t3\t3\t3\r\n3\t4\t4\t4\r\n");
#ifdef VORK_GRAPH_PICTURES
  const std::string png = Bytes(folder / "Sweep_1.png");
  // The fixed signature every PNG file starts with.
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::string svg = Bytes(folder / "Sweep_1.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos) << "a cut picture";
  // Each saved picture must be reported on stderr with its full path.
  for (const char* name : {"Sweep_1.png", "Sweep_1.svg"})
    EXPECT_NE(Bytes(err).find("Output saved to " + (folder / name).string() + "\n"), std::string::npos) << Bytes(err);
#endif
}

} // namespace
} // namespace vork
