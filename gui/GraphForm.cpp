/*
 * Builds and drives the graph window around a QCustomPlot. The model's Changed marks the repaint
 * timer dirty, and Repaint hands the model to TGraphPlotter's Sync, then replots and refreshes the
 * menu and tool-button states. The window runs in one of three modes: Normal shows a point's value
 * on click, Zoom draws a selection rectangle, and Copy drags two red lines across x. SetMode keeps
 * the plot's interactions, cursor and drag lines in step with the mode. Each zoom pushes the
 * previous axis ranges onto FZoomStack, and the plotter's axes stay frozen while that stack is not
 * empty. The titles, graph-attributes and plot-attributes items each build a presenter over this
 * graph, run its Qt form, then mark the whole graph changed and repaint.
 */
#include "GraphForm.h"

#include "GraphDialogs.h"
#include "GraphPicture.h"
#include "GraphPlotter.h"
#include "OutputWindowHost.h"
#include "OutputWindowMenus.h"
#include "QtText.h"
#include "TextOutputForm.h"
#include "base/Errors.h"
#include "base/UserInterface.h"
#include "dialogs/GraphDialogs.h"
#include "outputs/OutputSave.h"
#include "transfer/TransferData.h"
#include "values/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace vork::gui {

namespace {
// A user that says nothing, for windows made without a main window (tests, previews).
class TQuietUI : public TUserInterface {
public:
  void Message(const std::string&) override {}
  void Warning(const std::string&, const std::string&) override {}
  // Every yes/no question gets no, and every three-way question gets Cancel.
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
};
// One shared instance, passed by reference to each presenter when FHost is null.
TQuietUI GQuiet;

// How long a clicked point's value panel stays up, in milliseconds, before the single-shot timer
// hides it.
constexpr int kValuePanelMs = 3000;
} // namespace

TGraphForm::TGraphForm(TOutputWindowHost* host) { Build(host); }

TGraphForm::~TGraphForm() = default;

