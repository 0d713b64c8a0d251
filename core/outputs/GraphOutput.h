#pragma once
// The data side of a graph window: the chart (titles, legend, two axes), one series of
// (X, Y) points per channel plus imported ones, the active scrolling, the records and the
// text forms. Runs headless as it is (vork-run, tests); the desktop window draws it and
// keeps it on its repaint timer.

#include "dialogs/CopyDataPresenter.h"
#include "outputs/OutputForm.h"
#include "stream/ComponentProps.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TTransferData;

// One axis of the chart. Bounds are kept in double precision and stored as Float32.
struct TGraphAxis {
  bool Automatic = true;
  bool AutoMinimum = true;
  bool AutoMaximum = true;
  double Minimum = 0;
  double Maximum = 10;
  double Increment = 0; // 0: chosen by the drawing
  bool Logarithmic = false;
  std::string Title;
  TComponentProps TitleFont;
  std::int32_t TitleAngle = 0; // kept in files; the drawing does not rotate axis titles
  std::string ValueFormat;     // "" general, "0.00" fixed, "0.00E-0" exponent

  // Sets both bounds in the order that never leaves the minimum above the maximum.
  void SetRange(double minimum, double maximum);
  // Minimum and maximum fixed (no automatic flag left).
  void SetManual();
};

// A point-and-line series. Points are kept in ascending X order; a point whose X equals
// others goes after them.
class TGraphSeries {
public:
  std::string Title;
  std::string XName = "X";
  std::string YName = "Y";
  bool LineVisible = true;
  std::int32_t PenStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash dot, 4 dash dot dot
  std::int32_t LineWidth = 1;
  std::int32_t LineColour = 0x0000FF; // platform colour: low byte red
  bool MarkerVisible = false;
  std::int32_t MarkerStyle = 0; // 0 rectangle, 1 circle, 2 triangle, 3 down triangle, 4 cross, 5 star
  std::int32_t MarkerFill = 0x0000FF;
  std::int32_t MarkerWidth = 4;
  std::int32_t MarkerHeight = 4;
  bool AfterAddHook = false; // added points drive the active scrolling

  // Returns the index the point took.
  std::int32_t Add(double x, double y);
  // Adds n points given in rising X (a whole array) in one pass over the series, not one
  // insertion each; the indexes the points took go to indexes when given.
  void AddRising(const double* xs, const double* ys, std::size_t n, std::vector<std::int32_t>* indexes);
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(FX.size()); }
  double X(std::int32_t i) const { return FX[static_cast<std::size_t>(i)]; }
  double Y(std::int32_t i) const { return FY[static_cast<std::size_t>(i)]; }
  const std::vector<double>& Xs() const { return FX; }
  const std::vector<double>& Ys() const { return FY; }
  void Reserve(std::size_t count);

  // Grows by one with every change that is not an append at the end (clearing, a point
  // put between others), so a view knows when to take the points anew rather than only
  // the new tail.
  std::uint64_t Revision() const { return FRevision; }

  // Index of the first point with X >= t, and of the last point with X <= t (-1 when none).
  std::int32_t FirstAtOrAbove(double t) const;
  std::int32_t LastAtOrBelow(double t) const;

  // Bytes held per point, for the memory figure.
  std::size_t BytesHeld() const { return (FX.capacity() + FY.capacity()) * sizeof(double); }

private:
  std::vector<double> FX;
  std::vector<double> FY;
  std::uint64_t FRevision = 0;
};

// The active scrolling: the newest points of one channel series lead the X axis.
struct TXAxisScroll {
  std::int32_t SeriesToScroll = -1; // index of the series; -1: not set up
  std::int32_t Width = -1;          // window width in points; -1: not set up
  std::int32_t Start = 0;           // first point of the current window
  bool On = false;

  bool IsSetUp() const { return SeriesToScroll >= 0; }
  void Reset() {
    SeriesToScroll = -1;
    Width = -1;
    On = false;
  }
};

// One chosen range of a series for the clipboard and MATLAB exports.
struct TSeriesRange {
  std::int32_t Series = 0;
  std::int32_t First = 0;
  std::int32_t Last = -1; // inclusive
  std::int64_t Rows() const { return Last >= First ? std::int64_t{Last} - First + 1 : 0; }
};

inline constexpr std::int32_t kMaxGraphSeries = 25;
inline constexpr std::int64_t kMaxMatlabPoints = 500000;

class TGraphOutput : public TOutputForm, public TCopySource {
public:
  TGraphOutput();

