// The desktop graph window: Plots from the Start button reach the drawing on its timer;
// zoom, drag-copy and the four graph dialogs through the window's own buttons and menus;
// pictures saved through "Save As Type" > "Graphic" are read back as PNG, SVG, PDF and BMP.

#include "GraphDialogs.h"
#include "GraphForm.h"
#include "GraphPlotter.h"
#include "GuiFixture.h"
#include "QtText.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QToolBar>
#include <qcustomplot.h>

namespace vork::test {
namespace {

// Each test builds one block whose scripts feed a two-channel graph output, then drives the
// output's desktop window through its own buttons and menus; B and Graph are set by Build and read
// by every helper.
class GraphWindow : public TGuiFixture {
protected:
  template <class Cmd>
  Cmd* Add(TScriptType type) {
    Form->Experiment()->SelectBlock(B->AExpNode);
    return dynamic_cast<Cmd*>(B->AddScript(type));
  }
  // Label; C += 1; Plot C against the counter on channel 0 and C against C on channel 1;
  // Repeat passes.
  void Build(int passes) {
    TExperiment* x = Form->Experiment();
    B = x->AddBlock(x->Diagram().AddBlock("b", 10, 10));
    auto* c = static_cast<TDataSingle*>(static_cast<TDataList*>(x->DataSingleList)->CreateNamed(B, eatINTEGER, 1, "C"));
    Graph = OutputListOf(*x).AddOutput("Sweep", eatGRAPH, 2);
    auto* label = Add<TLabelScript>(LABEL);
    label->SetLabelName("again");
    Add<TIncrementScript>(INCREMENT)->SetIncrement(c, "1");
    for (int channel = 0; channel < 2; ++channel) {
      auto* plot = Add<TPlotScript>(PLOT);
      plot->SetOutput(Graph);
      plot->PlotIndex().SetFixedIndex(channel);
      // Channel 0 gets no second variable and so plots C against the counter; channel 1 plots C
      // against C, so its keys are C's values.
      plot->SetVariables(c, channel ? c : nullptr, channel == 0);
    }
    Add<TRepeatScript>(REPEAT)->SetLabelAndCount(label, passes);
    Form->ExperimentChanged(true);
  }
  // Null when the output's form is not a graph window; the first test checks this before using it.
  gui::TGraphForm* Window() { return dynamic_cast<gui::TGraphForm*>(Graph->OutputForm()); }
  void RunWithStartButton() {
    // Clearing first means the wait below ends on this run's message, not on one left from an
    // earlier step.
    User.Clear();
    ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
    // Both conditions are needed: the controller can go idle before the completion message reaches
    // User.
    ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
    EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  }
  void ShowWindow() {
    Window()->ShowOutput();
    // Waits until the window is on screen, so later mouse drags land on a shown plot.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()->Window()));
  }
  // Chooses an item of the graph window's own menu bar with the mouse.
  bool ChooseWindowItem(const QStringList& path) {
    QMenuBar* bar = Window()->Window()->findChild<QMenuBar*>(QStringLiteral("OutputMenuBar"));
    // False instead of a crash when the window has no menu bar of that name.
    return bar && ChooseMenuItem(bar, path);
  }
  // Maps data coordinates to widget pixels through the axes as they are now, so call it after any
  // replot that changes the range; fractions are truncated.
  QPoint Pixel(double x, double y) {
    QCustomPlot* plot = Window()->Plot();
    return {static_cast<int>(plot->xAxis->coordToPixel(x)), static_cast<int>(plot->yAxis->coordToPixel(y))};
  }
  void Drag(QPoint from, QPoint to) {
    QCustomPlot* plot = Window()->Plot();
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    // A press, a move and a release in between, as a real drag sends, rather than a bare press and
    // release.
    QTest::mouseMove(plot, (from + to) / 2);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
  }

