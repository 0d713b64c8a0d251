#pragma once
// A headless tree of nodes, the structure behind the experiment view and the attribute view.
// The order, the nesting and the level of nodes *are* the structure of an experiment: blocks
// are top-level nodes, commands their children. A node owns the object it carries; deleting
// a node deletes its subtree and their objects. Views mirror the tree through TTreeObserver.
//
// Navigation costs no scan: each node knows its position among its siblings, the tree its
// node count, and absolute positions come from a pre-order numbering made once after each
// change of structure. Large experiments (100,000 commands) rely on this.

#include "base/ObjectPool.h"
#include "base/Object.h"
#include "base/Prefetch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vork {

class TTreeNodes;
class TTreeNodeWatch;

// How MoveTo places a node relative to a target (numbered as the platform's enumeration).
enum class TNodeAttachMode {
  naAdd = 0,        // as last sibling of the target
  naAddFirst = 1,   // as first sibling of the target
  naAddChild = 2,   // as last child of the target
  naAddChildFirst = 3,
  naInsert = 4,     // immediately before the target
};

class TTreeNode {
public:
  VORK_POOLED
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;
  ~TTreeNode();

  TTreeNodes& Owner() const { return *FOwner; }
  TTreeNode* Parent() const { return FParent; } // null for a top-level node
  int Level() const;
  int Index() const { return FIndex; } // position among its siblings
  // Position in a pre-order walk of the whole tree. The first call after a change of
  // structure numbers the whole tree; later calls cost nothing.
  int AbsoluteIndex() const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int index) const;
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node of a pre-order walk (first child, else next sibling, else an ancestor's).
  TTreeNode* GetNext() const;
  // The GetNext steps taken so far on the calling thread, whatever the tree. Tests compare it
  // before and after an operation to see that the operation does not walk the tree per item.
  static std::uint64_t PreorderSteps();
  bool HasChildren() const { return !FChildren.empty(); }
  bool IsLastChild() const { return GetNextSibling() == nullptr; }
  // True when this node is `node` or lies below it.
  bool IsWithin(const TTreeNode* node) const;
  // Appends the objects of the nodes below this one in pre-order, skipping nodes without one;
  // the children of a node are visited only if descend (when given) says so for its object.
  // It reads the nodes' child arrays and fetches nodes ahead instead of stepping from node to
  // node, so that in a tree larger than the caches many nodes are on their way from memory at
  // once rather than one after the other.
  void CollectSubtreeData(std::vector<TObject*>& out, bool (*descend)(TObject*) = nullptr) const;
  // Calls visit(child) for the children in order while it returns true, and says whether it
  // went through all of them. The memory of the children a few ahead, and of their objects, is
  // fetched while the ones before are visited. visit must not add or remove children.
  template <class Visit>
  bool EachChild(Visit&& visit) const {
    const std::size_t count = FChildren.size();
    for (std::size_t i = 0; i < count; ++i) {
      FetchAhead(i + kNodeAhead < count ? FChildren[i + kNodeAhead].get() : nullptr,
                 i + kDataAhead < count ? FChildren[i + kDataAhead].get() : nullptr);
      if (!visit(FChildren[i].get())) return false;
    }
    return true;
  }

  const std::string& Text() const { return FText; }
  void SetText(const std::string& text);
  int ImageIndex = -1;
  int SelectedIndex = -1;
  bool Expanded = false;
  void Expand() { Expanded = true; }

  TObject* Data() const { return FData.get(); }
  // The node takes the object; a previous object is destroyed.
  void SetData(std::unique_ptr<TObject> data);
  // Gives the object up without destroying it.
  std::unique_ptr<TObject> ReleaseData() { return std::move(FData); }

  // Moves this node (with its subtree) relative to target. naAdd with a null target adds at
  // the end of the top level.
  void MoveTo(TTreeNode* target, TNodeAttachMode mode);
  // Deletes the node: its children first (last first), then its object, then the node.
  void Delete();
  bool Deleting() const { return FDeleting; }

private:
  friend class TTreeNodes;
  TTreeNode(TTreeNodes& owner, std::string text);
  std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;
  // How far ahead walks along a child array fetch a node, and the object it carries (of a node
  // fetched earlier, so that its pointer to the object is at hand), and how much of the
  // object: a read makes a command's objects one after another, so the lines that follow it
  // mostly hold its expressions and values.
  static constexpr std::size_t kNodeAhead = 8, kDataAhead = 4, kDataLines = 8;
  [[gnu::always_inline]] static void FetchAhead(const TTreeNode* node, const TTreeNode* dataOf) {
    FetchLines(node, 1);
    if (dataOf) FetchLines(dataOf->FData.get(), kDataLines);
  }
  // Visits the nodes of `top` and everything below them in pre-order; visit(node) returns
  // whether to go on into the node's children.
  template <class Visit>
  static void WalkPreorder(const std::vector<std::unique_ptr<TTreeNode>>& top, Visit&& visit);

  // Declared right after Expanded, so that the two flags share one word: every command of an
  // experiment has a node, and large experiments are held in memory whole.
  bool FDeleting = false;
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  int FIndex = 0;                // position in the parent's (or the top level's) children
  mutable int FAbsoluteIndex = -1; // valid while the owner's numbering is
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
  std::string FText;
  std::unique_ptr<TObject> FData;
};