  TExpAttType GetOutputType() const override { return eatGRAPH; }
  void SetTitle(const std::string& title) override;
  void ClearForRun() override;
  std::int32_t GetMaxSeries() const override { return kMaxGraphSeries; }
  bool CanAddSeries() const override { return SeriesCount() < kMaxGraphSeries; }
  // The graph record without points (the channel series only).
  void WriteToExperiment(TWriteFile& writer) override;
  void ReadFromExperiment(TReadFile& reader) override;
  void PlotValue(TPlotScript& script) override;
  void PlotArray(TPlotScript& script, TVariableData& y) override;
  void PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) override;
  void PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) override;
  void ApplyNumberFormat() override;
  void SetNumberOfChannels(std::int32_t count) override;
  void CreateChannels() override;
  void ShowOutput() override { Showing = true; }
  bool IsShowing() const override { return Showing; }
  void HideOutput() override { Showing = false; }
  void ClearOutput() override;
  // The tab-delimited text ("" when no series has points).
  std::string DataText() const override;

  // The body of an output (.opt) file: the graph record with every series and its points.
  void WriteToOutputFile(TWriteFile& writer) override;
  // Reads that body into an offline window. Throws EReadError on any fault.
  void ReadFromOutputFile(TReadFile& reader) override;
  // The live window that replaces this one when it goes offline: the chart, every series
  // with its points and hook, the scrolling.
  std::unique_ptr<TOutputForm> CopyForOutput() override;
  // Writes path as an output file ("VORK Output", version, kind 5, body) beside its target.
  void SaveOutputFile(const std::string& path);

  // Transfer data: one transfer series per chart series, and back.
  void GetTransferData(TTransferData& data) const;
  void PutTransferData(const TTransferData& data);
  void ImportTransferData(const TTransferData& data);

  std::int32_t SeriesCount() const { return static_cast<std::int32_t>(Series.size()); }
  // Series below the channel count belong to channels; the rest were imported or pasted.
  std::int32_t ChannelCount() const { return FChannels; }
  bool IsChannelSeries(std::int32_t index) const { return Poutput && index >= 0 && index < FChannels; }
  // Adds a point to a series as a plot does, running the scroll hook. False for a series
  // that does not exist.
  bool AddPoint(std::int32_t series, double x, double y);
  // "Clear" of the Output menu: empties every series and drops the non-channel ones (an
  // offline window keeps none).
  void ClearAll();
  // Removes a series; the scrolling is reset when it was the scroll series.
  void DeleteSeries(std::int32_t index);
  bool ExperimentRunning() const;

  // The series whose X range meets [start, end] and the points of each that lie inside it,
  // found by binary search; empty series are skipped.
  std::vector<TSeriesRange> RangesBetween(double start, double end) const;
  // Every series with points, whole.
  std::vector<TSeriesRange> WholeRanges() const;
  // The ranges as entries of the Copy Data dialog, named by series title.
  std::vector<TCopyObject> CopyEntries(const std::vector<TSeriesRange>& ranges) const;
  // The values of the clipboard text (CopyRowsText), numbers in the axes' formats.
  std::string XName(std::int32_t index) const override;
  std::string YName(std::int32_t index) const override;
  std::int32_t RowCount(std::int32_t index) const override;
  std::string XText(std::int32_t index, std::int32_t row) const override;
  std::string YText(std::int32_t index, std::int32_t row) const override;
  // The text files of "Save As Type". Empty when no series has a point.
  std::string TabDelimitedText() const;
  std::string CommaDelimitedText() const;
  // The matrix of a MATLAB export, column after column (X then Y per range), over ranges
  // clamped to the points the series hold now. False with the message when the product
  // exceeds 500000 points or nothing is left.
  bool MatlabColumns(const std::vector<TSeriesRange>& ranges, std::vector<std::vector<double>>& columns,
                     std::string& refusal) const;

  // Active scrolling settings, as the dialog stores them.
  void SetScroll(std::int32_t series, std::int32_t width);
  void ResetScroll() { Scroll.Reset(); }

  std::vector<TGraphSeries> Series;
  std::vector<std::string> TitleLines; // line 0 is the output's title
  TComponentProps TitleFont;
  std::int32_t TitleAlignment = 2; // 0 left, 1 right, 2 centred
  bool ShowLegend = false;
  TGraphAxis XAxis;
  TGraphAxis YAxis;
  TXAxisScroll Scroll;
  // False for an offline window, which has no scrolling.
  bool HasScroll = true;
  bool Showing = false;
  // The chart's properties as read, so that keys this build does not use are written back.
  TComponentProps Chart;

protected:
  // Takes the chart, series and scrolling of another window (the copy made when going
  // offline).
  void CopyFrom(const TGraphOutput& other);
  // Called after the model changed in a way the drawing must follow. whole: more than new
  // points at the ends of series (titles, styles, axes, series added or removed).
  virtual void Changed(bool /*whole*/) {}

private:
  void WriteGraphRecord(TWriteFile& writer, bool points);
  void ReadGraphRecord(TReadFile& reader, bool points);
  TComponentProps ChartProps() const;
  void TakeChartProps(const TComponentProps& props);
  TGraphSeries NewChannelSeries(std::int32_t index) const;
  void AfterAdd(std::int32_t series, std::int32_t index);
  std::int32_t ChannelOf(TPlotScript& script) const;
  void EmptyChannelSeries();

  std::int32_t FChannels = 0;
};

// The colour a new series number k takes (platform colour value).
std::int32_t SeriesColour(std::int32_t k);

} // namespace vork
