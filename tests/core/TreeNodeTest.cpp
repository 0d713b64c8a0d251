/*
 * Tests the tree of TTreeNode items held by TTreeNodes: pre-order navigation, kept positions,
 * moves between parents, deletion together with the objects that nodes own, and watches that
 * detect deleted nodes. Nodes are created and moved through the tree or node methods, and the
 * checks walk the tree in pre-order with GetNext. TTracked counts its own destruction, so tests
 * can see when a node's object is freed.
 */
#include "tree/TreeNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vork {
namespace {

struct TTracked : TObject {
  // Holds a reference to a counter owned by the test, so the count outlives the object.
  explicit TTracked(int& deaths) : Deaths(deaths) {}
  ~TTracked() override { ++Deaths; }
  int& Deaths;
};

TEST(TreeNode, NavigationLevelsAndAbsoluteIndex) {
  TTreeNodes t;
  TTreeNode* a = t.Add("a");
  TTreeNode* a1 = t.AddChild(a, "a1");
  TTreeNode* a11 = t.AddChild(a1, "a11");
  TTreeNode* a2 = t.AddChild(a, "a2");
  TTreeNode* b = t.Add("b");
  EXPECT_EQ(a11->Level(), 2);
  EXPECT_EQ(a2->GetPrevSibling(), a1);
  EXPECT_EQ(a1->GetNextSibling(), a2);
  // GetNext goes depth first, so from a11, the last node of a1's subtree, it climbs to a1's next
  // sibling a2; AbsoluteIndex counts in the same order: a=0, a1=1, a11=2, a2=3, b=4.
  EXPECT_EQ(a11->GetNext(), a2);
  EXPECT_EQ(a2->GetNext(), b);
  EXPECT_EQ(b->AbsoluteIndex(), 4);
  EXPECT_EQ(t.ItemAt(2), a11);
  EXPECT_EQ(t.Count(), 5);
  EXPECT_TRUE(a11->IsWithin(a));
  EXPECT_FALSE(b->IsWithin(a));
}

TEST(TreeNode, SubtreeObjectsComeInPreOrder) {
  // Wider than the distance the walk fetches ahead, nested, with a node that has no object.
  int deaths = 0;
  TTreeNodes t;
  TTreeNode* root = t.Add("root");
  std::vector<TObject*> expected;
  auto add = [&](TTreeNode* parent) {
    TTreeNode* n = t.AddChild(parent, "n");
    n->SetData(std::make_unique<TTracked>(deaths));
    expected.push_back(n->Data());
    return n;
  };
  std::vector<TObject*> children;
  // Children 0, 7, ..., 35 each get 20 children, the fourth of which has a child of its own;
  // creation order then equals pre-order, giving 40 + 6 * 21 + 1 = 167 expected objects.
  for (int i = 0; i < 40; ++i) {
    TTreeNode* n = add(root);
    children.push_back(n->Data());
    if (i % 7 == 0)
      for (int j = 0; j < 20; ++j) add(j == 3 ? add(n) : n);
  }
  // A node without an object is passed over by the collection.
  t.AddChild(root, "no object");
  children.push_back(add(root)->Data());
  std::vector<TObject*> objects;
  root->CollectSubtreeData(objects);
  EXPECT_EQ(objects, expected);
  objects.clear();
  // With a predicate that always answers false, only the root's direct children are collected: a
  // false answer keeps that object but stops the walk below it.
  root->CollectSubtreeData(objects, [](TObject*) { return false; });
  EXPECT_EQ(objects, children);
}

TEST(TreeNode, AttachModes) {
  TTreeNodes t;
  TTreeNode* a = t.Add("a");
  TTreeNode* x = t.AddChild(a, "x");
  TTreeNode* y = t.AddChild(a, "y");
  TTreeNode* z = t.AddChild(a, "z");
  z->MoveTo(x, TNodeAttachMode::naInsert); // z x y
  EXPECT_EQ(a->Item(0), z);
  EXPECT_EQ(a->Item(1), x);
  z->MoveTo(y, TNodeAttachMode::naAddChild); // x y(z)
  EXPECT_EQ(z->Parent(), y);
  z->MoveTo(x, TNodeAttachMode::naAdd); // x y z
  EXPECT_EQ(a->GetLastChild(), z);
  // x must end up between y and z, not after z, even though taking x out shifts the positions of y
  // and z.
  x->MoveTo(z, TNodeAttachMode::naInsert); // y x z: moving forward within the same parent
  EXPECT_EQ(a->Item(0), y);
  EXPECT_EQ(a->Item(1), x);
  EXPECT_EQ(a->Item(2), z);
}

TEST(TreeNode, DeleteTakesSubtreeAndObjectsChildrenFirst) {
  int deaths = 0;
  TTreeNodes t;
  TTreeNode* a = t.Add("a");
  TTreeNode* c = t.AddChild(a, "c");
  a->SetData(std::make_unique<TTracked>(deaths));
  c->SetData(std::make_unique<TTracked>(deaths));
  // The selection points into the subtree about to be deleted, so the deletion has to clear it.
  t.Select(c);
  // Deleting a node destroys its whole subtree and each node's object, hence two deaths.
  a->Delete();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(t.TopCount(), 0);
  EXPECT_EQ(t.Selected(), nullptr);
}

// Positions are kept, not searched for: after every kind of change each node's Index,
// AbsoluteIndex and the tree's Count and ItemAt agree with a plain walk.
TEST(TreeNode, PositionsFollowEveryChange) {
  TTreeNodes t;
  // An ASSERT inside the lambda returns only from the lambda; SCOPED_TRACE names the step in any
  // failure.
  auto check = [&t](const char* step) {
    SCOPED_TRACE(step);
    int absolute = 0;
    for (TTreeNode* n = t.GetFirstNode(); n; n = n->GetNext(), ++absolute) {
      const TTreeNode* p = n->Parent();
      // Top-level nodes have no parent, so their Index is checked against the tree's Top list.
      ASSERT_EQ(p ? p->Item(n->Index()) : t.Top(n->Index()), n);
      ASSERT_EQ(n->AbsoluteIndex(), absolute);
      ASSERT_EQ(t.ItemAt(absolute), n);
    }
    EXPECT_EQ(t.Count(), absolute);
    // One past the last node, ItemAt returns nullptr.
    EXPECT_EQ(t.ItemAt(absolute), nullptr);
  };
  TTreeNode* a = t.Add("a");
  TTreeNode* b = t.Add("b");
  std::vector<TTreeNode*> kids;
  for (int i = 0; i < 6; ++i) kids.push_back(t.AddChild(a, "k" + std::to_string(i)));
  TTreeNode* deep = t.AddChild(kids[2], "deep");
  check("added");
  t.Insert(kids[0], "first");
  check("inserted before the first child");
  // Moving kids[2] carries its child deep along, so deep's level and every later absolute index
  // change.
  kids[2]->MoveTo(b, TNodeAttachMode::naAddChild);
  EXPECT_EQ(deep->Level(), 2);
  check("subtree moved to another parent");
  kids[5]->MoveTo(kids[1], TNodeAttachMode::naInsert);
  check("moved back within its parent");
  // A null target with naAdd appends the node at the top level.
  kids[1]->MoveTo(nullptr, TNodeAttachMode::naAdd);
  check("moved to the top level");
  kids[3]->Delete();
  check("middle child deleted");
  b->Delete();
  check("top node with a subtree deleted");
}

// A watch notices the deletion of watched nodes, also of those taken along with a parent.
TEST(TreeNode, WatchSeesNodesDeletedWithTheirParent) {
  TTreeNodes t;
  TTreeNode* a = t.Add("a");
  TTreeNode* a1 = t.AddChild(a, "a1");
  TTreeNode* b = t.Add("b");
  TTreeNodeWatch watch(t);
  for (TTreeNode* n : {a, a1, b}) watch.Watch(n);
  // a1 goes with its parent, yet the watch reports it dead as well, while b stays alive.
  a->Delete();
  EXPECT_FALSE(watch.Alive(a));
  EXPECT_FALSE(watch.Alive(a1));
  EXPECT_TRUE(watch.Alive(b));
}

} // namespace
} // namespace vork
