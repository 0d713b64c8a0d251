// Experiment and block files: byte-exact round trips, old versions, every failure with its
// message and the state it leaves, the atomic save, the reopen list and the save prompt.

#include "HeadlessHost.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "scripts/CommentScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/RepeatUntilScript.h"
#include "scripts/WaitScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host that answers the save dialog with a fixed path and knows the modified flag.
class TFileHost : public test::THeadlessHost {
public:
  bool ExperimentModified() const override { return Modified; }
  bool AskSaveFileName(const std::string& filter, const std::string& ext, const std::string& proposed,
                       const std::string&, std::string& path) override {
    AskedFilter = filter + "|" + ext + "|" + proposed;
    if (SavePath.empty()) return false;
    path = SavePath;
    return true;
  }
  std::string SavePath;
  std::string AskedFilter;
};

class ExperimentFileTest : public ::testing::Test {
protected:
  ExperimentFileTest() {
    Dir = fs::temp_directory_path() / ("vork-file-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir / "a");
    fs::create_directories(Dir / "b");
  }
  ~ExperimentFileTest() override { fs::remove_all(Dir); }

  TExperiment& X() { return Files.Experiment(); }
  TBlock* AddBlock(const std::string& title, int x) { return X().AddBlock(X().Diagram().AddBlock(title, x, 20)); }
  template <class Cmd>
  Cmd* Add(TBlock& b, TScriptType type) {
    X().SelectBlock(b.AExpNode);
    return dynamic_cast<Cmd*>(b.AddScript(type));
  }
  TWaitScript* Wait(TBlock& b, int ms) {
    auto* w = Add<TWaitScript>(b, WAIT);
    w->SetTime(ms);
    return w;
  }
  TLabelScript* Label(TBlock& b, const std::string& name) {
    auto* l = Add<TLabelScript>(b, LABEL);
    l->SetLabelName(name);
    return l;
  }
  void Repeat(TBlock& b, TLabelScript* label, int count) { Add<TRepeatScript>(b, REPEAT)->SetLabelAndCount(label, count); }

  // Two linked blocks with a nested loop, comments, a commented-out wait and a variable.
  void BuildExperiment() {
    TBlock* b1 = AddBlock("ignored", 10);
    TBlock* b2 = AddBlock("Second", 120);
    X().Diagram().Connect(b1->Pdrawblock, b2->Pdrawblock);
    X().Diagram().FindLine(b1->Pdrawblock, b2->Pdrawblock)->InsertBendPoint(0, {70, 200});
    Add<TCommentScript>(*b1, COMMENT)->SetCommentText("first \xE9 block");
    TLabelScript* outer = Label(*b1, "outer");
    Wait(*b1, 5);
    TLabelScript* inner = Label(*b1, "inner");
    Wait(*b1, 1);
    Repeat(*b1, inner, 2);
    Repeat(*b1, outer, 3);
    Wait(*b1, 700)->SetCommentedOut(true);
    Label(*b2, "lone");
    Add<TCommentScript>(*b2, COMMENT)->SetCommentText("");
    X().DataSingleList->CreateNamed(b1, eatINTEGER, 1, "count");
    X().SelectBlock(b1->AExpNode);
  }
  // Every flow command: If with and without Else (nested), Repeat Until, a Decision between
  // two blocks, on top of the loops above.
  void BuildEveryFlowCommand() {
    BuildExperiment();
    TBlock* b1 = X().Blocks()[0];
    TBlock* b2 = X().Blocks()[1];
    TBlock* b3 = AddBlock("Third", 230);
    X().Diagram().Connect(b1->Pdrawblock, b3->Pdrawblock);
    X().Diagram().Connect(b2->Pdrawblock, b3->Pdrawblock);
    TData* count = X().DataSingleList->Item(0) ? dynamic_cast<TData*>(X().DataSingleList->Item(0)) : nullptr;
    TData* other = X().DataSingleList->CreateNamed(b2, eatFLOAT, 1, "level");
    TData* list = X().DataArrayList->CreateNamed(b1, eatINTEGER, 4, "list");
    ASSERT_TRUE(count && other && list);
    b1->PdecScript->SetConstantCondition(count, "2", LESSTHAN);
    auto* outer = Add<TIfThenScript>(*b2, IFTHEN);
    outer->SetVariableCondition(other, count, GREATERTHAN);
    outer->CreateClosing(true);
    X().MoveBlankBefore(outer->Else()->AExpNode);
    Wait(*b2, 2);
    auto* inner = dynamic_cast<TIfThenScript*>(b2->AddScript(IFTHEN));
    inner->SetConstantCondition(other, "1.5", EQUAL);
    inner->CreateClosing(false);
    X().MoveBlankBefore(inner->EndIf()->AExpNode);
    Wait(*b2, 3);
    X().MoveBlankBefore(outer->EndIf()->AExpNode);
    Add<TCommentScript>(*b2, COMMENT)->SetCommentText("otherwise");
    X().SelectBlock(b3->AExpNode);
    TLabelScript* top = Label(*b3, "top");
    Wait(*b3, 4);
    auto* until = dynamic_cast<TRepeatUntilScript*>(b3->AddScript(REPUNTIL));
    until->SetLabel(top);
    until->SetConstantCondition(count, "7", GREATEREQUAL);
    inner->SetCommentedOut(true);
    X().SelectBlock(b1->AExpNode);
  }
  std::string Listing() {
    TListing l;
    X().ListExperiment(l, true, true, true, true, true, true);
    return l.PlainText();
  }
  bool ReadFails(const std::string& bytes, const std::string& message) {
    const fs::path p = Dir / "bad.vke";
    std::ofstream(p, std::ios::binary) << bytes;
    Host.User.Clear();
    const bool ok = Files.ReadExperimentFile(p.string());
    const auto texts = Host.User.Texts();
    EXPECT_FALSE(ok);
    EXPECT_EQ(texts, std::vector<std::string>{message});
    // A failed read leaves a new empty experiment.
    EXPECT_FALSE(X().HasBlocks());
    EXPECT_EQ(X().Diagram().Count(), 0);
    EXPECT_EQ(X().ExperimentName, "Experiment 1");
    return !ok;
  }

  TFileHost Host;
  TExperimentFiles Files{Host};
  fs::path Dir;
};

TEST_F(ExperimentFileTest, SaveLoadSaveGivesTheSameBytes) {
  BuildExperiment();
  const std::string before = Listing();
  const fs::path first = Dir / "a" / "demo.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(first.string()));
  // Saving renames the experiment after the file; the caption follows.
  EXPECT_EQ(X().ExperimentName, "demo.vke");
  EXPECT_EQ(Host.Caption, "VORK Current Experiment: demo.vke");
  EXPECT_EQ(X().ExperimentFileName, first.string());
  EXPECT_FALSE(Host.Modified);
  // The blank line is back in the block that was current.
  ASSERT_NE(X().SelectedBlock(), nullptr);
  EXPECT_EQ(X().SelectedBlock()->BlockName, "Start Block");

  ASSERT_TRUE(Files.ReadExperimentFile(first.string())) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Listing(), before);
  const fs::path second = Dir / "b" / "demo.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(second.string()));
  EXPECT_EQ(Bytes(first), Bytes(second));