// What a view needs to follow the tree. Every change is announced before and after, with
// the parent (null for the top level) and the row.
class TTreeObserver {
public:
  virtual ~TTreeObserver() = default;
  virtual void BeforeInsert(TTreeNode* parent, int row) = 0;
  virtual void AfterInsert(TTreeNode* node) = 0;
  virtual void BeforeRemove(TTreeNode* node) = 0;
  virtual void AfterRemove() = 0;
  virtual void BeforeMove(TTreeNode* node, TTreeNode* newParent, int newRow) = 0;
  virtual void AfterMove(TTreeNode* node) = 0;
  virtual void NodeChanged(TTreeNode* node) = 0;
  // Selection, expansion or drawing state changed: repaint.
  virtual void Repaint() = 0;
};

class TTreeNodes {
public:
  TTreeNodes() = default;
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;
  ~TTreeNodes();

  int TopCount() const { return static_cast<int>(FTop.size()); }
  TTreeNode* Top(int index) const;
  TTreeNode* GetFirstNode() const { return FTop.empty() ? nullptr : FTop.front().get(); }
  int Count() const { return FCount; } // every node of the tree
  // The node at a pre-order position, or null (numbered as AbsoluteIndex).
  TTreeNode* ItemAt(int absoluteIndex) const;

  // New nodes: at the end of the top level, as last child of parent, before sibling.
  TTreeNode* Add(const std::string& text);
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  TTreeNode* Insert(TTreeNode* before, const std::string& text);

  TTreeNode* Selected() const { return FSelected; }
  void Select(TTreeNode* node);
  void Clear();
  void Repaint();

  void SetObserver(TTreeObserver* observer) { FObserver = observer; }
  TTreeObserver* Observer() const { return FObserver; }

private:
  friend class TTreeNode;
  friend class TTreeNodeWatch;
  TTreeNode* InsertAt(TTreeNode* parent, int row, std::unique_ptr<TTreeNode> node);
  std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent) {
    return parent ? parent->FChildren : FTop;
  }
  // The node count of a subtree.
  static int SubtreeCount(const TTreeNode* node);
  // Inserts node at row of siblings, or takes out the node at row, keeping the positions of
  // the siblings after it right. The node count follows unless the node only moves.
  void Place(std::vector<std::unique_ptr<TTreeNode>>& siblings, int row, std::unique_ptr<TTreeNode> node,
             bool moving = false);
  std::unique_ptr<TTreeNode> Take(std::vector<std::unique_ptr<TTreeNode>>& siblings, int row, bool moving = false);
  void Number() const;
  void Forget(TTreeNode* node);

  std::vector<std::unique_ptr<TTreeNode>> FTop;
  int FCount = 0;
  mutable std::vector<TTreeNode*> FOrder; // pre-order, valid while FOrderValid
  mutable bool FOrderValid = false;
  TTreeNode* FSelected = nullptr;
  TTreeObserver* FObserver = nullptr;
  std::vector<TTreeNodeWatch*> FWatches;
};

// Follows a set of nodes while a series of deletions runs, where one deletion can take
// other nodes of the set with it (a command takes its structure partners along): Alive
// tells, without walking the tree, whether a watched node still exists.
class TTreeNodeWatch {
public:
  explicit TTreeNodeWatch(TTreeNodes& tree);
  TTreeNodeWatch(const TTreeNodeWatch&) = delete;
  TTreeNodeWatch& operator=(const TTreeNodeWatch&) = delete;
  ~TTreeNodeWatch();

  void Watch(const TTreeNode* node);
  bool Alive(const TTreeNode* node) const { return FNodes.count(node) != 0; }

private:
  friend class TTreeNodes;
  TTreeNodes& FTree;
  std::unordered_set<const TTreeNode*> FNodes;
};

} // namespace vork
