/*
 * Presents a table output in a desktop window. TTableGridModel shows the table's row window, at
 * most a few hundred rows starting at WindowStart, together with the shown X/Y columns. TTableForm
 * owns the window and its own scroll bar, which covers every row. A change to the table sets
 * FLayoutDirty and arms the single-shot repaint timer. When the timer fires, Repaint runs Refresh
 * and then SyncView, always in that order, so the scroll bars read the window the model has just
 * taken. Wheel and paging keys are caught by an event filter and move the row window itself.
 * Printing hands a page-drawing lambda to a status dialog.
 */
#include "TableForm.h"

#include "CopyDataForm.h"
#include "HelpWindow.h"
#include "OutputWindowHost.h"
#include "OutputWindowMenus.h"
#include "QtText.h"
#include "TableDialogs.h"
#include "TextOutputForm.h"
#include "base/Errors.h"
#include "base/UserInterface.h"
#include "dialogs/CopyDataPresenter.h"
#include "dialogs/TablePresenters.h"
#include "outputs/TablePrintJob.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vork::gui {

// --- model ---------------------------------------------------------------------------------

TTableGridModel::TTableGridModel(const TTableOutput& table, QObject* parent) : QAbstractTableModel(parent), FTable(table) {}

// FRows is the window's row count as of the last Refresh, not the table's live count, so the view
// sees new rows only when Refresh announces them. A valid parent means a child index, and a flat
// table has none.
int TTableGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TTableGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

// Maps a model column to its data set index and side. An invalid QModelIndex has column -1, so it
// falls through to false here; GridMenu relies on this when the click is not on a cell.
bool TTableGridModel::ColumnOf(int column, std::int32_t& set, bool& isX) const {
  if (column < 0 || column >= static_cast<int>(FColumns.size())) return false;
  set = FColumns[static_cast<std::size_t>(column)].Set;
  isX = FColumns[static_cast<std::size_t>(column)].IsX;
  return true;
}

// The alignment role is answered before the index is checked, so every cell is right-aligned. A
// model row is relative to the window: with FStart 1000, model row 3 reads data row 1003.
QVariant TTableGridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  std::int32_t set = 0;
  bool isX = true;
  if (!ColumnOf(index.column(), set, isX)) return {};
  const TVORKGridDataSet* dataSet = FTable.Grid.DataSet(set);
  const TTableData* values = dataSet ? dataSet->DataIfAny() : nullptr;
  if (!values) return {};
  const std::int32_t row = FStart + index.row();
  return ToQ(isX ? values->XText(row) : values->YText(row));
}

// Row headers count from 1 across the whole table, not within the window: with FStart 1000,
// section 0 shows "1001".
QVariant TTableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return QString::number(static_cast<qint64>(FStart) + section + 1);
  std::int32_t set = 0;
  bool isX = true;
  if (!ColumnOf(section, set, isX)) return {};
  const TVORKGridDataSet* dataSet = FTable.Grid.DataSet(set);
  return dataSet ? ToQ(isX ? dataSet->XHeader : dataSet->YHeader) : QVariant();
}

// A window that moved, fewer rows or changed columns cannot be expressed as appended rows, so they
// reset the model. In that case the columns are rebuilt, X before Y, in data set order. Otherwise
// the shown cells are marked changed and only the tail is inserted. Example: FRows 150 and rows
// 180 with the same start give dataChanged over rows 0..149 and insertRows 150..179.
void TTableGridModel::Refresh(bool layout) {
  const TVORKGridData& grid = FTable.Grid;
  const int rows = grid.Rows.ShownRows();
  const std::int32_t start = grid.Rows.WindowStart;
  if (layout || start != FStart || rows < FRows) {
    beginResetModel();
    FColumns.clear();
    for (std::int32_t i = 0; i < grid.DataSetCount(); ++i) {
      const TVORKGridDataSet& set = *grid.DataSet(i);
      if (set.ShowX) FColumns.push_back({i, true});
      if (set.ShowY) FColumns.push_back({i, false});
    }
    FRows = rows;
    FStart = start;
    endResetModel();
    return;
  }
  // Rows already shown may have been filled by another channel meanwhile.
  if (FRows > 0 && !FColumns.empty())
    emit dataChanged(index(0, 0), index(FRows - 1, static_cast<int>(FColumns.size()) - 1), {Qt::DisplayRole});
  // Rows are only ever added at the end here; the shrinking case was already turned into a reset
  // above.
  if (rows > FRows) {
    beginInsertRows({}, FRows, rows - 1);
    FRows = rows;
    endInsertRows();
  }
}

