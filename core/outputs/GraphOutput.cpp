/*
 * Holds the model of a graph output window: series of points kept sorted by X, two axes, the chart
 * title and the scroll state. Plot commands add points through AddPoint or AddRising, and when a
 * series has AfterAddHook set, AfterAdd may shift the X axis so that the newest point stays in
 * view while an experiment runs. The first FChannels series belong to the output's channels and
 * any after them were imported; the channel, clear and delete methods keep that split and the
 * scroll series index in step. Records are written and read field for field in the same order: an
 * experiment record holds the channel series without points, and an output file record holds every
 * series with its points.
 */
#include "outputs/GraphOutput.h"

#include "base/Errors.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/Output.h"
#include "outputs/OutputSave.h"
#include "scripts/PlotScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "transfer/TransferData.h"
#include "values/NumberText.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <algorithm>
#include <cmath>

namespace vork {

namespace {

constexpr const char* kMsgInvalid = "Invalid output file.";

// Sizes and codes a series record may carry; anything else is a damaged or foreign file.
constexpr std::int32_t kMaxPenStyle = 4;
constexpr std::int32_t kMaxMarkerStyle = 5;
constexpr std::int32_t kMaxLineWidth = 100;
constexpr std::int32_t kMaxMarkerSize = 1000;
constexpr std::int32_t kMaxDecimals = 18;

// Any byte other than 0 or 1 marks the file as invalid.
bool ReadFlag(TReadFile& reader) {
  const std::uint8_t flag = reader.ReadByte();
  if (flag > 1) throw EReadError(kMsgInvalid);
  return flag == 1;
}

// Bounds are inclusive, and a value outside them aborts the whole read with EReadError.
std::int32_t ReadInRange(TReadFile& reader, std::int32_t low, std::int32_t high) {
  const std::int32_t value = reader.ReadInt32();
  if (value < low || value > high) throw EReadError(kMsgInvalid);
  return value;
}

// The two bounds of a record; a minimum above the maximum (or a bound that is no number)
// gives the range 0 to 10.
void ReadBounds(TReadFile& reader, TGraphAxis& axis) {
  // The bounds are stored as float in the file, matching the narrowing in WriteGraphRecord.
  const float minimum = reader.ReadFloat32();
  const float maximum = reader.ReadFloat32();
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum)
    axis.SetRange(0, 10);
  else
    axis.SetRange(minimum, maximum);
}

// The automatic flags, increment, logarithmic flag, title, title angle, title font and value
// format of one axis, written under the names that TakeAxisProps reads back.
TComponentProps AxisProps(const TGraphAxis& axis) {
  TComponentProps props;
  props.SetBool("AutomaticMaximum", axis.AutoMaximum);
  props.SetBool("AutomaticMinimum", axis.AutoMinimum);
  props.SetNumber("Increment", axis.Increment);
  props.SetBool("Logarithmic", axis.Logarithmic);
  props.SetString("Title", axis.Title);
  props.SetNumber("TitleAngle", axis.TitleAngle);
  props.SetObject("TitleFont", axis.TitleFont);
  props.SetString("ValueFormat", axis.ValueFormat);
  return props;
}

void TakeAxisProps(const TComponentProps& props, TGraphAxis& axis) {
  // A missing flag leaves the axis's current value.
  if (props.Has("AutomaticMinimum")) axis.AutoMinimum = props.GetBool("AutomaticMinimum");
  if (props.Has("AutomaticMaximum")) axis.AutoMaximum = props.GetBool("AutomaticMaximum");
  // The record's automatic flag wins: an automatic axis has both bounds automatic.
  if (axis.Automatic) axis.AutoMinimum = axis.AutoMaximum = true;
  const double increment = props.GetNumber("Increment");
  // A non-finite or non-positive increment becomes 0.
  axis.Increment = std::isfinite(increment) && increment > 0 ? increment : 0;
  axis.Logarithmic = props.GetBool("Logarithmic");
  axis.Title = props.GetString("Title");
  const int angle = props.GetInt("TitleAngle");
  // Any other angle, 0 included, becomes 0.
  axis.TitleAngle = angle == 90 || angle == 180 || angle == 270 || angle == 360 ? angle : 0;
  axis.TitleFont = props.GetObject("TitleFont");
  // The value format follows the number format (ApplyNumberFormat), never the file.
}

// This field order is the record layout, and ReadSeries must read it in exactly the same order.
// Points follow only in output files: a count, then X and Y as float32 for each point.
void WriteSeries(TWriteFile& writer, const TGraphSeries& s, bool points) {
  writer.WriteString(s.Title);
  writer.WriteString(s.XName);
  writer.WriteString(s.YName);
  writer.WriteByte(s.LineVisible ? 1 : 0);
  writer.WriteInt32(s.PenStyle);
  writer.WriteInt32(s.LineWidth);
  writer.WriteInt32(s.LineColour);
  writer.WriteByte(s.MarkerVisible ? 1 : 0);
  writer.WriteInt32(s.MarkerStyle);
  writer.WriteInt32(s.MarkerFill);
  writer.WriteInt32(s.MarkerWidth);
  writer.WriteInt32(s.MarkerHeight);
  if (!points) return;
  writer.WriteInt32(s.Count());
  for (std::int32_t i = 0; i < s.Count(); ++i) {
    writer.WriteFloat32(static_cast<float>(s.X(i)));
    writer.WriteFloat32(static_cast<float>(s.Y(i)));
  }
}

void ReadSeries(TReadFile& reader, TGraphSeries& s, bool points) {
  s.Title = reader.ReadString();
  s.XName = reader.ReadString();
  s.YName = reader.ReadString();
  s.LineVisible = ReadFlag(reader);
  s.PenStyle = ReadInRange(reader, 0, kMaxPenStyle);
  s.LineWidth = ReadInRange(reader, 0, kMaxLineWidth);
  // Colours and fill are taken as written; only styles and sizes are range-checked.
  s.LineColour = reader.ReadInt32();
  s.MarkerVisible = ReadFlag(reader);
  s.MarkerStyle = ReadInRange(reader, 0, kMaxMarkerStyle);
  s.MarkerFill = reader.ReadInt32();
  s.MarkerWidth = ReadInRange(reader, 0, kMaxMarkerSize);
  s.MarkerHeight = ReadInRange(reader, 0, kMaxMarkerSize);
  // The old points go even when the record carries none, as in an experiment record.
  s.Clear();
  if (!points) return;
  const std::int32_t count = reader.ReadInt32();
  // Every point takes 8 bytes; a count the file cannot hold is refused before anything is
  // reserved for it.
  if (count < 0 || static_cast<std::uint64_t>(count) * 8 > reader.Remaining()) throw EReadError(kMsgInvalid);
  // The count was checked against the bytes left, so this reservation is at most a eighth of the
  // file's remaining size in elements.
  s.Reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const float x = reader.ReadFloat32();
    const float y = reader.ReadFloat32();
    // An X that is no number has no place in the order the series keeps.
    if (std::isnan(x)) throw EReadError(kMsgInvalid);
    // Add keeps X order, so points stored out of order are sorted as they are read.
    s.Add(x, y);
  }
}

