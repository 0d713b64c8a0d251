/*
 * Runs a four-page text import wizard whose widgets only mirror TImportPresenter and forward user
 * actions to it. Page 1 shows the raw lines, the row range and the delimited/fixed choice. Page 2
 * splits the lines at a delimiter, page 3 (TFixedWidthView) places column breaks, and page 4 makes
 * data sets from the columns. The presenter's 1-based Page picks the stacked page. NextClick fills
 * the grids from the presenter's Plistofstrings and Pimportselected, and Start must run before the
 * dialog is shown.
 */
#include "ImportForm.h"

#include "HelpWindow.h"
#include "QtText.h"
#include "base/UserInterface.h"
#include "transfer/TransferData.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vork::gui {

// Page 3's ruler and data: breaks are placed with a press, dragged, and removed with a
// double-click, all at character boundaries of the monospaced font.
class TFixedWidthView : public QWidget {
public:
  TFixedWidthView(TImportPresenter& presenter, QWidget* parent) : QWidget(parent), FPresenter(presenter) {
    setObjectName(QStringLiteral("FixedWidthView"));
    // A fixed-pitch font gives every character the same advance, so a character position times
    // Pcharwidth is a pixel offset.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without tracking, mouseMoveEvent arrives only while a button is held, which is during a
    // drag.
    setMouseTracking(false);
  }
  // Height of the ruler strip above the text; the lines are drawn below it.
  static constexpr int kRulerHeight = 28;
  // Left inset of the text. Mouse positions subtract it and TextX adds it back, so both work in
  // offsets from the text's first character.
  static constexpr int kMargin = 4;

  // Must run before painting, since paintEvent relies on Pcharwidth and FLines. The minimum size
  // leaves room for ten characters past the longest line and one extra text row: a longest line of
  // 20 characters at 8 px gives a width of 4·2 + 8·30 = 248.
  void Refresh() {
    FPresenter.Pcharwidth = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    FLines = FPresenter.TrimmedLines();
    std::size_t longest = 0;
    for (const auto& l : FLines) longest = std::max(longest, l.size());
    setMinimumSize(kMargin * 2 + FPresenter.Pcharwidth * static_cast<int>(longest + 10),
                   kRulerHeight + fontMetrics().height() * static_cast<int>(FLines.size() + 1));
    update();
  }
  // The pixel position of the text's left edge, for tests and the drawing alike.
  int TextX(int position) const { return kMargin + position; }

protected:
  // Ruler ticks, one per character cell: every 10th is 12 px each side of the midline, every 5th
  // is 10 and the rest are 5 (i = 15 gives 10).
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int w = FPresenter.Pcharwidth;
    const int middle = kRulerHeight / 2;
    p.setPen(palette().text().color());
    p.drawLine(0, middle, width(), middle);
    for (int i = 0; kMargin + i * w < width(); ++i) {
      const int half = i % 10 == 0 ? 12 : i % 5 == 0 ? 10 : 5;
      const int x = TextX(i * w);
      p.drawLine(x, middle - half, x, middle + half);
    }
    const int lineHeight = fontMetrics().height();
    for (std::size_t row = 0; row < FLines.size(); ++row) {
      const std::string& line = FLines[row];
      // Each character goes into its own cell, so columns line up with the ruler ticks. Row 0's
      // baseline is one line height below the ruler, less the descent.
      for (std::size_t c = 0; c < line.size(); ++c)
        p.drawText(TextX(static_cast<int>(c) * w), kRulerHeight + lineHeight * static_cast<int>(row + 1) - fontMetrics().descent(),
                   ToQ(std::string(1, line[c])));
    }
    p.setPen(QPen(Qt::blue, 1));
    // Each break is a line through the text plus a triangle on the ruler. The break being dragged
    // is skipped so that only its dashed preview shows.
    for (int b : FPresenter.Plinelist) {
      if (FDragging && b == FDragFrom) continue;
      const int x = TextX(b);
      p.drawLine(x, kRulerHeight, x, height());
      const QPoint tri[3] = {{x - 4, 0}, {x + 4, 0}, {x, 8}};
      p.setBrush(Qt::blue);
      p.drawPolygon(tri, 3);
    }
    if (FDragging) {
      p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
      // The preview is snapped, so it shows where the release will put the break.
      const int x = TextX(FPresenter.Snap(FDragAt));
      p.drawLine(x, 0, x, height());
    }
  }
  // The value PlaceBreak returns is kept as the break to move on release, so a click without
  // moving still ends in a MoveBreak call.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const int x = e->position().toPoint().x() - kMargin;
    FDragFrom = FPresenter.PlaceBreak(x);
    FDragAt = x;
    FDragging = true;
    update();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!FDragging) return;
    FDragAt = e->position().toPoint().x() - kMargin;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!FDragging) return;
    FDragging = false;
    FPresenter.MoveBreak(FDragFrom, e->position().toPoint().x() - kMargin);
    update();
  }
  // Qt sends a double-click in place of the second press. Clearing FDragging here makes the
  // release that follows do nothing.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    FDragging = false;
    FPresenter.RemoveBreakAt(e->position().toPoint().x() - kMargin);
    update();
  }

