/*
 * Desktop windows for the text and big-number outputs, plus helpers shared with other output
 * windows. Each plot or clear first goes to the headless base class, which updates Lines or Label,
 * and then marks a TRepaintTimer. When that timer fires, Repaint brings the widget up to date.
 * Fonts chosen by the user are written into the output's Control properties and read back by
 * ApplyFont after loading. MakeDesktopOutputForm picks the window for an output kind.
 */
#include "TextOutputForm.h"

#include "GraphForm.h"

#include "TableForm.h"

#include "OutputWindowHost.h"
#include "OutputWindowMenus.h"
#include "QtText.h"
#include "base/Errors.h"
#include "base/UserInterface.h"
#include "outputs/OutputSave.h"
#include "transfer/TransferData.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

namespace vork::gui {

// Single-shot with a kPeriodMs interval. The QTimer is parented to the owner widget, so Qt deletes
// it with the window.
TRepaintTimer::TRepaintTimer(QWidget* owner) : FTimer(new QTimer(owner)) {
  FTimer->setSingleShot(true);
  FTimer->setInterval(kPeriodMs);
}

// A running timer is not restarted, so a steady stream of changes still repaints once per period
// rather than being put off indefinitely.
void TRepaintTimer::MarkDirty() {
  if (!FTimer->isActive()) FTimer->start();
}

namespace {

// A top-level window with no Qt parent, for a unique_ptr to own. The vertical layout is created
// here, so callers add widgets through window->layout().
std::unique_ptr<QWidget> MakeWindow(const char* objectName) {
  auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
  window->setObjectName(QString::fromLatin1(objectName));
  window->resize(360, 260);
  new QVBoxLayout(window.get());
  window->layout()->setContentsMargins(2, 2, 2, 2);
  return window;
}

// The font travels in the control's component as {"Name", "Size", "Bold", "Italic"}.
void StoreFont(TComponentProps& control, const QFont& font) {
  // A fresh object replaces the whole Font entry. pointSizeF is -1 for a font sized in pixels, so
  // 10 is stored in that case.
  TComponentProps props;
  props.SetString("Name", FromQ(font.family()));
  props.SetNumber("Size", font.pointSizeF() > 0 ? font.pointSizeF() : 10);
  props.SetBool("Bold", font.bold());
  props.SetBool("Italic", font.italic());
  control.SetObject("Font", props);
}

// A control without a Font entry returns the given default unchanged. A stored size outside
// 1..400, such as 0, keeps the default size, while Bold and Italic always come from the stored
// entry.
QFont FontOf(const TComponentProps& control, QFont font) {
  if (!control.Has("Font")) return font;
  const TComponentProps props = control.GetObject("Font");
  if (props.Has("Name")) font.setFamily(ToQ(props.GetString("Name")));
  const double size = props.GetNumber("Size", font.pointSizeF());
  if (size >= 1 && size <= 400) font.setPointSizeF(size);
  font.setBold(props.GetBool("Bold"));
  font.setItalic(props.GetBool("Italic"));
  return font;
}

} // namespace

// Returns the number of pages, or 0 if the painter cannot start. Lines are 1.4 font heights apart,
// and each page repeats the caption in its first band. Text starts four bands down, with baselines
// at (4 + row) × lineHeight + ascent. Example: 130 lines at 60 per page print 3 pages; no lines
// prints one page holding only the caption.
int PrintTextLines(QPrinter& printer, const QString& caption, const std::vector<std::string>& lines, const QFont& font) {
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  QFont printed(font);
  painter.setFont(printed);
  const QFontMetricsF metrics(painter.font(), &printer);
  const double lineHeight = 1.4 * metrics.height();
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const std::int32_t perPage = PrintLinesPerPage(page.height(), lineHeight);
  int pages = 1;
  std::size_t next = 0;
  for (;;) {
    painter.drawText(QRectF(0, 0, page.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, caption);
    for (std::int32_t row = 0; row < perPage && next < lines.size(); ++row, ++next)
      painter.drawText(QPointF(0, (4 + row) * lineHeight + metrics.ascent()), ToQ(lines[next]));
    // New pages are only added when lines remain, so the last page is never followed by a blank
    // one.
    if (next >= lines.size()) break;
    printer.newPage();
    ++pages;
  }
  painter.end();
  return pages;
}

// --- text ----------------------------------------------------------------------------------

TTextOutputForm::TTextOutputForm(TOutputWindowHost* host) : FWindow(MakeWindow("TextForm")) {
  FText = new QPlainTextEdit(FWindow.get());
  FText->setObjectName(QStringLiteral("TextMemo"));
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FWindow->layout()->addWidget(FText);
  FMenus = new TOutputWindowMenus(FWindow.get(), *this, host, "&Output Help");
  // Imported data replaces the lines, so the memo is redrawn from scratch rather than appended to.
  FMenus->Import = [this](const TTransferData& data) {
    ImportTransferData(data);
    Changed(true);
  };
  QMenu* output = FMenus->OutputMenu();
  QObject::connect(output->addAction(QStringLiteral("Save As &Text")), &QAction::triggered, FWindow.get(),
                   [this] { SaveAsTextClick(); });
  QObject::connect(output->addAction(QStringLiteral("Print")), &QAction::triggered, FWindow.get(), [this] { PrintClick(); });
  QMenu* edit = FMenus->EditMenu();
  QObject::connect(edit->addAction(QStringLiteral("&Copy")), &QAction::triggered, FWindow.get(), [this] { CopyClick(); });
  QObject::connect(edit->addAction(QStringLiteral("Clear")), &QAction::triggered, FWindow.get(), [this] { ClearClick(); });
  QObject::connect(edit->addAction(QStringLiteral("&Font")), &QAction::triggered, FWindow.get(), [this] { FontClick(); });
  FRepaint = std::make_unique<TRepaintTimer>(FWindow.get());
  QObject::connect(&FRepaint->Timer(), &QTimer::timeout, FWindow.get(), [this] { Repaint(); });
}

TTextOutputForm::~TTextOutputForm() = default;

void TTextOutputForm::SetTitle(const std::string& title) {
  TTextOutput::SetTitle(title);
  FWindow->setWindowTitle(ToQ(Caption));
  if (Pdeadoutputlist) FMenus->ShowOffline();
}

// The cleared flag is ORed in, so an append after a clear in the same repaint period still redraws
// everything.
void TTextOutputForm::Changed(bool cleared) {
  FCleared = FCleared || cleared;
  FRepaint->MarkDirty();
}

// The stored font is applied over the application font.
void TTextOutputForm::ApplyFont() { FText->setFont(FontOf(Control, QApplication::font())); }

// Reading the experiment sets Control, so the font is applied only after the base read.
void TTextOutputForm::ReadFromExperiment(TReadFile& reader) {
  TTextOutput::ReadFromExperiment(reader);
  ApplyFont();
}

// Loaded lines replace what the memo shows, hence Changed(true).
void TTextOutputForm::ReadFromOutputFile(TReadFile& reader) {
  TTextOutput::ReadFromOutputFile(reader);
  ApplyFont();
  Changed(true);
}

void TTextOutputForm::ClearForRun() {
  TTextOutput::ClearForRun();
  Changed(true);
}

// Plots only add lines, so Changed(false) lets Repaint append instead of redrawing.
void TTextOutputForm::PlotValue(TPlotScript& script) {
  TTextOutput::PlotValue(script);
  Changed(false);
}

void TTextOutputForm::PlotArray(TPlotScript& script, TVariableData& y) {
  TTextOutput::PlotArray(script, y);
  Changed(false);
}

void TTextOutputForm::PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) {
  TTextOutput::PlotArrayLogged(script, y, lines);
  Changed(false);
}

void TTextOutputForm::ClearOutput() {
  TTextOutput::ClearOutput();
  Changed(true);
}

void TTextOutputForm::Repaint() {
  FRepaint->Timer().stop();
  // A cleared or replaced model is drawn anew; otherwise only the new lines are added.
  if (FCleared || Lines.size() < FShown) {
    FText->clear();
    FShown = 0;
    FCleared = false;
  }
  // Nothing new: returns before the scroll, leaving the user's scroll position alone.
  if (FShown == Lines.size()) return;
  QString added;
  for (std::size_t i = FShown; i < Lines.size(); ++i) {
    if (i > FShown) added += QLatin1Char('\n');
    added += ToQ(Lines[i]);
  }
  FShown = Lines.size();
  FText->appendPlainText(added);
  // After an append the memo scrolls to its end, so the newest line is in view.
  FText->verticalScrollBar()->setValue(FText->verticalScrollBar()->maximum());
}

// The memo is filled before the window appears.
void TTextOutputForm::ShowOutput() {
  TTextOutput::ShowOutput();
  Repaint();
  FWindow->show();
  FWindow->raise();
}

bool TTextOutputForm::IsShowing() const { return FWindow->isVisible(); }

void TTextOutputForm::HideOutput() {
  TTextOutput::HideOutput();
  FWindow->hide();
}

void TTextOutputForm::BringToFront() {
  FWindow->raise();
  FWindow->activateWindow();
}

void TTextOutputForm::SaveAsTextClick() {
  std::string path;
  if (!FMenus->AskFileName("Output (*.txt) | *.txt", ".txt", path)) return;
  try {
    // Written beside the file and put in its place when complete: an existing longer file
    // never keeps its old tail.
    SaveTextFile(path, DataText());
  } catch (const EFilerError& e) {
    FMenus->Say(std::string("Error writing to file: ") + e.what());
  }
}

// Prints from Lines, not from the memo, in the memo's current font.
void TTextOutputForm::PrintClick() {
  QPrinter printer;
  QPrintDialog dialog(&printer, FWindow.get());
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTextLines(printer, ToQ(Caption), Lines, FText->font());
}

// Nothing is cleared unless the user confirms.
void TTextOutputForm::ClearClick() {
  if (!FMenus->Ask(kTitleWarning, "Warning, you will lose all your data if you press yes!\r\nDo you wish to continue?"))
    return;
  TTextOutput::ClearOutput();
  Changed(true);
}

// Runs Repaint first, so lines still waiting on the timer are copied too.
void TTextOutputForm::CopyClick() {
  Repaint();
  QApplication::clipboard()->setText(FText->toPlainText());
}

// The font is kept in Control, where later ApplyFont calls, such as the one after
// ReadFromExperiment, read it back.
void TTextOutputForm::FontClick() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FText->font(), FWindow.get(), QStringLiteral("Font"));
  if (!ok) return;
  StoreFont(Control, font);
  ApplyFont();
}