std::string FormatWith(const std::string& picture, double value) { return FormatPicture(value, picture); }

} // namespace

// --- axis and series ------------------------------------------------------------------------

void TGraphAxis::SetRange(double minimum, double maximum) {
  // Both branches end with the same two bounds; only the order in which they are assigned differs.
  if (minimum > Maximum) {
    Maximum = maximum;
    Minimum = minimum;
  } else {
    Minimum = minimum;
    Maximum = maximum;
  }
}

// Clears all three automatic flags, so that the range AfterAdd sets is kept.
void TGraphAxis::SetManual() { Automatic = AutoMinimum = AutoMaximum = false; }

std::int32_t TGraphSeries::Add(double x, double y) {
  // Plots arrive in rising X nearly always: the common case appends. An X that is no
  // number cannot be ordered and goes at the end too.
  if (FX.empty() || x >= FX.back() || std::isnan(x)) {
    // An append leaves every existing index in place, so FRevision is not bumped here.
    FX.push_back(x);
    FY.push_back(y);
    return static_cast<std::int32_t>(FX.size() - 1);
  }
  // upper_bound puts a point after any existing points with the same X. For example, adding 2 to X
  // values 1, 2, 3 inserts at index 2.
  const auto at = std::upper_bound(FX.begin(), FX.end(), x);
  const auto offset = at - FX.begin();
  FX.insert(at, x);
  FY.insert(FY.begin() + offset, y);
  // The insert moved later points up by one, so their indexes have changed.
  ++FRevision;
  return static_cast<std::int32_t>(offset);
}

