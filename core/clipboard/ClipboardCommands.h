#pragma once
// Cut, Copy and Paste as the main window offers them (the Edit menu, the experiment view's
// pop-up and its Ctrl+X, Ctrl+C and Ctrl+V), on the experiment view's selected node, without
// widgets. Each command answers true when it changed the experiment (the window then shows
// "Modified"); while a run is in progress nothing is offered and nothing happens.

namespace vork {

class TExperiment;
class TExpObjClipboard;
class TScript;

class TClipboardCommands {
public:
  explicit TClipboardCommands(TExperiment& experiment) : Pexperiment(&experiment) {}

  // A command that can be copied is selected.
  bool CanCopy() const;
  bool CanCut() const { return CanCopy(); }
  // The clipboard holds a copy that may go where the selection is (the blank line, a command
  // or a block).
  bool CanPaste() const;
  // The same, and the selection is a command that a paste may go before.
  bool CanInsertPaste() const;

  bool Copy();
  bool Cut();
  // The clipboard's paste at the selection: at the blank line, into a selected block at its
  // blank line, or over a selected command once the user agreed.
  bool Paste();
  // Pastes before the selected command: the blank line moves there first, and back when
  // nothing was pasted.
  bool InsertPaste();
  // Ctrl+V: on the blank line or a block as Paste, on a command as InsertPaste.
  bool CanKeyPaste() const { return SelectedCommand() ? CanInsertPaste() : CanPaste(); }
  bool KeyPaste();

private:
  bool Running() const;
  TScript* SelectedCommand() const;
  TExpObjClipboard& Clipboard() const;
  TExperiment* Pexperiment;
};

} // namespace vork
