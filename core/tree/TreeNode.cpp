#include "tree/TreeNode.h"

#include "base/Assert.h"

#include <algorithm>

namespace vork {

namespace {
thread_local std::uint64_t GPreorderSteps = 0;
} // namespace

TTreeNode::TTreeNode(TTreeNodes& owner, std::string text) : FOwner(&owner), FText(std::move(text)) {}

TTreeNode::~TTreeNode() {
  // Normally Delete() has emptied the node already; this is the path of a whole tree
  // going away, where children must still die before their parent's object.
  while (!FChildren.empty()) FChildren.pop_back();
  FData.reset();
}

std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const {
  return FOwner->ChildrenOf(FParent);
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

int TTreeNode::AbsoluteIndex() const {
  if (!FOwner->FOrderValid) FOwner->Number();
  return FAbsoluteIndex;
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FChildren[static_cast<std::size_t>(index)].get();
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& sib = Siblings();
  const auto next = static_cast<std::size_t>(FIndex) + 1;
  return next < sib.size() ? sib[next].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  return FIndex > 0 ? Siblings()[static_cast<std::size_t>(FIndex - 1)].get() : nullptr;
}

std::uint64_t TTreeNode::PreorderSteps() { return GPreorderSteps; }

TTreeNode* TTreeNode::GetNext() const {
  ++GPreorderSteps;
  if (!FChildren.empty()) return FChildren.front().get();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

bool TTreeNode::IsWithin(const TTreeNode* node) const {
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (n == node) return true;
  return false;
}

// An explicit stack over the child arrays: deep trees must not exhaust the call stack, the
// walk does not count as GetNext steps, and nodes further along an array are fetched ahead,
// so that in a tree larger than the caches many of them are on their way from memory at once
// rather than one after the other.
template <class Visit>
void TTreeNode::WalkPreorder(const std::vector<std::unique_ptr<TTreeNode>>& top, Visit&& visit) {
  // Far enough ahead to cover a memory latency with the work on the nodes in between.
  constexpr std::size_t kAhead = 16;
  std::vector<const std::vector<std::unique_ptr<TTreeNode>>*> lists{&top};
  std::vector<std::size_t> positions{0};
  while (!lists.empty()) {
    const auto& list = *lists.back();
    std::size_t& i = positions.back();
    if (i == list.size()) {
      lists.pop_back();
      positions.pop_back();
      continue;
    }
    if (i + kAhead < list.size()) {
      const TTreeNode* ahead = list[i + kAhead].get();
      __builtin_prefetch(&ahead->FChildren);
      __builtin_prefetch(&ahead->FData);
    }
    TTreeNode* n = list[i++].get();
    if (visit(n) && !n->FChildren.empty()) {
      lists.push_back(&n->FChildren);
      positions.push_back(0);
    }
  }
}

void TTreeNode::CollectSubtreeData(std::vector<TObject*>& out, bool (*descend)(TObject*)) const {
  WalkPreorder(FChildren, [&](const TTreeNode* n) {
    TObject* data = n->FData.get();
    if (data) out.push_back(data);
    // Asked only where there is somewhere to descend to: most nodes are leaves, and their data
    // need not be fetched from memory during the walk.
    return !descend || n->FChildren.empty() || (data && descend(data));
  });
}

void TTreeNode::SetText(const std::string& text) {
  if (FText == text) return;
  FText = text;
  if (auto* o = FOwner->Observer()) o->NodeChanged(this);
}

void TTreeNode::SetData(std::unique_ptr<TObject> data) { FData = std::move(data); }

void TTreeNode::MoveTo(TTreeNode* target, TNodeAttachMode mode) {
  VORK_ASSERT(target != this);
  VORK_ASSERT(!target || !target->IsWithin(this));
  TTreeNode* newParent = nullptr;
  int row = 0;
  switch (mode) {
  case TNodeAttachMode::naAdd:
    newParent = target ? target->FParent : nullptr;
    row = static_cast<int>(FOwner->ChildrenOf(newParent).size());
    break;
  case TNodeAttachMode::naAddFirst:
    newParent = target ? target->FParent : nullptr;
    row = 0;
    break;
  case TNodeAttachMode::naAddChild:
    VORK_ASSERT(target);
    newParent = target;
    row = target->Count();
    break;
  case TNodeAttachMode::naAddChildFirst:
    VORK_ASSERT(target);
    newParent = target;
    row = 0;
    break;
  case TNodeAttachMode::naInsert:
    VORK_ASSERT(target);
    newParent = target->FParent;
    row = target->Index();
    break;
  }
  auto& oldSib = Siblings();
  const int oldRow = FIndex;
  if (newParent == FParent && (row == oldRow || row == oldRow + 1)) return; // already there
  if (auto* o = FOwner->Observer()) o->BeforeMove(this, newParent, row);
  std::unique_ptr<TTreeNode> self = FOwner->Take(oldSib, oldRow, true);
  if (newParent == FParent && row > oldRow) --row;
  FParent = newParent;
  FOwner->Place(FOwner->ChildrenOf(newParent), row, std::move(self), true);
  if (auto* o = FOwner->Observer()) o->AfterMove(this);
}

void TTreeNode::Delete() {
  if (FDeleting) return;
  FDeleting = true;
  // Last child first, fetching ahead as a walk does.
  while (const std::size_t count = FChildren.size()) {
    FetchAhead(count > kNodeAhead ? FChildren[count - 1 - kNodeAhead].get() : nullptr,
               count > kDataAhead ? FChildren[count - 1 - kDataAhead].get() : nullptr);
    FChildren.back()->Delete();
  }
  // The object dies while its node is still in place, so its destructor can still find its
  // block and its neighbours; during that time Data() is already null.
  FData.reset();
  // Children may have been added again by a destructor; they go with the node.
  while (!FChildren.empty()) FChildren.back()->Delete();
  FOwner->Forget(this);
  if (auto* o = FOwner->Observer()) o->BeforeRemove(this);
  std::unique_ptr<TTreeNode> self = FOwner->Take(Siblings(), FIndex);
  if (auto* o = FOwner->Observer()) o->AfterRemove();
  // `self` destroys this node on return.
}

TTreeNodes::~TTreeNodes() {
  FObserver = nullptr;
  Clear();
}

TTreeNode* TTreeNodes::Top(int index) const {
  if (index < 0 || index >= TopCount()) return nullptr;
  return FTop[static_cast<std::size_t>(index)].get();
}

TTreeNode* TTreeNodes::ItemAt(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= FCount) return nullptr;
  if (!FOrderValid) Number();
  return FOrder[static_cast<std::size_t>(absoluteIndex)];
}

int TTreeNodes::SubtreeCount(const TTreeNode* node) {
  int count = 1;
  for (const auto& child : node->FChildren) count += SubtreeCount(child.get());
  return count;
}

void TTreeNodes::Place(std::vector<std::unique_ptr<TTreeNode>>& siblings, int row, std::unique_ptr<TTreeNode> node,
                       bool moving) {
  if (!moving) FCount += SubtreeCount(node.get());
  FOrderValid = false;
  siblings.insert(siblings.begin() + row, std::move(node));
  for (auto i = static_cast<std::size_t>(row); i < siblings.size(); ++i) siblings[i]->FIndex = static_cast<int>(i);
}

std::unique_ptr<TTreeNode> TTreeNodes::Take(std::vector<std::unique_ptr<TTreeNode>>& siblings, int row, bool moving) {
  const auto at = static_cast<std::size_t>(row);
  VORK_ASSERT(at < siblings.size() && siblings[at]->FIndex == row);
  std::unique_ptr<TTreeNode> node = std::move(siblings[at]);
  siblings.erase(siblings.begin() + row);
  for (auto i = at; i < siblings.size(); ++i) siblings[i]->FIndex = static_cast<int>(i);
  if (!moving) FCount -= SubtreeCount(node.get());
  FOrderValid = false;
  return node;
}

void TTreeNodes::Number() const {
  FOrder.clear();
  FOrder.reserve(static_cast<std::size_t>(FCount));
  TTreeNode::WalkPreorder(FTop, [&](TTreeNode* n) {
    n->FAbsoluteIndex = static_cast<int>(FOrder.size());
    FOrder.push_back(n);
    return true;
  });
  VORK_ASSERT(static_cast<int>(FOrder.size()) == FCount);
  FOrderValid = true;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int row, std::unique_ptr<TTreeNode> node) {
  if (FObserver) FObserver->BeforeInsert(parent, row);
  node->FParent = parent;
  TTreeNode* raw = node.get();
  Place(ChildrenOf(parent), row, std::move(node));
  if (FObserver) FObserver->AfterInsert(raw);
  return raw;
}

TTreeNode* TTreeNodes::Add(const std::string& text) {
  return InsertAt(nullptr, TopCount(), std::unique_ptr<TTreeNode>(new TTreeNode(*this, text)));
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  VORK_ASSERT(parent && &parent->Owner() == this);
  return InsertAt(parent, parent->Count(), std::unique_ptr<TTreeNode>(new TTreeNode(*this, text)));
}

TTreeNode* TTreeNodes::Insert(TTreeNode* before, const std::string& text) {
  VORK_ASSERT(before && &before->Owner() == this);
  return InsertAt(before->Parent(), before->Index(),
                  std::unique_ptr<TTreeNode>(new TTreeNode(*this, text)));
}

void TTreeNodes::Select(TTreeNode* node) {
  FSelected = node;
  if (FObserver) FObserver->Repaint();
}

void TTreeNodes::Forget(TTreeNode* node) {
  if (FSelected && FSelected->IsWithin(node)) FSelected = nullptr;
  for (TTreeNodeWatch* watch : FWatches) watch->FNodes.erase(node);
}

TTreeNodeWatch::TTreeNodeWatch(TTreeNodes& tree) : FTree(tree) { FTree.FWatches.push_back(this); }

TTreeNodeWatch::~TTreeNodeWatch() {
  auto& watches = FTree.FWatches;
  watches.erase(std::find(watches.begin(), watches.end(), this));
}

void TTreeNodeWatch::Watch(const TTreeNode* node) {
  VORK_ASSERT(node && &node->Owner() == &FTree);
  FNodes.insert(node);
}

void TTreeNodes::Clear() {
  while (!FTop.empty()) FTop.back()->Delete();
}

void TTreeNodes::Repaint() {
  if (FObserver) FObserver->Repaint();
}

} // namespace vork
