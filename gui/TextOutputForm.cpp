#include "TextOutputForm.h"

#include "QtText.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace vork::gui {

TRepaintTimer::TRepaintTimer(QWidget* owner) : FTimer(new QTimer(owner)) {
  FTimer->setSingleShot(true);
  FTimer->setInterval(kPeriodMs);
}

void TRepaintTimer::MarkDirty() {
  if (!FTimer->isActive()) FTimer->start();
}

namespace {
std::unique_ptr<QWidget> MakeWindow(const char* objectName) {
  auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
  window->setObjectName(QString::fromLatin1(objectName));
  window->resize(360, 260);
  new QVBoxLayout(window.get());
  window->layout()->setContentsMargins(2, 2, 2, 2);
  return window;
}
} // namespace

// --- text ----------------------------------------------------------------------------------

TTextOutputForm::TTextOutputForm() : FWindow(MakeWindow("TextForm")) {
  FText = new QPlainTextEdit(FWindow.get());
  FText->setObjectName(QStringLiteral("TextMemo"));
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FWindow->layout()->addWidget(FText);
  FRepaint = std::make_unique<TRepaintTimer>(FWindow.get());
  QObject::connect(&FRepaint->Timer(), &QTimer::timeout, FWindow.get(), [this] { Repaint(); });
}

TTextOutputForm::~TTextOutputForm() = default;

void TTextOutputForm::SetTitle(const std::string& title) {
  TTextOutput::SetTitle(title);
  FWindow->setWindowTitle(ToQ(Caption));
}

void TTextOutputForm::Changed(bool cleared) {
  FCleared = FCleared || cleared;
  FRepaint->MarkDirty();
}

void TTextOutputForm::ClearForRun() {
  TTextOutput::ClearForRun();
  Changed(true);
}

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
  if (FShown == Lines.size()) return;
  QString added;
  for (std::size_t i = FShown; i < Lines.size(); ++i) {
    if (i > FShown) added += QLatin1Char('\n');
    added += ToQ(Lines[i]);
  }
  FShown = Lines.size();
  FText->appendPlainText(added);
  FText->verticalScrollBar()->setValue(FText->verticalScrollBar()->maximum());
}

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

// --- big number ----------------------------------------------------------------------------

TBigNumForm::TBigNumForm() : FWindow(MakeWindow("BigNumForm")) {
  FNumber = new QLabel(FWindow.get());
  FNumber->setObjectName(QStringLiteral("BigNumLabel"));
  FNumber->setAlignment(Qt::AlignCenter);
  QFont font = FNumber->font();
  font.setPointSize(36);
  font.setBold(true);
  FNumber->setFont(font);
  FWindow->layout()->addWidget(FNumber);
  FWindow->resize(320, 140);
  FRepaint = std::make_unique<TRepaintTimer>(FWindow.get());
  QObject::connect(&FRepaint->Timer(), &QTimer::timeout, FWindow.get(), [this] { Repaint(); });
}

TBigNumForm::~TBigNumForm() = default;

void TBigNumForm::SetTitle(const std::string& title) {
  TBigNumOutput::SetTitle(title);
  FWindow->setWindowTitle(ToQ(Caption));
}

void TBigNumForm::ClearForRun() {
  TBigNumOutput::ClearForRun();
  FRepaint->MarkDirty();
}

void TBigNumForm::PlotValue(TPlotScript& script) {
  TBigNumOutput::PlotValue(script);
  FRepaint->MarkDirty();
}

void TBigNumForm::ClearOutput() {
  TBigNumOutput::ClearOutput();
  FRepaint->MarkDirty();
}

void TBigNumForm::Repaint() {
  FRepaint->Timer().stop();
  const QString text = ToQ(Label);
  if (FNumber->text() != text) FNumber->setText(text);
}

void TBigNumForm::ShowOutput() {
  TBigNumOutput::ShowOutput();
  Repaint();
  FWindow->show();
  FWindow->raise();
}

bool TBigNumForm::IsShowing() const { return FWindow->isVisible(); }

void TBigNumForm::HideOutput() {
  TBigNumOutput::HideOutput();
  FWindow->hide();
}

std::unique_ptr<TOutputForm> MakeDesktopOutputForm(TExpAttType kind) {
  if (kind == eatTEXT) return std::make_unique<TTextOutputForm>();
  if (kind == eatBIGNUM) return std::make_unique<TBigNumForm>();
  return MakeHeadlessOutputForm(kind);
}

} // namespace vork::gui