// xs is taken to be rising. If its first X is at or after the last stored X, the whole batch is
// appended. Otherwise both lists are merged into new vectors in one pass.
void TGraphSeries::AddRising(const double* xs, const double* ys, std::size_t n, std::vector<std::int32_t>* indexes) {
  if (n == 0) return;
  const std::size_t old = FX.size();
  if (FX.empty() || xs[0] >= FX.back()) {
    FX.insert(FX.end(), xs, xs + n);
    FY.insert(FY.end(), ys, ys + n);
    if (indexes)
      for (std::size_t j = 0; j < n; ++j) indexes->push_back(static_cast<std::int32_t>(old + j));
    return;
  }
  // Merged in one pass: a point whose X equals older ones goes after them.
  std::vector<double> mx, my;
  mx.reserve(old + n);
  my.reserve(old + n);
  std::size_t i = 0, j = 0;
  while (i < old || j < n) {
    // An old point is taken while its X is not above the new one, which puts ties after the older
    // points.
    if (j == n || (i < old && !(xs[j] < FX[i]))) {
      mx.push_back(FX[i]);
      my.push_back(FY[i++]);
    } else {
      // Records the new point's position in the merged list, which AfterAdd later uses.
      if (indexes) indexes->push_back(static_cast<std::int32_t>(mx.size()));
      mx.push_back(xs[j]);
      my.push_back(ys[j++]);
    }
  }
  FX.swap(mx);
  FY.swap(my);
  ++FRevision;
}

void TGraphSeries::Clear() {
  FX.clear();
  FY.clear();
  // Frees the memory too, since a long run's points would otherwise keep their capacity.
  FX.shrink_to_fit();
  FY.shrink_to_fit();
  ++FRevision;
}

void TGraphSeries::Reserve(std::size_t count) {
  FX.reserve(count);
  FY.reserve(count);
}

std::int32_t TGraphSeries::FirstAtOrAbove(double t) const {
  // lower_bound and upper_bound rely on FX being sorted. LastAtOrBelow gives -1 when every X is
  // above t.
  return static_cast<std::int32_t>(std::lower_bound(FX.begin(), FX.end(), t) - FX.begin());
}

std::int32_t TGraphSeries::LastAtOrBelow(double t) const {
  return static_cast<std::int32_t>(std::upper_bound(FX.begin(), FX.end(), t) - FX.begin()) - 1;
}

std::int32_t SeriesColour(std::int32_t k) {
  // Distinct, readable on white: red, green, blue, olive, fuchsia, teal, maroon, navy, grey.
  static constexpr std::int32_t kColours[] = {0x0000FF, 0x008000, 0xFF0000, 0x008080, 0xFF00FF,
                                              0x808000, 0x000080, 0x800000, 0x808080};
  constexpr std::int32_t n = static_cast<std::int32_t>(std::size(kColours));
  // Wraps both ways: with the nine colours, k = 9 gives red and k = -1 gives grey.
  return kColours[((k % n) + n) % n];
}

// --- the window model ---------------------------------------------------------------------

TGraphOutput::TGraphOutput() {
  // The designed chart: one series, title "TChart" until SetTitle.
  TitleLines.push_back("TChart");
  Series.push_back(TGraphSeries{});
  // The first series takes colour 0; CreateChannels colours series k with k - 1 to follow on.
  Series.back().LineColour = Series.back().MarkerFill = SeriesColour(0);
}

bool TGraphOutput::ExperimentRunning() const {
  // False for a window with no output.
  return Poutput && Poutput->Experiment().Owner().ExperimentRunning;
}

void TGraphOutput::SetTitle(const std::string& title) {
  TOutputForm::SetTitle(title);
  // The first title line always follows the window title, and any further lines are kept.
  if (TitleLines.empty())
    TitleLines.push_back(title);
  else
    TitleLines[0] = title;
  Changed(true);
}

TGraphSeries TGraphOutput::NewChannelSeries(std::int32_t index) const {
  TGraphSeries s;
  s.Title = "Series " + std::to_string(index);
  s.XName = "X Series " + std::to_string(index);
  s.YName = "Y Series" + std::to_string(index);
  s.LineColour = s.MarkerFill = SeriesColour(index);
  s.AfterAddHook = true;
  return s;
}

void TGraphOutput::CreateChannels() {
  // Runs only on the single designed series, so calling it a second time adds nothing.
  if (!Poutput || Series.size() != 1) return;
  Series[0].AfterAddHook = true;
  // The series numbered k (from 2) is "Series k"; the first keeps an empty title.
  for (std::int32_t k = 2; k <= Poutput->NumberOfChannels; ++k) {
    Series.push_back(NewChannelSeries(k));
    Series.back().LineColour = Series.back().MarkerFill = SeriesColour(k - 1);
  }
  // Every series is now a channel series.
  FChannels = SeriesCount();
  Changed(true);
}

