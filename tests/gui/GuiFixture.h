#pragma once
// A main window with a scripted user and its own settings file, for the GUI tests, and the
// ways a person reaches its commands: tool-bar buttons, menu items and shortcut keys.

#include "HelpWindow.h"
#include "ScriptedUI.h"
#include "VORKForm.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace vork::test {

// Waits (handling events) until pred holds; no fixed sleeps.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  return QTest::qWaitFor(pred, timeoutMs);
}

// A menu or button caption without its accelerator marks.
inline QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// The tool button of a tool-bar command (by the command's name) or a button of its own
// (by its object name), as the user sees it.
inline QToolButton* ToolButtonOf(QWidget* window, const QString& name) {
  if (auto* own = window->findChild<QToolButton*>(name)) return own;
  for (QToolBar* bar : window->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->objectName() == name) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
  return nullptr;
}

// Clicks a tool-bar button; false when it is not there for the user (hidden or disabled).
inline bool ClickToolButton(QWidget* window, const QString& name) {
  QToolButton* button = ToolButtonOf(window, name);
  if (!button || !button->isVisible() || !button->isEnabled()) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// Opens a menu of a menu bar with the mouse and returns it once it shows.
inline QMenu* OpenMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (Plain(a->text()) == title && a->menu()) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
      if (!WaitUntil([&] { return a->menu()->isVisible(); }, 5000)) return nullptr;
      return a->menu();
    }
  return nullptr;
}
inline QMenu* OpenMenu(QMainWindow* window, const QString& title) { return OpenMenu(window->menuBar(), title); }

// The item of an open menu as the user reads it.
inline QAction* MenuItem(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && Plain(a->text()) == text) return a;
  return nullptr;
}

// Chooses an item by the path of captions the user follows ("File", "Save As") with the
// mouse; false when an item on the way is missing, hidden or disabled. A command that
// opens a modal dialog runs it inside this call (answer it from WhenModal).
inline bool ChooseMenuItem(QMenuBar* bar, const QStringList& path) {
  QMenu* menu = OpenMenu(bar, path.front());
  if (!menu) return false;
  for (int i = 1; i < path.size(); ++i) {
    QAction* item = MenuItem(menu, path[i]);
    if (!item || !item->isVisible() || !item->isEnabled()) {
      menu->close();
      return false;
    }
    if (item->menu()) {
      QMenu* sub = item->menu();
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
      if (!WaitUntil([&] { return sub->isVisible(); }, 5000)) return false;
      menu = sub;
      continue;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
  }
  menu->close();
  return false;
}
inline bool ChooseMenuItem(QMainWindow* window, const QStringList& path) {
  return ChooseMenuItem(window->menuBar(), path);
}
// The same in a tool window that carries its own menu bar.
inline bool ChooseWindowMenuItem(QWidget* window, const QStringList& path) {
  auto* bar = window->findChild<QMenuBar*>();
  return bar && ChooseMenuItem(bar, path);
}

// The page the help window of owner's window shows ("" when none shows).
inline QString HelpPage(QWidget* owner) {
  auto* help = owner->window()->findChild<gui::THelpWindow*>();
  if (!help || !help->isVisible()) return QString();
  return help->Browser()->source().fileName();
}

// The text of a printed PDF as pdftotext (poppler-utils) reads it.
inline QString PdfText(const QString& pdf) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
  return QString::fromUtf8(text.readAllStandardOutput());
}

// Acts on the next modal dialog of type Dlg from inside its event loop (a timer looks for
// it), as the user would while it is open.
template <class Dlg>
void WhenModal(QObject* owner, std::function<void(Dlg*)> act) {
  auto* poll = new QTimer(owner);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, act] {
    if (auto* dialog = qobject_cast<Dlg*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
      // A dialog that refused what it was given would keep the test waiting forever.
      if (dialog->isVisible()) {
        ADD_FAILURE() << dialog->windowTitle().toStdString() << " still open";
        dialog->reject();
      }
    }
  });
  poll->start();
}

class TGuiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    gui::TVORKFormOptions options;
    options.SettingsFile = Dir.filePath("settings.ini");
    options.UI = &User;
    options.FileDialog = [this](bool save, const QString&, const QString& start) {
      (save ? SaveStarts : OpenStarts).append(start);
      if (FileAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected file dialog";
        return QString();
      }
      return FileAnswers.takeFirst();
    };
    Form = std::make_unique<gui::TVORKForm>(options);
    Form->Initialise();
    // Wide enough for every tool button to show (none in the tool bars' overflow menus).
    Form->resize(1600, 900);
    Form->show();
  }
  void TearDown() override {
    if (Form && Form->RunController().Busy()) Form->RunController().CloseDuringRun();
    Form.reset();
  }
  bool Shown(const std::string& text) const {
    for (const auto& t : User.Texts())
      if (t == text) return true;
    return false;
  }
  // Shortcut keys go to the active window.
  void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The main window counts as active while a just-closed dialog (its transient child)
    // still holds the focus, so wait until the application itself says so.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
    QTest::keyClick(Form.get(), key, modifiers);
  }

  QTemporaryDir Dir;
  TScriptedUI User;
  // What the file dialogs answer, in order ("" is Cancel), and where each would start.
  QStringList FileAnswers;
  QStringList SaveStarts;
  QStringList OpenStarts;
  std::unique_ptr<gui::TVORKForm> Form;
};

} // namespace vork::test