// --- window --------------------------------------------------------------------------------

namespace {

// Interval of the timer that steps the row window toward the newest rows while a run is
// auto-scrolling.
constexpr int kAutoScrollMs = 500;

// Hands every event of the watched objects to one function; returning true swallows the event.
class TEventFilter : public QObject {
public:
  explicit TEventFilter(std::function<bool(QEvent*)> filter) : FFilter(std::move(filter)) {}
  bool eventFilter(QObject* /*watched*/, QEvent* event) override { return FFilter(event); }

private:
  std::function<bool(QEvent*)> FFilter;
};

// Adds a menu item. The owner is the connection's context, so the lambda is disconnected once the
// owner is destroyed.
QAction* Item(QMenu* menu, const char* caption, QWidget* owner, std::function<void()> act) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  QObject::connect(action, &QAction::triggered, owner, [act = std::move(act)] { act(); });
  return action;
}

} // namespace

// FWindow has no Qt parent and is owned by the unique_ptr. Every widget below is parented to it,
// and the model is parented to the grid.
TTableForm::TTableForm(TOutputWindowHost* host) : FWindow(std::make_unique<QWidget>(nullptr, Qt::Window)) {
  FWindow->setObjectName(QStringLiteral("TableForm"));
  FWindow->resize(460, 340);
  auto* layout = new QVBoxLayout(FWindow.get());
  layout->setContentsMargins(2, 2, 2, 2);
  FTools = new QToolBar(FWindow.get());
  FTools->setObjectName(QStringLiteral("TableToolBar"));
  layout->addWidget(FTools);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  FGrid = new QTableView(FWindow.get());
  FGrid->setObjectName(QStringLiteral("TableGrid"));
  FModel = new TTableGridModel(*this, FGrid);
  FGrid->setModel(FModel);
  // The grid only ever holds the row window, so its own scroll bar is hidden; FScroll stands in
  // for it and spans every row of the table.
  FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed row height of font height + 6 pixels. VisibleRows divides by this, and LabelsClick
  // applies the same formula after a font change.
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  body->addWidget(FGrid);
  FScroll = new QScrollBar(Qt::Vertical, FWindow.get());
  FScroll->setObjectName(QStringLiteral("TableScrollBar"));
  // Scroll positions are 1-based, matching TTableRowWindow::TopPosition and the range SyncView
  // sets.
  FScroll->setMinimum(1);
  // Moves act when the thumb is released or the bar is stepped, not while it is dragged.
  FScroll->setTracking(false);
  FScroll->hide();
  body->addWidget(FScroll);
  layout->addLayout(body, 1);

  // Needs FTools to exist already, because the menu actions are also put on the toolbar.
  BuildMenus(host);

  // Changed only marks the table dirty; this single-shot timer turns a burst of plots into one
  // Repaint.
  FRepaint = std::make_unique<TRepaintTimer>(FWindow.get());
  QObject::connect(&FRepaint->Timer(), &QTimer::timeout, FWindow.get(), [this] { Repaint(); });
  FAutoTimer = new QTimer(FWindow.get());
  FAutoTimer->setInterval(kAutoScrollMs);
  QObject::connect(FAutoTimer, &QTimer::timeout, FWindow.get(), [this] { AutoScrollTick(); });
  // SyncView sets the value from code, which also emits valueChanged. Without the FSyncing guard,
  // each sync would count as a user scroll and switch auto-scroll off.
  QObject::connect(FScroll, &QScrollBar::valueChanged, FWindow.get(), [this](int value) {
    if (FSyncing) return;
    ScrollTo(value, true);
  });
  QObject::connect(FGrid, &QWidget::customContextMenuRequested, FWindow.get(), [this](const QPoint& at) { GridMenu(at); });
  // Installed on both the grid and its viewport: key presses reach the grid, while wheel events
  // reach the viewport.
  FFilter = std::make_unique<TEventFilter>([this](QEvent* event) { return GridEvent(event); });
  FGrid->installEventFilter(FFilter.get());
  FGrid->viewport()->installEventFilter(FFilter.get());
}

