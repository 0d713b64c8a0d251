/*
 * End If closes an If structure and leads the linking and dissolving of it. A read finds the If
 * and the optional Else among the preceding lines by their stored ids, then makes the lines
 * between them their children. Deleting the End If alone dissolves the structure: the branch lines
 * stay in place and the Else and the If are destroyed. Inside a container that is being deleted it
 * only unlinks. Dragging it moves the end of the last branch.
 */
#include "scripts/EndIfScript.h"

#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/ExperimentHost.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/StructureDrop.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

namespace {
constexpr const char* kBrokenIf = "EndIf Script missing if then or else...aborting read";
}

TEndIfScript::~TEndIfScript() {
  TIfThenScript* owner = Pifthenscript;
  TElseScript* other = Pelsescript;
  // When the container is going, its lines are deleted with it, so nothing is moved or destroyed
  // from here.
  const bool dissolve = !ContainerDeleting(AExpNode);
  // The branches stay where the If stood.
  if (dissolve && owner) owner->MoveChildrenOutBeforeDelete();
  Pifthenscript = nullptr;
  Pelsescript = nullptr;
  if (other) {
    // The Else is cut loose from both partners before destroying, so its destructor finds no End
    // If or If to update.
    other->Pendifscript = nullptr;
    if (owner && owner->Pendpointscript == other) owner->Pendpointscript = nullptr;
    other->Pifthenscript = nullptr;
  }
  if (owner && owner->Pendpointscript == this) owner->Pendpointscript = nullptr;
  if (!dissolve) return;
  // The Else goes before the If.
  if (other) other->Destroy();
  if (owner) owner->Destroy();
}

int TEndIfScript::Edit() { return Pifthenscript ? Pifthenscript->Edit() : mrCancel; }

TScript* TEndIfScript::ExecuteLogged(std::vector<std::string>& lines) {
  lines.push_back(AbCommentedOut ? "Comment(else)" : "endif");
  return Pnextscript;
}

void TEndIfScript::VerifyRead() {
  if (!Pifthenscript) throw EReadError(kBrokenIf);
}

void TEndIfScript::MoveRelativeTo(TScript* top, bool asChild) {
  if (top && top == Pifthenscript) {
    Nested = IsNested();
    return;
  }
  TScript::MoveRelativeTo(top, asChild);
}

void TEndIfScript::SetCommentedOut(bool flag) {
  // Commenting the End If goes through the If, which comes back here through SetCommentedOutFromIf
  // without looping.
  if (Pifthenscript)
    Pifthenscript->SetCommentedOut(flag);
  else
    TScript::SetCommentedOut(flag);
}

void TEndIfScript::SetCommentedOutFromIf(bool flag) { TScript::SetCommentedOut(flag); }

void TEndIfScript::WriteScript(TWriteFile& writer) {
  // The links come before the common record; ReadScript reads them in the same order.
  writer.WriteInt32(Pifthenscript ? writer.ObjectId(Pifthenscript) : -1);
  writer.WriteByte(Pelsescript ? 1 : 0);
  if (Pelsescript) writer.WriteInt32(writer.ObjectId(Pelsescript));
  TScript::WriteScript(writer);
}

void TEndIfScript::ReadScript(TReadFile& reader) {
  const std::int32_t ifID = reader.ReadInt32();
  const bool hasElse = reader.ReadByte() == 1;
  const std::int32_t elseID = hasElse ? reader.ReadInt32() : -1;
  TScript::ReadScript(reader);

  TIfThenScript* owner = nullptr;
  TElseScript* other = nullptr;
  // Back from here: the If and the Else come shortly before, however wide the block is.
  for (TTreeNode* n = AExpNode->GetPrevSibling(); n; n = n->GetPrevSibling()) {
    TScript* s = TScript::FromNode(n);
    if (!s) continue;
    if (!owner && s->PreadscriptID == ifID && s->GetScriptType() == IFTHEN)
      owner = static_cast<TIfThenScript*>(s);
    else if (hasElse && !other && s->PreadscriptID == elseID && s->GetScriptType() == ELSE)
      other = static_cast<TElseScript*>(s);
    if (owner && (!hasElse || other)) break;
  }
  // The If must come first, then its Else, and neither may belong to another structure.
  if (!owner || owner->Pendpointscript || (hasElse && !other)) throw EReadError(kBrokenIf);
  // The Else must not belong to another End If and must come after the If.
  if (other && (other->Pendifscript || other->AExpNode->Index() < owner->AExpNode->Index()))
    throw EReadError(kBrokenIf);
  Pifthenscript = owner;
  if (other) {
    other->Pendifscript = this;
    other->Pifthenscript = owner;
    Pelsescript = other;
    // Example: If, a, b, Else, c, End If gives c under the Else, then a and b under the If, which
    // ends at the Else.
    AdoptSiblingsBetween(other->AExpNode, AExpNode);
    owner->Pendpointscript = other;
  } else {
    owner->Pendpointscript = this;
  }
  AdoptSiblingsBetween(owner->AExpNode, owner->Pendpointscript->AExpNode);
}

TTreeNode* TEndIfScript::LastBranch() const {
  // The Else's branch when there is one, otherwise the If's.
  if (Pelsescript) return Pelsescript->AExpNode;
  return Pifthenscript ? Pifthenscript->AExpNode : nullptr;
}

namespace {
// Dropped on its block's node, a top-level End If takes every line after it into the last
// branch, up to the block's Decision, which stays outside.
std::vector<TTreeNode*> LinesAfterUpToDecision(TEndIfScript& endif) {
  TTreeNode* decision = endif.Pblock->PdecScript ? endif.Pblock->PdecScript->AExpNode : nullptr;
  return structure_drop::SiblingRange(endif.AExpNode->GetNextSibling(), decision);
}
} // namespace

// The End If moves the end of the last branch.
bool TEndIfScript::CanDropAt(TBlock* block, TTreeNode* node) {
  TTreeNode* last = LastBranch();
  if (!last || !block || block != Pblock) return false;
  // A drop on the block node is allowed only while the End If is a top-level line.
  if (node == block->AExpNode) return AExpNode->Parent() == block->AExpNode;
  return structure_drop::CanMoveEnd(*this, last, block, node);
}

void TEndIfScript::MoveToNode(TTreeNode* node) {
  if (!CanDropAt(Pblock, node)) return;
  if (node == Pblock->AExpNode) {
    // The lines after the End If, up to the Decision, join the end of the last branch.
    structure_drop::MoveToEndOf(LastBranch(), LinesAfterUpToDecision(*this));
    AExpNode->Owner().Repaint();
    return;
  }
  structure_drop::MoveEnd(*this, LastBranch(), node);
}

} // namespace vork