  // The structures came back: the outer Label holds the inner loop.
  TBlock* b1 = X().Blocks()[0];
  EXPECT_TRUE(b1->IsStartBlock);
  EXPECT_EQ(b1->Pnextblock, X().Blocks()[1]);
  auto* outer = dynamic_cast<TLabelScript*>(TScript::FromNode(b1->AExpNode->Item(1)));
  ASSERT_NE(outer, nullptr);
  ASSERT_TRUE(outer->HasRepeat());
  EXPECT_EQ(outer->AExpNode->Count(), 3);
  EXPECT_EQ(X().Diagram().FindLine(b1->Pdrawblock, X().Blocks()[1]->Pdrawblock)->BendPoints(),
            (std::vector<TPoint>{{70, 200}}));
  for (TTreeNode* n = X().ExperimentView().GetFirstNode(); n; n = n->GetNext())
    if (TScript* s = TScript::FromNode(n)) {
      EXPECT_EQ(s->PreadscriptID, -1);
    }
}

TEST_F(ExperimentFileTest, EveryFlowCommandRoundTripsByteForByte) {
  BuildEveryFlowCommand();
  const std::string before = Listing();
  const fs::path first = Dir / "a" / "flow.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(first.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(first.string())) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(Listing(), before);
  const fs::path second = Dir / "b" / "flow.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(second.string()));
  EXPECT_EQ(Bytes(first), Bytes(second));

  const std::vector<TBlock*> blocks = X().Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  TDecScript* d = blocks[0]->PdecScript;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ATrueBlock, blocks[1]);
  EXPECT_EQ(d->AFalseBlock, blocks[2]);
  EXPECT_EQ(d->GetText(), "Decision: If count<2 goto Second");
  auto* outer = dynamic_cast<TIfThenScript*>(blocks[1]->AExpNode->Item(2)->Data());
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(outer->Else(), nullptr);
  auto* inner = dynamic_cast<TIfThenScript*>(outer->AExpNode->Item(1)->Data());
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->AbCommentedOut);
  EXPECT_TRUE(inner->EndIf()->AbCommentedOut);
  EXPECT_EQ(outer->Else()->AExpNode->Count(), 1);
}