// Members are destroyed in reverse order, so FFilter goes before FWindow and its grid. Detaching
// it first keeps the grid from routing teardown events to a filter whose lambda points at this
// form.
TTableForm::~TTableForm() {
  FGrid->removeEventFilter(FFilter.get());
  FGrid->viewport()->removeEventFilter(FFilter.get());
}

void TTableForm::BuildMenus(TOutputWindowHost* host) {
  QWidget* w = FWindow.get();
  FMenus = new TOutputWindowMenus(w, *this, host, "Table Help", 31);
  // Pasted or imported transfer data is loaded into this table through the shared menus.
  FMenus->Import = [this](const TTransferData& data) { ImportTransferData(data); };
  QMenu* output = FMenus->OutputMenu();
  QMenu* type = output->addMenu(QStringLiteral("Save As &Type"));
  Item(type, "&Comma Delimited Text", w, [this] { SaveDelimitedClick(true); });
  Item(type, "&Tab Delimited Text", w, [this] { SaveDelimitedClick(false); });
  // Forces a full model reset and scroll sync, not just an append.
  Item(output, "Refresh", w, [this] {
    FLayoutDirty = true;
    Repaint();
  });
  QAction* print = Item(output, "&Print", w, [this] { PrintClick(); });
  QMenu* edit = FMenus->EditMenu();
  QAction* copy = Item(edit, "Select Data To Copy", w, [this] { CopyClick(); });
  QAction* paste = Item(edit, "Copy From Clipboard", w, [this] { PasteClick(); });
  Item(edit, "C&lear", w, [this] { ClearClick(); });
  // The Table menu goes before the shared Help menu, the bar's last.
  QMenuBar* bar = FMenus->Bar();
  auto* table = new QMenu(QStringLiteral("Table"), bar);
  // Inserting before the last action places the Table menu ahead of Help. A nullptr "before"
  // appends, which covers an empty bar.
  bar->insertMenu(bar->actions().isEmpty() ? nullptr : bar->actions().back(), table);
  Item(table, "Labels", w, [this] { LabelsClick(); });
  FAutoScroll = table->addAction(QStringLiteral("Auto Scroll"));
  FAutoScroll->setObjectName(QStringLiteral("AutoScrollAction"));
  FAutoScroll->setCheckable(true);
  // Starts from the current AutoScroll setting. setChecked does not emit triggered, so
  // SetAutoScrollSetting is not run here.
  FAutoScroll->setChecked(AutoScroll);
  FAutoScroll->setToolTip(QStringLiteral("Disable Active Scrolling"));
  QObject::connect(FAutoScroll, &QAction::triggered, w, [this](bool on) { SetAutoScrollSetting(on); });

  copy->setObjectName(QStringLiteral("CopyAction"));
  paste->setObjectName(QStringLiteral("PasteAction"));
  print->setObjectName(QStringLiteral("PrintAction"));
  // The toolbar shows the same QAction objects, so checked and enabled states are shared with the
  // menus.
  for (QAction* a : {paste, copy, FAutoScroll, print}) FTools->addAction(a);
  QAction* help = FTools->addAction(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("HelpAction"));
  QObject::connect(help, &QAction::triggered, w, [w] { THelpWindow::ShowTopic(w, 31); });
  // Paste is offered when the clipboard holds text.
  QObject::connect(output, &QMenu::aboutToShow, w, [paste] { paste->setEnabled(!QApplication::clipboard()->text().isEmpty()); });
}

// Null when the form has no host; the handlers that need a user interface then do nothing.
TUserInterface* TTableForm::UI() const { return FMenus->Host() ? &FMenus->Host()->OutputUI() : nullptr; }

