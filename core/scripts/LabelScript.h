#pragma once
// Label: a named line that a Repeat or Repeat Until jumps back to. A Label with a Repeat
// holds the loop's body as its children; the Repeat is the Label's next sibling.

#include "clipboard/CopyScript.h"
#include "scripts/Script.h"

#include <memory>
#include <string>

namespace vork {

class TLabelScript;

// The command that closes a loop (Repeat, Repeat Until).
class TLoopCloser {
public:
  virtual TScript& CloserScript() = 0;
  virtual TLabelScript* LoopLabel() const = 0;
  // Called by the Label only: records (or, with null, forgets) the Label of the loop.
  virtual void SetLoopLabel(TLabelScript* label) = 0;

protected:
  ~TLoopCloser() = default;
};

// Commands whose node holds other commands (a Label with a Repeat, If, Else). Deleted on
// their own, they first move their children out so that the commands inside survive.
class TChildKeeper {
public:
  virtual void MoveChildrenOutBeforeDelete() = 0;

protected:
  ~TChildKeeper() = default;
};

// True while a node above `node` is being deleted: the whole subtree goes, so partners need
// not be rearranged.
bool ContainerDeleting(const TTreeNode* node);
// Moves every child of `container`, in order, to stand before `before`.
void MoveChildrenBefore(TTreeNode* container, TTreeNode* before);
// Moves the siblings strictly between `first` and `last` (same parent) into `first` as its
// last children, in order.
void AdoptSiblingsBetween(TTreeNode* first, TTreeNode* last);
// The command among `parent`'s children (top-level node list when null) whose read id is `id`.
// With `near` (one of those children), the search starts there and goes back first, then
// forward: a partner is read a few commands before its closer, and blocks can be wide.
TScript* FindReadScript(TTreeNode* parent, std::int32_t id, TTreeNodes& nodes, const TTreeNode* near = nullptr);

class TLabelScript : public TScript, public TChildKeeper {
public:
  using TScript::TScript;
  ~TLabelScript() override;

  std::string LabelName = "None";

  void SetLabelName(const std::string& name);
  TLoopCloser* RepeatCloser() const { return ARepeatScript; }
  TScript* RepeatScript() const { return ARepeatScript ? &ARepeatScript->CloserScript() : nullptr; }
  bool HasRepeat() const { return ARepeatScript != nullptr; }

  // The loop closes here: the commands between this Label and `repeat` become the body.
  void AttachRepeat(TLoopCloser& repeat);
  // The loop opens up: the body moves out before the Repeat, which is forgotten.
  void DetachRepeat();
  // The Repeat is going away with its container; forget it without moving anything.
  void ForgetRepeat() { ARepeatScript = nullptr; }

  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  // The copy holds the name only: a pasted Label opens no loop.
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  bool SetUpForRun() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  TTreeNode* GetNextNode() override;
  void VerifyRead() override;
  TTreeNode* GetSelectAfterDelete() override;
  TTreeNode* RelativeMoveTarget(bool asChild) override;
  bool AcceptsChildren() override { return HasRepeat(); }
  bool IsNested() override { return AExpNode->Level() + (HasRepeat() ? 1 : 0) > 1; }
  bool OpensStructure() override { return HasRepeat(); }
  TColor GetNestColor() override;
  std::string GetText() override { return LabelName; }
  TScriptType GetScriptType() const override { return LABEL; }
  void SetCommentedOut(bool flag) override;
  bool CanCommentOut() override { return HasRepeat(); }

  void MoveChildrenOutBeforeDelete() override;

private:
  TLoopCloser* ARepeatScript = nullptr;
};

// The colour of a nested line at `level`: blue on odd levels, red on even ones.
TColor NestColorAt(int level);
// SetUpForRun of a container: first child next, then every child in order.
bool SetUpChildren(TScript& container);
// VerifyRead of every child of a container.
void VerifyChildren(TScript& container);

// The clipboard copy of a Label: its name. It names nothing and pastes anywhere.
class TCopyLabel : public TCopyScript {
public:
  explicit TCopyLabel(std::string name) : LabelName(std::move(name)) {}
  std::string LabelName;
  bool CanPaste(const TTreeNode* /*node*/) const override { return true; }
  void Enable() override { Disabled = false; }
  TScriptType ScriptType() const override { return LABEL; }
};

} // namespace vork
