#pragma once
// Draws a graph model (TGraphOutput) on a QCustomPlot: one QCPGraph per series with its pen
// and marker, the title lines as a QCPTextElement, the axes with their ranges, log scales
// and fixed increments, the legend. Used by the desktop graph window and by the offscreen
// picture writer of vork-run.

#include <QColor>
#include <QFont>
#include <cstdint>
#include <vector>

class QCPGraph;
class QCPTextElement;
class QCustomPlot;

namespace vork {
class TComponentProps;
class TGraphOutput;
struct TGraphAxis;
} // namespace vork

namespace vork::gui {

// Platform colour values keep red in the low byte.
QColor ColourFromPlatform(std::int32_t colour);
std::int32_t PlatformFromColour(const QColor& colour);
// A font kept in a component's properties ("Name", "Size", "Bold", "Italic").
QFont FontFromProps(const TComponentProps& props, const QFont& fallback);
TComponentProps PropsFromFont(const QFont& font);

class TGraphPlotter {
public:
  explicit TGraphPlotter(QCustomPlot& plot);

  // whole: titles, axes, styles and every series anew. Otherwise only the points added at
  // the end of each series since the last call go over (a series changed otherwise is
  // taken anew). Automatic axes follow the data unless frozen (a zoom is shown).
  void Sync(const TGraphOutput& graph, bool whole);
  void SetAxesFrozen(bool frozen) { FFrozen = frozen; }
  bool AxesFrozen() const { return FFrozen; }

  QCPGraph* GraphOf(int series) const;
  int SeriesOf(const QCPGraph* graph) const;
  QCPTextElement* Title() const { return FTitle; }
  // Points held by the drawing, for the memory figure.
  std::size_t PointsHeld() const;

private:
  struct TShown {
    QCPGraph* Graph = nullptr;
    std::int32_t Count = 0;
    std::uint64_t Revision = 0;
  };
  void Style(QCPGraph& g, const TGraphOutput& graph, int index);
  void Points(TShown& shown, const TGraphOutput& graph, int index, bool whole);
  void Axes(const TGraphOutput& graph);

  QCustomPlot* FPlot;
  QCPTextElement* FTitle;
  std::vector<TShown> FShown;
  bool FFrozen = false;
};

} // namespace vork::gui