void TGraphOutput::SetNumberOfChannels(std::int32_t count) {
  // A negative count or an unchanged count does nothing.
  if (!Poutput || count == FChannels || count < 0) return;
  if (count > FChannels) {
    // Channel k is series k, ahead of any imported series.
    for (std::int32_t k = FChannels; k < count; ++k)
      Series.insert(Series.begin() + std::min<std::int32_t>(k, SeriesCount()), NewChannelSeries(k));
    // A scroll on an imported series follows that series as it moves back.
    if (Scroll.SeriesToScroll >= FChannels) Scroll.SeriesToScroll += count - FChannels;
  } else {
    // Each pass removes the series at position count, the first surplus channel. With 4 channels,
    // count 2, six series and the scroll on series 5, two passes leave the scroll on series 3.
    for (std::int32_t gone = 0; gone < FChannels - count && count < SeriesCount(); ++gone) {
      // Scrolling on a channel that goes stops the scroll.
      if (Scroll.SeriesToScroll == count) Scroll.Reset();
      else if (Scroll.SeriesToScroll > count) --Scroll.SeriesToScroll;
      Series.erase(Series.begin() + count);
    }
  }
  FChannels = count;
  Changed(true);
}

void TGraphOutput::EmptyChannelSeries() {
  // Only the channel series are emptied; imported series keep their points.
  for (std::int32_t i = 0; i < std::min(FChannels, SeriesCount()); ++i) Series[static_cast<std::size_t>(i)].Clear();
}

void TGraphOutput::ClearForRun() {
  EmptyChannelSeries();
  // A set-up scroll starts again from point 0 with an automatic X axis.
  if (Scroll.IsSetUp() && Scroll.Width > 0) {
    Scroll.Start = 0;
    XAxis.Automatic = XAxis.AutoMinimum = XAxis.AutoMaximum = true;
  }
  Changed(true);
}

void TGraphOutput::ClearOutput() {
  ClearedForRun = false;
  EmptyChannelSeries();
  Changed(true);
}

void TGraphOutput::ClearAll() {
  for (TGraphSeries& s : Series) s.Clear();
  // Channel series are kept empty and imported series are removed. A window with no output keeps
  // no series.
  const std::int32_t keep = Poutput ? std::min(FChannels, SeriesCount()) : 0;
  Series.erase(Series.begin() + keep, Series.end());
  if (Scroll.SeriesToScroll >= keep) Scroll.Reset();
  Changed(true);
}

void TGraphOutput::DeleteSeries(std::int32_t index) {
  if (index < 0 || index >= SeriesCount()) return;
  if (Scroll.SeriesToScroll == index) Scroll.Reset();
  else if (Scroll.SeriesToScroll > index) --Scroll.SeriesToScroll;
  Series.erase(Series.begin() + index);
  // Deleting a channel series leaves one channel fewer, so the channel/imported split stays
  // correct.
  if (index < FChannels) --FChannels;
  Changed(true);
}

void TGraphOutput::SetScroll(std::int32_t series, std::int32_t width) {
  Scroll.SeriesToScroll = series;
  Scroll.Width = width;
  // Starts the scroll from point 0.
  Scroll.Start = 0;
}

// --- plotting -----------------------------------------------------------------------------

bool TGraphOutput::AddPoint(std::int32_t series, double x, double y) {
  // An out-of-range series is refused with false and adds no point.
  if (series < 0 || series >= SeriesCount()) return false;
  TGraphSeries& s = Series[static_cast<std::size_t>(series)];
  const std::int32_t index = s.Add(x, y);
  if (s.AfterAddHook) AfterAdd(series, index);
  return true;
}

void TGraphOutput::AfterAdd(std::int32_t series, std::int32_t a) {
  // Acts only on the scroll series of a scrolling window while an experiment runs.
  if (!HasScroll || !Scroll.On || series != Scroll.SeriesToScroll || !ExperimentRunning()) return;
  const std::int32_t w = Scroll.Width;
  // Widened: a start far behind the newest point must not overflow the difference.
  if (std::int64_t{w} >= std::int64_t{a} - Scroll.Start) return;
  XAxis.SetManual();
  // For example, with Width 100, Start 0 and a = 101, Start becomes 51 and the axis runs from
  // X(51) to X(51) + 2 * (X(101) - X(51)), so the newest point sits in the middle of the axis.
  Scroll.Start = a - w / 2;
  const TGraphSeries& s = Series[static_cast<std::size_t>(series)];
  const float d = static_cast<float>(s.X(Scroll.Start));
  const float e = static_cast<float>(s.X(a));
  XAxis.SetRange(d, d + 2.0f * (e - d));
}

std::int32_t TGraphOutput::ChannelOf(TPlotScript& script) const {
  // The command checked the channel against the output's count; the window checks it
  // against its series, which a negative channel variable could also miss.
  const std::int32_t channel = script.PlotIndex().GetIndex();
  // The message names the plot command's text.
  if (channel < 0 || channel >= SeriesCount())
    throw EExperimentError("The plot index of " + script.GetText() + " is invalid.");
  return channel;
}