// Creates the window and its children in layout order: tool bar, plot with stretch 1, then status
// bar. It then wires the timers, mouse signals and context menu. Menus and tool bar come last
// because UpdateControls reads the actions they create.
void TGraphForm::Build(TOutputWindowHost* host) {
  FHost = host;
  // The window has no parent, so it is a separate top-level window owned by this form; the widgets
  // below are its Qt children.
  FWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
  FWindow->setObjectName(QStringLiteral("GraphForm"));
  FWindow->resize(640, 420);
  auto* layout = new QVBoxLayout(FWindow.get());
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  FMenus = new TOutputWindowMenus(FWindow.get(), *this, host, "&Graph Help", 32);
  // Imported or pasted transfer data goes into this graph.
  FMenus->Import = [this](const TTransferData& data) { ImportTransferData(data); };
  FToolBar = new QToolBar(FWindow.get());
  FToolBar->setObjectName(QStringLiteral("GraphToolBar"));
  layout->addWidget(FToolBar);
  FPlot = new QCustomPlot(FWindow.get());
  FPlot->setObjectName(QStringLiteral("GraphChart"));
  // Mouse tracking makes mouseMove fire with no button held, which keeps the status bar's
  // coordinate readout live.
  FPlot->setMouseTracking(true);
  layout->addWidget(FPlot, 1);
  FStatus = new QStatusBar(FWindow.get());
  FStatus->setObjectName(QStringLiteral("GraphStatus"));
  layout->addWidget(FStatus);
  // The plotter is made after FPlot because it binds to that plot by reference.
  FPlotter = std::make_unique<TGraphPlotter>(*FPlot);
  // The panel is a child of the plot, so ShowValue can move it using the same plot coordinates the
  // click gives.
  FValuePanel = new QLabel(FPlot);
  FValuePanel->setObjectName(QStringLiteral("ValuePanel"));
  FValuePanel->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray; padding: 2px"));
  FValuePanel->hide();
  FValueTimer = new QTimer(FWindow.get());
  // Single shot, so the panel hides once, kValuePanelMs after the last ShowValue restarted the
  // timer.
  FValueTimer->setSingleShot(true);
  FValueTimer->setInterval(kValuePanelMs);
  QObject::connect(FValueTimer, &QTimer::timeout, FValuePanel, &QLabel::hide);
  // Two vertical lines mark the ends of a Copy-mode drag. They start hidden and not selectable, so
  // clicks reach the graphs beneath them.
  for (QCPItemStraightLine*& line : FDragLines) {
    line = new QCPItemStraightLine(FPlot);
    line->setPen(QPen(QColor(255, 0, 0), 5));
    line->setVisible(false);
    line->setSelectable(false);
  }
  FRepaint = std::make_unique<TRepaintTimer>(FWindow.get());
  // Each timeout runs Repaint, and Repaint stops this timer first, so a direct call also cancels a
  // pending timed one.
  QObject::connect(&FRepaint->Timer(), &QTimer::timeout, FWindow.get(), [this] { Repaint(); });
  QObject::connect(FPlot, &QCustomPlot::mousePress, FWindow.get(), [this](QMouseEvent* e) { MousePress(e); });
  QObject::connect(FPlot, &QCustomPlot::mouseMove, FWindow.get(), [this](QMouseEvent* e) { MouseMove(e); });
  QObject::connect(FPlot, &QCustomPlot::mouseRelease, FWindow.get(), [this](QMouseEvent* e) { MouseRelease(e); });
  QObject::connect(FPlot, &QCustomPlot::plottableClick, FWindow.get(),
                   [this](QCPAbstractPlottable* p, int index, QMouseEvent* e) {
                     // Values show only in Normal mode and on the left button; in Zoom or Copy
                     // mode the same click belongs to a rectangle or a drag.
                     if (FMode != TMode::Normal || e->button() != Qt::LeftButton) return;
                     // ShowValue ignores a negative series, or an index outside that series'
                     // points.
                     ShowValue(FPlotter->SeriesOf(qobject_cast<QCPGraph*>(p)), index, e->pos());
                   });
  // With srmCustom, set only in Zoom mode, the plot emits accepted and leaves the zoom itself to
  // ZoomTo.
  QObject::connect(FPlot->selectionRect(), &QCPSelectionRect::accepted, FWindow.get(),
                   [this](const QRect& rect, QMouseEvent*) { ZoomTo(rect); });
  FPlot->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(FPlot, &QWidget::customContextMenuRequested, FWindow.get(), [this](const QPoint& at) {
    QMenu popup(FPlot);
    // The second argument limits the hit test to selectable plottables.
    const auto* graph = qobject_cast<QCPGraph*>(FPlot->plottableAt(at, true));
    const int series = FPlotter->SeriesOf(graph);
    if (series >= 0) {
      QAction* del = popup.addAction(QStringLiteral("Delete"), [this, series] { DeleteSeriesClick(series); });
      // Channel series can be edited but not deleted; DeleteSeriesClick checks this again.
      del->setEnabled(!IsChannelSeries(series));
      popup.addAction(QStringLiteral("Edit"), [this, series] { PlotAttributesClick(series); });
    } else if (FPlot->xAxis->selectTest(at, false) >= 0 || FPlot->yAxis->selectTest(at, false) >= 0) {
      popup.addAction(QStringLiteral("Edit Labels"), [this] { TitlesClick(); });
      popup.addAction(QStringLiteral("Edit Range"), [this] { AttributesClick(); });
    } else {
      // Anywhere else, no menu appears.
      return;
    }
    popup.exec(FPlot->mapToGlobal(at));
  });
  BuildMenus();
  BuildToolBar();
  UpdateControls();
}

