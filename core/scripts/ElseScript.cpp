/*
 * Else heads the second branch of an If: its tree children are that branch, and the End If follows
 * it. At run time it either continues into its branch or jumps to the End If. Edits and comment
 * changes go to the If or the End If, so the structure changes as one. Dragging it moves commands
 * between the two branches.
 */
#include "scripts/ElseScript.h"

#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/ExperimentHost.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/StructureDrop.h"

namespace vork {

TElseScript::~TElseScript() {
  // The partners are kept and the links cleared first; then the End If forgets this Else.
  TEndIfScript* endif = Pendifscript;
  TIfThenScript* owner = Pifthenscript;
  Pendifscript = nullptr;
  Pifthenscript = nullptr;
  if (endif) endif->Pelsescript = nullptr;
  // The If closes at its End If again.
  if (owner && owner->Pendpointscript == this) owner->Pendpointscript = endif;
}

int TElseScript::Edit() { return Pifthenscript ? Pifthenscript->Edit() : mrCancel; }

TScript* TElseScript::Execute() {
  // Running the branch, or being commented out, continues at Pnextscript; otherwise control jumps
  // to the End If and skips the branch.
  if (RunBranch || AbCommentedOut) return Pnextscript;
  return Pendifscript;
}

TScript* TElseScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut)
    lines.push_back("Comment(else)");
  else if (RunBranch)
    lines.push_back("else");
  return Execute();
}

bool TElseScript::SetUpForRun() {
  // Cleared at each setup so that a branch chosen in an earlier run is not taken again.
  RunBranch = false;
  if (!AExpNode->HasChildren()) return TScript::SetUpForRun();
  return SetUpChildren(*this);
}

TTreeNode* TElseScript::GetNextNode() {
  // The branch's first line comes right after the Else in the traversal.
  if (TTreeNode* first = AExpNode->GetFirstChild()) return first;
  return TScript::GetNextNode();
}

void TElseScript::VerifyRead() {
  VerifyChildren(*this);
  if (!Pendifscript) throw EReadError("Else missing End If script...aboring read");
}

TTreeNode* TElseScript::GetSelectAfterDelete() {
  if (Pendifscript) return Pendifscript->AExpNode->GetNextSibling();
  return TScript::GetSelectAfterDelete();
}

void TElseScript::MoveRelativeTo(TScript* top, bool asChild) {
  // Moving together with its own If only refreshes the nesting flag; the Else stays in place.
  if (top && top == Pifthenscript) {
    Nested = IsNested();
    return;
  }
  TScript::MoveRelativeTo(top, asChild);
}

void TElseScript::SetCommentedOut(bool flag) {
  // When the End If is commented out, the change goes through it, so the whole structure changes
  // together; otherwise only this line changes.
  if (Pendifscript && Pendifscript->AbCommentedOut)
    Pendifscript->SetCommentedOut(flag);
  else
    TScript::SetCommentedOut(flag);
}

void TElseScript::SetCommentedOutFromIf(bool flag) {
  // The End If follows the If's choice without sending it back.
  TScript::SetCommentedOut(flag);
  if (Pendifscript) Pendifscript->SetCommentedOutFromIf(flag);
}

void TElseScript::MoveChildrenOutBeforeDelete() {
  if (!Pifthenscript) return;
  // The first child is taken until none is left, so the lines join the If's children in their
  // order, each bound again to its block.
  while (TTreeNode* child = AExpNode->GetFirstChild()) {
    child->MoveTo(Pifthenscript->AExpNode, TNodeAttachMode::naAddChild);
    if (TScript* s = TScript::FromNode(child)) s->SetBlock();
  }
}

// The Else moves the border between the two branches: dropped in the first branch it takes
// that branch's commands from the drop line on; dropped in its own, it hands the commands
// before the drop line back to the first branch.
bool TElseScript::CanDropAt(TBlock* block, TTreeNode* node) {
  using namespace structure_drop;
  if (!Pifthenscript || !IsCandidate(*this, block, node)) return false;
  if (node == AExpNode) return true;
  TTreeNode* first = Pifthenscript->AExpNode;
  if (node->Parent() == first) return MayChangeContainer(ChildRange(first, node, nullptr));
  if (node->Parent() == AExpNode) return MayChangeContainer(ChildRange(AExpNode, nullptr, node));
  return false;
}

void TElseScript::MoveToNode(TTreeNode* node) {
  using namespace structure_drop;
  if (node == AExpNode || !CanDropAt(Pblock, node)) return;
  TTreeNode* first = Pifthenscript->AExpNode;
  // Example: first branch A, B, C, dropped on B: B and C move to the start of the Else. Else
  // children X, Y, Z, dropped on Y: X moves to the end of the first branch.
  if (node->Parent() == first)
    MoveToStartOf(AExpNode, ChildRange(first, node, nullptr));
  else
    MoveToEndOf(first, ChildRange(AExpNode, nullptr, node));
  AExpNode->Owner().Repaint();
}

} // namespace vork