TEST_F(ExperimentFileTest, ABlockFileLeavesTheDecisionOut) {
  BuildEveryFlowCommand();
  TBlock* b1 = X().Blocks()[0];
  const fs::path p = Dir / "with-decision.blk";
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(b1, p.string()));
  const std::string bytes = Bytes(p);
  // The Decision is listed as a bare entry: Byte 1, Int32 10, and no record follows.
  const std::string bare = std::string{1, DECISION, 0, 0, 0} + std::string{1, BLANK, 0, 0, 0, 0};
  EXPECT_NE(bytes.find(bare), std::string::npos);
  TBlock* read = Files.ReadBlockFile(p.string(), 5, 5);
  ASSERT_NE(read, nullptr) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(read->PdecScript, nullptr);
  EXPECT_EQ(read->Pnextblock, nullptr);
  for (TScript* s : read->ScriptsInOrder()) EXPECT_NE(s->GetScriptType(), DECISION);
}

TEST_F(ExperimentFileTest, DamagedStructuresAreRejected) {
  BuildEveryFlowCommand();
  const fs::path p = Dir / "s.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(p.string()));
  const std::string bytes = Bytes(p);
  // The Repeat Until names a Label that is not there.
  std::string noLabel = bytes;
  const std::size_t at = noLabel.find(std::string{1, REPUNTIL, 0, 0, 0});
  ASSERT_NE(at, std::string::npos);
  noLabel[at + 5] = 90;
  // Inside the experiment section every failure reads "Error reading experiment"; a block
  // file passes the command's own message on.
  ReadFails(noLabel, "Error reading experiment");
  // An End If whose If id is wrong.
  std::string noIf = bytes;
  const std::size_t e = noIf.find(std::string{1, ENDIF, 0, 0, 0});
  ASSERT_NE(e, std::string::npos);
  noIf[e + 5] = 91;
  ReadFails(noIf, "Error reading experiment");

  BuildEveryFlowCommand();
  TBlock* b3 = X().Blocks()[2];
  const fs::path blk = Dir / "loop.blk";
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(b3, blk.string()));
  std::string blockBytes = Bytes(blk);
  const std::size_t u = blockBytes.find(std::string{1, REPUNTIL, 0, 0, 0});
  ASSERT_NE(u, std::string::npos);
  blockBytes[u + 5] = 90;
  std::ofstream(blk, std::ios::binary | std::ios::trunc) << blockBytes;
  const int blocks = static_cast<int>(X().Blocks().size());
  EXPECT_EQ(Files.ReadBlockFile(blk.string(), 0, 0), nullptr);
  EXPECT_EQ(Host.User.Texts().back(), "Error reading " + blk.string() + ": Label not set for Repeat until...aborting read");
  EXPECT_EQ(static_cast<int>(X().Blocks().size()), blocks);
}