void TGraphForm::BuildMenus() {
  QMenu* output = FMenus->OutputMenu();
  QMenu* type = output->addMenu(QStringLiteral("Save As &Type"));
  type->addAction(QStringLiteral("&Comma Delimited Text"), [this] { SaveTextClick(false); });
  type->addAction(QStringLiteral("&Tab Delimited Text"), [this] { SaveTextClick(true); });
  type->addAction(QStringLiteral("&Graphic"), [this] { SavePictureClick(); });
  QMenu* copy = output->addMenu(QStringLiteral("&Copy To Clipboard"));
  copy->addAction(QStringLiteral("&Text"), [this] { CopyTextClick(); });
  // Metafiles have no Linux form: the picture goes as an image and as SVG together.
  copy->addAction(QStringLiteral("&Bitmap"), [this] { CopyPictureClick(); });
  output->addAction(QStringLiteral("&Print"), [this] { PrintClick(); });
  output->addAction(QStringLiteral("&Refresh"), [this] {
    // Setting FWhole makes this Repaint pass true to Sync; Repaint clears the flag afterwards.
    FWhole = true;
    Repaint();
  });
  FClear = output->addAction(QStringLiteral("C&lear"), [this] { ClearClick(); });
  // Clear is greyed out while a run is going; ClearClick also refuses then.
  QObject::connect(output, &QMenu::aboutToShow, FWindow.get(), [this] { FClear->setEnabled(!Running()); });

  FGraphMenu = new QMenu(QStringLiteral("Graph"), FMenus->Bar());
  FGraphMenu->setObjectName(QStringLiteral("GraphMenu"));
  // Places the Graph menu just before Edit on the shared menu bar.
  FMenus->Bar()->insertMenu(FMenus->EditMenu()->menuAction(), FGraphMenu);
  FGraphMenu->addAction(QStringLiteral("Graph &Titles"), [this] { TitlesClick(); });
  FGraphMenu->addAction(QStringLiteral("Graph &Attributes"), [this] { AttributesClick(); });
  FGraphMenu->addAction(QStringLiteral("&Plot Attributes"), [this] { PlotAttributesClick(); });
  FActiveScrolling = FGraphMenu->addAction(QStringLiteral("Active &Scrolling"), [this] { ActiveScrollingClick(); });
  FActiveScrolling->setCheckable(true);
  FLegend = FGraphMenu->addAction(QStringLiteral("Showing &Legend"), [this] { LegendClick(); });
  FLegend->setCheckable(true);
  // Refreshes the Active Scrolling and Legend checks each time the menu opens.
  QObject::connect(FGraphMenu, &QMenu::aboutToShow, FWindow.get(), [this] { UpdateControls(); });
}

