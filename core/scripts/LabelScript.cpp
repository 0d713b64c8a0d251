/*
 * Holds shared helpers for commands that keep other commands as tree children, and the Label that
 * heads a loop. The helpers move children into and out of a container node, find partners by read
 * id while a file loads, colour nesting levels, and cascade run set-up and read checks over
 * children. A Label with a Repeat owns the loop's body as its children. Its pointer to the Repeat
 * is set by AttachRepeat and cleared by DetachRepeat, ForgetRepeat or the destructor, and it
 * decides whether the Label acts as a container or as an ordinary line.
 */
#include "scripts/LabelScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "scripts/StructureDrop.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

bool ContainerDeleting(const TTreeNode* node) {
  // The walk starts at the parent, not the node itself, so a node that is being deleted on its own
  // reports false.
  for (const TTreeNode* p = node ? node->Parent() : nullptr; p; p = p->Parent())
    if (p->Deleting()) return true;
  return false;
}

void MoveChildrenBefore(TTreeNode* container, TTreeNode* before) {
  VORK_ASSERT(container && before);
  // The first child is taken each time and moves away, so the loop ends when the container is
  // empty. Each insert lands just before `before` and after those already moved, which keeps the
  // original order.
  while (TTreeNode* child = container->GetFirstChild()) {
    child->MoveTo(before, TNodeAttachMode::naInsert);
    if (TScript* s = TScript::FromNode(child)) s->SetBlock();
  }
}

void AdoptSiblingsBetween(TTreeNode* first, TTreeNode* last) {
  VORK_ASSERT(first && last && first->Parent() == last->Parent());
  // Each step takes the node right after `first`, and that node becomes first's last child. With
  // siblings L, A, B, R, the nodes A and B become L's children, and then R is met and the loop
  // returns.
  while (TTreeNode* next = first->GetNextSibling()) {
    if (next == last) return;
    next->MoveTo(first, TNodeAttachMode::naAddChild);
  }
  VORK_ASSERT(!"the closing command does not follow its container");
}

TScript* FindReadScript(TTreeNode* parent, std::int32_t id, TTreeNodes& nodes, const TTreeNode* near) {
  // A negative id matches nothing.
  if (id < 0) return nullptr;
  auto readAs = [id](const TTreeNode* n) {
    TScript* s = TScript::FromNode(n);
    return s && s->PreadscriptID == id ? s : nullptr;
  };
  // The nearby search covers every sibling, as the plain scan does, only in a different order.
  // When `near` has another parent, the full scan below is used instead.
  if (near && near->Parent() == parent) {
    for (const TTreeNode* n = near; n; n = n->GetPrevSibling())
      if (TScript* s = readAs(n)) return s;
    for (const TTreeNode* n = near->GetNextSibling(); n; n = n->GetNextSibling())
      if (TScript* s = readAs(n)) return s;
    return nullptr;
  }
  // Without a parent, the scan runs over the top-level node list from its first node.
  TTreeNode* n = parent ? parent->GetFirstChild() : nodes.GetFirstNode();
  for (; n; n = n->GetNextSibling())
    if (TScript* s = TScript::FromNode(n); s && s->PreadscriptID == id) return s;
  return nullptr;
}

TColor NestColorAt(int level) { return level % 2 == 1 ? clBlue : clRed; }

bool SetUpChildren(TScript& container) {
  TTreeNode* first = container.AExpNode->GetFirstChild();
  // The container's next line is its first child.
  container.Pnextscript = TScript::FromNode(first);
  return container.AExpNode->EachChild([](TTreeNode* n) {
    TScript* s = TScript::FromNode(n);
    // Nodes that carry no command count as set up.
    return !s || s->SetUpForRun();
  });
}