TEST_F(ExperimentFileTest, AnExperimentWithoutBlocksWritesNoVariableSections) {
  const fs::path p = Dir / "empty.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(p.string()));
  std::string expected;
  auto str = [&](const std::string& s) {
    const auto n = static_cast<std::uint32_t>(s.size() + 1);
    expected += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + s + '\0';
  };
  const std::string zero(4, '\0');
  str("VORK Experiment");
  str("VORK 1.5");
  expected += zero; // no diagram parts
  str("empty.vke");
  expected += '\0';            // no blocks
  expected += zero;            // outputs
  expected += zero + zero;     // single files, multiple files
  expected += zero;            // devices
  EXPECT_EQ(Bytes(p), expected);
  ASSERT_TRUE(Files.ReadExperimentFile(p.string()));
  EXPECT_FALSE(X().HasBlocks());
}

TEST_F(ExperimentFileTest, AVersion13FileHasNoCommentedOutByte) {
  const fs::path p = Dir / "old.vke";
  {
    TWriteFile w(p.string());
    w.WriteString("VORK Experiment");
    w.WriteString("VORK 1.3");
    w.WriteInt32(1);                   // one part: a box
    w.WriteInt32(depBLOCK);
    w.WriteString("Old Start");
    w.WriteByte(0);
    w.WriteInt32(5);
    w.WriteInt32(6);
    w.WriteInt32(100);
    w.WriteString("old");
    w.WriteByte(1);                    // blocks
    w.WriteInt32(100);                 // block id
    w.WriteByte(1);                    // start block
    w.WriteByte(1);
    w.WriteInt32(WAIT);
    w.WriteInt32(250);
    w.WriteInt32(101);                 // the common record ends here in version 4
    w.WriteByte(1);
    w.WriteInt32(COMMENT);
    w.WriteString("kept");
    w.WriteInt32(102);
    w.WriteByte(0);                    // end of commands
    w.WriteByte(0);                    // no further block
    w.WriteInt32(0);                   // outputs; no data-file lists before version 6
    w.WriteInt32(0);                   // single variables
    w.WriteInt32(0);                   // array variables
    w.WriteInt32(0);                   // devices
    w.Commit();
  }
  ASSERT_TRUE(Files.ReadExperimentFile(p.string())) << ::testing::PrintToString(Host.User.Texts());
  TBlock* b = X().Blocks().at(0);
  EXPECT_EQ(b->BlockName, "Old Start");
  auto* wait = dynamic_cast<TWaitScript*>(b->FirstScript());
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->ATime, 250);
  EXPECT_FALSE(wait->AbCommentedOut);
  EXPECT_EQ(TScript::FromNode(wait->GetNextNode())->GetText(), "Comment: kept");
}