// --- big number ----------------------------------------------------------------------------

TBigNumForm::TBigNumForm(TOutputWindowHost* host) : FWindow(MakeWindow("BigNumForm")) {
  // The status bar shows the logging state. The log item's caption is rebuilt each time its menu
  // opens, and the whole log submenu is enabled only while Poutput is non-null.
  FNumber = new QLabel(FWindow.get());
  FNumber->setObjectName(QStringLiteral("BigNumLabel"));
  FNumber->setAlignment(Qt::AlignCenter);
  ApplyFont();
  FWindow->layout()->addWidget(FNumber);
  FStatus = new QStatusBar(FWindow.get());
  FStatus->setObjectName(QStringLiteral("BigNumStatus"));
  FStatus->setSizeGripEnabled(false);
  FWindow->layout()->addWidget(FStatus);
  FWindow->resize(320, 160);
  FMenus = new TOutputWindowMenus(FWindow.get(), *this, host, "&BigNum Help", 30);
  QMenu* log = FMenus->OutputMenu()->addMenu(QStringLiteral("Log Data To File"));
  log->setObjectName(QStringLiteral("LogMenu"));
  QAction* toggle = log->addAction(QStringLiteral("Enable Logging"));
  QObject::connect(toggle, &QAction::triggered, FWindow.get(), [this] { ToggleLoggingClick(); });
  QObject::connect(log, &QMenu::aboutToShow, FWindow.get(), [this, toggle] {
    toggle->setText(QString::fromLatin1(LogEnabled ? "Disable" : "Enable") + QStringLiteral(" Logging"));
  });
  QObject::connect(FMenus->OutputMenu(), &QMenu::aboutToShow, FWindow.get(),
                   [this, log] { log->menuAction()->setEnabled(Poutput != nullptr); });
  QMenu* edit = FMenus->EditMenu();
  QObject::connect(edit->addAction(QStringLiteral("&Copy")), &QAction::triggered, FWindow.get(), [this] { CopyClick(); });
  QObject::connect(edit->addAction(QStringLiteral("Clear")), &QAction::triggered, FWindow.get(), [this] { ClearClick(); });
  QObject::connect(edit->addAction(QStringLiteral("&Font")), &QAction::triggered, FWindow.get(), [this] { FontClick(); });
  FRepaint = std::make_unique<TRepaintTimer>(FWindow.get());
  QObject::connect(&FRepaint->Timer(), &QTimer::timeout, FWindow.get(), [this] { Repaint(); });
}

