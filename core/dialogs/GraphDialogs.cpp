/*
 * Dialog logic behind a graph window. Each presenter's Open copies the graph's state into public
 * fields for the view to edit. Ok or Apply checks those fields in order; on the first failure it
 * shows a message and returns false, so the dialog stays open. Otherwise it writes the fields back
 * and reports the change through NotifyGraphChanged. Scrolling, titles, axis ranges and per-series
 * styles each have their own presenter; they share only the graph and the message interface.
 */
#include "dialogs/GraphDialogs.h"

#include "base/UserInterface.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/GraphOutput.h"
#include "outputs/Output.h"
#include "values/NumberText.h"

#include <algorithm>

namespace vork {

void NotifyGraphChanged(TGraphOutput& graph) {
  // A graph without an output has no experiment to tell, so nothing happens.
  if (graph.Poutput) graph.Poutput->Experiment().Owner().ExperimentChanged(true);
}

// --- Active Scrolling -----------------------------------------------------------------------

bool TActiveScrollingPresenter::Open() {
  // A graph that is not tied to an output, or whose output has no channels, has nothing to scroll.
  if (!FGraph->Poutput || FGraph->Poutput->NumberOfChannels <= 0) {
    FUI->Message("No active plots to scroll with");
    return false;
  }
  SeriesTitles.clear();
  // The list holds the first min(ChannelCount, SeriesCount) series: with 3 channels and 5 series,
  // it shows titles 0 to 2.
  for (std::int32_t i = 0; i < std::min(FGraph->ChannelCount(), FGraph->SeriesCount()); ++i)
    SeriesTitles.push_back(FGraph->Series[static_cast<std::size_t>(i)].Title);
  const TXAxisScroll& s = FGraph->Scroll;
  // An existing setup is shown as it is. Otherwise the first series and a width of 10 are offered,
  // or no series when the list is empty.
  SelectedSeries = s.IsSetUp() ? s.SeriesToScroll : (SeriesTitles.empty() ? -1 : 0);
  PointsText = std::to_string(s.IsSetUp() ? s.Width : 10);
  Disable = false;
  return true;
}

bool TActiveScrollingPresenter::Ok() {
  if (Disable) {
    // Disable removes the setup and skips every field check.
    FGraph->ResetScroll();
    return true;
  }
  if (TrimBlanks(PointsText).empty()) {
    FUI->Message("You must enter a number of points to scroll");
    return false;
  }
  const std::optional<std::int32_t> width = TextToInt32(PointsText);
  // A width of zero passes; text that is not an int32, or is negative, is refused.
  if (!width || *width < 0) {
    FUI->Message(PointsText + " is not not a valid number of points, please reenter or press cancel");
    return false;
  }
  if (SelectedSeries < 0 || SelectedSeries >= static_cast<int>(SeriesTitles.size())) {
    FUI->Message("You must choose a series to scroll with");
    return false;
  }
  FGraph->SetScroll(SelectedSeries, *width);
  return true;
}

void TActiveScrollingPresenter::Finish(bool accepted) {
  // Cancelling with no setup leaves the graph untouched. In every other case On follows IsSetUp
  // and the experiment is told.
  if (!accepted && !FGraph->Scroll.IsSetUp()) return;
  FGraph->Scroll.On = FGraph->Scroll.IsSetUp();
  NotifyGraphChanged(*FGraph);
}

// --- Graph Titles ---------------------------------------------------------------------------

const std::vector<std::string>& TGraphTitlesPresenter::Alignments() {
  static const std::vector<std::string> names{"Left Justified", "Right Justified", "Centered"};
  return names;
}

const std::vector<int>& TGraphTitlesPresenter::Angles() {
  static const std::vector<int> angles{0, 90, 180, 270, 360};
  return angles;
}

void TGraphTitlesPresenter::Open() {
  TitleText.clear();
  for (std::size_t i = 0; i < FGraph->TitleLines.size(); ++i)
    TitleText += (i ? "\n" : "") + FGraph->TitleLines[i];
  Alignment = FGraph->TitleAlignment;
  XLabel = FGraph->XAxis.Title;
  XAngle = FGraph->XAxis.TitleAngle;
  YLabel = FGraph->YAxis.Title;
  YAngle = FGraph->YAxis.TitleAngle;
}

bool TGraphTitlesPresenter::Ok() {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = TitleText.find('\n', from);
    // Each piece loses a trailing "\r", so CR-LF text gives the same lines. For example,
    // "A\r\nB\n\n" yields A, B, "", "", and the empty lines at the end are then trimmed.
    std::string line = TitleText.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  if (TrimBlanks(lines.front()).empty()) {
    FUI->Message("You must enter a title or press Cancel");
    return false;
  }
  FGraph->TitleLines = lines;
  FGraph->TitleAlignment = std::clamp(Alignment, 0, 2);
  FGraph->XAxis.Title = XLabel;
  FGraph->XAxis.TitleAngle = XAngle;
  FGraph->YAxis.Title = YLabel;
  FGraph->YAxis.TitleAngle = YAngle;
  if (FGraph->Poutput)
    FGraph->Poutput->SetName(lines.front()); // renames the output and sets the window's title
  else
    FGraph->SetTitle(lines.front());
  NotifyGraphChanged(*FGraph);
  return true;
}

// --- Set Graph Attributes -----------------------------------------------------------------

namespace {
void Fill(TGraphAttributesPresenter::TAxisFields& f, const TGraphAxis& a) {
  // A fully automatic axis shows both ends as automatic, whatever its separate flags hold.
  f.AutoMinimum = a.Automatic || a.AutoMinimum;
  f.AutoMaximum = a.Automatic || a.AutoMaximum;
  // A stored increment of 0 means an automatic step, and Apply stores 0 back for it.
  f.AutoIncrement = a.Increment == 0;
  f.Logarithmic = a.Logarithmic;
  f.Low = FormatPicture(a.Minimum, a.ValueFormat);
  f.High = FormatPicture(a.Maximum, a.ValueFormat);
  f.Increment = FormatPicture(a.Increment, a.ValueFormat);
}

// Whether every point on the axis is above zero, as a log scale needs.
bool AllPositive(const TGraphOutput& g, char axis) {
  for (const TGraphSeries& s : g.Series) {
    const std::vector<double>& v = axis == 'x' ? s.Xs() : s.Ys();
    // !(d > 0) also catches NaN, so a NaN point rules out a log scale.
    if (std::any_of(v.begin(), v.end(), [](double d) { return !(d > 0); })) return false;
  }
  return true;
}
} // namespace

bool TGraphAttributesPresenter::Open() {
  // While a run scrolls the graph, the user must agree to switch scrolling off before the fields
  // are filled. Answering No leaves the graph as it was.
  if (FGraph->ExperimentRunning() && FGraph->Scroll.On) {
    if (!FUI->YesNo("Graph Message", "Scrolling must be turned off to view this while running an experiment. Do "
                                     "you wish to continue?"))
      return false;
    FGraph->Scroll.On = false;
  }
  Fill(X, FGraph->XAxis);
  Fill(Y, FGraph->YAxis);
  return true;
}

bool TGraphAttributesPresenter::Check(const TAxisFields& f, char axis, double& low, double& high) {
  auto number = [this](const std::string& text, double& out) {
    const std::optional<double> value = TextToDouble(text);
    if (!value) {
      FUI->Message("The value " + text + " is not a valid float value");
      return false;
    }
    out = *value;
    return true;
  };
  const std::string name(1, axis);
  // An automatic end skips both checks and leaves low or high at the caller's 0.
  if (!f.AutoMinimum) {
    if (TrimBlanks(f.Low).empty()) {
      FUI->Message("You must enter a lower " + name + " value");
      return false;
    }
    if (!number(f.Low, low)) return false;
  }
  if (!f.AutoMaximum) {
    if (TrimBlanks(f.High).empty()) {
      FUI->Message("You must enter a high " + name + " value");
      return false;
    }
    if (!number(f.High, high)) return false;
  }
  // Low and high are compared only when both are typed. With low 50 and an automatic high, no
  // order check is made.
  if (!f.AutoMinimum && !f.AutoMaximum && low >= high) {
    FUI->Message("The low value cannot be greater than or equal to the high value");
    return false;
  }
  return true;
}

bool TGraphAttributesPresenter::Apply(const TAxisFields& f, char axis, TGraphAxis& a, double low, double high,
                                      double increment) {
  // Automatic is set only when both ends are automatic. A single typed end is stored alone, and
  // the other end keeps its old value.
  a.Automatic = f.AutoMinimum && f.AutoMaximum;
  a.AutoMinimum = f.AutoMinimum;
  a.AutoMaximum = f.AutoMaximum;
  if (!f.AutoMinimum && !f.AutoMaximum)
    a.SetRange(low, high);
  else if (!f.AutoMinimum)
    a.Minimum = low;
  else if (!f.AutoMaximum)
    a.Maximum = high;
  a.Increment = f.AutoIncrement ? 0 : increment;
  // An automatic minimum on a log scale needs every data point above zero. If any point fails, the
  // axis stays linear and a message is shown. Ok ignores this false result, and the range and
  // increment above are already stored.
  if (f.Logarithmic && f.AutoMinimum && !AllPositive(*FGraph, axis)) {
    a.Logarithmic = false;
    FUI->Message(std::string(axis == 'x' ? "X" : "Y") + " Axis values cannot be less than zero to use the log scale");
    return false;
  }
  a.Logarithmic = f.Logarithmic;
  return true;
}

bool TGraphAttributesPresenter::Ok() {
  double xl = 0, xh = 0, xi = 0, yl = 0, yh = 0, yi = 0;
  // X is checked before Y, and both before the increments, so the error shown is the first one in
  // dialog order.
  if (!Check(X, 'x', xl, xh) || !Check(Y, 'y', yl, yh)) return false;
  // An increment must be a number above zero: a zero or negative step draws nothing useful.
  for (auto [f, inc] : {std::pair{&X, &xi}, std::pair{&Y, &yi}}) {
    if (f->AutoIncrement) continue;
    const std::optional<double> value = TextToDouble(f->Increment);
    if (!value || *value <= 0) {
      FUI->Message("The value " + f->Increment + " is not a valid float value");
      return false;
    }
    *inc = *value;
  }
  // A typed minimum must itself be above zero for a log scale; an automatic minimum is checked
  // against the data in Apply instead.
  if (X.Logarithmic && !X.AutoMinimum && xl <= 0) {
    FUI->Message("Cannot use log scale, x axis minimum is less than or equal to zero");
    return false;
  }
  if (Y.Logarithmic && !Y.AutoMinimum && yl <= 0) {
    FUI->Message("Cannot use log scale, y axis minimum is less than or equal to zero");
    return false;
  }
  if (FGraph->ExperimentRunning()) FGraph->Scroll.On = false;
  Apply(X, 'x', FGraph->XAxis, xl, xh, xi);
  Apply(Y, 'y', FGraph->YAxis, yl, yh, yi);
  NotifyGraphChanged(*FGraph);
  return true;
}

// --- Plot Attributes ------------------------------------------------------------------------

const std::vector<std::string>& TPlotAttributesPresenter::PenStyles() {
  static const std::vector<std::string> names{"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
  return names;
}

const std::vector<std::string>& TPlotAttributesPresenter::MarkerStyles() {
  static const std::vector<std::string> names{"Rectangle", "Circle", "Triangle", "Down Triangle", "Cross", "Star"};
  return names;
}

std::int32_t TPlotAttributesPresenter::SizeFromText(const std::string& text) {
  const std::optional<std::int32_t> value = TextToInt32(text);
  // Only a failed conversion is replaced: "abc" or "" gives 1, while "-3" gives -3.
  return value ? *value : 1;
}

bool TPlotAttributesPresenter::Open(int series) {
  const bool noChannels = !FGraph->Poutput || FGraph->Poutput->NumberOfChannels <= 0;
  // A single series with no points counts as no plots, unless the output has channels.
  if (FGraph->SeriesCount() == 0 || (FGraph->SeriesCount() == 1 && FGraph->Series[0].Count() == 0 && noChannels)) {
    FUI->Message("No plots to edit");
    return false;
  }
  Labels.clear();
  for (const TGraphSeries& s : FGraph->Series) Labels.push_back(s.Title);
  // A request outside the series range falls back to the first series.
  Select(series >= 0 && series < FGraph->SeriesCount() ? series : 0);
  return true;
}

void TPlotAttributesPresenter::Select(int series) {
  // An index outside the range is ignored, and the fields keep the previous selection.
  if (series < 0 || series >= FGraph->SeriesCount()) return;
  Selected = series;
  const TGraphSeries& s = FGraph->Series[static_cast<std::size_t>(series)];
  Title = s.Title;
  LineVisible = s.LineVisible;
  PenStyle = s.PenStyle;
  LineWidth = s.LineWidth;
  LineColour = s.LineColour;
  MarkerVisible = s.MarkerVisible;
  MarkerStyle = s.MarkerStyle;
  MarkerFill = s.MarkerFill;
  MarkerWidth = s.MarkerWidth;
  MarkerHeight = s.MarkerHeight;
}

void TPlotAttributesPresenter::SetMarkerVisible(bool visible) {
  // The fill is copied only when the markers go from hidden to shown, so a fill chosen while they
  // show is kept.
  if (visible && !MarkerVisible) MarkerFill = LineColour;
  MarkerVisible = visible;
}

bool TPlotAttributesPresenter::Apply() {
  if (Selected < 0 || Selected >= FGraph->SeriesCount()) return false;
  if (TrimBlanks(Title).empty()) {
    FUI->Message("You must give the series a title");
    return false;
  }
  TGraphSeries& s = FGraph->Series[static_cast<std::size_t>(Selected)];
  s.LineVisible = LineVisible;
  // Line fields are stored only while the line shows, so a hidden line keeps its old style, width
  // and colour; markers work the same way below. The style clamps match the five pen names and the
  // six marker names.
  if (LineVisible) {
    s.PenStyle = std::clamp(PenStyle, 0, 4);
    s.LineWidth = std::clamp(LineWidth, 1, 100);
    s.LineColour = LineColour;
  }
  s.MarkerVisible = MarkerVisible;
  if (MarkerVisible) {
    s.MarkerStyle = std::clamp(MarkerStyle, 0, 5);
    s.MarkerFill = MarkerFill;
    s.MarkerWidth = std::clamp(MarkerWidth, 0, 1000);
    s.MarkerHeight = std::clamp(MarkerHeight, 0, 1000);
  }
  s.Title = Title;
  // The list label is updated as well, so the view can redraw it without reopening.
  Labels[static_cast<std::size_t>(Selected)] = Title;
  NotifyGraphChanged(*FGraph);
  return true;
}

bool TPlotAttributesPresenter::DeleteEnabled() const {
  return Selected >= 0 && Selected < FGraph->SeriesCount() && !FGraph->IsChannelSeries(Selected);
}

bool TPlotAttributesPresenter::Delete() {
  if (!DeleteEnabled()) return false;
  const std::string& title = FGraph->Series[static_cast<std::size_t>(Selected)].Title;
  if (!FUI->YesNo(kTitleWarning, "You are about to delete series " + title + ". Do you really want to do this"))
    return false;
  FGraph->DeleteSeries(Selected);
  Labels.erase(Labels.begin() + Selected);
  // The same index now selects the next series, or the new last one when the removed series was
  // last. For example, deleting index 2 of 3 selects index 1.
  if (!Labels.empty()) Select(std::min<int>(Selected, static_cast<int>(Labels.size()) - 1));
  NotifyGraphChanged(*FGraph);
  return true;
}

} // namespace vork
