// The item model mirrors the node tree through every kind of change, checked by Qt's own
// model tester after each step.

#include "HeadlessHost.h"
#include "TestScript.h"
#include "TreeModel.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vork::test {
namespace {

// Walks model and tree side by side: same shape, same texts, same node pointers.
void ExpectMirrors(const gui::TTreeModel& model, const QModelIndex& parent, const TTreeNode* node, const TTreeNodes& nodes) {
  const int count = node ? node->Count() : nodes.TopCount();
  ASSERT_EQ(model.rowCount(parent), count);
  for (int i = 0; i < count; ++i) {
    const TTreeNode* child = node ? node->Item(i) : nodes.Top(i);
    const QModelIndex index = model.index(i, 0, parent);
    ASSERT_EQ(gui::TTreeModel::NodeOf(index), child);
    EXPECT_EQ(model.data(index).toString().toStdString(), child->Text());
    EXPECT_EQ(model.parent(index), parent);
    ExpectMirrors(model, index, child, nodes);
  }
}

TEST(TreeModel, FollowsInsertMoveChangeAndRemoveUnderTheModelTester) {
  TTreeNodes nodes;
  gui::TTreeModel model;
  model.SetNodes(&nodes);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  TTreeNode* a = nodes.Add("A");
  TTreeNode* b = nodes.Add("B");
  TTreeNode* a1 = nodes.AddChild(a, "a1");
  TTreeNode* a2 = nodes.AddChild(a, "a2");
  nodes.AddChild(a2, "a2x");
  nodes.Insert(a1, "a0");
  ExpectMirrors(model, {}, nullptr, nodes);

  // Moves within a parent (both directions), across parents, and of a top-level subtree.
  a1->MoveTo(a, TNodeAttachMode::naAddChildFirst);
  a1->MoveTo(a2, TNodeAttachMode::naAdd);
  a2->MoveTo(b, TNodeAttachMode::naAddChild);
  b->MoveTo(a, TNodeAttachMode::naInsert);
  ExpectMirrors(model, {}, nullptr, nodes);

  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  a1->SetText("renamed");
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(gui::TTreeModel::NodeOf(changed.at(0).at(0).value<QModelIndex>()), a1);

  a2->Delete(); // with its child
  ExpectMirrors(model, {}, nullptr, nodes);
  nodes.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(TreeModel, MirrorsAnExperimentAndLetsGoBeforeTheTreeDies) {
  THeadlessHost host;
  auto experiment = std::make_unique<TExperiment>(host);
  gui::TTreeModel model;
  model.SetNodes(&experiment->ExperimentView());
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  TBlock* first = experiment->AddBlock(experiment->Diagram().AddBlock("B0", 0, 0));
  TBlock* second = experiment->AddBlock(experiment->Diagram().AddBlock("B1", 100, 0));
  AddTestScript(*first, TTestScript::TAction::Count, "one");
  AddTestScript(*first, TTestScript::TAction::Count, "two");
  // The blank line wanders to the second block and back.
  experiment->SelectBlock(second->AExpNode);
  experiment->SelectBlock(first->AExpNode->GetFirstChild());
  ExpectMirrors(model, {}, nullptr, experiment->ExperimentView());
  second->Destroy();
  ExpectMirrors(model, {}, nullptr, experiment->ExperimentView());

  model.SetNodes(nullptr);
  experiment.reset();
  EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace vork::test
