#pragma once
// The menu bar every output window shares: "&Title", "&Save", "Save As", "&OffLine",
// "&Number Format", "&Import" and the help item, with what they do; the windows add their
// own items to the menus it makes.

#include <QObject>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vork {
class TOutputForm;
class TTransferData;
class TUserInterface;
} // namespace vork

namespace vork::gui {

class TOutputWindowHost;

class TOutputWindowMenus : public QObject {
  Q_OBJECT
public:
  // helpCaption: "&Output Help" or "&BigNum Help"; helpTopic: the manual's page for the window.
  TOutputWindowMenus(QWidget* window, TOutputForm& form, TOutputWindowHost* host, const char* helpCaption,
                     int helpTopic = 17);

  QMenuBar* Bar() const { return FBar; }
  QMenu* OutputMenu() const { return FOutput; }
  QMenu* EditMenu() const { return FEdit; }
  QMenu* ImportMenu() const { return FImport; }
  TOutputWindowHost* Host() const { return FHost; }
  // The user the window speaks to: the main window's, or none (then nothing is said).
  void Say(const std::string& text) const;
  bool Ask(const std::string& title, const std::string& text) const;

  // Imports series (the clipboard's series form); unset hides "&Import".
  std::function<void(const TTransferData&)> Import;

  void TitleClick();
  void SaveClick(bool as);
  void OffLineClick();
  void NumberFormatClick();
  void ImportClipboardClick();
  // A save dialog of the main window for a file of the window: false when cancelled or
  // the name lacks the extension ("Invalid Extention" said then).
  bool AskFileName(const std::string& filter, const std::string& extension, std::string& path) const;
  // Offline windows take the inactive caption colour.
  void ShowOffline();

private:
  void AboutToShow();

  QWidget* FWindow;
  TOutputForm* FForm;
  TOutputWindowHost* FHost;
  QMenuBar* FBar;
  QMenu* FOutput;
  QMenu* FEdit;
  QMenu* FImport;
  QAction* FOffLine;
};

} // namespace vork::gui