TEST_F(ExperimentFileTest, EveryReadFailureEndsInItsMessageAndANewExperiment) {
  BuildExperiment();
  const fs::path good = Dir / "good.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(good.string()));
  const std::string bytes = Bytes(good);
  // Where the experiment section starts: after magic (4+16), version (4+9) and the diagram.
  auto replaceVersion = [&](const std::string& v) {
    std::string b = bytes;
    const auto n = static_cast<char>(v.size() + 1);
    return b.substr(0, 20) + std::string{n, 0, 0, 0} + v + '\0' + b.substr(33);
  };
  ReadFails("VORK Nonsense" + bytes, "Error reading string");
  std::string wrongMagic = bytes;
  wrongMagic[5] = 'W';
  ReadFails(wrongMagic, "Bad experiment file...aborting read");
  ReadFails(replaceVersion("VORK x.y"), "Cannot read this version number VORK x.y");
  ReadFails(bytes.substr(0, bytes.size() - 30), "Error reading experiment");
  ReadFails(bytes.substr(0, 60), "Error reading drawblocks");
  // An unknown command type in the first block.
  std::string unknown = bytes;
  const std::string waitEntry = std::string{1, WAIT, 0, 0, 0};
  const std::size_t at = unknown.find(std::string{1, COMMENT, 0, 0, 0});
  ASSERT_NE(at, std::string::npos);
  unknown[at + 1] = 99;
  ReadFails(unknown, "Error reading experiment");
  // A well-formed version that the table lacks reads as the oldest format (here: fails).
  EXPECT_FALSE(Files.ReadExperimentFile((Dir / "missing.vke").string()));
  EXPECT_FALSE(X().HasBlocks());
}

TEST_F(ExperimentFileTest, ARepeatWithoutItsLabelIsRejectedAfterLoading) {
  TBlock* b = AddBlock("b", 10);
  TLabelScript* l = Label(*b, "L");
  Wait(*b, 3);
  Repeat(*b, l, 2);
  const fs::path p = Dir / "r.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(p.string()));
  // Point the Repeat at an id no command has.
  std::string bytes = Bytes(p);
  const std::string repeatEntry = std::string{1, REPEAT, 0, 0, 0};
  const std::size_t at = bytes.find(repeatEntry);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5] = 90;
  ReadFails(bytes, "Label not defined for repeatscript..aborting read");
}

TEST_F(ExperimentFileTest, ABlockFileIsCheckedAfterLoadingToo) {
  TBlock* b = AddBlock("b", 10);
  TLabelScript* l = Label(*b, "L");
  Wait(*b, 3);
  Repeat(*b, l, 2);
  Wait(*b, 4);
  const fs::path p = Dir / "r.blk";
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(b, p.string()));
  ASSERT_NE(Files.ReadBlockFile(p.string(), 0, 0), nullptr) << "the good file reads";
  const std::string before = Listing();
  const int parts = X().Diagram().Count();
  // The Repeat loses its Label: it would run the body once and skip the Wait after it.
  std::string bytes = Bytes(p);
  const std::size_t at = bytes.find(std::string{1, REPEAT, 0, 0, 0});
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5] = 90;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  Host.User.Clear();
  EXPECT_EQ(Files.ReadBlockFile(p.string(), 0, 0), nullptr);
  EXPECT_EQ(Host.User.Texts(),
            std::vector<std::string>{"Error reading " + p.string() + ": Label not defined for repeatscript..aborting read"});
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(X().Diagram().Count(), parts);
}

TEST_F(ExperimentFileTest, AFailedSaveKeepsThePreviousFile) {
  BuildExperiment();
  const fs::path p = Dir / "keep.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(p.string()));
  const std::string good = Bytes(p);
  // Make the experiment bigger than the disk will take, then let the disk run out.
  TBlock* b = X().Blocks()[0];
  for (int i = 0; i < 200; ++i) Add<TCommentScript>(*b, COMMENT)->SetCommentText(std::string(100, 'x'));
  Host.ExperimentChanged(true);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = static_cast<rlim_t>(good.size() + 100);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Host.User.Clear();
  const bool saved = Files.SaveExperimentFile(p.string());
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_FALSE(saved);
  const auto texts = Host.User.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Error writing to file:File too large");
  EXPECT_EQ(Bytes(p), good);
  EXPECT_TRUE(Host.Modified);
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir)) ++files;
  EXPECT_EQ(files, 3); // a, b, keep.vke
  // A folder that does not exist: the reason is the creation error.
  Host.User.Clear();
  EXPECT_FALSE(Files.SaveExperimentFile((Dir / "nowhere" / "x.vke").string()));
  ASSERT_EQ(Host.User.Texts().size(), 1u);
  EXPECT_EQ(Host.User.Texts()[0].rfind("Error writing to file:Cannot create file", 0), 0u);
}

