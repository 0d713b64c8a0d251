/*
 * Turns the clipboard commands into checks and calls on the experiment's clipboard, always working
 * from the experiment view's current selection. Every Can test refuses while the owner runs an
 * experiment or this experiment runs. SelectedCommand returns null for a block or a blank line,
 * and KeyPaste uses that to choose between plain and insert paste.
 */
#include "clipboard/ClipboardCommands.h"

#include "clipboard/ExpObjClipboard.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"

namespace vork {

bool TClipboardCommands::Running() const { return Pexperiment->Owner().ExperimentRunning || Pexperiment->Running; }

TExpObjClipboard& TClipboardCommands::Clipboard() const { return Pexperiment->Clipboard(); }

TScript* TClipboardCommands::SelectedCommand() const {
  TScript* script = TScript::FromNode(Pexperiment->ExperimentView().Selected());
  // A blank line counts as no command, so a blank line takes the plain Paste path, like a block.
  return script && script->GetScriptType() != BLANK ? script : nullptr;
}

bool TClipboardCommands::CanCopy() const {
  if (Running()) return false;
  TScript* script = SelectedCommand();
  return script && TExpObjClipboard::CanCopy(script);
}

bool TClipboardCommands::CanPaste() const { return !Running() && Clipboard().CanPaste(); }

bool TClipboardCommands::CanInsertPaste() const { return SelectedCommand() && CanPaste(); }

bool TClipboardCommands::Copy() {
  if (!CanCopy()) return false;
  Clipboard().Copy(*SelectedCommand());
  return true;
}

bool TClipboardCommands::Cut() {
  if (!CanCut()) return false;
  Clipboard().Cut(*SelectedCommand());
  return true;
}

bool TClipboardCommands::Paste() {
  if (!CanPaste()) return false;
  // A paste goes into the current block: the selection's block becomes current (a block
  // node selected this way hands the selection to its blank line).
  Pexperiment->SelectBlock(Pexperiment->ExperimentView().Selected());
  return Clipboard().Paste();
}

bool TClipboardCommands::InsertPaste() {
  if (!CanInsertPaste()) return false;
  TScript* before = SelectedCommand();
  Pexperiment->SelectBlock(before->AExpNode);
  // The returned node is kept so that, when nothing gets pasted, the blank line can be moved back
  // before it.
  TTreeNode* followed = Pexperiment->MoveBlankBefore(before->AExpNode);
  // The clipboard is checked again at the blank line's new place. A refusal there, or a false
  // Paste when the user declines, undoes the move.
  if (Clipboard().CanPaste() && Clipboard().Paste()) return true;
  Pexperiment->MoveBlankBefore(followed);
  return false;
}

bool TClipboardCommands::KeyPaste() { return SelectedCommand() ? InsertPaste() : Paste(); }

} // namespace vork
