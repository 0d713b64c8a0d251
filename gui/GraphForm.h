#pragma once
// The desktop graph window: a QCustomPlot over the graph model. Plots only append to the
// model and mark the view dirty; the repaint timer hands the new points to the drawing
// about 25 times a second, so a fast run never waits for the drawing of each value.

#include "outputs/GraphOutput.h"

#include <QRect>
#include <memory>
#include <vector>

class QAction;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;
class QMenu;
class QMouseEvent;
class QStatusBar;
class QTimer;
class QToolBar;
class QWidget;

namespace vork::gui {

class TGraphPlotter;
class TOutputWindowHost;
class TOutputWindowMenus;
class TRepaintTimer;

class TGraphForm : public TGraphOutput {
public:
  explicit TGraphForm(TOutputWindowHost* host = nullptr);
  ~TGraphForm() override;

  void SetTitle(const std::string& title) override;
  void ShowOutput() override;
  bool IsShowing() const override;
  void HideOutput() override;
  void BringToFront() override;
  std::unique_ptr<TOutputForm> CopyForOutput() override;

  QWidget* Window() const { return FWindow.get(); }
  QCustomPlot* Plot() const { return FPlot; }
  TOutputWindowMenus* Menus() const { return FMenus; }
  TGraphPlotter& Plotter() const { return *FPlotter; }
  QToolBar* ToolBar() const { return FToolBar; }
  QMenu* GraphMenu() const { return FGraphMenu; }
  QStatusBar* Status() const { return FStatus; }
  QLabel* ValuePanel() const { return FValuePanel; }
  // Brings the drawing up to the model now (the timer does this on its own).
  void Repaint();
  // Times the drawing was brought up to the model (for tests and the benchmark).
  int RepaintCount() const { return FRepaints; }
  bool Zoomed() const { return !FZoomStack.empty(); }

  // Menu items and tool buttons.
  void ZoomInClick();
  void ZoomOutClick();
  void CursorClick();
  void CopyModeClick();
  void ScrollButtonClick();
  void AutoscaleXClick();
  void AutoscaleYClick();
  void TitlesClick();
  void AttributesClick();
  void PlotAttributesClick(int series = 0);
  void ActiveScrollingClick();
  void LegendClick();
  void SaveTextClick(bool tab);
  void SavePictureClick();
  void CopyTextClick();
  void CopyPictureClick();
  void PrintClick();
  void ClearClick();
  void DeleteSeriesClick(int series);
  // Writes the picture a name asks for (".png", ".svg", ".pdf", ".bmp"); says why not.
  bool SavePicture(const std::string& path);

protected:
  void Changed(bool whole) override;

private:
  enum class TMode { Normal, Zoom, Copy };
  void Build(TOutputWindowHost* host);
  void BuildMenus();
  void BuildToolBar();
  void SetMode(TMode mode);
  void ZoomTo(const QRect& rect);
  void UpdateControls();
  void MousePress(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseRelease(QMouseEvent* event);
  void ShowValue(int series, int index, const QPoint& at);
  void DrawDragLines(double from, double to);
  void CopyRanges(const std::vector<TSeriesRange>& ranges);
  void Say(const std::string& text) const;
  bool Running() const;
  void ScrollingOffWhileRunning();

  std::unique_ptr<QWidget> FWindow;
  TOutputWindowHost* FHost = nullptr;
  TOutputWindowMenus* FMenus = nullptr;
  QCustomPlot* FPlot = nullptr;
  std::unique_ptr<TGraphPlotter> FPlotter;
  std::unique_ptr<TRepaintTimer> FRepaint;
  QToolBar* FToolBar = nullptr;
  QMenu* FGraphMenu = nullptr;
  QStatusBar* FStatus = nullptr;
  QLabel* FValuePanel = nullptr;
  QTimer* FValueTimer = nullptr;
  QAction* FZoomIn = nullptr;
  QAction* FZoomOut = nullptr;
  QAction* FCopyMode = nullptr;
  QAction* FPaste = nullptr;
  QAction* FScroll = nullptr;
  QAction* FActiveScrolling = nullptr;
  QAction* FLegend = nullptr;
  QAction* FClear = nullptr;
  QCPItemStraightLine* FDragLines[2] = {nullptr, nullptr};
  TMode FMode = TMode::Normal;
  bool FDragging = false;
  bool FMoved = false;
  double FDragStart = 0;
  double FDragEnd = 0;
  bool FWhole = true;
  int FRepaints = 0;
  struct TRanges {
    double XLow, XHigh, YLow, YHigh;
  };
  std::vector<TRanges> FZoomStack;
};

// The maker's part for graphs.
std::unique_ptr<TOutputForm> MakeGraphForm(TOutputWindowHost* host);

} // namespace vork::gui
