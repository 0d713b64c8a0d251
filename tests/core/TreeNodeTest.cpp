#include "tree/TreeNode.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

struct TTracked : TObject {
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
  EXPECT_EQ(a11->GetNext(), a2);
  EXPECT_EQ(a2->GetNext(), b);
  EXPECT_EQ(b->AbsoluteIndex(), 4);
  EXPECT_EQ(t.ItemAt(2), a11);
  EXPECT_EQ(t.Count(), 5);
  EXPECT_TRUE(a11->IsWithin(a));
  EXPECT_FALSE(b->IsWithin(a));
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
  t.Select(c);
  a->Delete();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(t.TopCount(), 0);
  EXPECT_EQ(t.Selected(), nullptr);
}

} // namespace
} // namespace vork
