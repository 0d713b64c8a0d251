#include "experiment/Block.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "base/Prefetch.h"
#include "diagram/DrawParts.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/BlankScript.h"
#include "scripts/DecScript.h"
#include "scripts/LabelScript.h"
#include "scripts/ScriptFactory.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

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
  VORK_ASSERT(block);
  if (!Pnextblock) {
    Pnextblock = block;
    return;
  }
  // The editor allows two outgoing lines only.
  VORK_ASSERT(!PdecScript);
  // The Decision is the last command; it goes before the blank line so that the blank line
  // stays the block's last child.
  TTreeNodes& view = Powner->ExperimentView();
  TTreeNode* node = Pblankscript ? view.Insert(Pblankscript->AExpNode, "None") : view.AddChild(AExpNode, "None");
  auto* decision = CreateOnNode<TDecScript>(node, this);
  PdecScript = decision;
  decision->SetBlocks(Pnextblock, block);
}

void TBlock::Unlink(TBlock* block) {
  if (!PdecScript) {
    Pnextblock = nullptr;
    return;
  }
  TDecScript* decision = PdecScript;
  Pnextblock = decision->ATrueBlock == block ? decision->AFalseBlock : decision->ATrueBlock;
  PdecScript = nullptr;
  decision->Destroy();
}

void TBlock::SetLinkFromFile(TBlock* block) {
  VORK_ASSERT(block);
  if (!Pnextblock) {
    Pnextblock = block;
    return;
  }
  // A second line needs the block's Decision, and a third has no place.
  if (!PdecScript || PdecScript->HasBlocks()) throw EReadError("Error reading experiment");
  PdecScript->SetBlocksFromFile(Pnextblock, block);
}

TTreeNode* TBlock::EndInsertionNode() const {
  // The Decision stays the block's last command: a line added at the end goes before it.
  TTreeNode* blank = Pblankscript ? Pblankscript->AExpNode : nullptr;
  if (PdecScript && (!blank || blank->GetPrevSibling() == PdecScript->AExpNode)) return PdecScript->AExpNode;
  return blank;
}

TScript* TBlock::AddScript(TScriptType type) {
  VORK_ASSERT(Pblankscript);
  TTreeNode* node = Powner->ExperimentView().Insert(EndInsertionNode(), "none");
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
  // A structure deleted on its own keeps the commands inside it.
  if (auto* keeper = dynamic_cast<TChildKeeper*>(script)) keeper->MoveChildrenOutBeforeDelete();
  script->Destroy();
  if (wasSelected) view.Select(selectAfter);
}

void TBlock::AppendScript(TScript* script) {
  VORK_ASSERT(script);
  TTreeNode* before = EndInsertionNode();
  if (before && script != Pblankscript && before != script->AExpNode)
    script->AExpNode->MoveTo(before, TNodeAttachMode::naInsert);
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

void TBlock::CollectLabels(std::vector<TLabelScript*>& list, const TScript* script, TLabelScript* labelscript) {
  list.clear();
  TTreeNode* ref = labelscript ? labelscript->AExpNode : (Pblankscript ? Pblankscript->AExpNode : nullptr);
  if (!ref) return;
  TTreeNode* first = ref->Parent() ? ref->Parent()->GetFirstChild() : ref;
  for (TTreeNode* n = first; n; n = n->GetNextSibling()) {
    if (n == ref && !labelscript) break; // adding: only the Labels before the blank line
    if (auto* l = dynamic_cast<TLabelScript*>(n->Data()); l && (!l->HasRepeat() || l->RepeatScript() == script))
      list.push_back(l);
    if (n == ref) break;
  }
  if (labelscript)
    for (TTreeNode* n = labelscript->AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
      if (auto* l = dynamic_cast<TLabelScript*>(n->Data()); l && !l->HasRepeat()) list.push_back(l);
}

void TBlock::SetBlockName(const std::string& text) {
  BlockName = text;
  AExpNode->SetText(text);
}

std::vector<TScript*> TBlock::ScriptsInOrder(bool withBlank) const {
  // The order GetNextNode steps in: tree pre-order, descending only where a command steps into
  // its children (the structures), each of which is followed by its closing command. Taken
  // from the nodes first, the commands can be fetched ahead; stepping from command to command,
  // each step would wait for the memory of the last.
  std::vector<TObject*> objects;
  AExpNode->CollectSubtreeData(objects, [](TObject* object) {
    TScript* s = object->AsScript();
    return s && s->GetNextNode() == s->AExpNode->GetFirstChild();
  });
  constexpr std::size_t kAhead = 8;
  std::vector<TScript*> out;
  out.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i + kAhead < objects.size()) __builtin_prefetch(objects[i + kAhead]);
    if (TScript* s = objects[i]->AsScript(); s && (withBlank || s->GetScriptType() != BLANK)) out.push_back(s);
  }
  return out;
}

