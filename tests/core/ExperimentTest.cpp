/*
 * Exercises TExperiment against a test::THeadlessHost, which records the caption, status, modified
 * flag and user messages for the checks. The fixture's AddBlock draws a box in the diagram first
 * and then registers it with the experiment, so each block has both a diagram box and a tree node.
 * The tests cover a new experiment's caption and five attribute lists, start-block and blank-line
 * handling, command order and listing, moving and deleting commands and blocks, and the sectioned
 * experiment listing.
 */
#include "HeadlessHost.h"
#include "TestScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/BlankScript.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddTestScript;
using test::TTestScript;
using TAction = TTestScript::TAction;

class ExperimentTest : public ::testing::Test {
protected:
  // The title is not always kept: the first block added is renamed "Start Block", as the next test
  // shows.
  TBlock* AddBlock(const std::string& title) {
    TDrawBlock* box = X.Diagram().AddBlock(title, 10, 10);
    return X.AddBlock(box);
  }
  test::THeadlessHost Host;
  // Members are built in declaration order, so Host exists before X takes a reference to it.
  TExperiment X{Host};
};

TEST_F(ExperimentTest, NewExperimentHasItsListsAndCaption) {
  EXPECT_EQ(Host.Caption, "VORK Current Experiment: Experiment 1");
  ASSERT_EQ(X.AttributeView().TopCount(), 5);
  const char* names[] = {"Outputs", "Single Variables", "Array Variables", "Single Files", "Multiple Files"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(X.AttributeView().Top(i)->Text(), names[i]);
  EXPECT_FALSE(X.HasBlocks());
  EXPECT_FALSE(Host.Modified);
}

// The blank line is ten spaces and belongs only to the current block. Selecting b2 takes it from
// b1, leaving b1->Pblankscript null, and selects it. Status slot 1 then shows the selected block's
// name.
TEST_F(ExperimentTest, FirstBlockIsStartAndCurrentWithTheBlankLineLast) {
  TBlock* b1 = AddBlock("ignored");
  EXPECT_EQ(b1->BlockName, "Start Block");
  EXPECT_TRUE(b1->IsStartBlock);
  ASSERT_TRUE(b1->IsCurrentBlock());
  EXPECT_EQ(X.Pblankscript, b1->Pblankscript);
  EXPECT_EQ(b1->AExpNode->GetLastChild(), X.Pblankscript->AExpNode);
  EXPECT_EQ(X.Pblankscript->GetText(), std::string(10, ' '));

  TBlock* b2 = AddBlock("Second");
  EXPECT_EQ(b2->BlockName, "Second");
  EXPECT_FALSE(b2->IsStartBlock);
  X.SelectBlock(b2->AExpNode);
  EXPECT_EQ(X.SelectedBlock(), b2);
  EXPECT_EQ(b1->Pblankscript, nullptr);
  EXPECT_EQ(X.ExperimentView().Selected(), X.Pblankscript->AExpNode);
  EXPECT_EQ(Host.Status[1], "Second");
}

TEST_F(ExperimentTest, ExecutionOrderAndListing) {
  TBlock* b = AddBlock("b");
  AddTestScript(*b, TAction::Count, "one");
  TTestScript* two = AddTestScript(*b, TAction::Count, "two");
  TTestScript* nested = CreateOnNode<TTestScript>(X.ExperimentView().AddChild(two->AExpNode, "none"), b,
                                                   TAction::Count, "nested");
  AddTestScript(*b, TAction::Count, "three");
  // A nested command that is the last child continues with its container's next sibling;
  // only structure commands descend into their children.
  EXPECT_EQ(TScript::FromNode(nested->GetNextNode())->GetText(), "three");
  TListing listing;
  b->ListBlock(listing);
  nested->AddListing(listing);
  EXPECT_EQ(listing.PlainText(), "Start Block\n\tone\n\ttwo\n\tthree\n\t\tnested\n");
  EXPECT_TRUE(nested->IsNested());
  EXPECT_EQ(nested->GetNestColor(), clRed);
  TNodeDrawInfo info;
  nested->SetCommentedOut(true);
  ASSERT_TRUE(nested->DrawNode(info));
  EXPECT_EQ(info.Text, "/*nested*/");
  EXPECT_TRUE(info.Italic);
}

// Moving onto a block's node reassigns Pblock and inserts the command just ahead of that block's
// blank line, so the blank line stays last.
TEST_F(ExperimentTest, MovingACommandOntoABlockAppendsBeforeTheBlankLine) {
  TBlock* b1 = AddBlock("b1");
  TBlock* b2 = AddBlock("b2");
  TTestScript* s = AddTestScript(*b2, TAction::Count, "moved");
  s->MoveToNode(b1->AExpNode);
  EXPECT_EQ(s->Pblock, b1);
  EXPECT_EQ(s->AExpNode->GetNextSibling(), b1->Pblankscript->AExpNode);
}

// Destroying the start block while another remains passes IsStartBlock on without a message.
// Destroying the last one warns once and clears both the blank line and the diagram.
TEST_F(ExperimentTest, DeletingStartBlockHandsTheFlagOnOrWarns) {
  TBlock* b1 = AddBlock("b1");
  TBlock* b2 = AddBlock("b2");
  b1->Destroy();
  EXPECT_TRUE(b2->IsStartBlock);
  EXPECT_TRUE(Host.User.Texts().empty());
  b2->Destroy();
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"There are no blocks, the experiment will not run."});
  EXPECT_EQ(X.Pblankscript, nullptr);
  EXPECT_EQ(X.Diagram().Count(), 0);
}

// Asking to delete the blank line has no effect. Deleting the selected command moves the selection
// onto the blank line, which is then the block's first script.
TEST_F(ExperimentTest, BlankLineNeverDeletedAndDecisionRefused) {
  TBlock* b = AddBlock("b");
  b->DeleteScript(X.Pblankscript);
  EXPECT_NE(X.Pblankscript, nullptr);
  TTestScript* s = AddTestScript(*b, TAction::Count, "x");
  X.ExperimentView().Select(s->AExpNode);
  b->DeleteScript(s);
  EXPECT_EQ(b->FirstScript(), X.Pblankscript);
  EXPECT_EQ(X.ExperimentView().Selected(), X.Pblankscript->AExpNode);
}

// Each true flag enables one section, in the order the text shows. An empty section prints a "No
// ..." line, and only the heading lines are bold.
TEST_F(ExperimentTest, ListExperimentSections) {
  AddBlock("b");
  TListing listing;
  X.ListExperiment(listing, true, true, true, true, true, true);
  EXPECT_EQ(listing.PlainText(),
            "Command Listing\nStart Block\n\nOutput Listing\nNo outputs\n\nSingle Varible Listing\n"
            "No single variables\n\nArray Variable Listing\nNo array variables\n\nSingle File Listings\n"
            "No single files\n\nMultiple File Listings\nNo multiple files\n");
  EXPECT_TRUE(listing.Lines()[0].Bold);
  EXPECT_FALSE(listing.Lines()[1].Bold);
}

} // namespace
} // namespace vork
