#pragma once
// Decision: the last line of a block with two outgoing links; it chooses the block that
// runs next. It is made and removed by the links, never by the user.

#include "scripts/ConditionAttributeScript.h"

#include <cstdint>

namespace vork {

class TDecScript : public TConditionAttributeScript {
public:
  using TConditionAttributeScript::TConditionAttributeScript;
  ~TDecScript() override;

  TBlock* ATrueBlock = nullptr;
  TBlock* AFalseBlock = nullptr;
  std::int32_t PtrueblockID = -1;
  std::int32_t PfalseblockID = -1;

  TBlock* TrueBlock() const { return ATrueBlock; }
  TBlock* FalseBlock() const { return AFalseBlock; }
  void SetBlocks(TBlock* trueBlock, TBlock* falseBlock);
  // While a file is read: of the two linked blocks, the one whose read id is the stored
  // true id becomes the true block.
  void SetBlocksFromFile(TBlock* first, TBlock* second);
  bool HasBlocks() const { return ATrueBlock && AFalseBlock; }

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return false; }
  bool SetUpForRun() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  // Moves only among the top-level lines of its block: inside a loop or a branch it could be
  // skipped and leave the next block to whatever an earlier pass chose.
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return DECISION; }
  void SetCommentedOut(bool) override {}
  bool CanCommentOut() override { return false; }
  // A Decision outlives the variables of its condition: it only loses the condition.
  bool AttributeDeleted(TVariable* ref) override;
  void DropAfterTypeChange() override { ClearCondition(); }
};

} // namespace vork