void TBlock::ListBlock(TListing& listing) {
  listing.AddLine(BlockName);
  // A command's text is put together from several objects (the command, its expressions,
  // their pieces), each a step from the last. A read makes them one after another in the
  // pool, so fetching the memory after a command a few commands ahead brings most of them
  // in while the commands before it are listed; in an experiment larger than the caches each
  // of those steps would otherwise wait for memory in turn.
  const std::vector<TScript*> scripts = ScriptsInOrder();
  constexpr std::size_t kAhead = 4, kLines = 8;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    if (i + kAhead < scripts.size()) FetchLines(scripts[i + kAhead], kLines);
    scripts[i]->AddListing(listing);
  }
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

// ---- file records

namespace vork {

bool TBlock::BindDrawBlock(TDrawBlock* box) {
  VORK_ASSERT(box && !Pdrawblock);
  if (!box->BindBlock(this)) return false;
  Pdrawblock = box;
  return true;
}

void TBlock::WriteScriptList(TWriteFile& writer, bool blockFile) {
  // Execution order visits nested commands in tree pre-order; the list is flat and the
  // structures are rebuilt from their partners' ids when it is read.
  for (TScript* s : ScriptsInOrder(true)) {
    const TScriptType type = s->GetScriptType();
    writer.WriteByte(1);
    writer.WriteInt32(type);
    if (type == BLANK || (blockFile && type == DECISION)) continue;
    s->WriteScript(writer);
    if (blockFile) writer.BlockScriptList().push_back(s);
  }
  writer.WriteByte(0);
}

void TBlock::ReadScriptList(TReadFile& reader, bool blockFile) {
  TTreeNodes& view = Powner->ExperimentView();
  while (reader.ReadByte() == 1) {
    const std::int32_t type = reader.ReadInt32();
    if (type == BLANK || (blockFile && type == DECISION)) continue;
    TTreeNode* node = view.AddChild(AExpNode, "none");
    TScript* script = type == BLANK ? nullptr : CreateScript(type, node);
    if (!script) {
      node->Delete();
      throw EReadError("Error Openning Script");
    }
    if (type == DECISION) {
      if (PdecScript) throw EReadError("Error Openning Script"); // one Decision per block
      PdecScript = static_cast<TDecScript*>(script);
    }
    script->ReadScript(reader);
    if (script->IsDeviceScript()) reader.DeviceAttributeScriptList().push_back(script);
  }
}

void TBlock::VerifyAfterRead() {
  // Containers check their own children.
  for (TTreeNode* n = AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
    if (TScript* s = TScript::FromNode(n)) s->VerifyRead();
}

void TBlock::ResetReadIds() {
  const TTreeNode* after = AExpNode->GetNextSibling();
  for (TTreeNode* n = AExpNode->GetFirstChild(); n && n != after; n = n->GetNext())
    if (TScript* s = TScript::FromNode(n)) s->PreadscriptID = -1;
}

void TBlock::WriteBlock(TWriteFile& writer) {
  writer.WriteInt32(writer.ObjectId(this));
  writer.WriteByte(IsStartBlock ? 1 : 0);
  WriteScriptList(writer, false);
}

void TBlock::ReadBlock(TReadFile& reader) {
  reader.ReadInt32(PreadblockID);
  IsStartBlock = reader.ReadByte() != 0;
  ReadScriptList(reader, false);
}

void TBlock::WriteBlockFileRecord(TWriteFile& writer) {
  writer.WriteInt32(writer.ObjectId(this));
  WriteScriptList(writer, true);
  BlockFileName = writer.FileName();
}

void TBlock::ReadBlockFileRecord(TReadFile& reader) {
  reader.ReadInt32(PreadblockID);
  ReadScriptList(reader, true);
}

} // namespace vork
