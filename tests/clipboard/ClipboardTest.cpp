// The command clipboard: every command kind copied and pasted within its block, into
// another block, after its source was changed or deleted, and read back from a saved file
// byte for byte; copies that die with the items they name (a block among them); the
// overwrite question; Cut; Paste before a command.

#include "ClipboardTestKit.h"

#include "base/UserInterface.h"
#include "scripts/BlankScript.h"
#include "scripts/DecScript.h"

#include <algorithm>

namespace vork {
namespace {

using test::ClipboardFixture;
using test::FileBytes;
using test::RecordBytes;
using test::TCommandKind;

class ClipboardKindTest : public ClipboardFixture, public ::testing::TestWithParam<TCommandKind> {};

std::vector<TScript*> Lines(TBlock& block) { return block.ScriptsInOrder(); }

TEST_P(ClipboardKindTest, PastedCommandsMatchTheCopiedOneInTheirBlockElsewhereAndInTheFile) {
  const TCommandKind& kind = GetParam();
  TScript* source = kind.Make(*this, *A);
  const std::string text = source->GetText();
  const std::string record = RecordBytes(*source);
  Select(*source);
  ASSERT_TRUE(Commands().Copy());

  // The copy is a snapshot: changing and then deleting the source changes no paste.
  kind.Change(*this, *source);
  ASSERT_NE(RecordBytes(*source), record) << "the change must show in the record";
  SelectBlank(*A);
  ASSERT_TRUE(Commands().Paste());
  source->Pblock->DeleteScript(source);
  SelectBlank(*A);
  ASSERT_TRUE(Commands().Paste());
  ASSERT_EQ(Lines(*A).size(), 2u);
  for (TScript* pasted : Lines(*A)) {
    EXPECT_EQ(pasted->GetScriptType(), kind.Type);
    EXPECT_EQ(pasted->GetText(), text);
    EXPECT_EQ(RecordBytes(*pasted), record);
  }

  // Another block takes the copies that may go anywhere.
  SelectBlank(*B);
  EXPECT_EQ(Commands().CanPaste(), kind.PastesAnywhere);
  if (kind.PastesAnywhere) {
    ASSERT_TRUE(Commands().Paste());
    ASSERT_EQ(Lines(*B).size(), 1u);
    EXPECT_EQ(RecordBytes(*Lines(*B).front()), record);
  }

  // Saved, read back and saved again: the same bytes, and the same commands.
  // The file name is written as the experiment's name: the same name in two folders.
  const std::filesystem::path folder = std::filesystem::path(test::ProcessTemp("clipboard-roundtrip"));
  std::filesystem::create_directories(folder / "again");
  const std::string first = (folder / "experiment.vke").string();
  const std::string second = (folder / "again" / "experiment.vke").string();
  ASSERT_TRUE(Files.SaveExperimentFile(first));
  test::TDeviceHost otherHost;
  TExperimentFiles other(otherHost);
  ASSERT_TRUE(other.ReadExperimentFile(first)) << testing::PrintToString(otherHost.User.Texts());
  ASSERT_TRUE(other.SaveExperimentFile(second));
  EXPECT_EQ(FileBytes(first), FileBytes(second));
  const std::vector<TBlock*> blocks = other.Experiment().Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  for (TScript* read : blocks[0]->ScriptsInOrder()) EXPECT_EQ(read->GetText(), text);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ClipboardKindTest, ::testing::ValuesIn(ClipboardFixture::Kinds()),
                         [](const auto& param) {
                           std::string name = param.param.Name;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

class ClipboardTest : public ClipboardFixture, public ::testing::Test {
protected:
  TScript* Make(const char* name, TBlock& block) {
    for (const TCommandKind& kind : Kinds())
      if (std::string(kind.Name) == name) return kind.Make(*this, block);
    ADD_FAILURE() << name;
    return nullptr;
  }
  void CopyOf(TScript& script) {
    Select(script);
    ASSERT_TRUE(Commands().Copy());
  }
};

TEST(ClipboardItemsTest, DeletingAnItemACopyNamesThrowsTheCopyAway) {
  struct TCase {
    const char* Kind;
    std::function<void(ClipboardFixture&)> Delete;
  };
  const TCase cases[] = {
      {"Send", [](ClipboardFixture& f) { f.Host.Devices.DestroyDevice(f.Dev); }},
      {"Send", [](ClipboardFixture& f) { f.ARR->Destroy(); }},
      {"Calculate", [](ClipboardFixture& f) { f.I->Destroy(); }},
      {"Calculate", [](ClipboardFixture& f) { f.N->Destroy(); }}, // named only inside the expression
      {"Increment", [](ClipboardFixture& f) { f.F->Destroy(); }},
      {"Concatenate", [](ClipboardFixture& f) { f.N->Destroy(); }},
      {"Plot", [](ClipboardFixture& f) { f.Out->Destroy(); }},
      {"Plot", [](ClipboardFixture& f) { f.I->Destroy(); }},
      {"Clear Plot", [](ClipboardFixture& f) { f.Out->Destroy(); }},
      {"Send GPIB", [](ClipboardFixture& f) { f.Host.Devices.DestroyDevice(f.Dev); }},
      {"Serial Poll", [](ClipboardFixture& f) { f.N->Destroy(); }},
      {"Send Binary", [](ClipboardFixture& f) { f.I->Destroy(); }},
      {"Clear Device Buffer", [](ClipboardFixture& f) { f.Host.Devices.DestroyDevice(f.Dev); }},
      {"Output To File", [](ClipboardFixture& f) { f.Single1->Destroy(); }},
      {"Output To File", [](ClipboardFixture& f) { f.I->Destroy(); }},
      {"Create New File", [](ClipboardFixture& f) { f.Multi->Destroy(); }},
      {"Read", [](ClipboardFixture& f) { f.N->Destroy(); }}, // the byte count
      {"Read", [](ClipboardFixture& f) { f.I->Destroy(); }}, // the point count
      {"Read File", [](ClipboardFixture& f) { f.N->Destroy(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    ClipboardFixture fresh;
    TScript* source = nullptr;
    for (const TCommandKind& kind : ClipboardFixture::Kinds())
      if (std::string(kind.Name) == c.Kind) source = kind.Make(fresh, *fresh.A);
    fresh.Select(*source);
    ASSERT_TRUE(fresh.Commands().Copy());
    ASSERT_FALSE(fresh.Clipboard().Copied()->Disabled);
    c.Delete(fresh);
    fresh.SelectBlank(*fresh.A);
    EXPECT_FALSE(fresh.Clipboard().CanPaste());
    EXPECT_EQ(fresh.Clipboard().Copied(), nullptr);
  }
}

TEST_F(ClipboardTest, DeletingTheCopiedCommandsBlockDisablesTheCopy) {
  // A Calculate of block A that stores into a variable of block B names no item of A but
  // the block itself; a Send without a variable names only its block and its device.
  TCalculateScript* calc = AddCalculate(*A, "NB+1", NB);
  CopyOf(*calc);
  A->Destroy();
  EXPECT_TRUE(Clipboard().Copied()->Disabled) << "the copy still names the deleted block";
  // A block made now may take the freed block's place in memory: still no paste.
  TBlock* c = X().AddBlock(X().Diagram().AddBlock("C", 10, 200));
  SelectBlank(*c);
  EXPECT_FALSE(Commands().CanPaste());
  EXPECT_EQ(Clipboard().Copied(), nullptr);

  auto* send = static_cast<TSendScript*>(Add(*B, SEND));
  send->SetSend(Dev, "*RST", true, nullptr, ntSTANDARD, 1, false);
  CopyOf(*send);
  B->Destroy();
  EXPECT_EQ(Dev->Pcopyscript, nullptr);
  SelectBlank(*c);
  EXPECT_FALSE(Commands().CanPaste());
}

TEST_F(ClipboardTest, PasteOverACommandAsksFirstAndTheBlankLineDoesNot) {
  auto* wait = static_cast<TWaitScript*>(Make("Wait", *A));
  auto* comment = static_cast<TCommentScript*>(Make("Comment", *A));
  CopyOf(*wait);

  Select(*comment);
  Host.User.Answer(TAnswer::No);
  EXPECT_FALSE(Commands().Paste());
  ASSERT_EQ(Host.User.Shown().size(), 1u);
  EXPECT_EQ(Host.User.Shown()[0].Title, "VORK Message");
  EXPECT_EQ(Host.User.Shown()[0].Text, "This will overwrite the old script.\r\nDo you still wish to do this?");
  EXPECT_EQ(Lines(*A), (std::vector<TScript*>{wait, comment}));

  Host.User.Answer(TAnswer::Yes);
  EXPECT_TRUE(Commands().Paste());
  std::vector<TScript*> now = Lines(*A);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[1]->GetText(), "Wait 250 milliseconds");
  EXPECT_EQ(X().ExperimentView().Selected(), now[1]->AExpNode);

  Host.User.Clear();
  SelectBlank(*A);
  EXPECT_TRUE(Commands().Paste());
  EXPECT_TRUE(Host.User.Shown().empty());
  EXPECT_EQ(Lines(*A).size(), 3u);
  EXPECT_EQ(X().Pblankscript->AExpNode->GetPrevSibling(), Lines(*A).back()->AExpNode);
}

TEST_F(ClipboardTest, KeyPasteOnACommandInsertsBeforeItWithoutAsking) {
  TScript* label = Make("Label", *A);
  TScript* comment = Make("Comment", *A);
  CopyOf(*label);
  Select(*comment);
  EXPECT_TRUE(Commands().CanInsertPaste());
  EXPECT_TRUE(Commands().KeyPaste());
  std::vector<TScript*> now = Lines(*A);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], label);
  EXPECT_EQ(now[1]->GetText(), label->GetText());
  EXPECT_EQ(now[2], comment);
  EXPECT_TRUE(Host.User.Shown().empty());

  // A block node selected: the paste goes to its blank line (which stays where the insert
  // put it, before the Comment).
  X().ExperimentView().Select(A->AExpNode);
  EXPECT_TRUE(Commands().KeyPaste());
  ASSERT_EQ(Lines(*A).size(), 4u);
  EXPECT_EQ(TScript::FromNode(X().Pblankscript->AExpNode->GetPrevSibling())->GetText(), label->GetText());
}

TEST_F(ClipboardTest, CutOfAWaitPastesTwiceAndASecondCopyReleasesTheFirst) {
  TScript* send = Make("Send", *A);
  CopyOf(*send);
  EXPECT_EQ(Dev->Pcopyscript, Clipboard().Copied());
  EXPECT_EQ(ARR->Pcopyscript, Clipboard().Copied());

  TScript* wait = Make("Wait", *A);
  Select(*wait);
  ASSERT_TRUE(Commands().Cut());
  EXPECT_EQ(Dev->Pcopyscript, nullptr);
  EXPECT_EQ(ARR->Pcopyscript, nullptr);
  EXPECT_EQ(Lines(*A), std::vector<TScript*>{send});
  SelectBlank(*A);
  ASSERT_TRUE(Commands().Paste());
  SelectBlank(*A);
  ASSERT_TRUE(Commands().Paste());
  std::vector<TScript*> now = Lines(*A);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[1]->GetText(), "Wait 250 milliseconds");
  EXPECT_EQ(now[2]->GetText(), "Wait 250 milliseconds");
}

TEST_F(ClipboardTest, NothingIsOfferedForCommandsWithoutCopiesADecisionOrARun) {
  TBlock* c = X().AddBlock(X().Diagram().AddBlock("C", 10, 200));
  A->LinkTo(B);
  A->LinkTo(c);
  ASSERT_NE(A->PdecScript, nullptr);
  Select(*A->PdecScript);
  EXPECT_FALSE(Commands().CanCopy());
  CopyOf(*Make("Wait", *A));
  Select(*A->PdecScript);
  EXPECT_FALSE(Commands().CanPaste()) << "a Decision is never overwritten";
  EXPECT_FALSE(Commands().Paste());

  SelectBlank(*A);
  Host.ExperimentRunning = true;
  EXPECT_FALSE(Commands().CanPaste());
  EXPECT_FALSE(Commands().Paste());
  Host.ExperimentRunning = false;
  EXPECT_TRUE(Commands().CanPaste());
}

TEST_F(ClipboardTest, TheClipboardGoesWithItsExperiment) {
  CopyOf(*Make("Send", *A));
  Host.User.Answer(TAnswer::No); // keep the devices
  Files.NewExperiment();
  EXPECT_EQ(Dev->Pcopyscript, nullptr) << "the device outlives the experiment and its copy";
  EXPECT_EQ(Files.Experiment().Clipboard().Copied(), nullptr);
}

} // namespace
} // namespace vork