void TGraphForm::BuildToolBar() {
  // Gives each action an object name and returns it, so the checkable actions can be kept for
  // UpdateControls.
  auto add = [this](const char* name, const char* text, auto slot) {
    QAction* action = FToolBar->addAction(QString::fromLatin1(text), FWindow.get(), slot);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  add("SaveButton", "Save", [this] { FMenus->SaveClick(false); });
  FPaste = add("PasteButton", "Paste", [this] {
    // Pasting during a run says why it is refused instead of doing nothing.
    if (Running()) {
      Say("Cannot paste while running");
      return;
    }
    FMenus->ImportClipboardClick();
  });
  add("PrintButton", "Print", [this] { PrintClick(); });
  add("CursorButton", "Cursor", [this] { CursorClick(); });
  FCopyMode = add("CopyButton", "Copy", [this] { CopyModeClick(); });
  FCopyMode->setCheckable(true);
  FZoomIn = add("ZoomInButton", "Zoom In", [this] { ZoomInClick(); });
  FZoomIn->setCheckable(true);
  FZoomOut = add("ZoomOutButton", "Zoom Out", [this] { ZoomOutClick(); });
  FScroll = add("ScrollButton", "Scroll", [this] { ScrollButtonClick(); });
  FScroll->setCheckable(true);
  add("AutoscaleXButton", "Autoscale X", [this] { AutoscaleXClick(); });
  add("AutoscaleYButton", "Autoscale Y", [this] { AutoscaleYClick(); });
}

// --- model to drawing ---------------------------------------------------------------------

void TGraphForm::Changed(bool whole) {
  // A whole change sticks until the next Repaint. For example, Changed(true) then Changed(false)
  // still resyncs the whole graph.
  FWhole = FWhole || whole;
  // The guard skips marking while the repaint timer does not exist yet.
  if (FRepaint) FRepaint->MarkDirty();
}

void TGraphForm::Repaint() {
  FRepaint->Timer().stop();
  ++FRepaints;
  // The axes are frozen exactly while a zoom is stacked, matching ZoomTo and ZoomOutClick.
  FPlotter->SetAxesFrozen(!FZoomStack.empty());
  FPlotter->Sync(*this, FWhole);
  FWhole = false;
  // A hidden window skips the replot, and ShowOutput replots after showing. A queued replot merges
  // repeated requests into one on the event loop.
  if (FWindow->isVisible()) FPlot->replot(QCustomPlot::rpQueuedReplot);
  UpdateControls();
}

void TGraphForm::UpdateControls() {
  FZoomOut->setEnabled(!FZoomStack.empty());
  // Scroll needs both HasScroll and a set-up scroll to be enabled, but its check follows Scroll.On
  // either way.
  FScroll->setEnabled(HasScroll && Scroll.IsSetUp());
  FScroll->setChecked(Scroll.On);
  FScroll->setToolTip(Scroll.On ? QStringLiteral("Turn off Active Scrolling") : QStringLiteral("Turn on Active Scrolling"));
  FActiveScrolling->setEnabled(Poutput != nullptr);
  FActiveScrolling->setChecked(Scroll.IsSetUp());
  FLegend->setChecked(ShowLegend);
  FZoomIn->setChecked(FMode == TMode::Zoom);
  FCopyMode->setChecked(FMode == TMode::Copy);
  // mimeData may be null, so it is tested before hasText.
  FPaste->setEnabled(FMode == TMode::Normal && QApplication::clipboard()->mimeData() &&
                     QApplication::clipboard()->mimeData()->hasText());
}

void TGraphForm::SetTitle(const std::string& title) {
  TGraphOutput::SetTitle(title);
  // The window shows Caption, read after the base has taken the new title.
  FWindow->setWindowTitle(ToQ(Caption));
}

void TGraphForm::ShowOutput() {
  TGraphOutput::ShowOutput();
  // A whole resync before showing makes the first frame complete. The extra replot follows because
  // Repaint skips replotting while the window is hidden.
  FWhole = true;
  Repaint();
  FWindow->show();
  FWindow->raise();
  FPlot->replot();
}

bool TGraphForm::IsShowing() const { return FWindow->isVisible(); }

void TGraphForm::HideOutput() {
  TGraphOutput::HideOutput();
  FWindow->hide();
}

void TGraphForm::BringToFront() {
  FWindow->raise();
  FWindow->activateWindow();
}

std::unique_ptr<TOutputForm> TGraphForm::CopyForOutput() {
  // The copy gets a fresh window on the same host, then takes this graph's state through CopyFrom.
  auto copy = std::make_unique<TGraphForm>(FHost);
  copy->CopyFrom(*this);
  return copy;
}

// True if this graph's experiment runs, or the host reports any output running.
bool TGraphForm::Running() const { return ExperimentRunning() || (FHost && FHost->OutputsRunning()); }

void TGraphForm::Say(const std::string& text) const { FMenus->Say(text); }

void TGraphForm::ScrollingOffWhileRunning() {
  if (Running()) Scroll.On = false;
}

// --- zoom, scroll and value reading -------------------------------------------------------

void TGraphForm::SetMode(TMode mode) {
  FMode = mode;
  // Only Zoom mode turns on the selection rectangle and wheel zoom; every other mode clears all
  // plot interactions.
  FPlot->setSelectionRectMode(mode == TMode::Zoom ? QCP::srmCustom : QCP::srmNone);
  FPlot->setInteractions(mode == TMode::Zoom ? QCP::Interactions(QCP::iRangeZoom) : QCP::Interactions());
  FPlot->setCursor(mode == TMode::Zoom ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Any mode but Copy abandons a drag in progress and hides both lines.
  if (mode != TMode::Copy) {
    FDragging = false;
    for (QCPItemStraightLine* line : FDragLines) line->setVisible(false);
  }
  UpdateControls();
  FPlot->replot(QCustomPlot::rpQueuedReplot);
}

void TGraphForm::ZoomInClick() {
  ScrollingOffWhileRunning();
  SetMode(FMode == TMode::Zoom ? TMode::Normal : TMode::Zoom);
}

void TGraphForm::ZoomTo(const QRect& rect) {
  // A rectangle under 3 pixels either way is ignored, and the mode stays Zoom, so a plain click
  // does not zoom to nothing.
  if (rect.width() < 3 || rect.height() < 3) return;
  // Current ranges are saved before they change, so ZoomOutClick can step back one zoom at a time.
  FZoomStack.push_back({FPlot->xAxis->range().lower, FPlot->xAxis->range().upper, FPlot->yAxis->range().lower,
                        FPlot->yAxis->range().upper});
  const double x1 = FPlot->xAxis->pixelToCoord(rect.left()), x2 = FPlot->xAxis->pixelToCoord(rect.right());
  // Pixel y grows downward, so the bottom edge gives the lower value. For example, with top 50
  // mapping to 8 and bottom 150 mapping to 2, the y range becomes 2 to 8; min and max cover either
  // order.
  const double y1 = FPlot->yAxis->pixelToCoord(rect.bottom()), y2 = FPlot->yAxis->pixelToCoord(rect.top());
  FPlot->xAxis->setRange(std::min(x1, x2), std::max(x1, x2));
  FPlot->yAxis->setRange(std::min(y1, y2), std::max(y1, y2));
  SetMode(TMode::Normal);
  FPlotter->SetAxesFrozen(true);
}

void TGraphForm::ZoomOutClick() {
  if (FZoomStack.empty()) return;
  // Copied before pop_back, since back() refers into the vector.
  const TRanges r = FZoomStack.back();
  FZoomStack.pop_back();
  FPlot->xAxis->setRange(r.XLow, r.XHigh);
  FPlot->yAxis->setRange(r.YLow, r.YHigh);
  // The axes unfreeze only when the last stacked zoom is undone.
  FPlotter->SetAxesFrozen(!FZoomStack.empty());
  UpdateControls();
  FPlot->replot(QCustomPlot::rpQueuedReplot);
}

void TGraphForm::CursorClick() { SetMode(TMode::Normal); }

void TGraphForm::ScrollButtonClick() {
  // Nothing happens until scrolling is set up; the button is also disabled then.
  if (!Scroll.IsSetUp()) return;
  Scroll.On = !Scroll.On;
  UpdateControls();
}

void TGraphForm::AutoscaleXClick() {
  ScrollingOffWhileRunning();
  XAxis.Automatic = XAxis.AutoMinimum = XAxis.AutoMaximum = true;
  // An empty stack makes the following Repaint unfreeze the axes, and Changed(true) makes that
  // repaint whole.
  FZoomStack.clear();
  Changed(true);
  Repaint();
}

void TGraphForm::AutoscaleYClick() {
  // Unlike AutoscaleXClick, this leaves Active Scrolling on during a run.
  YAxis.Automatic = YAxis.AutoMinimum = YAxis.AutoMaximum = true;
  FZoomStack.clear();
  Changed(true);
  Repaint();
}

void TGraphForm::ShowValue(int series, int index, const QPoint& at) {
  // Rejects a negative series or index, and any index at or past Count. For example, index 5 in a
  // 5-point series is rejected.
  if (series < 0 || index < 0 || index >= Series[static_cast<std::size_t>(series)].Count()) return;
  const TGraphSeries& s = Series[static_cast<std::size_t>(series)];
  // Each coordinate uses its own axis' ValueFormat picture.
  const std::string value = FormatPicture(s.X(index), XAxis.ValueFormat) + ", " + FormatPicture(s.Y(index), YAxis.ValueFormat);
  // The point index counts from 1, so data index 0 shows as 1.
  FValuePanel->setText(ToQ(value + "\n" + s.Title + "\nPoint Index " + std::to_string(index + 1)));
  FValuePanel->adjustSize();
  // Placed at the click, moved left or up so that it stays inside the chart.
  QPoint p = at;
  // Example: on a 200-wide plot, a 60-wide panel clicked at x 170 would end at 230, so it moves to
  // 140. std::max keeps it at 0 if the panel is wider than the plot.
  if (p.x() + FValuePanel->width() > FPlot->width()) p.setX(std::max(0, FPlot->width() - FValuePanel->width()));
  if (p.y() + FValuePanel->height() > FPlot->height()) p.setY(std::max(0, FPlot->height() - FValuePanel->height()));
  FValuePanel->move(p);
  FValuePanel->show();
  FValuePanel->raise();
  // start restarts the countdown, so the panel stays kValuePanelMs after the latest click.
  FValueTimer->start();
}

// --- copy by dragging ---------------------------------------------------------------------

void TGraphForm::CopyModeClick() {
  if (Running()) {
    Say("Cannot copy while running");
    // Qt has already toggled the checkable button; SetMode with the unchanged mode puts its check
    // back from FMode.
    SetMode(FMode);
    return;
  }
  SetMode(FMode == TMode::Copy ? TMode::Normal : TMode::Copy);
}

void TGraphForm::DrawDragLines(double from, double to) {
  const double xs[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    // A straight-line item is infinite, so two points at the same x with y 0 and 1 only set a
    // vertical direction.
    FDragLines[i]->point1->setCoords(xs[i], 0);
    FDragLines[i]->point2->setCoords(xs[i], 1);
    FDragLines[i]->setVisible(true);
  }
  FPlot->replot(QCustomPlot::rpQueuedReplot);
}

void TGraphForm::MousePress(QMouseEvent* event) {
  // A left click on empty plot area in Normal mode hides the panel; a click on a graph leaves it
  // for plottableClick to refill.
  if (FMode == TMode::Normal && event->button() == Qt::LeftButton && !FPlot->plottableAt(event->pos(), true))
    FValuePanel->hide();
  if (FMode != TMode::Copy || event->button() != Qt::LeftButton) return;
  FDragging = true;
  FMoved = false;
  // Start and end begin equal, and FMoved stays false until the mouse moves, so a plain click
  // copies nothing.
  FDragStart = FDragEnd = FPlot->xAxis->pixelToCoord(event->pos().x());
}

void TGraphForm::MouseMove(QMouseEvent* event) {
  const double x = FPlot->xAxis->pixelToCoord(event->pos().x());
  if (FDragging) {
    // While dragging, each move redraws the lines and skips the status readout.
    FMoved = true;
    FDragEnd = x;
    DrawDragLines(FDragStart, FDragEnd);
    return;
  }
  const double y = FPlot->yAxis->pixelToCoord(event->pos().y());
  FStatus->showMessage(ToQ(FormatPicture(x, XAxis.ValueFormat) + ", " + FormatPicture(y, YAxis.ValueFormat)));
}

void TGraphForm::MouseRelease(QMouseEvent* event) {
  if (!FDragging || event->button() != Qt::LeftButton) return;
  FDragging = false;
  const bool moved = FMoved;
  // Every drag returns the window to Normal mode, so each copy needs Copy chosen again.
  SetMode(TMode::Normal);
  if (!moved) return;
  // The ends are ordered, so a right-to-left drag copies the same x span as a left-to-right one.
  CopyRanges(RangesBetween(std::min(FDragStart, FDragEnd), std::max(FDragStart, FDragEnd)));
}

void TGraphForm::CopyRanges(const std::vector<TSeriesRange>& ranges) {
  if (ranges.empty()) {
    Say(kMsgNothingToCopy);
    return;
  }
  std::string text, message;
  // On failure CopyRowsText fills message, which is shown and leaves the clipboard alone.
  if (!CopyRowsText(CopyEntries(ranges), TCopyChoice::Output, *this, text, message)) {
    Say(message);
    return;
  }
  QApplication::clipboard()->setText(ToQ(text));
}

void TGraphForm::CopyTextClick() {
  // An empty graph is reported before WholeRanges is asked.
  if (Series.empty()) {
    Say(kMsgNothingToCopy);
    return;
  }
  CopyRanges(WholeRanges());
}

void TGraphForm::CopyPictureClick() {
  // Repaint first, so the picture includes points the timer has not drawn yet.
  Repaint();
  QApplication::clipboard()->setMimeData(GraphPictureMime(*FPlot));
}

// --- dialogs ------------------------------------------------------------------------------

void TGraphForm::TitlesClick() {
  // Without a host, the presenter talks to the quiet UI, so its questions answer no.
  TGraphTitlesPresenter presenter(*this, FHost ? FHost->OutputUI() : static_cast<TUserInterface&>(GQuiet));
  presenter.Open();
  TGraphTitlesForm dialog(FWindow.get(), presenter);
  // Only an accepted dialog, on a graph with no Poutput, tells the host the title changed; the
  // repaint below runs either way.
  if (dialog.Execute() && !Poutput && FHost) FHost->TitleChanged(*this);
  Changed(true);
  Repaint();
}

void TGraphForm::AttributesClick() {
  TGraphAttributesPresenter presenter(*this, FHost ? FHost->OutputUI() : static_cast<TUserInterface&>(GQuiet));
  // When Open refuses, no dialog shows and nothing repaints.
  if (!presenter.Open()) return;
  TGraphAttributesForm dialog(FWindow.get(), presenter);
  // Accepted ranges drop every stacked zoom, so the repaint unfreezes the axes.
  if (dialog.Execute()) FZoomStack.clear();
  Changed(true);
  Repaint();
}

void TGraphForm::PlotAttributesClick(int series) {
  TPlotAttributesPresenter presenter(*this, FHost ? FHost->OutputUI() : static_cast<TUserInterface&>(GQuiet));
  // The menu passes the default series 0; the context menu passes the clicked series.
  if (!presenter.Open(series)) return;
  TPlotAttributesForm dialog(FWindow.get(), presenter);
  dialog.Execute();
  Changed(true);
  Repaint();
}

void TGraphForm::ActiveScrollingClick() {
  TActiveScrollingPresenter presenter(*this, FHost ? FHost->OutputUI() : static_cast<TUserInterface&>(GQuiet));
  if (!presenter.Open()) return;
  TActiveScrollingForm dialog(FWindow.get(), presenter);
  dialog.Execute();
  // Only the controls refresh; this item does not repaint the graph.
  UpdateControls();
}

void TGraphForm::LegendClick() {
  ShowLegend = !ShowLegend;
  NotifyGraphChanged(*this);
  Changed(true);
  Repaint();
}

void TGraphForm::DeleteSeriesClick(int series) {
  // Repeats the context menu's checks because this method is public.
  if (series < 0 || series >= SeriesCount() || IsChannelSeries(series)) return;
  if (!FMenus->Ask("Graph message", "You are about to delete " + Series[static_cast<std::size_t>(series)].Title +
                                        ".\rDo you really want to do this?"))
    return;
  DeleteSeries(series);
  Repaint();
}

void TGraphForm::ClearClick() {
  // Refused silently while running; the menu item is also greyed out then.
  if (Running()) return;
  if (!FMenus->Ask(kTitleWarning, "Warning, you will lose all your data if you press yes!\rDo you wish to continue?"))
    return;
  ClearAll();
  Repaint();
}

// --- files, pictures, printing ------------------------------------------------------------

void TGraphForm::SaveTextClick(bool tab) {
  // The text is built before asking for a name, so an empty graph never opens the save prompt.
  const std::string text = tab ? TabDelimitedText() : CommaDelimitedText();
  if (text.empty()) {
    Say("Nothing to save");
    return;
  }
  std::string path;
  // Without a host there is no save prompt and nothing is written.
  if (!FHost || !FHost->AskOutputSaveName(tab ? "Tab Text Files (*.txt) | *.txt" : "Text Files (*.txt) | *.txt",
                                          Title, path))
    return;
  // A path with no ".txt" anywhere in it is refused.
  if (path.find(".txt") == std::string::npos) {
    Say(tab ? "Invalid Extention" : "InvalidExtension");
    return;
  }
  try {
    // Written beside the file and put in its place only when complete.
    SaveTextFile(path, text);
  } catch (const std::exception&) {
    // Any std::exception from writing becomes one message and goes no further.
    Say("Error writing to file");
  }
}

bool TGraphForm::SavePicture(const std::string& path) {
  // Repaint first, so the file shows the latest points.
  Repaint();
  std::string error;
  if (SaveGraphPicture(*FPlot, path, error)) return true;
  // An extension error is shown as it is; any other error gets a prefix.
  Say(error == "Invalid Extention" ? error : "Error writing to file: " + error);
  return false;
}

void TGraphForm::SavePictureClick() {
  std::string path;
  if (!FHost || !FHost->AskOutputSaveName("Pictures (*.png *.svg *.pdf *.bmp) | *.png", Title, path)) return;
  SavePicture(path);
}

void TGraphForm::PrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, FWindow.get());
  // A cancelled print dialog returns before any repaint.
  if (dialog.exec() != QDialog::Accepted) return;
  Repaint();
  QCPPainter painter;
  if (!painter.begin(&printer)) {
    Say("Error printing");
    return;
  }
  const QRect page = painter.viewport();
  // Drawn at the window's size, scaled to fill the page.
  const double scale = std::min(page.width() / static_cast<double>(FPlot->width()),
                                page.height() / static_cast<double>(FPlot->height()));
  painter.scale(scale, scale);
  // The plot is drawn at widget size into the scaled painter.
  FPlot->toPainter(&painter, FPlot->width(), FPlot->height());
  painter.end();
}

std::unique_ptr<TOutputForm> MakeGraphForm(TOutputWindowHost* host) { return std::make_unique<TGraphForm>(host); }

} // namespace vork::gui