// A title set on a form listed in Pdeadoutputlist switches the menus to offline mode and removes
// auto-scroll from the window.
void TTableForm::SetTitle(const std::string& title) {
  TTableOutput::SetTitle(title);
  FWindow->setWindowTitle(ToQ(Caption));
  if (Pdeadoutputlist) {
    FMenus->ShowOffline();
    // Offline windows have no auto-scroll.
    GoOffline();
    FAutoScroll->setVisible(false);
  }
}

// The layout flag is ORed in, so a later append-only change cannot cancel a pending column
// rebuild. The auto timer is started only when AutoScrolling is already set.
void TTableForm::Changed(bool layout) {
  FLayoutDirty = FLayoutDirty || layout;
  if (FRepaint) FRepaint->MarkDirty();
  if (AutoScrolling && FAutoTimer && !FAutoTimer->isActive()) FAutoTimer->start();
}

// Whole rows only, never fewer than 1. Example: a 300-pixel viewport with 20-pixel rows gives 15,
// and a 310-pixel viewport still gives 15.
std::int32_t TTableForm::VisibleRows() const {
  const int rowHeight = std::max(1, FGrid->verticalHeader()->defaultSectionSize());
  return std::max(1, FGrid->viewport()->height() / rowHeight);
}

// Stopping the timer drops a pending timeout, so a direct call is not followed by a second,
// redundant repaint. The flag is cleared before Refresh uses it.
void TTableForm::Repaint() {
  FRepaint->Timer().stop();
  const bool layout = FLayoutDirty;
  FLayoutDirty = false;
  FModel->Refresh(layout);
  SyncView();
}

// Pushes the row window into both scroll bars. FScroll spans positions 1..MaxPosition with one
// screenful as its page step and appears only when more rows exist than fit. The hidden grid bar
// is set to TopRow - 1, which puts the window's top row at the top of the view.
void TTableForm::SyncView() {
  FSyncing = true;
  const TTableRowWindow& rows = Grid.Rows;
  const std::int32_t visible = VisibleRows();
  FScroll->setRange(1, rows.MaxPosition());
  FScroll->setPageStep(visible);
  FScroll->setValue(rows.TopPosition());
  FScroll->setVisible(rows.Highest > visible);
  FGrid->verticalScrollBar()->setValue(rows.TopRow - 1);
  FSyncing = false;
}

// Refresh(moved) makes a moved window reset the model instead of appending to it.
void TTableForm::ScrollTo(std::int32_t position, bool byUser) {
  if (byUser) UserScrolled();
  const bool moved = Grid.Rows.ScrollTo(position);
  FModel->Refresh(moved);
  SyncView();
}

// Has no effect when auto-scroll is idle. Otherwise the setting itself is switched off, so the
// next plotted rows do not pull the view back down.
void TTableForm::UserScrolled() {
  // The user takes the rows over from auto-scroll.
  if (!FAutoTimer->isActive() && !AutoScrolling) return;
  FAutoTimer->stop();
  AutoScrolling = false;
  SetAutoScrollSetting(false);
}

// Turning the setting on only records it and updates the action. The timer starts later, in
// Changed, once AutoScrolling is set.
void TTableForm::SetAutoScrollSetting(bool on) {
  AutoScroll = on;
  if (!on) {
    AutoScrolling = false;
    FAutoTimer->stop();
  }
  FAutoScroll->setChecked(on);
  FAutoScroll->setToolTip(on ? QStringLiteral("Disable Active Scrolling") : QStringLiteral("Enable Active Scrolling"));
}

// First brings the model up to the table, possibly resetting it. Then the row window may step
// toward the newest rows; after a step WindowStart differs from FStart, so the second Refresh
// resets the model.
void TTableForm::AutoScrollTick() {
  if (!AutoScrolling) {
    FAutoTimer->stop();
    return;
  }
  FModel->Refresh(FLayoutDirty);
  FLayoutDirty = false;
  if (Grid.Rows.AutoScrollTick(VisibleRows())) FModel->Refresh(false);
  SyncView();
}

// The last step runs before TTableOutput::RunFinished and the timer stop, so rows plotted at the
// very end are still brought on screen.
void TTableForm::RunFinished() {
  // One last step so that the newest rows are on screen, then auto-scroll rests.
  if (AutoScrolling) {
    AutoScrollTick();
  }
  TTableOutput::RunFinished();
  FAutoTimer->stop();
}