TEST_F(ExperimentFileTest, BlockFileIntoAnEmptyExperimentBecomesStartAndCurrent) {
  BuildExperiment();
  TBlock* b1 = X().Blocks()[0];
  const fs::path p = Dir / "block.blk";
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(b1, p.string()));
  EXPECT_EQ(Host.User.Shown().back().Text, "Save Block Start Block?");
  EXPECT_EQ(Host.User.Shown().back().Title, "VORK Message");
  EXPECT_EQ(b1->BlockFileName, p.string());
  TListing before;
  b1->ListBlock(before);

  Files.NewExperiment();
  ASSERT_FALSE(X().HasBlocks());
  TBlock* read = Files.ReadBlockFile(p.string(), 30, 40);
  ASSERT_NE(read, nullptr) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_TRUE(read->IsStartBlock);
  EXPECT_EQ(X().SelectedBlock(), read);
  EXPECT_EQ(read->Pdrawblock->X, 30);
  EXPECT_EQ(read->PreadblockID, -1);
  EXPECT_EQ(X().Diagram().Count(), 1); // one box, no lines
  TListing after;
  read->ListBlock(after);
  EXPECT_EQ(after.PlainText(), before.PlainText());
  EXPECT_TRUE(Host.Modified);

  // A second copy goes beside it; the experiment keeps its start block.
  TBlock* again = Files.ReadBlockFile(p.string(), 0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsStartBlock);
  EXPECT_EQ(X().DataSingleList->Count(), 2);
}

TEST_F(ExperimentFileTest, ABadBlockFileLeavesTheExperimentAsItWas) {
  BuildExperiment();
  const std::string before = Listing();
  const int parts = X().Diagram().Count();
  const fs::path p = Dir / "bad.blk";
  std::ofstream(p, std::ios::binary) << std::string("\x0b\0\0\0VORK Blick\0", 15);
  EXPECT_EQ(Files.ReadBlockFile(p.string(), 0, 0), nullptr);
  EXPECT_EQ(Host.User.Texts().back(), "Error reading " + p.string() + ": Bad block file...aborting read");
  // A truncated block file: the box and the block made for it go again.
  Host.User.Answer(TAnswer::Yes);
  const fs::path good = Dir / "good.blk";
  ASSERT_TRUE(Files.SaveBlockFile(X().Blocks()[0], good.string()));
  const std::string bytes = Bytes(good);
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 12);
  EXPECT_EQ(Files.ReadBlockFile(p.string(), 0, 0), nullptr);
  EXPECT_EQ(Host.User.Texts().back().rfind("Error reading " + p.string() + ": ", 0), 0u);
  EXPECT_EQ(Listing(), before);
  EXPECT_EQ(X().Diagram().Count(), parts);
}

TEST_F(ExperimentFileTest, ASaveThatDidNotHappenKeepsTheChangedExperiment) {
  // "Yes, save it" and then Save As cancelled: New and Reopen must not replace the changes.
  BuildExperiment();
  const fs::path other = Dir / "other.vke";
  Host.SavePath = other.string();
  ASSERT_TRUE(Files.SaveAs());
  BuildExperiment();
  Files.Experiment().ExperimentFileName.clear();
  Host.ExperimentChanged(true);
  TExperiment* before = &Files.Experiment();
  const std::size_t blocks = before->Blocks().size();
  for (int step = 0; step < 2; ++step) {
    Host.SavePath.clear(); // the Save As dialog is cancelled
    Host.User.Answer(TAnswer::Yes);
    if (step == 0)
      Files.NewExperiment();
    else
      EXPECT_FALSE(Files.Reopen(0));
    EXPECT_EQ(&Files.Experiment(), before);
    EXPECT_EQ(Files.Experiment().Blocks().size(), blocks);
    EXPECT_TRUE(Host.Modified);
  }
}

