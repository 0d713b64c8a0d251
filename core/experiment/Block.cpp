#include "experiment/Block.h"

#include "base/Assert.h"
#include "diagram/DrawParts.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/BlankScript.h"
#include "scripts/ScriptFactory.h"

namespace vork {

TBlock::TBlock(TTreeNode* node, TExperiment& owner, TDrawBlock* box)
    : TExperimentObject(node), Powner(&owner) {
  node->ImageIndex = 0;
  node->SelectedIndex = 1;
  Pdrawblock = box;
  if (box) {
    const bool bound = box->BindBlock(this);
    VORK_ASSERT(bound);
  }
}

TBlock::~TBlock() {
  // The commands (the Decision among them) went with the child nodes already.
  PdecScript = nullptr;
  Pnextblock = nullptr;
  if (Pdrawblock) {
    TDrawBlock* box = Pdrawblock;
    Pdrawblock = nullptr;
    // Blocks that lead here lose that link with the lines; the box forgets this block first.
    for (TDrawLine* line : std::vector<TDrawLine*>(box->Plinelist))
      if (line->Pblk2 == box && line->Pblk1 && line->Pblk1->ABlock) line->Pblk1->ABlock->Unlink(this);
    box->ABlock = nullptr;
    Powner->Diagram().DeletePart(box);
  }
  if (Pblankscript) Pblankscript = nullptr;
  Powner->NextStartCandidate(this);
  Powner->BlockDestroyed(*this);
}

TBlock* TBlock::FromNode(const TTreeNode* node) {
  return node ? dynamic_cast<TBlock*>(node->Data()) : nullptr;
}

int TBlock::Edit() { return Powner->Owner().EditObject(*this); }

bool TBlock::DrawNode(TNodeDrawInfo& info) {
  if (!IsCurrentBlock()) return false;
  info.Text = AExpNode->Text();
  info.Frame = true;
  info.ImageIndex = 1;
  return true;
}

TScript* TBlock::FirstScript() const { return TScript::FromNode(AExpNode->GetFirstChild()); }

void TBlock::LinkTo(TBlock* block) {
  if (!Pnextblock) {
    Pnextblock = block;
    return;
  }
  VORK_ASSERT(!PdecScript);
  VORK_ASSERT(!"a second link needs the Decision command");
}

void TBlock::Unlink(TBlock* block) {
  (void)block;
  Pnextblock = nullptr;
}

void TBlock::SetLinkFromFile(TBlock* block) { LinkTo(block); }

TScript* TBlock::AddScript(TScriptType type) {
  VORK_ASSERT(Pblankscript);
  TTreeNode* node = Powner->ExperimentView().Insert(Pblankscript->AExpNode, "none");
  TScript* script = CreateScript(type, node);
  Powner->ExperimentView().Select(Pblankscript->AExpNode);
  return script;
}

TScript* TBlock::InsertScriptBefore(TScript* script, TScriptType type) {
  VORK_ASSERT(script);
  TTreeNode* node = Powner->ExperimentView().Insert(script->AExpNode, "none");
  return CreateScript(type, node);
}

TScript* TBlock::ReplaceScript(TScript* old, TScriptType type) {
  TScript* script = InsertScriptBefore(old, type);
  if (old->GetScriptType() != BLANK) old->Destroy();
  return script;
}

void TBlock::DeleteScript(TScript* script) {
  VORK_ASSERT(script);
  if (script->GetScriptType() == DECISION) {
    Powner->Owner().UI().Message(
        "You cannot delete a decision script.\r"
        "Delete the second line from the block to delete the decision script.");
    return;
  }
  if (script->GetScriptType() == BLANK) return;
  TTreeNodes& view = Powner->ExperimentView();
  TTreeNode* selectAfter = nullptr;
  const bool wasSelected = view.Selected() == script->AExpNode;
  if (wasSelected) selectAfter = script->GetSelectAfterDelete();
  script->Destroy();
  if (wasSelected) view.Select(selectAfter);
}

void TBlock::AppendScript(TScript* script) {
  VORK_ASSERT(script);
  if (Pblankscript && script != Pblankscript)
    script->AExpNode->MoveTo(Pblankscript->AExpNode, TNodeAttachMode::naInsert);
  else
    script->AExpNode->MoveTo(AExpNode, TNodeAttachMode::naAddChild);
  script->SetBlock();
  AExpNode->Owner().Repaint();
}

void TBlock::MakeStartBlock() {
  for (TBlock* other : Powner->Blocks())
    if (other != this && other->IsStartBlock) {
      other->IsStartBlock = false;
      break;
    }
  IsStartBlock = true;
}

void TBlock::SetBlockName(const std::string& text) {
  BlockName = text;
  AExpNode->SetText(text);
}

std::vector<TScript*> TBlock::ScriptsInOrder() const {
  std::vector<TScript*> out;
  TScript* s = FirstScript();
  while (s) {
    if (s->GetScriptType() != BLANK) out.push_back(s);
    s = TScript::FromNode(s->GetNextNode());
  }
  return out;
}

void TBlock::ListBlock(TListing& listing) {
  listing.AddLine(BlockName);
  for (TScript* s : ScriptsInOrder()) s->AddListing(listing);
}

void TBlock::RefreshTexts(bool decisionOnly) {
  if (decisionOnly) {
    for (TTreeNode* n = AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
      if (TScript* s = TScript::FromNode(n); s && s->GetScriptType() == DECISION) s->RefreshNodeText();
    return;
  }
  for (TScript* s : ScriptsInOrder()) s->RefreshNodeText();
}

TScript* TBlock::CreateScript(int type, TTreeNode* node) { return vork::CreateScript(type, this, node); }

} // namespace vork
