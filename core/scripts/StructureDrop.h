#pragma once
// Drag-and-drop moves of structure commands (a loop's Label and Repeat, If, Else, End If).
// Dropping one of them does not carry its structure along: it re-draws the structure's
// boundary at the drop position, so commands move into or out of the body or branch while
// every structure stays whole. The rules share one shape:
// - the drop stays inside the command's own block, between its partners, on a line that
//   closes no structure (a closer's container would be left behind otherwise), at the
//   command's own level or directly inside its own container;
// - the block's Decision never changes container (it must run whenever the block runs).

#include <vector>

namespace vork {

class TBlock;
class TScript;
class TTreeNode;

namespace structure_drop {

// The common part of every structure command's CanDropAt: own block, a command line that
// closes no structure (or the command's own line, where a drop changes nothing).
bool IsCandidate(TScript& self, TBlock* block, TTreeNode* node);
// True when `node` is a sibling of `of` that comes before (after) it.
bool IsSiblingBefore(const TTreeNode* node, const TTreeNode* of);
bool IsSiblingAfter(const TTreeNode* node, const TTreeNode* of);
// The siblings from `from` up to but not including `to` (to the last sibling when `to` is null).
std::vector<TTreeNode*> SiblingRange(TTreeNode* from, const TTreeNode* to);
// The children of `container` from `from` on (from the first when null) up to but not including `to`.
std::vector<TTreeNode*> ChildRange(TTreeNode* container, TTreeNode* from, const TTreeNode* to);
// A range may change container unless it holds the block's Decision.
bool MayChangeContainer(const std::vector<TTreeNode*>& nodes);

// Moving nodes, kept in their order.
void MoveToStartOf(TTreeNode* container, const std::vector<TTreeNode*>& nodes);
void MoveToEndOf(TTreeNode* container, const std::vector<TTreeNode*>& nodes);
void MoveBefore(TTreeNode* before, const std::vector<TTreeNode*>& nodes);
void MoveAfter(TTreeNode* after, const std::vector<TTreeNode*>& nodes);

// The start of a container (a loop's Label, an If) dropped on `node`: before itself, the
// siblings from `node` on join the container at its start; on one of its children, the
// children before `node` leave and come before the container.
bool CanMoveStart(TScript& container, TBlock* block, TTreeNode* node);
void MoveStart(TScript& container, TTreeNode* node);

// The end of `container` moved by its closer (Repeat, Repeat Until, End If) dropped on
// `node`: on one of the container's children, that child and the ones after it leave and
// come after the closer; after the closer, the siblings between the closer and `node` join
// the container as its last children.
bool CanMoveEnd(TScript& closer, TTreeNode* container, TBlock* block, TTreeNode* node);
void MoveEnd(TScript& closer, TTreeNode* container, TTreeNode* node);

} // namespace structure_drop
} // namespace vork