  TBlock* B = nullptr;
  TOutput* Graph = nullptr;
};

TEST_F(GraphWindow, PlotsFromTheStartButtonReachTheDrawingOnItsTimer) {
  Build(200);
  ASSERT_NE(Window(), nullptr) << "the desktop maker does not make graph windows";
  ShowWindow();
  EXPECT_EQ(Window()->Window()->windowTitle(), "Sweep Active");
  // Two runs: after each, series 0 holds exactly 200 points, so a new run starts the series over
  // instead of appending.
  for (int run = 0; run < 2; ++run) {
    RunWithStartButton();
    ASSERT_EQ(Window()->Series[0].Count(), 200);
    QCPGraph* second = Window()->Plotter().GraphOf(1);
    ASSERT_NE(second, nullptr);
    // The second graph fills on the window's timer, so its size is polled rather than read at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return second->data()->size() == 200; })) << second->data()->size();
    // The last key is 200 because channel 1's X is C, which reaches the pass count by the final
    // pass.
    EXPECT_EQ(second->data()->at(199)->key, 200);
    // Drawn on the window's timer, not once per value: 400 plots, far fewer repaints.
    EXPECT_LT(Window()->RepaintCount(), 200 * (run + 1));
  }
  EXPECT_DOUBLE_EQ(Window()->Plot()->xAxis->range().upper, 200) << "the automatic axis follows the data";
}

TEST_F(GraphWindow, ZoomAndDragCopyThroughTheToolButtons) {
  Build(50);
  ShowWindow();
  RunWithStartButton();
  QWidget* w = Window()->Window();
  ASSERT_TRUE(WaitUntil([&] { return Window()->Plotter().GraphOf(0)->data()->size() == 50; }));
  // A replot makes the axis range reflect the data before it is saved as the range Zoom Out must
  // restore.
  Window()->Plot()->replot();
  const QCPRange before = Window()->Plot()->xAxis->range();
  // ClickToolButton returns false here because Zoom Out starts disabled, as the check after Zoom
  // Out confirms.
  EXPECT_FALSE(ClickToolButton(w, "ZoomOutButton")) << "Zoom Out before any zoom";

  ASSERT_TRUE(ClickToolButton(w, "ZoomInButton"));
  // A rectangle from X 10 to 20; the 0.5 tolerance below allows for pixel rounding in Pixel.
  Drag(Pixel(10, 40), Pixel(20, 10));
  ASSERT_TRUE(Window()->Zoomed());
  EXPECT_NEAR(Window()->Plot()->xAxis->range().lower, 10, 0.5);
  EXPECT_NEAR(Window()->Plot()->xAxis->range().upper, 20, 0.5);
  // New points do not undo the zoom; Zoom Out does.
  Window()->AddPoint(0, 500, 1);
  Window()->Repaint();
  EXPECT_NEAR(Window()->Plot()->xAxis->range().upper, 20, 0.5);
  ASSERT_TRUE(ClickToolButton(w, "ZoomOutButton"));
  // Zoom Out restores the range captured in before, not one recomputed from the added point.
  EXPECT_DOUBLE_EQ(Window()->Plot()->xAxis->range().upper, before.upper);
  EXPECT_FALSE(ToolButtonOf(w, "ZoomOutButton")->isEnabled());

  // Copy: drag over X 5..8 puts both series' points there on the clipboard.
  QApplication::clipboard()->clear();
  ASSERT_TRUE(ClickToolButton(w, "CopyButton"));
  // Half-step ends at X 4.5 and 8.5 enclose exactly the integer X values 5 to 8; both ends share Y
  // 20, so only the X span matters here.
  Drag(Pixel(4.5, 20), Pixel(8.5, 20));
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("OutputType=4\r\nNumberOfSeries=2\r\nX\tY\tX Series 2\tY Series2\r\n")))
      << text.toStdString();
  // Three header lines plus one line per X value: 3 + 4.
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3 + 4) << text.toStdString(); // X 5, 6, 7, 8
}