TBigNumForm::~TBigNumForm() = default;

// The default is the application font at 36 pt bold. A stored font overrides it, including its
// bold and italic settings.
void TBigNumForm::ApplyFont() {
  QFont font = QApplication::font();
  font.setPointSize(36);
  font.setBold(true);
  FNumber->setFont(FontOf(Control, font));
}

void TBigNumForm::SetTitle(const std::string& title) {
  TBigNumOutput::SetTitle(title);
  FWindow->setWindowTitle(ToQ(Caption));
  if (Pdeadoutputlist) FMenus->ShowOffline();
}

// Clears any logging message left from an earlier experiment.
void TBigNumForm::ReadFromExperiment(TReadFile& reader) {
  TBigNumOutput::ReadFromExperiment(reader);
  ApplyFont();
  FStatus->clearMessage();
}

void TBigNumForm::ReadFromOutputFile(TReadFile& reader) {
  TBigNumOutput::ReadFromOutputFile(reader);
  ApplyFont();
  FRepaint->MarkDirty();
}

void TBigNumForm::ClearForRun() {
  TBigNumOutput::ClearForRun();
  FRepaint->MarkDirty();
}

// LogEnabled is read before the plot, so a change made by the base class during the plot shows up
// in the status bar.
void TBigNumForm::PlotValue(TPlotScript& script) {
  const bool logging = LogEnabled;
  TBigNumOutput::PlotValue(script);
  FRepaint->MarkDirty();
  // A failed log write turned logging off.
  if (logging != LogEnabled) ShowLogState();
}