void TGraphOutput::PlotValue(TPlotScript& script) {
  ClearedForRun = false;
  const std::int32_t channel = ChannelOf(script);
  double x = 0;
  double y = 0;
  script.PlotValues(x, y);
  // Points are single-precision values widened, as every plotted value is.
  AddPoint(channel, static_cast<float>(x), static_cast<float>(y));
  Changed(false);
}

void TGraphOutput::PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) {
  PlotValue(script);
  // The log line is built from the same script after the point has been added.
  lines.push_back(script.PlotText(Notation, Decimals));
}

void TGraphOutput::PlotArray(TPlotScript& script, TVariableData& y) {
  ClearedForRun = false;
  const std::int32_t channel = ChannelOf(script);
  auto* array = dynamic_cast<TVariableDataArray*>(&y);
  // Plots nothing when the variable is not a numeric array.
  if (!array || !array->Array()) return;
  const auto* values = dynamic_cast<const TValueNumberArray*>(&array->Array()->ValueArray());
  if (!values) return;
  const std::int32_t size = values->GetSize();
  std::vector<double> xs(static_cast<std::size_t>(size)), ys(static_cast<std::size_t>(size));
  for (std::int32_t i = 0; i < size; ++i) {
    // Each value's X is its position in the array: 0, 1, 2 and so on.
    xs[static_cast<std::size_t>(i)] = static_cast<float>(i);
    ys[static_cast<std::size_t>(i)] = static_cast<float>(values->GetAsFloat(i));
  }
  TGraphSeries& s = Series[static_cast<std::size_t>(channel)];
  std::vector<std::int32_t> indexes;
  // Indexes are collected only when the series has its hook set, and each new point then passes
  // through AfterAdd in merge order.
  s.AddRising(xs.data(), ys.data(), xs.size(), s.AfterAddHook ? &indexes : nullptr);
  for (const std::int32_t index : indexes) AfterAdd(channel, index);
  Changed(false);
}

void TGraphOutput::PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) {
  PlotArray(script, y);
  auto* array = dynamic_cast<TVariableDataArray*>(&y);
  if (!array || !array->Array()) return;
  const TValueArray& values = array->Array()->ValueArray();
  for (std::int32_t i = 0; i < values.GetSize(); ++i)
    lines.push_back(FormatNumber(i, Notation, Decimals) + ", " + values.GetFormattedString(Notation, Decimals, i));
}

void TGraphOutput::ApplyNumberFormat() {
  // Decimals are capped at kMaxDecimals for the picture only; Decimals itself keeps its value.
  const std::string picture = TTransferData::PictureFor(Notation, std::min(Decimals, kMaxDecimals));
  XAxis.ValueFormat = picture;
  YAxis.ValueFormat = picture;
  Changed(true);
}

// --- records ------------------------------------------------------------------------------

TComponentProps TGraphOutput::ChartProps() const {
  // Starts from the stored properties, so any that this class does not handle are written back
  // unchanged; the known ones override them.
  TComponentProps props = Chart;
  props.SetObject("BottomAxis", AxisProps(XAxis));
  props.SetObject("LeftAxis", AxisProps(YAxis));
  props.SetBool("Legend", ShowLegend);
  props.SetStrings("TitleLines", TitleLines);
  props.SetNumber("TitleAlignment", TitleAlignment);
  props.SetObject("TitleFont", TitleFont);
  props.SetBool("View3D", false);
  return props;
}

void TGraphOutput::TakeChartProps(const TComponentProps& props) {
  // Keeps the whole set of properties for ChartProps to write back.
  Chart = props;
  TakeAxisProps(props.GetObject("BottomAxis"), XAxis);
  TakeAxisProps(props.GetObject("LeftAxis"), YAxis);
  ShowLegend = props.GetBool("Legend");
  if (props.Has("TitleLines")) TitleLines = props.GetStrings("TitleLines");
  const int alignment = props.GetInt("TitleAlignment", 2);
  // An alignment outside 0 to 2, or a missing one, becomes 2.
  TitleAlignment = alignment >= 0 && alignment <= 2 ? alignment : 2;
  TitleFont = props.GetObject("TitleFont");
}