TEST_F(ExperimentFileTest, FileNamesAreBytesAndMessagesShowThemAsText) {
  const fs::path folder = Dir / "M\xc3\xbcller";
  fs::create_directories(folder);
  BuildExperiment();
  Host.SavePath = (folder / "L\xc3\xb6sung.vke").string();
  ASSERT_TRUE(Files.SaveAs());
  EXPECT_TRUE(fs::exists(Host.SavePath));
  // The experiment's name is text: Windows-1252, as it is stored in the file.
  EXPECT_EQ(Files.Experiment().ExperimentName, "L\xf6sung.vke");
  ASSERT_TRUE(Files.ReadExperimentFile(Host.SavePath));
  fs::remove(Host.SavePath);
  Host.User.Clear();
  EXPECT_FALSE(Files.Reopen(0));
  EXPECT_EQ(Host.User.Texts().back(), "File " + Dir.string() + "/M\xfcller/L\xf6sung.vke no longer exists");
}

TEST_F(ExperimentFileTest, SaveAsAndTheSavePrompt) {
  BuildExperiment();
  Host.ExperimentChanged(true);
  // No file yet: Save is Save As; cancelling saves nothing.
  EXPECT_FALSE(Files.Save());
  EXPECT_EQ(Host.AskedFilter, "Experiment (*.vke) | *.vke|vke|Experiment 1");
  Host.SavePath = (Dir / "saved.vke").string();
  Host.User.Answer(TAnswer::Yes);
  Files.ConfirmSaveChanges();
  EXPECT_EQ(Host.User.Shown().back().Text, "The experiment has been changed, do you wish to save it?");
  EXPECT_EQ(Host.User.Shown().back().Title, "VORK Warning");
  EXPECT_TRUE(fs::exists(Host.SavePath));
  EXPECT_FALSE(Host.Modified);
  Host.User.Clear();
  Files.ConfirmSaveChanges(); // not modified: no question
  EXPECT_TRUE(Host.User.Shown().empty());
  Host.ExperimentRunning = true;
  EXPECT_FALSE(Files.Save());
  EXPECT_EQ(Host.User.Texts().back(), "Experiment Running, cannot save the experiment.");
  EXPECT_FALSE(Files.Open());
  EXPECT_EQ(Host.User.Texts().back(), "Experiment Running, cannot open a new experiment.");
  Host.ExperimentRunning = false;
}

TEST_F(ExperimentFileTest, AFailedSaveAsKeepsTheNameAndTheFile) {
  BuildExperiment();
  const std::string first = (Dir / "first.vke").string();
  ASSERT_TRUE(Files.SaveExperimentFile(first));
  EXPECT_EQ(X().ExperimentName, "first.vke");
  Host.ExperimentChanged(true);
  // Save As into a folder that is not there: nothing is written, so nothing is renamed.
  Host.SavePath = (Dir / "nowhere" / "second.vke").string();
  Host.User.Clear();
  EXPECT_FALSE(Files.SaveAs());
  ASSERT_EQ(Host.User.Texts().size(), 1u);
  EXPECT_EQ(X().ExperimentName, "first.vke");
  EXPECT_EQ(Host.Caption, "VORK Current Experiment: first.vke");
  EXPECT_EQ(X().ExperimentFileName, first);
  EXPECT_TRUE(Host.Modified);
  EXPECT_EQ(X().SelectedBlock(), X().Blocks()[0]) << "the blank line is back";
  // A Save As that works renames.
  Host.SavePath = (Dir / "second.vke").string();
  EXPECT_TRUE(Files.SaveAs());
  EXPECT_EQ(X().ExperimentName, "second.vke");
  EXPECT_EQ(Host.Caption, "VORK Current Experiment: second.vke");
  EXPECT_EQ(X().ExperimentFileName, Host.SavePath);
  EXPECT_FALSE(Host.Modified);
}