private:
  TImportPresenter& FPresenter;
  // A copy of the presenter's trimmed lines, taken at the last Refresh.
  std::vector<std::string> FLines;
  bool FDragging = false;
  // The break PlaceBreak reported at the press. FDragAt is the current unsnapped pixel offset.
  int FDragFrom = 0;
  int FDragAt = 0;
};

namespace {

// The object name lets findChild reach the button, as the screenshot tool does with "Next" and
// "Delimit".
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

} // namespace

TImportForm::TImportForm(TUserInterface& ui, QWidget* parent) : QDialog(parent), FUi(ui), FPresenter(ui) {
  BindHelp(this, nullptr, FPresenter.HelpContext());
  setWindowTitle(QString::fromStdString(FPresenter.Caption()));
  setObjectName(QStringLiteral("ImportForm"));
  auto* outer = new QVBoxLayout(this);
  // Pages are added in the order 1 to 4, so stack index Page - 1 is the presenter's page.
  FPages = new QStackedWidget(this);
  outer->addWidget(FPages);

  // Page 1: the source.
  auto* p1 = new QWidget;
  auto* l1 = new QVBoxLayout(p1);
  FSourceGrid = new QTableWidget(p1);
  FSourceGrid->setObjectName(QStringLiteral("SourceGrid"));
  FSourceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l1->addWidget(FSourceGrid);
  FTotalRows = new QLabel(p1);
  l1->addWidget(FTotalRows);
  auto* rows = new QHBoxLayout;
  rows->addWidget(new QLabel(QStringLiteral("Starting Row"), p1));
  FStartRow = new QComboBox(p1);
  FStartRow->setObjectName(QStringLiteral("StartingRow"));
  rows->addWidget(FStartRow);
  rows->addWidget(new QLabel(QStringLiteral("Ending Row"), p1));
  FEndRow = new QComboBox(p1);
  FEndRow->setObjectName(QStringLiteral("EndingRow"));
  rows->addWidget(FEndRow);
  l1->addLayout(rows);
  auto* kind = new QHBoxLayout;
  FDelimited = new QRadioButton(QStringLiteral("Delimited"), p1);
  FDelimited->setObjectName(QStringLiteral("Delimited"));
  FFixed = new QRadioButton(QStringLiteral("Fixed"), p1);
  FFixed->setObjectName(QStringLiteral("Fixed"));
  kind->addWidget(FDelimited);
  kind->addWidget(FFixed);
  l1->addLayout(kind);
  FPages->addWidget(p1);
  connect(FStartRow, &QComboBox::activated, this, &TImportForm::StartRowChanged);
  // Index 0 is "End", stored as 0. When StartRow holds the chosen index 3, the list reads End, 4,
  // 5 …, so i = 1 gives EndRow 4.
  connect(FEndRow, &QComboBox::activated, this, [this](int i) {
    FPresenter.EndRow = i <= 0 ? 0 : FPresenter.StartRow + i;
  });
  // Only Delimited is watched. Checking Fixed unchecks it, since the two are auto-exclusive
  // siblings, and that sends false.
  connect(FDelimited, &QRadioButton::toggled, this, [this](bool on) {
    FPresenter.Kind = on ? TImportPresenter::TKind::Delimited : TImportPresenter::TKind::Fixed;
  });

  // Page 2: delimited.
  auto* p2 = new QWidget;
  auto* l2 = new QVBoxLayout(p2);
  FDelimitGrid = new QTableWidget(p2);
  FDelimitGrid->setObjectName(QStringLiteral("DelimitGrid"));
  FDelimitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l2->addWidget(FDelimitGrid);
  auto* delims = new QHBoxLayout;
  FDelimiters = new QButtonGroup(p2);
  const char* names[] = {"Comma", "Tab", "Other"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromLatin1(names[i]), p2);
    r->setObjectName(QString::fromLatin1(names[i]));
    // Button ids 0 to 2 are cast straight to TDelimiter, so this order must follow that enum.
    FDelimiters->addButton(r, i);
    delims->addWidget(r);
  }
  FOther = new QLineEdit(p2);
  FOther->setObjectName(QStringLiteral("OtherEdit"));
  delims->addWidget(FOther);
  auto* delimit = Button(QStringLiteral("Delimit"), QStringLiteral("Delimit"), p2);
  delims->addWidget(delimit);
  l2->addLayout(delims);
  FPages->addWidget(p2);
  connect(FDelimiters, &QButtonGroup::idClicked, this, [this](int id) {
    FPresenter.Delimiter = static_cast<TImportPresenter::TDelimiter>(id);
    FOther->setVisible(FPresenter.OtherShown());
  });
  // The presenter's OtherDelimiter follows every keystroke, so Delimit always sees the current
  // text.
  connect(FOther, &QLineEdit::textChanged, this, [this](const QString& t) { FPresenter.OtherDelimiter = FromQ(t); });
  connect(delimit, &QPushButton::clicked, this, &TImportForm::DelimitClick);

  // Page 3: fixed width.
  auto* p3 = new QScrollArea;
  FFixedView = new TFixedWidthView(FPresenter, p3);
  p3->setWidget(FFixedView);
  // The view stretches to fill the area, but its minimum size from Refresh brings in scrollbars
  // for long lines.
  p3->setWidgetResizable(true);
  FPages->addWidget(p3);

  // Page 4: data sets.
  auto* p4 = new QWidget;
  auto* l4 = new QVBoxLayout(p4);
  FColumnsGrid = new QTableWidget(p4);
  FColumnsGrid->setObjectName(QStringLiteral("ColumnsGrid"));
  FColumnsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l4->addWidget(FColumnsGrid);
  auto* methods = new QHBoxLayout;
  FMethods = new QButtonGroup(p4);
  const char* methodNames[] = {"XY Pairs", "Column 1 is x rest are y", "Select Individuallly"};
  // Ids 0 to 2 are cast to TMethod in MethodClick, and button 0 (pairs) may be disabled on
  // reaching page 4.
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromLatin1(methodNames[i]), p4);
    FMethods->addButton(r, i);
    methods->addWidget(r);
  }
  l4->addLayout(methods);
  auto* pick = new QHBoxLayout;
  pick->addWidget(new QLabel(QStringLiteral("X Column"), p4));
  FXColumn = new QComboBox(p4);
  FXColumn->setObjectName(QStringLiteral("XColumn"));
  pick->addWidget(FXColumn);
  pick->addWidget(new QLabel(QStringLiteral("Y Column"), p4));
  FYColumn = new QComboBox(p4);
  FYColumn->setObjectName(QStringLiteral("YColumn"));
  pick->addWidget(FYColumn);
  FAdd = Button(QStringLiteral("Add"), QStringLiteral("Add"), p4);
  pick->addWidget(FAdd);
  l4->addLayout(pick);
  FSets = new QListWidget(p4);
  FSets->setObjectName(QStringLiteral("DataSets"));
  l4->addWidget(FSets);
  auto* setButtons = new QHBoxLayout;
  auto* remove = Button(QStringLiteral("Remove"), QStringLiteral("Remove"), p4);
  auto* clear = Button(QStringLiteral("Clear"), QStringLiteral("Clear"), p4);
  setButtons->addWidget(remove);
  setButtons->addWidget(clear);
  setButtons->addStretch();
  l4->addLayout(setButtons);
  FPages->addWidget(p4);
  connect(FMethods, &QButtonGroup::idClicked, this, &TImportForm::MethodClick);
  connect(FXColumn, &QComboBox::activated, this, [this](int i) { FPresenter.XColumn = i; });
  // The X list starts with "Counter" at index 0, so its index is already a column number. The Y
  // list starts at column 1, so item "3" at index 2 stores YColumn 3.
  connect(FYColumn, &QComboBox::activated, this, [this](int i) { FPresenter.YColumn = i + 1; });
  connect(FAdd, &QPushButton::clicked, this, &TImportForm::AddClick);
  connect(remove, &QPushButton::clicked, this, [this] {
    FPresenter.Remove(FSets->currentRow());
    FillSets();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    FPresenter.Clear();
    FillSets();
  });

  auto* buttons = new QHBoxLayout;
  FPrevious = Button(QStringLiteral("< Previous"), QStringLiteral("Previous"), this);
  FNext = Button(QStringLiteral("Next >"), QStringLiteral("Next"), this);
  FOk = Button(QStringLiteral("OK"), QStringLiteral("OK"), this);
  auto* cancel = Button(QStringLiteral("Cancel"), QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(FPrevious);
  buttons->addWidget(FNext);
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(FPrevious, &QPushButton::clicked, this, &TImportForm::PreviousClick);
  connect(FNext, &QPushButton::clicked, this, &TImportForm::NextClick);
  connect(FOk, &QPushButton::clicked, this, &TImportForm::OkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(620, 460);
}

TImportForm::~TImportForm() = default;

// The source must be set before FillPage1 reads it, and ShowPage shows whatever page the presenter
// now holds.
void TImportForm::Start(const std::vector<std::string>& lines) {
  FPresenter.SetSource(lines);
  FillPage1();
  ShowPage();
}

bool TImportForm::ImportLines(const std::vector<std::string>& lines) {
  Start(lines);
  return exec() == QDialog::Accepted;
}

// Without text on the clipboard the user gets a message and no dialog appears.
bool TImportForm::ImportClipboard() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) {
    FUi.Message("Material in the clipboard is not in text format and cannot be copied.");
    return false;
  }
  return ImportLines(TImportPresenter::SplitLines(FromQ(mime->text())));
}

