/*
 * Copies a TGraphOutput model onto a QCustomPlot. TGraphPlotter puts a title row above the axis
 * rect and keeps one TShown per series, holding its QCPGraph, the model revision last copied and
 * the number of points copied. Sync rebuilds graphs, title, legend and styles when asked or when
 * the series count has changed; otherwise it only appends points the model gained. Axes are
 * applied after the points on each Sync. The free helpers convert stored colours, fonts, pen and
 * marker codes and value-format pictures, with text changed between Cp1252 and UTF-8.
 */
#include "GraphPlotter.h"

#include "base/Cp1252.h"
#include "outputs/GraphOutput.h"
#include "stream/ComponentProps.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace vork::gui {

namespace {

// Model text is stored in Cp1252 and is converted to UTF-8 before becoming a QString.
QString Q(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

// Pen style codes 0 solid .. 4 dash dot dot map one to one on Qt's pen styles.
Qt::PenStyle PenStyleOf(std::int32_t code) {
  switch (code) {
  case 1: return Qt::DashLine;
  case 2: return Qt::DotLine;
  case 3: return Qt::DashDotLine;
  case 4: return Qt::DashDotDotLine;
  default: return Qt::SolidLine;
  }
}

// Marker codes "Rectangle", "Circle", "Triangle", "Down Triangle", "Cross", "Star".
QCPScatterStyle::ScatterShape ShapeOf(std::int32_t code) {
  switch (code) {
  case 1: return QCPScatterStyle::ssCircle;
  case 2: return QCPScatterStyle::ssTriangle;
  case 3: return QCPScatterStyle::ssTriangleInverted;
  case 4: return QCPScatterStyle::ssCross;
  case 5: return QCPScatterStyle::ssStar;
  default: return QCPScatterStyle::ssSquare;
  }
}

// The axis value format picture as QCustomPlot's number format: "" general, "0.00" fixed,
// "0.00E-0" exponent; the precision is the number of zeros after the point.
void ApplyValueFormat(QCPAxis& axis, const std::string& picture) {
  // "gb" is QCustomPlot's general format with beautified powers, here at six significant digits.
  if (picture.empty()) {
    axis.setNumberFormat(QStringLiteral("gb"));
    axis.setNumberPrecision(6);
    return;
  }
  // For example, "0.00E-0" has its point at 1 and E at 4, giving 2 decimals in "e" format. "0.000"
  // gives 3 decimals in "f" format, and "0" gives 0 decimals in fixed format.
  const std::size_t point = picture.find('.');
  const std::size_t exponent = picture.find('E');
  const std::size_t end = exponent == std::string::npos ? picture.size() : exponent;
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(end - point - 1);
  axis.setNumberFormat(exponent == std::string::npos ? QStringLiteral("f") : QStringLiteral("e"));
  axis.setNumberPrecision(decimals);
}

// Ticks a fixed increment would draw over the range; beyond this many the drawing chooses
// its own step (a tiny increment would otherwise ask for millions of ticks).
constexpr double kMaxFixedTicks = 500;

void ApplyAxis(QCPAxis& axis, const TGraphAxis& a, const QFont& baseFont, bool frozen) {
  axis.setLabel(Q(a.Title));
  // Axis titles are drawn horizontally whatever angle the file keeps: QCustomPlot does not
  // rotate axis labels, so the angle is stored and written back but not drawn.
  axis.setLabelFont(FontFromProps(a.TitleFont, baseFont));
  ApplyValueFormat(axis, a.ValueFormat);
  axis.setScaleType(a.Logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  // When frozen, the current range is kept, and only labels, format, scale type and ticker change.
  if (!frozen) {
    if (a.Automatic || a.AutoMinimum || a.AutoMaximum) {
      // The axis is rescaled to the data, then any fixed end overrides it. For example, data 0..10
      // with a fixed Minimum of -5 and an automatic maximum gives -5..10. A result with upper ≤
      // lower is dropped and the rescaled range stays.
      axis.rescale(true);
      QCPRange r = axis.range();
      if (!a.AutoMinimum && !a.Automatic) r.lower = a.Minimum;
      if (!a.AutoMaximum && !a.Automatic) r.upper = a.Maximum;
      if (r.upper > r.lower) axis.setRange(r);
    } else if (a.Maximum > a.Minimum) {
      axis.setRange(a.Minimum, a.Maximum);
    }
  }
  // Taken after the range is set, so the tick count below uses the new range.
  const double span = axis.range().size();
  if (a.Logarithmic) {
    if (!qSharedPointerDynamicCast<QCPAxisTickerLog>(axis.ticker())) axis.setTicker(QSharedPointer<QCPAxisTickerLog>::create());
  } else if (a.Increment > 0 && span / a.Increment <= kMaxFixedTicks) {
    auto fixed = qSharedPointerDynamicCast<QCPAxisTickerFixed>(axis.ticker());
    if (!fixed) {
      fixed = QSharedPointer<QCPAxisTickerFixed>::create();
      fixed->setScaleStrategy(QCPAxisTickerFixed::ssNone);
      axis.setTicker(fixed);
    }
    fixed->setTickStep(a.Increment);
  } else if (qSharedPointerDynamicCast<QCPAxisTickerLog>(axis.ticker()) ||
             qSharedPointerDynamicCast<QCPAxisTickerFixed>(axis.ticker())) {
    axis.setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
}

} // namespace

// Red is the low byte, green the next and blue the third; for example, 0x0000FF gives pure red and
// 0xFF0000 pure blue. Higher bits are ignored.
QColor ColourFromPlatform(std::int32_t colour) {
  const auto c = static_cast<std::uint32_t>(colour);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// This is the inverse of ColourFromPlatform, with the top byte always zero.
std::int32_t PlatformFromColour(const QColor& colour) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(colour.red()) |
                                   (static_cast<std::uint32_t>(colour.green()) << 8) |
                                   (static_cast<std::uint32_t>(colour.blue()) << 16));
}

// Absent keys keep the fallback's value. A size outside 1..200 keeps the fallback size.
QFont FontFromProps(const TComponentProps& props, const QFont& fallback) {
  QFont font = fallback;
  if (props.Has("Name")) font.setFamily(Q(props.GetString("Name")));
  const int size = props.GetInt("Size");
  if (size > 0 && size <= 200) font.setPointSize(size);
  if (props.Has("Bold")) font.setBold(props.GetBool("Bold"));
  if (props.Has("Italic")) font.setItalic(props.GetBool("Italic"));
  return font;
}

TComponentProps PropsFromFont(const QFont& font) {
  TComponentProps props;
  props.SetString("Name", Utf8ToCp1252(font.family().toStdString()));
  props.SetNumber("Size", font.pointSize());
  props.SetBool("Bold", font.bold());
  props.SetBool("Italic", font.italic());
  return props;
}

// The new row 0 places the title above the axis rect. The legend stays hidden until Sync applies
// ShowLegend.
TGraphPlotter::TGraphPlotter(QCustomPlot& plot) : FPlot(&plot) {
  FPlot->plotLayout()->insertRow(0);
  FTitle = new QCPTextElement(FPlot, QString(), QFont(FPlot->font().family(), 11, QFont::Bold));
  FTitle->setObjectName(QStringLiteral("GraphTitle"));
  FPlot->plotLayout()->addElement(0, 0, FTitle);
  FPlot->legend->setVisible(false);
}

// Returns null for an index outside the shown series.
QCPGraph* TGraphPlotter::GraphOf(int series) const {
  return series >= 0 && static_cast<std::size_t>(series) < FShown.size() ? FShown[static_cast<std::size_t>(series)].Graph
                                                                          : nullptr;
}

int TGraphPlotter::SeriesOf(const QCPGraph* graph) const {
  for (std::size_t i = 0; i < FShown.size(); ++i)
    if (FShown[i].Graph == graph) return static_cast<int>(i);
  return -1;
}

std::size_t TGraphPlotter::PointsHeld() const {
  std::size_t points = 0;
  for (const TShown& s : FShown) points += static_cast<std::size_t>(s.Graph->data()->size());
  return points;
}

void TGraphPlotter::Style(QCPGraph& g, const TGraphOutput& graph, int index) {
  const TGraphSeries& s = graph.Series[static_cast<std::size_t>(index)];
  // An empty series title becomes a single space.
  g.setName(s.Title.empty() ? QStringLiteral(" ") : Q(s.Title));
  // A line wider than one pixel is drawn solid, as the dialog offers it.
  QPen pen(ColourFromPlatform(s.LineColour), std::max(1, s.LineWidth),
           s.LineWidth > 1 ? Qt::SolidLine : PenStyleOf(s.PenStyle));
  g.setPen(pen);
  g.setLineStyle(s.LineVisible ? QCPGraph::lsLine : QCPGraph::lsNone);
  if (s.MarkerVisible) {
    const QColor fill = ColourFromPlatform(s.MarkerFill);
    // QCustomPlot markers are square in extent: the larger of the two sizes is used.
    const double size = 2.0 * std::max(1, std::max(s.MarkerWidth, s.MarkerHeight));
    g.setScatterStyle(QCPScatterStyle(ShapeOf(s.MarkerStyle), pen.color(), fill, std::min(size, 200.0)));
  } else {
    g.setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
  }
}

void TGraphPlotter::Points(TShown& shown, const TGraphOutput& graph, int index, bool whole) {
  const TGraphSeries& s = graph.Series[static_cast<std::size_t>(index)];
  QCPGraph& g = *shown.Graph;
  // The series is rebuilt when whole is set, when the model's revision differs or when the model
  // holds fewer points than were copied. Otherwise only new points are appended; for example, 100
  // shown and 130 in the model appends 30.
  if (whole || shown.Revision != s.Revision() || shown.Count > s.Count()) {
    g.data()->clear();
    shown.Count = 0;
    shown.Revision = s.Revision();
  }
  if (shown.Count == s.Count()) return;
  QVector<QCPGraphData> added;
  added.reserve(s.Count() - shown.Count);
  for (std::int32_t i = shown.Count; i < s.Count(); ++i) added.append(QCPGraphData(s.X(i), s.Y(i)));
  // The true flag tells QCustomPlot the added points are already sorted, so it does not sort them.
  g.data()->add(added, true);
  shown.Count = s.Count();
}

void TGraphPlotter::Axes(const TGraphOutput& graph) {
  const QFont base = FPlot->font();
  ApplyAxis(*FPlot->xAxis, graph.XAxis, base, FFrozen);
  ApplyAxis(*FPlot->yAxis, graph.YAxis, base, FFrozen);
}

void TGraphPlotter::Sync(const TGraphOutput& graph, bool whole) {
  const int count = graph.SeriesCount();
  // A changed series count forces a full rebuild, because styles and graphs are matched by index.
  if (static_cast<int>(FShown.size()) != count) whole = true;
  if (whole) {
    // Surplus graphs are removed from the end. New ones start with revision 0 and no points, so
    // Points fills them.
    while (static_cast<int>(FShown.size()) > count) {
      FPlot->removeGraph(FShown.back().Graph);
      FShown.pop_back();
    }
    while (static_cast<int>(FShown.size()) < count) FShown.push_back({FPlot->addGraph(), 0, 0});
    QString title;
    for (std::size_t i = 0; i < graph.TitleLines.size(); ++i)
      title += (i ? QStringLiteral("\n") : QString()) + Q(graph.TitleLines[i]);
    FTitle->setText(title);
    FTitle->setFont(FontFromProps(graph.TitleFont, QFont(FPlot->font().family(), 11, QFont::Bold)));
    // 0 means left, 1 means right, and any other value means centred.
    const int align = graph.TitleAlignment == 0 ? Qt::AlignLeft : graph.TitleAlignment == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    FTitle->setTextFlags(align | Qt::AlignVCenter);
    FPlot->legend->setVisible(graph.ShowLegend);
    for (int i = 0; i < count; ++i) Style(*FShown[static_cast<std::size_t>(i)].Graph, graph, i);
  }
  for (int i = 0; i < count; ++i) Points(FShown[static_cast<std::size_t>(i)], graph, i, whole);
  // Axes run after the points so that automatic ranges include the newly added data.
  Axes(graph);
}

} // namespace vork::gui
