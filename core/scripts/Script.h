#pragma once
// TScript: the base of every command (every line of a block). It fixes the interface that
// the runner, the debugger, the editor, the clipboard and the file code use, and implements
// what all commands share: the place in the experiment view, the link to the next command,
// being commented out, drawing, listing and the common file record.

#include "experiment/ExperimentObject.h"
#include "scripts/ScriptType.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TExperiment;
class TExperimentHost;
class TCopyScript;
class TData;
class TListing;
class TWriteFile;
class TReadFile;

class TScript : public TExperimentObject {
public:
  TScript(TTreeNode* node, TBlock* block);

  // The two flags share the padding after the id: every command carries these fields.
  TBlock* Pblock;
  TScript* Pnextscript = nullptr;
  std::int32_t PreadscriptID = -1;
  bool Nested = false;
  bool AbCommentedOut = false;

  // The three object slots: Edit asks the host for the command's dialog.
  int Edit() override;
  bool DrawNode(TNodeDrawInfo& info) override;
  TExperimentItem ExperimentType() const override { return aiSCRIPT; }

  // Runs the command and returns the next one, or null to end the block.
  virtual TScript* Execute() = 0;
  // The same, appending human-readable trace lines.
  virtual TScript* ExecuteLogged(std::vector<std::string>& lines) = 0;
  virtual bool CanMakeCopyScript() = 0;
  virtual void AddListing(TListing& listing);
  virtual void SetUp(TCopyScript& copy);
  virtual std::unique_ptr<TCopyScript> MakeCopyScript();
  virtual bool IsDeviceScript() const { return false; }
  virtual bool SetUpForRun();
  virtual void WriteScript(TWriteFile& writer);
  virtual void ReadScript(TReadFile& reader);
  virtual void SetBlock();
  virtual bool CanDropAt(TBlock* block, TTreeNode* node);
  virtual void MoveToNode(TTreeNode* node);
  virtual TTreeNode* GetNextNode();
  virtual void VerifyRead() {}
  virtual TTreeNode* GetSelectAfterDelete() { return GetNextNode(); }
  virtual void MoveRelativeTo(TScript* top, bool asChild);
  // Where MoveRelativeTo puts a command moved next to (or into) this one: its own node,
  // except for a Label with a Repeat, which sends commands moved beside it to its Repeat.
  virtual TTreeNode* RelativeMoveTarget(bool /*asChild*/) { return AExpNode; }
  virtual bool AcceptsChildren() { return false; }
  virtual bool IsNested() { return AExpNode->Level() > 1; }
  virtual bool OpensStructure() { return false; }
  virtual bool ClosesStructure() { return false; }
  virtual TColor GetNestColor();
  virtual std::string GetText() = 0;
  virtual TScriptType GetScriptType() const = 0;
  virtual TData* GetResultData() { return nullptr; }
  virtual TData* GetSecondResultData() { return nullptr; }
  virtual void SetCommentedOut(bool flag);
  virtual bool CanCommentOut() { return true; }
  virtual bool NeedsMainThread() { return false; }

  // Node text (and debugger node text) from GetText(); expands the parent node.
  void RefreshNodeText();
  TExperiment& Experiment() const;
  TExperimentHost& Host() const;
  TScript* AsScript() final { return this; }
  // The object on a node as a command, or null.
  static TScript* FromNode(const TTreeNode* node) {
    TObject* object = node ? node->Data() : nullptr;
    return object ? object->AsScript() : nullptr;
  }
  // The trace line of a commented-out command.
  std::string CommentedOutTrace() { return "Comment(" + GetText() + ")"; }
};

} // namespace vork
