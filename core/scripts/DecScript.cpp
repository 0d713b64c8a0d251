/*
 * Decision chooses the next block at run time by writing the true or false block into its block's
 * Pnextblock, then goes on with Pnextscript. A read keeps only the stored block ids;
 * SetBlocksFromFile later turns them into block pointers and clears them. Losing a variable only
 * clears the condition, and such a Decision shows "Not Defined" and stops SetUpForRun until it
 * gets a new condition.
 */
#include "scripts/DecScript.h"

#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "scripts/StructureDrop.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

TDecScript::~TDecScript() {
  // Only clear the block's link if it still names this Decision, so that a Decision that has
  // replaced it keeps its link.
  if (Pblock && Pblock->PdecScript == this) Pblock->PdecScript = nullptr;
}

void TDecScript::SetBlocks(TBlock* trueBlock, TBlock* falseBlock) {
  ATrueBlock = trueBlock;
  AFalseBlock = falseBlock;
  RefreshNodeText();
}

void TDecScript::SetBlocksFromFile(TBlock* first, TBlock* second) {
  // Example: stored true id 7, first has id 3, second has id 7, so the second becomes the true
  // block. If both have id 7 or neither has it, the given order stands.
  if (second->ReadBlockID() == PtrueblockID && first->ReadBlockID() != PtrueblockID)
    SetBlocks(second, first);
  else
    SetBlocks(first, second);
  // The ids are only needed for this one mapping.
  PtrueblockID = -1;
  PfalseblockID = -1;
}

std::string TDecScript::GetText() {
  if (!HasCondition() || !HasBlocks()) return "Decision: Not Defined";
  return "Decision: If " + ConditionText() + " goto " + ATrueBlock->BlockName;
}

TScript* TDecScript::Execute() {
  // Not affected by commenting out: the block must know where to go.
  Pblock->Pnextblock = EvaluateCondition() ? ATrueBlock : AFalseBlock;
  return Pnextscript;
}

TScript* TDecScript::ExecuteLogged(std::vector<std::string>& lines) {
  // Taken before Execute so that the log shows the values the verdict used.
  const std::string values = ACondition ? ACondition->GetValueText() : std::string();
  TScript* next = Execute();
  const bool holds = Pblock->Pnextblock == ATrueBlock;
  lines.push_back(values + " evaluates to" + (holds ? " true." : " false."));
  lines.push_back("Next block is " + (Pblock->Pnextblock ? Pblock->Pnextblock->BlockName : std::string()));
  return next;
}

bool TDecScript::SetUpForRun() {
  TScript::SetUpForRun();
  if (HasCondition()) return true;
  Host().UI().Message("You must define the Decision Scipt in " + Pblock->BlockName + ".");
  return false;
}

void TDecScript::VerifyRead() {
  if (!HasCondition()) throw EReadError("Condition does not exist for Decision script...aborting read");
  if (!HasBlocks()) throw EReadError("Blocks not set for Decision script...aborting read");
}

bool TDecScript::AttributeDeleted(TVariable*) {
  ClearCondition();
  return false;
}

void TDecScript::WriteScript(TWriteFile& writer) {
  TScript::WriteScript(writer);
  // -1 stands for a missing block; ReadScript keeps these ids in PtrueblockID and PfalseblockID
  // until the blocks are linked.
  writer.WriteInt32(ATrueBlock ? writer.ObjectId(ATrueBlock) : -1);
  writer.WriteInt32(AFalseBlock ? writer.ObjectId(AFalseBlock) : -1);
  WriteConditionPart(writer);
}

void TDecScript::ReadScript(TReadFile& reader) {
  TScript::ReadScript(reader);
  reader.ReadInt32(PtrueblockID);
  reader.ReadInt32(PfalseblockID);
  ReadConditionPart(reader);
}

bool TDecScript::CanDropAt(TBlock* block, TTreeNode* node) {
  // Inserted before the drop line, it must not come between a structure and its closer.
  return structure_drop::IsCandidate(*this, block, node) && node->Parent() == block->AExpNode;
}

void TDecScript::MoveToNode(TTreeNode* node) {
  if (node == AExpNode || !CanDropAt(Pblock, node)) return;
  AExpNode->MoveTo(node, TNodeAttachMode::naInsert);
  AExpNode->Owner().Repaint();
}

} // namespace vork