void TGraphOutput::WriteGraphRecord(TWriteFile& writer, bool points) {
  writer.WriteString(Title);
  writer.WriteInt32(Decimals);
  writer.WriteInt32(Notation);
  writer.WriteByte(XAxis.Automatic ? 1 : 0);
  writer.WriteFloat32(static_cast<float>(XAxis.Minimum));
  writer.WriteFloat32(static_cast<float>(XAxis.Maximum));
  writer.WriteByte(YAxis.Automatic ? 1 : 0);
  writer.WriteFloat32(static_cast<float>(YAxis.Minimum));
  writer.WriteFloat32(static_cast<float>(YAxis.Maximum));
  // The axis bounds are written as float32 ahead of the component, in the order ReadGraphRecord
  // reads them.
  writer.WriteComponent(ChartProps());
  // An experiment file carries the channel series; an output file every series.
  const std::int32_t count = points ? SeriesCount() : std::min(FChannels, SeriesCount());
  writer.WriteInt32(count);
  for (std::int32_t i = 0; i < count; ++i) WriteSeries(writer, Series[static_cast<std::size_t>(i)], points);
  if (!HasScroll) return;
  // The scroll byte, and the series and width after it, exist only for a window with HasScroll,
  // and the reader must agree on that.
  writer.WriteByte(Scroll.IsSetUp() ? 1 : 0);
  if (Scroll.IsSetUp()) {
    writer.WriteInt32(Scroll.SeriesToScroll);
    writer.WriteInt32(Scroll.Width);
  }
}

void TGraphOutput::ReadGraphRecord(TReadFile& reader, bool points) {
  std::string title = reader.ReadString();
  const std::int32_t decimals = reader.ReadInt32();
  const std::int32_t notation = reader.ReadInt32();
  // A negative decimals value or an unknown notation makes the file invalid.
  if (decimals < 0 || notation < ntSTANDARD || notation > ntSCIENTIFIC) throw EReadError(kMsgInvalid);
  Decimals = decimals;
  Notation = static_cast<TNotationType>(notation);
  XAxis.Automatic = ReadFlag(reader);
  // Each flag is read before the bounds, and the bounds go through SetRange.
  ReadBounds(reader, XAxis);
  YAxis.Automatic = ReadFlag(reader);
  ReadBounds(reader, YAxis);
  TakeChartProps(reader.ReadComponent());
  // An experiment record has a series per channel (1 to 25); an output file may be empty.
  const std::int32_t count = ReadInRange(reader, points ? 0 : 1, kMaxGraphSeries);
  while (SeriesCount() < count) Series.push_back(NewChannelSeries(SeriesCount()));
  if (SeriesCount() > count) Series.resize(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TGraphSeries& s = Series[static_cast<std::size_t>(i)];
    ReadSeries(reader, s, points);
    // Read from an experiment record, the series are channels that take the hook; read from an
    // output file, they do not.
    s.AfterAddHook = !points;
  }
  // Series read from an output file are not channels, so channel methods leave them alone.
  FChannels = points ? 0 : count;
  Scroll.Reset();
  if (HasScroll && ReadFlag(reader)) {
    // The scroll must point at a series that was read. With count 0 no value fits, and the read
    // fails.
    const std::int32_t series = ReadInRange(reader, 0, count - 1);
    const std::int32_t width = ReadInRange(reader, 0, INT32_MAX);
    SetScroll(series, width);
  }
  // Applied last, so the first title line and the axis value formats override whatever the chart
  // properties held.
  SetTitle(title);
  ApplyNumberFormat();
}

// An experiment record holds the channel series without points.
void TGraphOutput::WriteToExperiment(TWriteFile& writer) { WriteGraphRecord(writer, false); }

void TGraphOutput::ReadFromExperiment(TReadFile& reader) { ReadGraphRecord(reader, false); }

void TGraphOutput::WriteToOutputFile(TWriteFile& writer) { WriteGraphRecord(writer, true); }

void TGraphOutput::CopyFrom(const TGraphOutput& other) {
  Notation = other.Notation;
  Decimals = other.Decimals;
  Series = other.Series;
  TitleLines = other.TitleLines;
  TitleFont = other.TitleFont;
  TitleAlignment = other.TitleAlignment;
  ShowLegend = other.ShowLegend;
  XAxis = other.XAxis;
  YAxis = other.YAxis;
  Scroll = other.Scroll;
  Chart = other.Chart;
  // The copy keeps the same channel/imported split.
  FChannels = other.FChannels;
  Changed(true);
}

std::unique_ptr<TOutputForm> TGraphOutput::CopyForOutput() {
  auto copy = std::make_unique<TGraphOutput>();
  // The copy shares no storage with this window; every field is copied by value.
  copy->CopyFrom(*this);
  return copy;
}

void TGraphOutput::ReadFromOutputFile(TReadFile& reader) {
  // Cleared before reading, so the record is read without a scroll byte.
  HasScroll = false;
  ReadGraphRecord(reader, true);
  LastFileName = reader.FileName();
}