// Wheel events always move the row window and are always swallowed, so the grid never scrolls
// inside the window. A standard notch of 120 gives 3 rows: TopPosition 10 scrolled forward becomes
// 7. The result never goes below 1, and deltas under 40 move nothing.
bool TTableForm::GridEvent(QEvent* event) {
  TTableRowWindow& rows = Grid.Rows;
  const std::int32_t visible = VisibleRows();
  if (event->type() == QEvent::Wheel) {
    const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 40;
    if (steps != 0) ScrollTo(std::max(1, rows.TopPosition() - steps), true);
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Both values are model rows, 0-based within the window: current is the cursor's row, and top is
  // the window's top row.
  const int current = FGrid->currentIndex().row();
  const int top = rows.TopRow - 1;
  // Paging moves the window itself, so the model is reset and the cursor lands on the new top row
  // in the same column; with no current cell, column -1 becomes 0.
  auto page = [&](bool down) {
    UserScrolled();
    down ? rows.MoveDataDown(visible) : rows.MoveDataUp(visible);
    FModel->Refresh(true);
    SyncView();
    const int column = std::max(0, FGrid->currentIndex().column());
    FGrid->setCurrentIndex(FModel->index(rows.TopRow - 1, column));
    return true;
  };
  switch (key->key()) {
  case Qt::Key_PageDown: return page(true);
  case Qt::Key_PageUp: return page(false);
  // Only the last visible row pages down. Example: top 0 with 15 visible rows pages from row 14,
  // and rows 0..13 are left to the grid's own arrow handling.
  case Qt::Key_Down:
    if (current >= top + visible - 1) return page(true);
    return false;
  // Paging up from the top row happens only when earlier rows exist; at position 1 the key goes to
  // the grid.
  case Qt::Key_Up:
    if (current <= top && rows.TopPosition() > 1) return page(false);
    return false;
  default: return false;
  }
}

// Right-clicking outside a cell gives no menu. After a hide or a delete, the model's columns are
// rebuilt at once rather than on the timer, so its FColumns no longer name the old column.
void TTableForm::GridMenu(const QPoint& at) {
  const QModelIndex index = FGrid->indexAt(at);
  std::int32_t set = 0;
  bool isX = true;
  if (!FModel->ColumnOf(index.column(), set, isX)) return;
  TVORKGridDataSet* dataSet = Grid.DataSet(set);
  if (!dataSet) return;
  QMenu menu(FWindow.get());
  QAction* hide = menu.addAction(QStringLiteral("Hide Column"));
  // Data sets of the output's channels stay where they are.
  QAction* remove = dataSet->IsOutputDataSet ? nullptr : menu.addAction(QStringLiteral("Delete Data Set"));
  QAction* chosen = menu.exec(FGrid->viewport()->mapToGlobal(at));
  if (!chosen) return;
  if (chosen == hide) {
    (isX ? dataSet->ShowX : dataSet->ShowY) = false;
    Grid.RebuildColumns();
  } else if (chosen == remove) {
    if (!FMenus->Ask("VORK Table warning", "You are about to delete " + dataSet->Name + ".\r" + "Do you really want to do this?"))
      return;
    Grid.RemoveDataSet(dataSet);
  }
  Changed(true);
  Repaint();
}

// Repaints after show, when VisibleRows can read the viewport's shown height.
void TTableForm::ShowOutput() {
  TTableOutput::ShowOutput();
  FWindow->show();
  FWindow->raise();
  Repaint();
}

bool TTableForm::IsShowing() const { return FWindow->isVisible(); }

void TTableForm::HideOutput() {
  TTableOutput::HideOutput();
  FWindow->hide();
}

void TTableForm::BringToFront() {
  FWindow->raise();
  FWindow->activateWindow();
}

// The copy shares the host. SetAutoScrollSetting also sets the copy's action check mark and
// tooltip, which copying the data alone would not.
std::unique_ptr<TOutputForm> TTableForm::CopyForOutput() {
  auto copy = std::make_unique<TTableForm>(FMenus->Host());
  copy->CopyFrom(*this);
  copy->SetAutoScrollSetting(AutoScroll);
  return copy;
}

// --- items ---------------------------------------------------------------------------------

void TTableForm::SaveDelimitedClick(bool comma) {
  // The separator is "," or a tab. A cancelled file dialog does nothing, and only EFilerError is
  // turned into a message.
  std::string path;
  if (!FMenus->AskFileName(comma ? "Comma Text Files (*.txt) | *.txt" : "Tab Text Files (*.txt) | *.txt", ".txt", path))
    return;
  try {
    SaveDelimited(path, comma ? "," : "\t");
  } catch (const EFilerError& e) {
    FMenus->Say(std::string("Error writing to file: ") + e.what());
  }
}

// Copying goes through the copy dialog's presenter. A table with no data sets, a cancelled dialog,
// or an empty choice leaves the clipboard untouched, and a CopyText failure shows its message
// instead.
void TTableForm::CopyClick() {
  TUserInterface* ui = UI();
  if (!ui) return;
  if (Grid.DataSetCount() == 0) {
    ui->Message(kMsgNothingToCopy);
    return;
  }
  TCopyDataPresenter presenter;
  if (!presenter.Open(CopyEntries(), *ui)) return;
  TCopyDataForm form(presenter, *ui, FWindow.get());
  if (form.exec() != QDialog::Accepted || presenter.ToCopy.empty()) return;
  std::string text;
  std::string message;
  if (!CopyText(presenter.ToCopy, presenter.Choice, text, message)) {
    ui->Message(message);
    return;
  }
  QApplication::clipboard()->setText(ToQ(text));
}

// Any running output on the host blocks pasting, not only this table.
void TTableForm::PasteClick() {
  if (FMenus->Host() && FMenus->Host()->OutputsRunning()) {
    FMenus->Say("Cannot paste while running");
    return;
  }
  FMenus->ImportClipboardClick();
}

void TTableForm::ClearClick() {
  if (!FMenus->Ask(kTitleWarning, "Warning, you will lose all your data if you press yes!\r\nDo you wish to continue?"))
    return;
  ClearAll();
  Repaint();
}

// The presenter edits this table directly. The grid's row height is recomputed with the
// constructor's +6 rule so VisibleRows stays true to the new font, and the host is told in case
// the title changed.
void TTableForm::LabelsClick() {
  TUserInterface* ui = UI();
  if (!ui) return;
  TTableLabelsPresenter presenter(*this);
  TTableLabelsForm form(presenter, *ui, FGrid->font(), FWindow.get());
  if (form.exec() != QDialog::Accepted) return;
  FGrid->setFont(form.TableFont());
  FGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(form.TableFont()).height() + 6);
  if (FMenus->Host()) FMenus->Host()->TitleChanged(*this);
  Changed(true);
  Repaint();
}

