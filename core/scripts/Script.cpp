/*
 * Implements what every command shares. It covers construction on a tree node, reaching the
 * experiment and host through the block, drawing and listing, and the common file record of object
 * id and commented-out flag. It also handles moving a command in the tree. The block's root node
 * is level 0, and its top-level commands are at level 1. Pnextscript is fixed at SetUpForRun from
 * the tree position via GetNextNode, so moving commands after set-up leaves stale links until the
 * next set-up.
 */
#include "scripts/Script.h"

#include "base/Assert.h"
#include "clipboard/CopyScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/AttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"

namespace vork {

TScript::TScript(TTreeNode* node, TBlock* block) : TExperimentObject(node), Pblock(block) {
  VORK_ASSERT(node);
  node->ImageIndex = -1;
  node->SelectedIndex = -1;
  // Anything below level 1 lies inside a structure.
  Nested = node->Level() > 1;
}

// Requires a block; commands reach the experiment only through it.
TExperiment& TScript::Experiment() const {
  VORK_ASSERT(Pblock);
  return *Pblock->Powner;
}

TExperimentHost& TScript::Host() const { return Experiment().Owner(); }

int TScript::Edit() { return Host().EditObject(*this); }

bool TScript::DrawNode(TNodeDrawInfo& info) {
  // Recomputed on each draw because subclasses may answer differently than the level alone.
  Nested = IsNested();
  const bool comment = GetScriptType() == COMMENT;
  // Returning false leaves plain, top-level, active lines to the default drawing.
  if (!Nested && !comment && !AbCommentedOut) return false;
  info.Text = AbCommentedOut ? "/*" + AExpNode->Text() + "*/" : AExpNode->Text();
  info.UseColor = Nested;
  if (Nested) info.Color = GetNestColor();
  info.Italic = comment || AbCommentedOut;
  info.ImageIndex = AExpNode->ImageIndex;
  return true;
}

// Alternates by depth: level 1 is blue, level 2 red, level 3 blue.
TColor TScript::GetNestColor() { return AExpNode->Level() % 2 == 1 ? clBlue : clRed; }

void TScript::AddListing(TListing& listing) {
  // One tab per level, so a level 2 command gets two tabs.
  std::string line(static_cast<std::size_t>(AExpNode->Level()), '\t');
  line += GetText();
  listing.AddLine(std::move(line));
}

void TScript::SetUp(TCopyScript&) { Host().UI().Message("Not doing anything - TScript SetUp(copyscript)"); }

std::unique_ptr<TCopyScript> TScript::MakeCopyScript() {
  Host().UI().Message("Not doing anything - TScript MakeCopyScript( )");
  return nullptr;
}

bool TScript::SetUpForRun() {
  Pnextscript = FromNode(GetNextNode());
  return true;
}

void TScript::WriteScript(TWriteFile& writer) {
  // The same ObjectId is what loop closers write for their Label, so the ids line up when the file
  // is read back.
  writer.WriteInt32(writer.ObjectId(this));
  writer.WriteByte(AbCommentedOut ? 1 : 0);
}

void TScript::ReadScript(TReadFile& reader) {
  // The id starts at -1; a second read of the same command trips this.
  VORK_ASSERT(PreadscriptID == -1);
  reader.ReadInt32(PreadscriptID);
  // Older files have no flag byte, and their commands stay active.
  if (reader.Version >= kVersionCommentedOut) AbCommentedOut = reader.ReadByte() != 0;
}

void TScript::SetBlock() {
  TTreeNode* n = AExpNode;
  while (n->Parent()) n = n->Parent();
  Pblock = TBlock::FromNode(n);
  VORK_ASSERT(Pblock);
}

bool TScript::CanDropAt(TBlock* block, TTreeNode*) { return block != nullptr; }

void TScript::MoveToNode(TTreeNode* node) {
  VORK_ASSERT(node && node->Data());
  // Dropping onto a block node appends the command to that block.
  if (TBlock* block = TBlock::FromNode(node)) {
    block->AppendScript(this);
    return;
  }
  TScript* before = FromNode(node->GetPrevSibling());
  // If the command just above takes children, the moved command goes inside it; otherwise it is
  // inserted at `node`.
  if (before && before->AcceptsChildren())
    AExpNode->MoveTo(before->AExpNode, TNodeAttachMode::naAddChild);
  else
    AExpNode->MoveTo(node, TNodeAttachMode::naInsert);
  // The move may cross blocks, so Pblock is found again.
  SetBlock();
  AExpNode->Owner().Repaint();
}

TTreeNode* TScript::GetNextNode() {
  if (TTreeNode* next = AExpNode->GetNextSibling()) return next;
  // A top-level command with no next sibling is the last in its block, so null ends the run.
  if (AExpNode->Level() <= 1) return nullptr;
  // A structure's closing command follows its container, so the parent has a next sibling.
  return AExpNode->Parent()->GetNextSibling();
}

void TScript::MoveRelativeTo(TScript* top, bool asChild) {
  VORK_ASSERT(top);
  // The target lets a Label redirect commands placed beside it to its Repeat.
  TTreeNode* target = top->RelativeMoveTarget(asChild);
  AExpNode->MoveTo(target, asChild ? TNodeAttachMode::naAddChild : TNodeAttachMode::naInsert);
  AExpNode->Expand();
  Nested = AExpNode->Level() > 1;
}

void TScript::SetCommentedOut(bool flag) {
  AbCommentedOut = flag;
  AExpNode->Owner().Repaint();
}

void TScript::RefreshNodeText() {
  const std::string text = GetText();
  AExpNode->SetText(text);
  if (DebugNode) DebugNode->SetText(text);
  if (TTreeNode* parent = AExpNode->Parent()) parent->Expand();
}

bool TAttributeScript::AttributeDeleted(TVariable*) { return true; }

} // namespace vork