void TGraphOutput::SaveOutputFile(const std::string& path) {
  // Written as a header, the graph kind, then the record.
  TWriteFile writer(path);
  writer.WriteString("VORK Output");
  writer.WriteString(VORKVersion.CurrentVersionText());
  writer.WriteInt32(eatGRAPH);
  WriteToOutputFile(writer);
  writer.Commit();
  // Set only after Commit returns, so a failed save keeps the previous name.
  LastFileName = path;
}

// --- transfer -----------------------------------------------------------------------------

void TGraphOutput::GetTransferData(TTransferData& data) const {
  for (const TGraphSeries& s : Series) {
    TTransferSeries* t = data.AddSeries(s.Title, s.Count());
    t->XName = s.XName;
    t->YName = s.YName;
    // Points are narrowed to float as they pass into transfer data.
    for (std::int32_t i = 0; i < s.Count(); ++i) t->SetPoint(i, static_cast<float>(s.X(i)), static_cast<float>(s.Y(i)));
  }
}

namespace {
TGraphSeries SeriesFromTransfer(const TTransferSeries& t, std::int32_t colour) {
  TGraphSeries s;
  s.XName = t.XName;
  s.YName = t.YName;
  s.Title = t.XName + " vs " + t.YName;
  s.LineColour = s.MarkerFill = colour;
  s.Reserve(static_cast<std::size_t>(t.GetCount()));
  // Add sorts as it goes, so transfer points in any order end up in X order.
  for (std::int32_t i = 0; i < t.GetCount(); ++i) s.Add(t.GetX(i), t.GetY(i));
  return s;
}
} // namespace

void TGraphOutput::PutTransferData(const TTransferData& data) {
  Series.clear();
  Scroll.Reset();
  // Every series read from transfer data is an imported series, not a channel. At most
  // kMaxGraphSeries are taken.
  FChannels = 0;
  for (std::int32_t i = 0; i < data.GetTSCount() && i < kMaxGraphSeries; ++i) {
    Series.push_back(SeriesFromTransfer(*data.GetSeries(i), SeriesColour(i)));
    Series.back().AfterAddHook = true;
  }
  ApplyNumberFormat();
}

void TGraphOutput::ImportTransferData(const TTransferData& data) {
  for (std::int32_t i = 0; i < data.GetTSCount() && CanAddSeries(); ++i)
    Series.push_back(SeriesFromTransfer(*data.GetSeries(i), SeriesColour(SeriesCount())));
  Changed(true);
}

// --- text forms ---------------------------------------------------------------------------

std::vector<TSeriesRange> TGraphOutput::RangesBetween(double start, double end) const {
  // The bounds may be given in either order.
  if (start > end) std::swap(start, end);
  std::vector<TSeriesRange> ranges;
  for (std::int32_t i = 0; i < SeriesCount(); ++i) {
    const TGraphSeries& s = Series[static_cast<std::size_t>(i)];
    if (s.Count() == 0) continue; // an empty series has no point 0 to offer
    // With X values 1, 2, 3, 4, start 1.5 and end 3.5 give First 1 and Last 2.
    const TSeriesRange range{i, s.FirstAtOrAbove(start), s.LastAtOrBelow(end)};
    if (range.Rows() > 0) ranges.push_back(range);
  }
  return ranges;
}

std::vector<TSeriesRange> TGraphOutput::WholeRanges() const {
  std::vector<TSeriesRange> ranges;
  for (std::int32_t i = 0; i < SeriesCount(); ++i)
    if (const std::int32_t n = Series[static_cast<std::size_t>(i)].Count(); n > 0) ranges.push_back({i, 0, n - 1});
  return ranges;
}

std::vector<TCopyObject> TGraphOutput::CopyEntries(const std::vector<TSeriesRange>& ranges) const {
  std::vector<TCopyObject> entries;
  for (const TSeriesRange& r : ranges) {
    if (r.Series < 0 || r.Series >= SeriesCount()) continue;
    const TGraphSeries& s = Series[static_cast<std::size_t>(r.Series)];
    // The second field is the series's last index, s.Count() - 1.
    entries.push_back({r.Series, s.Count() - 1, r.First, r.Last, s.Title});
  }
  return entries;
}

