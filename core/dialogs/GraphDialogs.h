#pragma once
// The graph window's dialogs without their widgets: Active Scrolling, Graph Titles, Set
// Graph Attributes and Plot Attributes. Each works on a TGraphOutput; the Qt views only
// copy fields in and out and call these.

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TGraphOutput;
class TUserInterface;
struct TGraphAxis;

// Tells the experiment (when the window belongs to one) that it changed.
void NotifyGraphChanged(TGraphOutput& graph);

class TActiveScrollingPresenter {
public:
  TActiveScrollingPresenter(TGraphOutput& graph, TUserInterface& ui) : FGraph(&graph), FUI(&ui) {}

  std::string Caption() const { return "Active Scrolling"; }
  int HelpContext() const { return 45; }

  // Fills the fields; false (after saying "No active plots to scroll with") when the
  // output has no channels.
  bool Open();
  std::vector<std::string> SeriesTitles; // the channel series
  int SelectedSeries = -1;
  std::string PointsText;
  bool Disable = false;

  // OK: false with the message shown when a field is wrong (the dialog stays open).
  bool Ok();
  // After the dialog closed (accepted or not): scrolling goes on when it is set up.
  void Finish(bool accepted);

private:
  TGraphOutput* FGraph;
  TUserInterface* FUI;
};

class TGraphTitlesPresenter {
public:
  TGraphTitlesPresenter(TGraphOutput& graph, TUserInterface& ui) : FGraph(&graph), FUI(&ui) {}

  std::string Caption() const { return "Graph Titles"; }
  int HelpContext() const { return 42; }
  static const std::vector<std::string>& Alignments(); // "Left Justified", "Right Justified", "Centered"
  static const std::vector<int>& Angles();              // 0, 90, 180, 270, 360

  void Open();
  std::string TitleText; // lines separated by "\n"
  int Alignment = 2;
  std::string XLabel;
  int XAngle = 0;
  std::string YLabel;
  int YAngle = 90;

  // Applies everything; line 0 renames the window and its output. False (with a message)
  // when line 0 is empty, since an output cannot lose its name.
  bool Ok();

private:
  TGraphOutput* FGraph;
  TUserInterface* FUI;
};

class TGraphAttributesPresenter {
public:
  TGraphAttributesPresenter(TGraphOutput& graph, TUserInterface& ui) : FGraph(&graph), FUI(&ui) {}

  std::string Caption() const { return "Set Graph Attributes"; }
  int HelpContext() const { return 43; }

  struct TAxisFields {
    bool AutoMinimum = true;
    bool AutoMaximum = true;
    bool AutoIncrement = true;
    bool Logarithmic = false;
    std::string Low, High, Increment;
  };

  // Fills the fields. While a run scrolls the graph it first asks to turn scrolling off;
  // false when the user says No.
  bool Open();
  TAxisFields X;
  TAxisFields Y;

  // Checks in the dialog's order and applies; false with the message shown otherwise.
  bool Ok();

private:
  bool Check(const TAxisFields& f, char axis, double& low, double& high);
  bool Apply(const TAxisFields& f, char axis, TGraphAxis& a, double low, double high, double increment);

  TGraphOutput* FGraph;
  TUserInterface* FUI;
};

class TPlotAttributesPresenter {
public:
  TPlotAttributesPresenter(TGraphOutput& graph, TUserInterface& ui) : FGraph(&graph), FUI(&ui) {}

  std::string Caption() const { return "Plot Attributes"; }
  int HelpContext() const { return 44; }
  static const std::vector<std::string>& PenStyles();    // "Solid" ... "Dash Dot Dot"
  static const std::vector<std::string>& MarkerStyles(); // "Rectangle" ... "Star"
  // A width or height edit takes integers only; any other text counts as 1.
  static std::int32_t SizeFromText(const std::string& text);

  // Fills the list and selects series (or the first); false after "No plots to edit".
  bool Open(int series = 0);
  std::vector<std::string> Labels;
  int Selected = 0;
  // The fields of the selected series.
  std::string Title;
  bool LineVisible = true;
  std::int32_t PenStyle = 0;
  std::int32_t LineWidth = 1;
  std::int32_t LineColour = 0;
  bool MarkerVisible = false;
  std::int32_t MarkerStyle = 0;
  std::int32_t MarkerFill = 0;
  std::int32_t MarkerWidth = 4;
  std::int32_t MarkerHeight = 4;

  void Select(int series);
  // A line wider than 1 is always drawn solid.
  bool PenStyleEnabled() const { return LineWidth == 1; }
  // Showing the markers gives them the line's colour.
  void SetMarkerVisible(bool visible);
  // Apply (and OK): false after "You must give the series a title".
  bool Apply();
  bool DeleteEnabled() const;
  // Asks, then removes the selected series; true when it went.
  bool Delete();

private:
  TGraphOutput* FGraph;
  TUserInterface* FUI;
};

} // namespace vork
