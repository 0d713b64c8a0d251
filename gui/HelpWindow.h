#pragma once
// The help window: the HTML manual in a QTextBrowser, opened on a topic by the Help buttons,
// F1 and the Help menu. Each window that asks for help gets one help window of its own (a
// child window), so help stays usable while a modal dialog is open.

#include <QWidget>
#include <functional>

class QAbstractButton;
class QTextBrowser;

namespace vork::gui {

class THelpWindow : public QWidget {
  Q_OBJECT
public:
  explicit THelpWindow(QWidget* parent);

  // The folder of the manual: beside the installed program, else the source tree's
  // doc/manual (a build that is not installed), else the installed data folder. Empty when
  // none holds the contents page.
  static QString ManualFolder();
  // The page of a help topic ("topic-13.html").
  static QString TopicPage(int topic);
  // Shows the window that belongs to owner's window on topic; a topic without a page
  // shows the contents.
  static THelpWindow* ShowTopic(QWidget* owner, int topic);
  static THelpWindow* ShowPage(QWidget* owner, const QString& page);

  QTextBrowser* Browser() const { return FBrowser; }
  void Open(const QString& page);

private:
  QTextBrowser* FBrowser = nullptr;
};

// Connects a dialog's Help button (may be null) and F1 in the dialog to topic.
void BindHelp(QWidget* dialog, QAbstractButton* button, int topic);
// The same for a dialog that serves several topics: topic() is asked at each request.
void BindHelp(QWidget* dialog, QAbstractButton* button, std::function<int()> topic);

// F1 while view has the focus opens topic, before the window's own F1.
void BindHelpToView(QWidget* view, int topic);

inline constexpr const char* kHelpContentsPage = "index.html";
inline constexpr const char* kHelpIndexPage = "keywords.html";

} // namespace vork::gui
