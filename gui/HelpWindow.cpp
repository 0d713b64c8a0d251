/*
 * Shows the HTML manual in a QTextBrowser window and ties F1 and Help buttons in dialogs and views
 * to numbered topic pages. ShowPage reuses a help window already under the owner's top window, or
 * makes one. ManualFolder searches three folders for the contents page each time a page opens.
 * Open falls back to the contents page for a missing file, and to a plain notice when no manual is
 * found. BindHelp wires a button and a window-wide F1 shortcut, while BindHelpToView uses an event
 * filter so a focused view keeps F1.
 */
#include "HelpWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vork::gui {

// Qt::Window makes it a top-level window even with a parent, so ShowPage can find it as a child
// and it is deleted with its owner.
THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("VORK Help"));
  // An open help window must not keep the program alive after its main window closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  FBrowser = new QTextBrowser(this);
  FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
  // Relative links inside pages resolve from the manual folder.
  FBrowser->setSearchPaths({ManualFolder()});
  FBrowser->setOpenExternalLinks(true);
  auto* contents = new QPushButton(QStringLiteral("Contents"), this);
  contents->setObjectName(QStringLiteral("Contents"));
  auto* index = new QPushButton(QStringLiteral("Index"), this);
  index->setObjectName(QStringLiteral("Index"));
  auto* back = new QPushButton(QStringLiteral("Back"), this);
  back->setObjectName(QStringLiteral("Back"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("Close"));
  connect(contents, &QPushButton::clicked, this, [this] { Open(QString::fromLatin1(kHelpContentsPage)); });
  connect(index, &QPushButton::clicked, this, [this] { Open(QString::fromLatin1(kHelpIndexPage)); });
  connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
  // Back is enabled only while the browser has history to go back to.
  connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  back->setEnabled(false);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(FBrowser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = FBrowser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("VORK Help") : QStringLiteral("VORK Help - ") + title);
  });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {contents, index, back}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(FBrowser, 1);
  resize(640, 560);
}

QString THelpWindow::ManualFolder() {
  const QString contents = QString::fromLatin1(kHelpContentsPage);
  // Searched in order: beside the executable, the source manual, then the install folder; the
  // first folder holding the contents page wins.
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/vork/manual");
  for (const QString& folder : {beside, QStringLiteral(VORK_MANUAL_SOURCE_DIR), QStringLiteral(VORK_MANUAL_INSTALL_DIR)})
    if (QFileInfo::exists(QDir(folder).filePath(contents))) return QDir(folder).absolutePath();
  // Empty when no folder has it; Open then shows a notice.
  return QString();
}

QString THelpWindow::TopicPage(int topic) { return QStringLiteral("topic-%1.html").arg(topic); }

THelpWindow* THelpWindow::ShowPage(QWidget* owner, const QString& page) {
  QWidget* top = owner ? owner->window() : nullptr;
  THelpWindow* help = nullptr;
  // Takes the last direct help child of the owner's top window. With no owner, each call makes a
  // new parentless window.
  if (top)
    for (THelpWindow* child : top->findChildren<THelpWindow*>(Qt::FindDirectChildrenOnly)) help = child;
  if (!help) help = new THelpWindow(top);
  help->Open(page);
  help->show();
  help->raise();
  help->activateWindow();
  return help;
}

THelpWindow* THelpWindow::ShowTopic(QWidget* owner, int topic) { return ShowPage(owner, TopicPage(topic)); }

void THelpWindow::Open(const QString& page) {
  const QString folder = ManualFolder();
  QString file = QDir(folder).filePath(page);
  if (folder.isEmpty()) {
    FBrowser->setPlainText(QStringLiteral("The VORK manual is not installed."));
    return;
  }
  // A missing page, such as an unknown topic number, opens the contents page instead.
  if (!QFileInfo::exists(file)) file = QDir(folder).filePath(QString::fromLatin1(kHelpContentsPage));
  FBrowser->setSource(QUrl::fromLocalFile(file));
}

void BindHelp(QWidget* dialog, QAbstractButton* button, std::function<int()> topic) {
  // topic is called at each press, so the page can follow the dialog's state at that moment.
  auto show = [dialog, topic = std::move(topic)] { THelpWindow::ShowTopic(dialog, topic()); };
  if (button) {
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, dialog, show);
  }
  auto* f1 = new QShortcut(QKeySequence::HelpContents, dialog);
  // WindowShortcut lets F1 fire from any widget in the dialog's window.
  f1->setContext(Qt::WindowShortcut);
  QObject::connect(f1, &QShortcut::activated, dialog, show);
}

namespace {

// Takes F1 from the window's shortcut while the view has the focus: the shortcut override
// is accepted, so the key press comes to the view.
class TViewHelp : public QObject {
public:
  TViewHelp(QWidget* view, int topic) : QObject(view), FTopic(topic) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::HelpContents)) {
      // Accepting ShortcutOverride keeps the window shortcut from firing; the KeyPress that
      // follows then opens this view's topic.
      event->accept();
      if (type == QEvent::KeyPress) THelpWindow::ShowTopic(static_cast<QWidget*>(watched), FTopic);
      return true;
    }
    return false;
  }

private:
  int FTopic;
};

} // namespace

// The filter is parented to the view, so it is deleted along with it.
void BindHelpToView(QWidget* view, int topic) { view->installEventFilter(new TViewHelp(view, topic)); }

// Wraps a fixed topic in a function for the general BindHelp.
void BindHelp(QWidget* dialog, QAbstractButton* button, int topic) {
  BindHelp(dialog, button, [topic] { return topic; });
}

} // namespace vork::gui
