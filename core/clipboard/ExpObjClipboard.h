#pragma once
// The experiment's command clipboard: at most one command copy, pasted into the current
// block as often as wanted. It lives and dies with its experiment; nothing goes to the
// system clipboard. Main thread only.

#include <memory>

namespace vork {

class TBlock;
class TCopyScript;
class TExperiment;
class TObject;
class TScript;

class TExpObjClipboard {
public:
  explicit TExpObjClipboard(TExperiment& experiment);
  TExpObjClipboard(const TExpObjClipboard&) = delete;
  TExpObjClipboard& operator=(const TExpObjClipboard&) = delete;
  ~TExpObjClipboard();

  // The object is a command that can make a copy of itself.
  static bool CanCopy(const TObject* object);
  // Replaces the copy held by a copy of `command` (which must be copyable).
  void Copy(TScript& command);
  // Copy, then the command is deleted from its block.
  void Cut(TScript& command);
  // A copy is held, still usable, and may go where the experiment view's selection is. A
  // copy that was disabled is thrown away here.
  bool CanPaste();
  // Pastes at the selected node: on the blank line or a block, a new command at the blank
  // line; on another command, the command is replaced once the user agreed. True when a
  // command was made.
  bool Paste();
  // A block is being destroyed: every copy that names it is disabled.
  void BlockDeleted(const TBlock& block);

  TCopyScript* Copied() const { return Pcopyscript.get(); }

private:
  TExperiment* Pexperiment;
  std::unique_ptr<TCopyScript> Pcopyscript;
};

} // namespace vork
