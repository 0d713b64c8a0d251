/*
 * Wires the Edit menu's Cut, Copy and Paste, the pop-up's items and the view's control keys to
 * TClipboardCommands on the window's current experiment. Each check and each run builds a fresh
 * TClipboardCommands over that experiment. With no experiment, checks answer false and runs do
 * nothing. The Edit menu recomputes its enabled states each time it is about to show, while pop-up
 * items get theirs once, when they are added.
 */
#include "ClipboardMenu.h"

#include "VORKForm.h"
#include "clipboard/ClipboardCommands.h"
#include "experiment/Experiment.h"

#include <QKeyEvent>
#include <QMenu>

#include <exception>

namespace vork::gui {

namespace {

// The keys are the experiment view's (with its pointer rule): the menus only show them.
void ShowShortcut(QAction* action, const char* keys) {
  action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
  action->setShortcutContext(Qt::WidgetShortcut);
}

} // namespace

TClipboardMenu::TClipboardMenu(TVORKForm& form, QMenu* edit) : QObject(edit), FForm(&form) {
  edit->setObjectName("EditMenu");
  // The Edit menu's Paste uses KeyPaste, the same command as Ctrl+V in Key; the pop-up uses
  // InsertPaste or Paste instead.
  QAction* cut = edit->addAction("Cu&t", this, [this] { Run(&TClipboardCommands::Cut); });
  cut->setObjectName("EditCut");
  ShowShortcut(cut, "Ctrl+X");
  QAction* copy = edit->addAction("&Copy", this, [this] { Run(&TClipboardCommands::Copy); });
  copy->setObjectName("EditCopy");
  ShowShortcut(copy, "Ctrl+C");
  QAction* paste = edit->addAction("&Paste", this, [this] { Run(&TClipboardCommands::KeyPaste); });
  paste->setObjectName("EditPaste");
  ShowShortcut(paste, "Ctrl+V");
  // The states are computed on every opening of the menu, so they always match the view's current
  // selection.
  connect(edit, &QMenu::aboutToShow, this, [this, cut, copy, paste] {
    cut->setEnabled(Can(&TClipboardCommands::CanCut));
    copy->setEnabled(Can(&TClipboardCommands::CanCopy));
    paste->setEnabled(Can(&TClipboardCommands::CanKeyPaste));
  });
}

// Builds a temporary command object and only asks a const test, so nothing in the experiment
// changes.
bool TClipboardMenu::Can(bool (TClipboardCommands::*test)() const) const {
  TExperiment* experiment = FForm->Experiment();
  if (!experiment) return false;
  const TClipboardCommands commands(*experiment);
  return (commands.*test)();
}

void TClipboardMenu::Run(bool (TClipboardCommands::*command)()) {
  TExperiment* experiment = FForm->Experiment();
  if (!experiment) return;
  // Exceptions must not cross Qt's event loop.
  try {
    TClipboardCommands commands(*experiment);
    // Only a command that reports a change marks the window's experiment as changed.
    if ((commands.*command)()) FForm->ExperimentChanged(true);
  } catch (const std::exception& e) {
    // The exception's text is shown to the user as a message, and the experiment is not marked
    // changed.
    FForm->UI().Message(e.what());
  }
}

void TClipboardMenu::AddInsertPaste(QMenu* insert) {
  QAction* paste = insert->addAction("Paste", this, [this] { Run(&TClipboardCommands::InsertPaste); });
  ShowShortcut(paste, "Ctrl+V");
  paste->setEnabled(Can(&TClipboardCommands::CanInsertPaste));
}

void TClipboardMenu::AddCutCopy(QMenu* menu) {
  QAction* cut = menu->addAction("Cut", this, [this] { Run(&TClipboardCommands::Cut); });
  ShowShortcut(cut, "Ctrl+X");
  cut->setEnabled(Can(&TClipboardCommands::CanCut));
  QAction* copy = menu->addAction("Copy", this, [this] { Run(&TClipboardCommands::Copy); });
  ShowShortcut(copy, "Ctrl+C");
  copy->setEnabled(Can(&TClipboardCommands::CanCopy));
}

void TClipboardMenu::AddPaste(QMenu* menu) {
  QAction* paste = menu->addAction("Paste", this, [this] { Run(&TClipboardCommands::Paste); });
  ShowShortcut(paste, "Ctrl+V");
  paste->setEnabled(Can(&TClipboardCommands::CanPaste));
}

// Requires Ctrl alone: with Ctrl+Shift or Ctrl+Alt, or with any other key, the method returns
// false and leaves the event untouched for other handlers.
bool TClipboardMenu::Key(QKeyEvent* event) {
  if (event->modifiers() != Qt::ControlModifier) return false;
  switch (event->key()) {
  case Qt::Key_X: Run(&TClipboardCommands::Cut); break;
  case Qt::Key_C: Run(&TClipboardCommands::Copy); break;
  case Qt::Key_V: Run(&TClipboardCommands::KeyPaste); break;
  default: return false;
  }
  // Marks the event handled so it is not passed on after the command has run.
  event->accept();
  return true;
}

} // namespace vork::gui