TEST_F(ExperimentFileTest, AFolderIsNotAFile) {
  BuildExperiment();
  Host.User.Clear();
  EXPECT_FALSE(Files.ReadExperimentFile(Dir.string()));
  ASSERT_EQ(Host.User.Texts().size(), 1u);
  EXPECT_EQ(Host.User.Texts()[0], "Cannot open file \"" + Dir.string() + "\". Is a directory");
  EXPECT_FALSE(X().HasBlocks());
  BuildExperiment();
  const std::string before = Listing();
  Host.User.Clear();
  EXPECT_EQ(Files.ReadBlockFile(Dir.string(), 0, 0), nullptr);
  EXPECT_EQ(Host.User.Texts(),
            std::vector<std::string>{"Error reading " + Dir.string() + ": Cannot open file \"" + Dir.string() +
                                     "\". Is a directory"});
  EXPECT_EQ(Listing(), before);
}

// Every cut of a good file is a damaged file: one message, and a new empty experiment (an
// experiment file) or the experiment as it was (a block file). Never a crash, never a
// half-read experiment.
TEST_F(ExperimentFileTest, EveryTruncationIsOneMessage) {
  const std::string example = Bytes(fs::path(VORK_EXAMPLES_DIR) / "flow-demo.vke");
  ASSERT_GT(example.size(), 100u);
  for (std::size_t cut = 0; cut < example.size(); ++cut) {
    SCOPED_TRACE("experiment cut at " + std::to_string(cut));
    Host.User.Clear();
    TReadFile reader = TReadFile::FromBytes(example.substr(0, cut), "cut.vke");
    EXPECT_FALSE(Files.ReadExperimentFrom(reader));
    EXPECT_EQ(Host.User.Texts().size(), 1u);
    EXPECT_FALSE(X().HasBlocks());
    EXPECT_EQ(X().Diagram().Count(), 0);
    if (::testing::Test::HasFailure()) break;
  }
  BuildEveryFlowCommand();
  const fs::path blk = Dir / "every.blk";
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(X().Blocks()[1], blk.string()));
  const std::string block = Bytes(blk);
  // Into another experiment, so that no name of the block's variables is taken already.
  Host.Modified = false;
  Files.NewExperiment();
  Wait(*AddBlock("Only", 10), 5);
  const std::string before = Listing();
  const int parts = X().Diagram().Count();
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    SCOPED_TRACE("block cut at " + std::to_string(cut));
    Host.User.Clear();
    TReadFile reader = TReadFile::FromBytes(block.substr(0, cut), "cut.blk");
    EXPECT_EQ(Files.ReadBlockFrom(reader, 0, 0), nullptr);
    EXPECT_EQ(Host.User.Texts().size(), 1u);
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(X().Diagram().Count(), parts);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST_F(ExperimentFileTest, ReopenList) {
  TReopenList& list = Files.ReopenList();
  const std::string a = (Dir / "a.vke").string(), b = (Dir / "b.vke").string();
  ASSERT_TRUE(Files.SaveExperimentFile(a));
  ASSERT_TRUE(Files.SaveExperimentFile(b));
  ASSERT_TRUE(Files.SaveExperimentFile(a));
  EXPECT_EQ(list.Captions(), (std::vector<std::string>{"&0 " + b, "&1 " + a}));
  // A path that is part of a listed path is a different file.
  list.Add("a.vke");
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.PathOf(0), "a.vke");
  list.Remove(0);
  // Reopening a deleted file removes its entry.
  fs::remove(b);
  EXPECT_FALSE(Files.Reopen(0));
  EXPECT_EQ(Host.User.Texts().back(), "File " + b + " no longer exists");
  EXPECT_EQ(list.Captions(), std::vector<std::string>{"&0 " + a});
  EXPECT_TRUE(Files.Reopen(0));
  // A file that no longer reads is dropped too.
  std::ofstream(a, std::ios::trunc) << "junk";
  EXPECT_FALSE(Files.Reopen(0));
  EXPECT_FALSE(list.Enabled());
}

} // namespace
} // namespace vork