// Resets every page-1 control, the delimiter choice, the Other edit and the set list, so a second
// Start begins clean. The Starting Row list is "All" then 1 … n, so its index equals the row
// number.
void TImportForm::FillPage1() {
  const auto& source = FPresenter.Source;
  const int n = static_cast<int>(source.size());
  FSourceGrid->clear();
  FSourceGrid->setColumnCount(1);
  FSourceGrid->setRowCount(n);
  FSourceGrid->horizontalHeader()->setVisible(false);
  FSourceGrid->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < n; ++i) {
    FSourceGrid->setVerticalHeaderItem(i, new QTableWidgetItem(QString::number(i + 1)));
    FSourceGrid->setItem(i, 0, new QTableWidgetItem(ToQ(source[static_cast<std::size_t>(i)])));
  }
  FTotalRows->setText(QStringLiteral("Total Number of rows: %1").arg(n));
  FStartRow->clear();
  FStartRow->addItem(QStringLiteral("All"));
  for (int i = 1; i <= n; ++i) FStartRow->addItem(QString::number(i));
  FStartRow->setCurrentIndex(0);
  FEndRow->clear();
  FEndRow->setEnabled(false);
  FDelimited->setChecked(true);
  FDelimiters->button(0)->setChecked(true);
  FOther->clear();
  FOther->setVisible(false);
  FSets->clear();
}

