#pragma once
// A block: a titled chain of commands, drawn as one box on the block diagram. The commands
// are the children of the block's node; their order and nesting is the node order.

#include "experiment/ExperimentObject.h"
#include "scripts/ScriptType.h"

#include <string>
#include <vector>

namespace vork {

class TExperiment;
class TDrawBlock;
class TDecScript;
class TBlankScript;
class TScript;
class TListing;
class TLabelScript;
class TReadFile;
class TWriteFile;

class TBlock : public TExperimentObject {
public:
  TBlock(TTreeNode* node, TExperiment& owner, TDrawBlock* box);
  ~TBlock() override;

  std::string BlockFileName;
  std::string BlockName = "None";
  TDrawBlock* Pdrawblock = nullptr;
  bool IsStartBlock = false;
  TBlock* Pnextblock = nullptr;
  TDecScript* PdecScript = nullptr;
  TExperiment* Powner;
  TBlankScript* Pblankscript = nullptr;
  std::int32_t PreadblockID = -1;

  int Edit() override;
  bool DrawNode(TNodeDrawInfo& info) override;
  TExperimentItem ExperimentType() const override { return aiBLOCK; }

  bool IsCurrentBlock() const { return Pblankscript != nullptr; }
  TDrawBlock* DrawBlock() const { return Pdrawblock; }
  std::int32_t ReadBlockID() const { return PreadblockID; }

  TScript* FirstScript() const;
  TBlock* NextBlock() const { return Pnextblock; }
  // A second link turns the block's end into a Decision between the two targets.
  void LinkTo(TBlock* block);
  void Unlink(TBlock* block);
  void SetLinkFromFile(TBlock* block);

  TScript* AddScript(TScriptType type);
  TScript* InsertScriptBefore(TScript* script, TScriptType type);
  TScript* ReplaceScript(TScript* old, TScriptType type);
  void DeleteScript(TScript* script);
  void AppendScript(TScript* script);
  void MakeStartBlock();
  void SetBlockName(const std::string& text);
  // The Labels a loop may start from (the Repeat dialogs): those before the reference line
  // among its siblings (the blank line when adding, the loop's own Label when editing) that
  // close no other loop or close `script`'s, and when editing the free Labels in the body.
  void CollectLabels(std::vector<TLabelScript*>& list, const TScript* script, TLabelScript* labelscript);
  void ListBlock(TListing& listing);
  void RefreshTexts(bool decisionOnly);
  // After a file is read: every command checks itself (structure partners, conditions,
  // variables); the first complaint is raised as EReadError.
  void VerifyAfterRead();
  // Forgets the read ids of the block's commands (every reference to them is bound).
  void ResetReadIds();
  // The commands of the block in execution order (nested commands in tree pre-order), the
  // blank line left out unless asked for.
  std::vector<TScript*> ScriptsInOrder(bool withBlank = false) const;

  // The command factory over the type codes; BLANK is not made here, an unknown code gives null.
  TScript* CreateScript(int type, TTreeNode* node);

  // Binds the block to a box read from a file (or made for it); false when the box waits
  // for another block.
  bool BindDrawBlock(TDrawBlock* box);
  // Block record of the experiment file: ObjectId, start flag, command list.
  void WriteBlock(TWriteFile& writer);
  void ReadBlock(TReadFile& reader);
  // Block record of the block file: ObjectId and command list; the Decision is listed
  // without its record (links to other blocks are not part of a block file).
  void WriteBlockFileRecord(TWriteFile& writer);
  void ReadBlockFileRecord(TReadFile& reader);

  static TBlock* FromNode(const TTreeNode* node);

private:
  // Where a line added at the end of the block goes: before the blank line, or before the
  // Decision when the blank line follows it.
  TTreeNode* EndInsertionNode() const;
  void WriteScriptList(TWriteFile& writer, bool blockFile);
  void ReadScriptList(TReadFile& reader, bool blockFile);
};

} // namespace vork
