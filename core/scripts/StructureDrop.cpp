/*
 * Decides and carries out drops of structure commands. Each Can* function first checks the target
 * with IsCandidate. It then checks whether the range that would change container holds a Decision.
 * The matching Move* function, given the same node, gathers that range into a vector, moves it
 * with the helpers and repaints. Move* does not recheck the rules; a node that fits none of its
 * cases only causes a repaint.
 */
#include "scripts/StructureDrop.h"

#include "experiment/Block.h"
#include "scripts/Script.h"
#include "tree/TreeNode.h"

namespace vork::structure_drop {

bool IsCandidate(TScript& self, TBlock* block, TTreeNode* node) {
  if (!block || block != self.Pblock || !node) return false;
  if (node == self.AExpNode) return true;
  TScript* target = TScript::FromNode(node);
  return target && target->Pblock == block && !target->ClosesStructure();
}

bool IsSiblingBefore(const TTreeNode* node, const TTreeNode* of) {
  return node && of && node != of && node->Parent() == of->Parent() && node->Index() < of->Index();
}

bool IsSiblingAfter(const TTreeNode* node, const TTreeNode* of) {
  return node && of && node != of && node->Parent() == of->Parent() && node->Index() > of->Index();
}

std::vector<TTreeNode*> SiblingRange(TTreeNode* from, const TTreeNode* to) {
  std::vector<TTreeNode*> nodes;
  // The walk stops at `to` or after the last sibling, so a `to` that is not a later sibling yields
  // every sibling to the end. If `from == to`, or `from` is null, the range is empty.
  for (TTreeNode* n = from; n && n != to; n = n->GetNextSibling()) nodes.push_back(n);
  return nodes;
}

std::vector<TTreeNode*> ChildRange(TTreeNode* container, TTreeNode* from, const TTreeNode* to) {
  return SiblingRange(from ? from : container->GetFirstChild(), to);
}

bool MayChangeContainer(const std::vector<TTreeNode*>& nodes) {
  // Only the listed nodes themselves are tested; nodes with no script pass.
  for (TTreeNode* n : nodes)
    if (TScript* s = TScript::FromNode(n); s && s->GetScriptType() == DECISION) return false;
  return true;
}

void MoveToStartOf(TTreeNode* container, const std::vector<TTreeNode*>& nodes) {
  // Each node is put first in turn, so going backwards keeps the order: [A,B,C] gives C, then B,C,
  // then A,B,C at the start.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) (*it)->MoveTo(container, TNodeAttachMode::naAddChildFirst);
  container->Expand();
}

void MoveToEndOf(TTreeNode* container, const std::vector<TTreeNode*>& nodes) {
  for (TTreeNode* n : nodes) n->MoveTo(container, TNodeAttachMode::naAddChild);
  container->Expand();
}

void MoveBefore(TTreeNode* before, const std::vector<TTreeNode*>& nodes) {
  for (TTreeNode* n : nodes) n->MoveTo(before, TNodeAttachMode::naInsert);
}

void MoveAfter(TTreeNode* after, const std::vector<TTreeNode*>& nodes) {
  if (TTreeNode* next = after->GetNextSibling())
    MoveBefore(next, nodes);
  else
    for (TTreeNode* n : nodes) n->MoveTo(after, TNodeAttachMode::naAdd);
}

bool CanMoveStart(TScript& container, TBlock* block, TTreeNode* node) {
  if (!IsCandidate(container, block, node)) return false;
  TTreeNode* self = container.AExpNode;
  if (node == self) return true;
  // Example: siblings A, B, then the Label; a drop on A would make A and B its first children.
  if (IsSiblingBefore(node, self)) return MayChangeContainer(SiblingRange(node, self));
  if (node->Parent() == self) return MayChangeContainer(ChildRange(self, nullptr, node));
  return false;
}

void MoveStart(TScript& container, TTreeNode* node) {
  TTreeNode* self = container.AExpNode;
  if (node == self) return;
  if (IsSiblingBefore(node, self)) {
    MoveToStartOf(self, SiblingRange(node, self));
  } else if (node->Parent() == self) {
    // The children before `node` are inserted one by one before the container and become its
    // preceding siblings, in their order.
    MoveBefore(self, ChildRange(self, nullptr, node));
  }
  self->Owner().Repaint();
}

bool CanMoveEnd(TScript& closer, TTreeNode* container, TBlock* block, TTreeNode* node) {
  if (!IsCandidate(closer, block, node)) return false;
  TTreeNode* self = closer.AExpNode;
  if (node == self) return true;
  if (node->Parent() == container) return MayChangeContainer(ChildRange(container, node, nullptr));
  // The range starts after the closer and stops before `node`. With X, Y, Z after the closer, a
  // drop on Z moves X and Y into the container and leaves Z where it is.
  if (IsSiblingAfter(node, self)) return MayChangeContainer(SiblingRange(self->GetNextSibling(), node));
  return false;
}

void MoveEnd(TScript& closer, TTreeNode* container, TTreeNode* node) {
  TTreeNode* self = closer.AExpNode;
  if (node == self) return;
  if (node->Parent() == container)
    MoveAfter(self, ChildRange(container, node, nullptr));
  else if (IsSiblingAfter(node, self))
    MoveToEndOf(container, SiblingRange(self->GetNextSibling(), node));
  self->Owner().Repaint();
}

} // namespace vork::structure_drop