// ChoosePrinter, when set, replaces the print dialog, as its declaration notes.
void TTableForm::PrintClick() {
  TUserInterface* ui = UI();
  if (!ui) return;
  TPrintTablePresenter presenter(*this);
  if (!presenter.Open(*ui)) return;
  TPrintTableForm form(presenter, *ui, FWindow.get());
  if (form.exec() != QDialog::Accepted) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(ToQ("VORK: " + Title));
  const bool chosen = ChoosePrinter ? ChoosePrinter(printer, FWindow.get())
                                    : QPrintDialog(&printer, FWindow.get()).exec() == QDialog::Accepted;
  if (chosen) PrintTo(printer);
}

void TTableForm::PrintTo(QPrinter& printer) {
  // The job covers the largest row count among the data sets. The painter must begin on the
  // printer before anything is drawn.
  TTablePrintJob job(Grid, Grid.LargestRowCount());
  QPainter painter;
  if (!painter.begin(&printer)) {
    FMenus->Say("Error printing");
    return;
  }
  QFont font = FGrid->font();
  font.setPointSize(12);
  QFont titleFont = font;
  titleFont.setPointSize(16);
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer);
  // Printed rows are 1.2 line heights, at least 1 device pixel. inch is printer dots per inch and
  // sets the margins and padding below.
  const int rowHeight = std::max(1, metrics.height() * 6 / 5);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const std::int32_t perPage = TTablePrintJob::RowsPerPage(page.height(), rowHeight);
  const int inch = printer.resolution();

  // Column widths: the grid's for shown columns, else the wider of the header and of the
  // largest value's text.
  const double scale = static_cast<double>(printer.resolution()) / std::max(1, FGrid->logicalDpiX());
  // scale turns screen pixels into printer dots: a 96 dpi grid on a 1200 dpi printer gives 12.5,
  // so an 80-pixel column prints 1000 dots wide. Grid column numbers are 1-based, so 0 becomes -1,
  // meaning no grid width. Each width gets inch/8 of padding, matching the inch/16 inset per side
  // used when cells are drawn.
  std::vector<int> widths;
  for (const TPrintColumn& column : job.Columns()) {
    const TVORKGridDataSet* set = Grid.DataSet(column.DataSet);
    const int gridColumn = set ? (column.IsX ? set->AColumnNumberX : set->AColumnNumberY) - 1 : -1;
    int width = 0;
    if (gridColumn >= 0) {
      width = static_cast<int>(FGrid->columnWidth(gridColumn) * scale);
    } else if (const TTableData* data = set ? set->DataIfAny() : nullptr) {
      std::int32_t largest = 0;
      for (std::int32_t r = 1; r < data->DataCount(); ++r)
        if (std::fabs(column.IsX ? data->X(r) : data->Y(r)) > std::fabs(column.IsX ? data->X(largest) : data->Y(largest)))
          largest = r;
      width = metrics.horizontalAdvance(ToQ(job.CellText(column, largest)));
    }
    widths.push_back(std::max(width, metrics.horizontalAdvance(ToQ(job.Header(column)))) + inch / 8);
  }

  // Every page but the first starts with newPage, so no blank leading page is printed.
  bool first = true;
  // Draws one page and returns false once the job has no more pages. The layout is a title band
  // five rows high, then the header row with a rule under it, then the data rows in a box, then
  // the page number two rows above the bottom.
  auto printPage = [&]() -> bool {
    std::int32_t from = 0;
    std::int32_t end = 0;
    if (!job.NextPage(perPage, from, end)) return false;
    if (!first) printer.newPage();
    first = false;
    painter.setFont(titleFont);
    painter.drawText(QRect(0, 0, page.width(), 5 * rowHeight), Qt::AlignCenter, ToQ(Title));
    painter.setFont(font);
    const int top = 5 * rowHeight;
    int x = inch;
    for (std::size_t c = 0; c < job.Columns().size(); ++c) {
      painter.drawText(QRect(x, top, widths[c], rowHeight), Qt::AlignCenter, ToQ(job.Header(job.Columns()[c])));
      x += widths[c];
    }
    // The rule and box stop half an inch inside the page's right edge, even when the columns run
    // past it.
    const int right = std::min(x, page.width() - inch / 2);
    painter.drawLine(inch, top + rowHeight, right, top + rowHeight);
    int y = top + rowHeight;
    // Rows are checked one by one: Cancel, or a Clear Plot of the run, ends the page there.
    for (std::int32_t row = from; row < end && job.RowAvailable(row); ++row) {
      x = inch;
      for (std::size_t c = 0; c < job.Columns().size(); ++c) {
        painter.drawText(QRect(x + inch / 16, y, widths[c] - inch / 8, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         ToQ(job.CellText(job.Columns()[c], row)));
        x += widths[c];
      }
      y += rowHeight;
    }
    painter.drawRect(QRect(inch, top, right - inch, y - top));
    painter.drawText(QRect(0, page.height() - 2 * rowHeight, page.width(), rowHeight), Qt::AlignCenter,
                     QStringLiteral("Page ") + QString::number(job.Page()));
    return true;
  };
  // The lambda holds references to the painter, job and locals of this function. The status
  // dialog's modal exec runs all pages before returning, and only then is the painter ended.
  TPrintStatusForm status(Title, job, printPage, FWindow.get());
  status.exec();
  painter.end();
}

} // namespace vork::gui