// The End list begins after the start row: with six lines and index 2 it reads End, 3, 4, 5, 6.
void TImportForm::StartRowChanged(int index) {
  FPresenter.SetStartRow(index);
  FEndRow->clear();
  FEndRow->setEnabled(FPresenter.EndRowEnabled());
  if (!FPresenter.EndRowEnabled()) return;
  FEndRow->addItem(QStringLiteral("End"));
  for (int k = index + 1; k <= static_cast<int>(FPresenter.Source.size()); ++k) FEndRow->addItem(QString::number(k));
  FEndRow->setCurrentIndex(0);
}

// Plistofstrings is indexed [column][row], and the row count comes from Pimportselected, so each
// column must hold at least that many cells. The last column stretches only when it is the only
// column.
void TImportForm::FillColumnsGrid(QTableWidget* grid, bool numberedHeadings) {
  const auto& columns = FPresenter.Plistofstrings;
  const int rows = static_cast<int>(FPresenter.Pimportselected.size());
  grid->clear();
  grid->setColumnCount(static_cast<int>(columns.size()));
  grid->setRowCount(rows);
  grid->horizontalHeader()->setVisible(numberedHeadings);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    if (numberedHeadings) grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("Column %1").arg(c + 1)));
    for (int r = 0; r < rows; ++r)
      grid->setItem(r, c, new QTableWidgetItem(ToQ(columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)])));
  }
  grid->horizontalHeader()->setStretchLastSection(columns.size() == 1);
}

