#include "tree/TreeNode.h"

#include "base/Assert.h"

#include <algorithm>

namespace vork {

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

int TTreeNode::Index() const {
  const auto& sib = Siblings();
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  VORK_ASSERT(!"node missing from its parent");
  return -1;
}

int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  for (TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++index)
    if (n == this) return index;
  return -1;
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FChildren[static_cast<std::size_t>(index)].get();
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& sib = Siblings();
  const int i = Index();
  return i + 1 < static_cast<int>(sib.size()) ? sib[static_cast<std::size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const int i = Index();
  return i > 0 ? Siblings()[static_cast<std::size_t>(i - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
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
  const int oldRow = Index();
  if (newParent == FParent && (row == oldRow || row == oldRow + 1)) return; // already there
  if (auto* o = FOwner->Observer()) o->BeforeMove(this, newParent, row);
  std::unique_ptr<TTreeNode> self = std::move(oldSib[static_cast<std::size_t>(oldRow)]);
  oldSib.erase(oldSib.begin() + oldRow);
  if (newParent == FParent && row > oldRow) --row;
  auto& newSib = FOwner->ChildrenOf(newParent);
  FParent = newParent;
  newSib.insert(newSib.begin() + row, std::move(self));
  if (auto* o = FOwner->Observer()) o->AfterMove(this);
}

void TTreeNode::Delete() {
  if (FDeleting) return;
  FDeleting = true;
  while (!FChildren.empty()) FChildren.back()->Delete();
  // The object dies while its node is still in place, so its destructor can still find its
  // block and its neighbours; during that time Data() is already null.
  FData.reset();
  // Children may have been added again by a destructor; they go with the node.
  while (!FChildren.empty()) FChildren.back()->Delete();
  FOwner->Forget(this);
  auto& sib = Siblings();
  const int row = Index();
  if (auto* o = FOwner->Observer()) o->BeforeRemove(this);
  std::unique_ptr<TTreeNode> self = std::move(sib[static_cast<std::size_t>(row)]);
  sib.erase(sib.begin() + row);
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

int TTreeNodes::Count() const {
  int count = 0;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++count;
  return count;
}

TTreeNode* TTreeNodes::ItemAt(int absoluteIndex) const {
  if (absoluteIndex < 0) return nullptr;
  TTreeNode* n = GetFirstNode();
  for (int i = 0; n && i < absoluteIndex; ++i) n = n->GetNext();
  return n;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int row, std::unique_ptr<TTreeNode> node) {
  if (FObserver) FObserver->BeforeInsert(parent, row);
  node->FParent = parent;
  auto& sib = ChildrenOf(parent);
  TTreeNode* raw = node.get();
  sib.insert(sib.begin() + row, std::move(node));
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
}

void TTreeNodes::Clear() {
  while (!FTop.empty()) FTop.back()->Delete();
}

void TTreeNodes::Repaint() {
  if (FObserver) FObserver->Repaint();
}

} // namespace vork