void TBigNumForm::ClearOutput() {
  TBigNumOutput::ClearOutput();
  FRepaint->MarkDirty();
}

// The label text is set only when it differs, which avoids relayout on repeated values.
void TBigNumForm::Repaint() {
  FRepaint->Timer().stop();
  const QString text = ToQ(Label);
  if (FNumber->text() != text) FNumber->setText(text);
}

// Three states: no Poutput shows nothing; otherwise the message shows either the log file path or
// that logging is disabled.
void TBigNumForm::ShowLogState() {
  if (!Poutput) FStatus->clearMessage();
  else if (LogEnabled) FStatus->showMessage(QStringLiteral("Logging to file ") + PathToQ(LogFileName));
  else FStatus->showMessage(QStringLiteral("Logging disabled"));
}

void TBigNumForm::ShowOutput() {
  TBigNumOutput::ShowOutput();
  Repaint();
  ShowLogState();
  FWindow->show();
  FWindow->raise();
}

bool TBigNumForm::IsShowing() const { return FWindow->isVisible(); }

void TBigNumForm::HideOutput() {
  TBigNumOutput::HideOutput();
  FWindow->hide();
}

void TBigNumForm::BringToFront() {
  FWindow->raise();
  FWindow->activateWindow();
}

// An empty Label leaves the clipboard unchanged and tells the user instead.
void TBigNumForm::CopyClick() {
  if (Label.empty()) {
    FMenus->Say("No data to put in clipboard.");
    return;
  }
  QApplication::clipboard()->setText(ToQ(Label));
}

// Clears without confirmation and repaints at once instead of waiting for the timer.
void TBigNumForm::ClearClick() {
  TBigNumOutput::ClearOutput();
  Repaint();
}

void TBigNumForm::FontClick() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FNumber->font(), FWindow.get(), QStringLiteral("Font"));
  if (!ok) return;
  StoreFont(Control, font);
  ApplyFont();
}

// Disabling keeps LogFileName, so enabling again reuses it without asking. With no name, a missing
// host or a cancelled dialog leaves logging off and the status unchanged.
void TBigNumForm::ToggleLoggingClick() {
  if (LogEnabled) {
    LogEnabled = false;
  } else {
    // The log file's name is asked for when there is none yet.
    std::string path = LogFileName;
    if (path.empty() && (!FMenus->Host() || !FMenus->Host()->AskOutputSaveName("Text (*.txt) | *.txt", Title, path)))
      return;
    LogFileName = path;
    LogEnabled = true;
  }
  ShowLogState();
}

// Text, big-number, graph and table kinds get desktop windows; every other kind falls back to the
// headless form.
std::unique_ptr<TOutputForm> MakeDesktopOutputForm(TExpAttType kind, TOutputWindowHost* host) {
  if (kind == eatTEXT) return std::make_unique<TTextOutputForm>(host);
  if (kind == eatBIGNUM) return std::make_unique<TBigNumForm>(host);
  if (kind == eatGRAPH) return MakeGraphForm(host);
  if (kind == eatTABLE) return std::make_unique<TTableForm>(host);
  return MakeHeadlessOutputForm(kind);
}

} // namespace vork::gui
