/*
 * Builds and runs the If of an If/Else/End If structure. The If keeps one pointer,
 * Pendpointscript, to its Else when it has one and otherwise to its End If; EndIf() and Else()
 * reach the other partner through that endpoint's End If. At run time Execute chooses between the
 * If's first child and that endpoint, and leaves the choice in the endpoint's RunBranch, where
 * ExecuteLogged reads it back. Deleting, commenting out and moving the If carry over to its
 * partners, and removing the If on its own first moves both branches out so that their commands
 * survive.
 */
#include "scripts/IfThenScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/StructureDrop.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

TIfThenScript::~TIfThenScript() {
  TEndIfScript* endif = EndIf();
  TElseScript* other = Else();
  // When EndIf() can no longer be reached, an Else still held directly in Pendpointscript is found
  // here.
  if (!other && Pendpointscript && Pendpointscript->IsElse()) other = static_cast<TElseScript*>(Pendpointscript);
  // The partners' back pointers are cleared first, so that neither still points at this If while
  // it and they are destroyed.
  Pendpointscript = nullptr;
  if (other) other->Pifthenscript = nullptr;
  if (endif) endif->Pifthenscript = nullptr;
  // When a container above is being deleted, the partners go with the subtree, so they are only
  // unhooked here.
  if (ContainerDeleting(AExpNode)) return;
  // The structure's other lines mean nothing without the If.
  if (other) other->Destroy();
  if (endif) endif->Destroy();
}

// Works whether the endpoint is the Else or the End If, because each reports its End If through
// EndIfScript().
TEndIfScript* TIfThenScript::EndIf() const { return Pendpointscript ? Pendpointscript->EndIfScript() : nullptr; }

TElseScript* TIfThenScript::Else() const {
  TEndIfScript* endif = EndIf();
  return endif ? endif->Pelsescript : nullptr;
}

void TIfThenScript::CreateClosing(bool withElse) {
  if (!EndIf()) {
    // The End If is added to the If's block and becomes the endpoint until SetHasElse inserts an
    // Else.
    auto* endif = static_cast<TEndIfScript*>(Pblock->AddScript(ENDIF));
    endif->Pifthenscript = this;
    Pendpointscript = endif;
  }
  SetHasElse(withElse);
}

void TIfThenScript::SetHasElse(bool withElse) {
  TEndIfScript* endif = EndIf();
  VORK_ASSERT(endif);
  TElseScript* current = Else();
  if (withElse && !current) {
    // The new Else goes just before the End If and is linked both ways. It becomes the endpoint
    // because a false condition must now jump to it rather than to the End If.
    auto* e = static_cast<TElseScript*>(Pblock->InsertScriptBefore(endif, ELSE));
    e->Pendifscript = endif;
    e->Pifthenscript = this;
    endif->Pelsescript = e;
    Pendpointscript = e;
    e->RefreshNodeText();
  } else if (!withElse && current) {
    current->MoveChildrenOutBeforeDelete();
    current->Destroy();
  }
}

std::string TIfThenScript::GetText() { return HasCondition() ? "If " + ConditionText() : "none"; }

TScript* TIfThenScript::Execute() {
  // A commented-out If skips the test and goes to Pnextscript, which SetUpForRun set to the first
  // child when there is one.
  if (AbCommentedOut) return Pnextscript;
  const bool holds = EvaluateCondition();
  if (!Pendpointscript) return Pnextscript;
  // A true condition runs the first branch; a false one jumps to the endpoint with RunBranch set.
  // For example, a false test with an Else sets the Else's RunBranch to true and continues there.
  Pendpointscript->RunBranch = !holds;
  return holds ? Pnextscript : Pendpointscript;
}

TScript* TIfThenScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  const std::string values = ACondition ? ACondition->GetValueText() : std::string();
  TScript* next = Execute();
  // The outcome is recovered from RunBranch, which Execute set to the negation of the condition;
  // with no endpoint it counts as true.
  const bool holds = !Pendpointscript || !Pendpointscript->RunBranch;
  lines.push_back(values + " evaluates to" + (holds ? " true." : " false."));
  return next;
}

bool TIfThenScript::SetUpForRun() {
  if (!AExpNode->HasChildren()) return TScript::SetUpForRun(); // an empty branch goes on to the Else or End If
  // With children, Pnextscript becomes the first child and every child is set up; any failure
  // returns false.
  return SetUpChildren(*this);
}

TTreeNode* TIfThenScript::GetNextNode() {
  // Run order enters the first branch before it leaves the If.
  if (TTreeNode* first = AExpNode->GetFirstChild()) return first;
  return TScript::GetNextNode();
}

void TIfThenScript::VerifyRead() {
  VerifyChildren(*this);
  if (!HasCondition()) throw EReadError("Condition does not exist for IfThen script...aborting read");
  if (!Pendpointscript) throw EReadError("EndIf Script missing if then or else...aborting read");
}

TTreeNode* TIfThenScript::GetSelectAfterDelete() {
  // After deletion, selection skips the whole structure and lands on the line after the End If.
  if (TEndIfScript* endif = EndIf()) return endif->AExpNode->GetNextSibling();
  return TScript::GetSelectAfterDelete();
}

void TIfThenScript::SetCommentedOut(bool flag) {
  TScript::SetCommentedOut(flag);
  // The flag reaches the endpoint through SetCommentedOutFromIf, the entry kept for calls that
  // come from the If.
  if (Pendpointscript) Pendpointscript->SetCommentedOutFromIf(flag);
}

bool TIfThenScript::AttributeDeleted(TVariable*) {
  MoveChildrenOutBeforeDelete();
  return true;
}

void TIfThenScript::DropAfterTypeChange() {
  MoveChildrenOutBeforeDelete();
  Destroy();
}

void TIfThenScript::MoveChildrenOutBeforeDelete() {
  // Each child is inserted just before the If, so the first branch and then the Else's branch end
  // up ahead of it, in their original order.
  MoveChildrenBefore(AExpNode, AExpNode);
  if (TElseScript* e = Else()) MoveChildrenBefore(e->AExpNode, AExpNode);
}

void TIfThenScript::WriteScript(TWriteFile& writer) {
  WriteConditionPart(writer);
  TScript::WriteScript(writer);
}

void TIfThenScript::ReadScript(TReadFile& reader) {
  ReadConditionPart(reader);
  TScript::ReadScript(reader);
}

// The If moves the start of its first branch.
bool TIfThenScript::CanDropAt(TBlock* block, TTreeNode* node) { return structure_drop::CanMoveStart(*this, block, node); }

void TIfThenScript::MoveToNode(TTreeNode* node) {
  // A drop that CanDropAt refuses leaves everything in place.
  if (CanDropAt(Pblock, node)) structure_drop::MoveStart(*this, node);
}

} // namespace vork