TEST_F(GraphWindow, TheGraphDialogsThroughTheGraphMenu) {
  Build(20);
  ShowWindow();
  RunWithStartButton();

  // The handler is registered before the menu choice because the modal dialog blocks until
  // something presses OK.
  WhenModal<gui::TGraphTitlesForm>(Form.get(), [](gui::TGraphTitlesForm* d) {
    d->findChild<QPlainTextEdit*>("TitleMemo")->setPlainText(QStringLiteral("Sweep 2\nsecond line"));
    d->findChild<QLineEdit*>("XLabelEdit")->setText(QStringLiteral("Time"));
    QTest::mouseClick(d->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseWindowItem({"Graph", "Graph Titles"}));
  // The second title line does not enter the output name; only the first does, and the window
  // title follows it with " Active".
  EXPECT_EQ(Graph->AttributeName, "Sweep 2") << "line 0 of the title renames the output";
  EXPECT_EQ(Window()->Window()->windowTitle(), "Sweep 2 Active");
  EXPECT_EQ(Window()->Plot()->xAxis->label(), "Time");

  // A fixed range with low above high is refused and the dialog stays open; then fixed.
  User.Clear();
  WhenModal<gui::TGraphAttributesForm>(Form.get(), [](gui::TGraphAttributesForm* d) {
    d->findChild<QCheckBox*>("XAutoMinimum")->setChecked(false);
    d->findChild<QCheckBox*>("XAutoMaximum")->setChecked(false);
    d->findChild<QLineEdit*>("XLow")->setText("15");
    // Low 15 above high 5: the first OK must show the message and leave the dialog open.
    d->findChild<QLineEdit*>("XHigh")->setText("5");
    auto* ok = d->findChild<QPushButton*>("OkButton");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    d->findChild<QLineEdit*>("XHigh")->setText("25");
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseWindowItem({"Graph", "Graph Attributes"}));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"The low value cannot be greater than or equal to the high value"});
  EXPECT_DOUBLE_EQ(Window()->Plot()->xAxis->range().lower, 15);
  EXPECT_DOUBLE_EQ(Window()->Plot()->xAxis->range().upper, 25);

  WhenModal<gui::TPlotAttributesForm>(Form.get(), [](gui::TPlotAttributesForm* d) {
    // Index 1 picks the second series, the one checked as Series[1] below; marker style index 1 is
    // expected to give a circle.
    d->findChild<QComboBox*>("PlotLabelBox")->setCurrentIndex(1);
    d->findChild<QLineEdit*>("TitleEdit")->setText(QStringLiteral("Volts"));
    d->findChild<QCheckBox*>("MarkerVisibleCheck")->setChecked(true);
    d->findChild<QComboBox*>("MarkerStyleBox")->setCurrentIndex(1);
    EXPECT_FALSE(d->findChild<QPushButton*>("DeleteButton")->isEnabled()) << "a channel series cannot go";
    QTest::mouseClick(d->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseWindowItem({"Graph", "Plot Attributes"}));
  EXPECT_EQ(Window()->Series[1].Title, "Volts");
  EXPECT_EQ(Window()->Plotter().GraphOf(1)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
  EXPECT_EQ(Window()->Series[1].MarkerFill, Window()->Series[1].LineColour) << "markers take the line colour";

  User.Clear();
  WhenModal<gui::TActiveScrollingForm>(Form.get(), [](gui::TActiveScrollingForm* d) {
    auto* points = d->findChild<QLineEdit*>("PointsEdit");
    // The dialog opens with 10 points; "many" is refused with a message and the dialog stays for
    // the second try.
    EXPECT_EQ(points->text(), "10");
    points->setText("many");
    auto* ok = d->findChild<QPushButton*>("OkButton");
    QTest::mouseClick(ok, Qt::LeftButton);
    points->setText("8");
    d->findChild<QComboBox*>("SeriesBox")->setCurrentIndex(1);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseWindowItem({"Graph", "Active Scrolling"}));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"many is not not a valid number of points, please reenter or press cancel"});
  EXPECT_EQ(Window()->Scroll.SeriesToScroll, 1);
  EXPECT_EQ(Window()->Scroll.Width, 8);
  EXPECT_TRUE(ToolButtonOf(Window()->Window(), "ScrollButton")->isChecked());

  // A run now scrolls: the window of 8 points leads the X axis.
  RunWithStartButton();
  ASSERT_TRUE(WaitUntil([&] { return Window()->Plotter().GraphOf(1)->data()->size() == 20; }));
  Window()->Repaint();
  EXPECT_FALSE(Window()->XAxis.Automatic);
  EXPECT_EQ(Window()->Plot()->xAxis->range().lower, Window()->XAxis.Minimum);
  // With 20 points and a window of 8, the scrolled X axis no longer starts near the beginning, so
  // its minimum passes 5.
  EXPECT_GT(Window()->XAxis.Minimum, 5);
}

TEST_F(GraphWindow, PicturesSavedThroughTheMenuReadBack) {
  Build(30);
  ShowWindow();
  RunWithStartButton();
  struct TCase {
    QString answer;   // what the file dialog returns
    QString written;  // the file that must exist then
  } const cases[] = {
      {Dir.filePath("plain"), Dir.filePath("plain.png")}, // no extension: the filter's is added
      {Dir.filePath("g.svg"), Dir.filePath("g.svg")},
      {Dir.filePath("g.pdf"), Dir.filePath("g.pdf")},
      {Dir.filePath("g.bmp"), Dir.filePath("g.bmp")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    // Assigned rather than appended, so each menu choice receives exactly this case's answer.
    FileAnswers = {c.answer};
    ASSERT_TRUE(ChooseWindowItem({"Output", "Save As Type", "Graphic"}));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(c.written); }));
  }
  const QImage png(Dir.filePath("plain.png"));
  ASSERT_FALSE(png.isNull());
  // The picture is rendered at the plot widget's own size.
  EXPECT_EQ(png.size(), Window()->Plot()->size());
  // The first series is drawn in red somewhere.
  bool red = false;
  for (int y = 0; y < png.height() && !red; ++y)
    for (int x = 0; x < png.width() && !red; ++x) red = png.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_TRUE(red);
  EXPECT_FALSE(QImage(Dir.filePath("g.bmp")).isNull());
  QSvgRenderer svg(Dir.filePath("g.svg"));
  EXPECT_TRUE(svg.isValid());
  QFile pdf(Dir.filePath("g.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // A whole PDF starts with its header and ends with the %%EOF trailer, allowing trailing
  // whitespace.
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));

  // A name of no picture kind is refused and nothing is written.
  User.Clear();
  FileAnswers = {Dir.filePath("g.gif")};
  ASSERT_TRUE(ChooseWindowItem({"Output", "Save As Type", "Graphic"}));
  // A .gif name is refused with a message and no file is created.
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Invalid Extention"});
  EXPECT_FALSE(QFile::exists(Dir.filePath("g.gif")));
}

} // namespace
} // namespace vork::test
