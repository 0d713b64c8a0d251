#pragma once
// Cut, Copy and Paste of commands in the main window: the "&Edit" menu, the items of the
// experiment view's pop-up and the view's Ctrl+X, Ctrl+C and Ctrl+V. What they do is
// TClipboardCommands' (core); this only offers it and tells the window when the experiment
// changed.

#include <QObject>

class QKeyEvent;
class QMenu;

namespace vork {
class TClipboardCommands;
} // namespace vork

namespace vork::gui {

class TVORKForm;

class TClipboardMenu : public QObject {
  Q_OBJECT
public:
  // Fills `edit` (the menu bar's "&Edit"); its items follow the experiment view's selection.
  TClipboardMenu(TVORKForm& form, QMenu* edit);

  // The pop-up's items: "Paste" atop the "Insert..." submenu (pastes before the command),
  // "Cut" and "Copy" for a command, "Paste" for the blank line or a command (over it).
  void AddInsertPaste(QMenu* insert);
  void AddCutCopy(QMenu* menu);
  void AddPaste(QMenu* menu);
  // Ctrl+X, Ctrl+C or Ctrl+V on the experiment view (the caller has checked the run and the
  // pointer): true when the key was one of them.
  bool Key(QKeyEvent* event);

private:
  // Runs the command on the current experiment; "Modified" when it changed something.
  void Run(bool (TClipboardCommands::*command)());
  bool Can(bool (TClipboardCommands::*test)() const) const;

  TVORKForm* FForm;
};

} // namespace vork::gui