void TImportForm::FillSets() {
  FSets->clear();
  for (const auto& s : FPresenter.Sets) FSets->addItem(ToQ(s->SeriesName));
}

// Next is disabled on page 4. Whichever of OK and Next is the default button takes the Enter key.
void TImportForm::ShowPage() {
  FPages->setCurrentIndex(FPresenter.Page - 1);
  FPrevious->setEnabled(FPresenter.Page > 1);
  FNext->setEnabled(FPresenter.Page < 4);
  FOk->setVisible(FPresenter.OkShown());
  FOk->setDefault(FPresenter.OkShown());
  FNext->setDefault(!FPresenter.OkShown());
}

// Reaching either page 2 or page 3 refreshes both the delimited grid and the fixed-width view.
// Page 4 is filled only on arrival, which the saved page number detects, so a Next that leaves the
// page at 4 keeps the sets already made.
void TImportForm::NextClick() {
  const int before = FPresenter.Page;
  FPresenter.NextClicked();
  if (FPresenter.Page == 2 || FPresenter.Page == 3) {
    FillColumnsGrid(FDelimitGrid, false);
    FFixedView->Refresh();
  }
  if (FPresenter.Page == 4 && before != 4) {
    FillColumnsGrid(FColumnsGrid, true);
    const int n = FPresenter.ColumnCount();
    FMethods->button(0)->setEnabled(FPresenter.PairsEnabled());
    FMethods->button(static_cast<int>(FPresenter.Method))->setChecked(true);
    FXColumn->clear();
    FXColumn->addItem(QStringLiteral("Counter"));
    FYColumn->clear();
    for (int c = 1; c <= n; ++c) {
      FXColumn->addItem(QString::number(c));
      FYColumn->addItem(QString::number(c));
    }
    // Applies the presenter's current method at once, so the set list matches the checked button.
    MethodClick(static_cast<int>(FPresenter.Method));
  }
  ShowPage();
}

void TImportForm::PreviousClick() {
  FPresenter.PreviousClicked();
  ShowPage();
}

// When the presenter refuses the delimiter, the focus goes to the Other edit instead of redrawing
// the grid.
void TImportForm::DelimitClick() {
  if (FPresenter.DelimitClicked()) FillColumnsGrid(FDelimitGrid, false);
  else FOther->setFocus();
}

void TImportForm::MethodClick(int id) {
  const auto method = static_cast<TImportPresenter::TMethod>(id);
  // Choosing the same list-making method again makes its sets anew, as a click does.
  FPresenter.ChooseMethod(method);
  const bool individually = method == TImportPresenter::TMethod::Individually;
  for (QWidget* w : {static_cast<QWidget*>(FXColumn), static_cast<QWidget*>(FYColumn), static_cast<QWidget*>(FAdd)})
    w->setVisible(individually);
  if (individually) {
    // X index equals XColumn because "Counter" sits at 0, while the Y list is shifted by one.
    FXColumn->setCurrentIndex(FPresenter.XColumn);
    FXColumn->setEnabled(FPresenter.XColumnEnabled);
    FYColumn->setCurrentIndex(FPresenter.YColumn - 1);
  }
  FillSets();
}

void TImportForm::AddClick() {
  FPresenter.AddClicked();
  FillSets();
}

// A refused OK leaves the dialog open.
void TImportForm::OkClick() {
  if (FPresenter.OkClicked()) accept();
}

} // namespace vork::gui