namespace {
const TGraphSeries* SeriesAt(const std::vector<TGraphSeries>& series, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < series.size() ? &series[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}
} // namespace

std::string TGraphOutput::XName(std::int32_t index) const {
  const TGraphSeries* s = SeriesAt(Series, index);
  // An index outside the list gives an empty name; XText and YText give " " instead.
  return s ? s->XName : std::string();
}

std::string TGraphOutput::YName(std::int32_t index) const {
  const TGraphSeries* s = SeriesAt(Series, index);
  return s ? s->YName : std::string();
}

std::int32_t TGraphOutput::RowCount(std::int32_t index) const {
  const TGraphSeries* s = SeriesAt(Series, index);
  return s ? s->Count() : 0;
}

std::string TGraphOutput::XText(std::int32_t index, std::int32_t row) const {
  const TGraphSeries* s = SeriesAt(Series, index);
  return s && row >= 0 && row < s->Count() ? FormatWith(XAxis.ValueFormat, s->X(row)) : std::string(" ");
}

std::string TGraphOutput::YText(std::int32_t index, std::int32_t row) const {
  const TGraphSeries* s = SeriesAt(Series, index);
  return s && row >= 0 && row < s->Count() ? FormatWith(YAxis.ValueFormat, s->Y(row)) : std::string(" ");
}

std::string TGraphOutput::TabDelimitedText() const {
  std::int32_t rows = 0;
  for (const TGraphSeries& s : Series) rows = std::max(rows, s.Count());
  std::string text;
  if (rows == 0) return text;
  const std::size_t last = Series.size() - 1;
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::size_t k = 0; k < Series.size(); ++k) {
      const TGraphSeries& s = Series[k];
      // Each series fills two cells per row. A series with fewer rows gives an empty X cell and a
      // " " Y cell.
      if (i < s.Count())
        text += FormatWith(XAxis.ValueFormat, s.X(i)) + "\t" + FormatWith(YAxis.ValueFormat, s.Y(i));
      else
        text += "\t ";
      // No tab after the last series's cells; each row ends in CRLF.
      if (k != last) text += "\t";
    }
    text += "\r\n";
  }
  return text;
}

std::string TGraphOutput::CommaDelimitedText() const {
  std::int32_t rows = 0;
  for (const TGraphSeries& s : Series) rows = std::max(rows, s.Count());
  std::string text;
  if (rows == 0) return text;
  auto format = [this](double v) {
    // Both X and Y use the Y axis picture. Commas are removed so that a grouping separator cannot
    // split a cell.
    std::string t = FormatWith(YAxis.ValueFormat, v);
    t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    return t;
  };
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::size_t k = 0; k < Series.size(); ++k) {
      const TGraphSeries& s = Series[k];
      if (k) text += ",";
      text += i < s.Count() ? format(s.X(i)) + "," + format(s.Y(i)) : std::string(" , ");
    }
    text += "\r\n";
  }
  return text;
}

std::string TGraphOutput::DataText() const { return TabDelimitedText(); }

bool TGraphOutput::MatlabColumns(const std::vector<TSeriesRange>& ranges, std::vector<std::vector<double>>& columns,
                                 std::string& refusal) const {
  columns.clear();
  refusal.clear();
  if (ranges.empty()) {
    refusal = "Nothing to copy";
    return false;
  }
  // The first range's row count bounds the matrix and is checked against kMaxMatlabPoints before
  // any series is looked at.
  std::int64_t rows = ranges.front().Rows();
  if (rows * static_cast<std::int64_t>(ranges.size()) > kMaxMatlabPoints) {
    refusal = "Too many points to save in one matlab matrix";
    return false;
  }
  // The ranges were chosen when the dialog opened; plots and clears may have come since.
  // The matrix keeps the rows every chosen series still holds.
  for (const TSeriesRange& r : ranges) {
    const std::int64_t held =
        r.Series >= 0 && r.Series < SeriesCount() ? Series[static_cast<std::size_t>(r.Series)].Count() : 0;
    // A series that no longer exists, or a negative First, gives 0 rows. Otherwise rows shrink to
    // what the series holds from First: with 10 chosen rows, 8 points held and First 3, 5 rows
    // remain.
    rows = r.First < 0 ? 0 : std::min(rows, std::max<std::int64_t>(0, held - r.First));
  }
  if (rows <= 0) {
    refusal = "Nothing to copy";
    return false;
  }
  // Past the check above, every range's series exists and holds at least First + rows points,
  // since any missing series forced rows to 0.
  for (const TSeriesRange& r : ranges) {
    const TGraphSeries& s = Series[static_cast<std::size_t>(r.Series)];
    const auto first = s.Xs().begin() + r.First;
    // Two columns per range, its X values then its Y values, all of the same length.
    columns.emplace_back(first, first + rows);
    const auto firstY = s.Ys().begin() + r.First;
    columns.emplace_back(firstY, firstY + rows);
  }
  return true;
}

} // namespace vork