void VerifyChildren(TScript& container) {
  for (TTreeNode* n = container.AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
    if (TScript* s = TScript::FromNode(n)) s->VerifyRead();
}

TLabelScript::~TLabelScript() {
  // A Label without a loop has nothing to undo.
  if (!ARepeatScript) return;
  TLoopCloser* repeat = ARepeatScript;
  // The pointer is cleared before the Repeat is told and destroyed, so nothing reached from here
  // sees this Label still holding the loop.
  ARepeatScript = nullptr;
  repeat->SetLoopLabel(nullptr);
  // A loop without its Label means nothing: the Repeat goes too (unless its container
  // takes everything anyway).
  if (!ContainerDeleting(AExpNode)) repeat->CloserScript().Destroy();
}

void TLabelScript::SetUp(TCopyScript& copy) { SetLabelName(dynamic_cast<TCopyLabel&>(copy).LabelName); }

std::unique_ptr<TCopyScript> TLabelScript::MakeCopyScript() { return std::make_unique<TCopyLabel>(LabelName); }

void TLabelScript::SetLabelName(const std::string& name) {
  LabelName = name;
  RefreshNodeText();
  // The Repeat's node text is refreshed as well, since the name has changed.
  if (ARepeatScript) ARepeatScript->CloserScript().RefreshNodeText();
}

void TLabelScript::AttachRepeat(TLoopCloser& repeat) {
  // A Label closes at most one loop.
  VORK_ASSERT(!ARepeatScript);
  TScript& closer = repeat.CloserScript();
  ARepeatScript = &repeat;
  AdoptSiblingsBetween(AExpNode, closer.AExpNode);
  // Nested is recomputed because a Repeat adds a level. At level 1, IsNested goes from false (1 >
  // 1) to true (2 > 1).
  Nested = IsNested();
  repeat.SetLoopLabel(this);
  // The node is expanded so the new body shows.
  AExpNode->Expand();
}

void TLabelScript::DetachRepeat() {
  if (!ARepeatScript) return;
  TLoopCloser* repeat = ARepeatScript;
  // The body goes back between the Label and the Repeat as siblings, before the Repeat is
  // forgotten.
  MoveChildrenBefore(AExpNode, repeat->CloserScript().AExpNode);
  ARepeatScript = nullptr;
  repeat->SetLoopLabel(nullptr);
  Nested = IsNested();
  // A lone Label cannot be commented out, so one that was is restored. TScript's version is called
  // because this class's override ignores a Label without a Repeat.
  if (AbCommentedOut) TScript::SetCommentedOut(false);
}

void TLabelScript::MoveChildrenOutBeforeDelete() {
  // A lone Label has no children to save.
  if (ARepeatScript) MoveChildrenBefore(AExpNode, ARepeatScript->CloserScript().AExpNode);
}

TScript* TLabelScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (ARepeatScript)
    lines.push_back("Repeating from " + ARepeatScript->CloserScript().GetText());
  else
    lines.push_back("Nothing repeats here");
  return Pnextscript;
}

bool TLabelScript::SetUpForRun() {
  // An empty loop body leaves the Label as an ordinary line that links straight to the next
  // command.
  if (!AExpNode->HasChildren()) return TScript::SetUpForRun();
  return SetUpChildren(*this);
}

TTreeNode* TLabelScript::GetNextNode() {
  if (TTreeNode* first = AExpNode->GetFirstChild()) return first;
  return TScript::GetNextNode();
}

void TLabelScript::VerifyRead() { VerifyChildren(*this); }

TTreeNode* TLabelScript::GetSelectAfterDelete() {
  // A loop is deleted as a whole, so selection moves past the Repeat.
  if (ARepeatScript) return ARepeatScript->CloserScript().AExpNode->GetNextSibling();
  return TScript::GetSelectAfterDelete();
}

TTreeNode* TLabelScript::RelativeMoveTarget(bool asChild) {
  // A move relative to a loop's Label, other than as its child, takes the Repeat's node as its
  // reference.
  if (ARepeatScript && !asChild) return ARepeatScript->CloserScript().AExpNode;
  return AExpNode;
}

// A Label with a Repeat is coloured one level deeper, in line with IsNested.
TColor TLabelScript::GetNestColor() { return NestColorAt(AExpNode->Level() + (HasRepeat() ? 1 : 0)); }

void TLabelScript::SetCommentedOut(bool flag) {
  if (!ARepeatScript) return; // a lone Label is an ordinary line that is never commented out
  TScript::SetCommentedOut(flag);
  // The qualified call sets the Repeat's own flag directly and skips any override of it.
  ARepeatScript->CloserScript().TScript::SetCommentedOut(flag);
}

bool TLabelScript::CanDropAt(TBlock* block, TTreeNode* node) {
  // A lone Label moves like any line; a loop's Label moves the start of its body.
  if (!ARepeatScript) return TScript::CanDropAt(block, node);
  return structure_drop::CanMoveStart(*this, block, node);
}

void TLabelScript::MoveToNode(TTreeNode* node) {
  if (!ARepeatScript) return TScript::MoveToNode(node);
  if (CanDropAt(Pblock, node)) structure_drop::MoveStart(*this, node);
}

void TLabelScript::WriteScript(TWriteFile& writer) {
  // The name comes first, then the common record; ReadScript reads them in the same order.
  writer.WriteString(LabelName);
  TScript::WriteScript(writer);
}

void TLabelScript::ReadScript(TReadFile& reader) {
  reader.ReadString(LabelName);
  TScript::ReadScript(reader);
}

} // namespace vork
