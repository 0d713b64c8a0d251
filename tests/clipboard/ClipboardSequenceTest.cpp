// Random sequences of the edits that meet the clipboard (making, copying, cutting, pasting
// and deleting commands; deleting variables, outputs, devices and blocks; adding blocks).
// After every step each structure must be whole and every reference must resolve; now and
// then the experiment is saved, read back and saved again byte for byte. Built with the
// address sanitizer, a copy that touches a freed item fails here.

#include "ClipboardTestKit.h"

#include "base/UserInterface.h"
#include "scripts/DeviceAttributeScript.h"
#include "variables/Variable.h"

#include <algorithm>
#include <random>
#include <set>

namespace vork {
namespace {

using test::ClipboardFixture;
using test::FileBytes;

// Runs one seeded random edit sequence over the fixture's experiment. Restock keeps the fixture's
// named blocks, variables, outputs and device pointing at live objects, so Step can use them on
// any turn.
class TSequence : public ClipboardFixture {
public:
  // The same seed gives the same picks, so a failing seed replays exactly.
  explicit TSequence(unsigned seed) : Rng(seed) {}

  std::mt19937 Rng;
  // Only grows, even when blocks are deleted, so each new block gets a fresh name ("Block3" first)
  // and a fresh x position of 10 + 20 * Blocks.
  int Blocks = 2;

  // Draws uniformly from 0 to n-1. Step checks commands and copyable for emptiness before picking
  // from them.
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(Rng); }

  // Commands are collected block by block in script order; this is the set Step picks from.
  std::vector<TScript*> LiveCommands() {
    std::vector<TScript*> all;
    for (TBlock* b : X().Blocks())
      for (TScript* s : b->ScriptsInOrder()) all.push_back(s);
    return all;
  }
  std::vector<TExpAttribute*> LiveAttributes() {
    std::vector<TExpAttribute*> all;
    // Covers the outputs, single variables, arrays and the two file lists, walked by index.
    for (TExpAttList* list : {static_cast<TExpAttList*>(X().OutputList), static_cast<TExpAttList*>(X().DataSingleList),
                              static_cast<TExpAttList*>(X().DataArrayList), X().Psingleexpfilelist, X().Pmultiexpfilelist})
      for (int i = 0; i < list->Count(); ++i) all.push_back(list->Item(i));
    return all;
  }
  std::vector<TTreeNode*> AllNodes() {
    std::vector<TTreeNode*> all;
    // Every tree node in GetNext order is a candidate paste target, including block nodes and
    // blank lines.
    for (TTreeNode* n = X().ExperimentView().GetFirstNode(); n; n = n->GetNext()) all.push_back(n);
    return all;
  }
  // As a mouse press does: the node's block made current (which may make a blank line and
  // select it) and the node selected.
  void Press(TTreeNode* node) {
    X().SelectBlock(node);
    X().ExperimentView().Select(node);
  }

  // Forgets the fixture's items that a deletion took (checked before anything new is made,
  // so that an address is never mistaken for its successor), then makes them again.
  void Restock() {
    // The live sets are taken before anything is made, as the comment above requires.
    const std::vector<TBlock*> blocks = X().Blocks();
    const std::vector<TExpAttribute*> attributes = LiveAttributes();
    const std::vector<TDevice*> devices = Host.Devices.GetDevices();
    auto gone = [&](const auto* item, const auto& live) {
      return std::find(live.begin(), live.end(), item) == live.end();
    };
    if (gone(A, blocks)) A = nullptr;
    if (gone(B, blocks)) B = nullptr;
    for (TDataSingle** v : {&N, &I, &F, &S, &NB})
      if (gone(static_cast<TExpAttribute*>(*v), attributes)) *v = nullptr;
    if (gone(static_cast<TExpAttribute*>(ARR), attributes)) ARR = nullptr;
    if (gone(static_cast<TExpAttribute*>(Out), attributes)) Out = nullptr;
    if (gone(static_cast<TExpAttribute*>(Out2), attributes)) Out2 = nullptr;
    if (gone(Dev, devices)) Dev = nullptr;

    // Increments Blocks before naming, so names follow on from the add-block step.
    auto newBlock = [&] {
      ++Blocks;
      return X().AddBlock(X().Diagram().AddBlock("Block" + std::to_string(Blocks), 10 + 20 * Blocks, 300));
    };
    if (!A) A = newBlock();
    if (!B) B = newBlock();
    // Variables are remade in A (and NB in B); if A was just deleted, the new A is the block they
    // land in.
    if (!N) N = Single(A, "N", eatINTEGER, "3");
    if (!I) I = Single(A, "I", eatINTEGER, "1");
    if (!F) F = Single(A, "F", eatFLOAT, "1.5");
    if (!S) S = Single(A, "S", eatSTRING, "");
    if (!ARR) ARR = static_cast<TDataArray*>(X().DataArrayList->CreateNamed(A, eatFLOAT, 4, "ARR"));
    if (!NB) NB = Single(B, "NB", eatINTEGER, "0");
    if (!Out) Out = OutputListOf(X()).AddOutput("Out", eatTEXT, 2);
    if (!Out2) Out2 = OutputListOf(X()).AddOutput("Out2", eatTEXT, 1);
    if (!Dev) {
      Dev = Host.Devices.NewDevice();
      Dev->CoreDevice().DeviceName = "Meter";
      Dev->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", 5025));
    }
  }

  // One random edit; returns its name for the failure trace.
  std::string Step() {
    // Captured before the switch; case 7 and the block deletion in case 8 pick from these lists.
    const std::vector<TScript*> commands = LiveCommands();
    std::vector<TScript*> copyable;
    for (TScript* s : commands)
      if (TExpObjClipboard::CanCopy(s)) copyable.push_back(s);
    const std::vector<TBlock*> blocks = X().Blocks();
    // Out of ten picks: two make a command, one copies, one cuts, three paste, one deletes a
    // command, one deletes another item and one adds a block.
    switch (Pick(10)) {
    case 0:
    case 1: {
      const auto& kind = Kinds()[Pick(Kinds().size())];
      kind.Make(*this, *blocks[Pick(blocks.size())]);
      return std::string("make ") + kind.Name;
    }
    case 2:
      if (copyable.empty()) return "nothing to copy";
      Press(copyable[Pick(copyable.size())]->AExpNode);
      EXPECT_TRUE(Commands().Copy());
      return "copy";
    case 3:
      if (copyable.empty()) return "nothing to cut";
      Press(copyable[Pick(copyable.size())]->AExpNode);
      EXPECT_TRUE(Commands().Cut());
      return "cut";
    case 4:
    case 5:
    case 6: {
      const std::vector<TTreeNode*> nodes = AllNodes();
      Press(nodes[Pick(nodes.size())]);
      const TScript* at = TScript::FromNode(X().ExperimentView().Selected());
      // True only when the selection is a real command, not a blank line or a block node.
      const bool overCommand = at && at->GetScriptType() != BLANK;
      if (overCommand && Pick(2) == 0) {
        if (!Commands().CanInsertPaste()) return "no insert paste here";
        EXPECT_TRUE(Commands().KeyPaste());
        return "insert paste";
      }
      if (!Commands().CanPaste()) return "no paste here";
      const bool yes = Pick(2) == 0;
      // Pasting over a command asks the user, and the queued answer decides. Paste is expected to
      // return true when nothing is overwritten or the answer is yes.
      if (overCommand) Host.User.Answer(yes ? TAnswer::Yes : TAnswer::No);
      EXPECT_EQ(Commands().Paste(), !overCommand || yes);
      return overCommand ? (yes ? "paste over, yes" : "paste over, no") : "paste";
    }
    case 7:
      if (commands.empty()) return "nothing to delete";
      {
        TScript* doomed = commands[Pick(commands.size())];
        doomed->Pblock->DeleteScript(doomed);
      }
      return "delete command";
    case 8: {
      // 0 to 4 pick a single variable, 5 the array, 6 or 7 an output, 8 the device and 9 a block.
      const std::size_t which = Pick(10);
      std::string what;
      if (which < 6) {
        TDataSingle* singles[] = {N, I, F, S, NB};
        TExpAttribute* v = which == 5 ? static_cast<TExpAttribute*>(ARR) : singles[which];
        what = "delete variable " + v->AttributeName;
        // Relies on each named pointer being live; Restock runs after every deletion to refill
        // them.
        v->Destroy();
      } else if (which < 8) {
        TOutput* o = which == 6 ? Out : Out2;
        what = "delete output " + o->AttributeName;
        o->Destroy();
      } else if (which == 8) {
        what = "delete device";
        Host.Devices.DestroyDevice(Dev);
      } else {
        TBlock* b = blocks[Pick(blocks.size())];
        what = "delete block " + b->BlockName;
        b->Destroy();
      }
      Host.User.Clear();
      Restock();
      return what;
    }
    default:
      ++Blocks;
      X().AddBlock(X().Diagram().AddBlock("Block" + std::to_string(Blocks), 10 + 20 * Blocks, 300));
      return "add block";
    }
  }

  // Checks both directions of each link. Every command points back to its block and node, and the
  // blank line sits inside its own block. Every user of an attribute belongs to a live command,
  // and every device script is live and listed by its device. Any item marking a copy script
  // points at the clipboard's current copy, and that copy is enabled.
  void CheckWhole() {
    const std::vector<TBlock*> blocks = X().Blocks();
    std::set<const TScript*> live;
    for (TBlock* b : blocks)
      for (TScript* s : b->ScriptsInOrder()) {
        live.insert(s);
        ASSERT_EQ(s->Pblock, b);
        ASSERT_EQ(TScript::FromNode(s->AExpNode), s);
        ASSERT_FALSE(s->GetText().empty()); // touches every item the command names
      }
    if (TBlankScript* blank = X().Pblankscript) {
      ASSERT_NE(blank->Pblock, nullptr);
      ASSERT_EQ(blank->Pblock->Pblankscript, blank);
      ASSERT_TRUE(blank->AExpNode->IsWithin(blank->Pblock->AExpNode));
    }
    TCopyScript* copy = Clipboard().Copied();
    for (TExpAttribute* a : LiveAttributes()) {
      // Deleting a command must unhook it from every attribute it referred to.
      for (TVariable* ref : a->Users()) ASSERT_TRUE(live.count(ref->GetScriptOwner())) << a->AttributeName;
      if (a->Pcopyscript) {
        ASSERT_EQ(a->Pcopyscript, copy) << a->AttributeName;
        ASSERT_FALSE(copy->Disabled) << a->AttributeName;
      }
    }
    for (TDevice* d : Host.Devices.GetDevices()) {
      for (TDeviceAttributeScript* s : d->Scripts()) ASSERT_TRUE(live.count(s));
      if (d->Pcopyscript) {
        ASSERT_EQ(d->Pcopyscript, copy);
        ASSERT_FALSE(copy->Disabled);
      }
    }
    for (const TScript* s : live)
      if (auto* ds = dynamic_cast<const TDeviceAttributeScript*>(s); ds && ds->Device) {
        const auto& scripts = ds->Device->Scripts();
        ASSERT_NE(std::find(scripts.begin(), scripts.end(), ds), scripts.end());
      }
    // A disabled block copy, or one with no block, is exempt from this check.
    if (auto* held = dynamic_cast<TBlockCopyScript*>(copy); held && !held->Disabled && held->Pblock) {
      ASSERT_NE(std::find(blocks.begin(), blocks.end(), held->Pblock), blocks.end()) << "copy names a deleted block";
    }
  }

  void CheckFileRoundTrip(const std::filesystem::path& folder) {
    // Saves the experiment, reads it into a second set of files on a separate host, saves again
    // and compares the bytes, so a save, read and save cycle must be stable.
    std::filesystem::create_directories(folder / "again");
    const std::string first = (folder / "sequence.vke").string();
    const std::string second = (folder / "again" / "sequence.vke").string();
    ASSERT_TRUE(Files.SaveExperimentFile(first)) << testing::PrintToString(Host.User.Texts());
    test::TDeviceHost otherHost;
    TExperimentFiles other(otherHost);
    ASSERT_TRUE(other.ReadExperimentFile(first)) << testing::PrintToString(otherHost.User.Texts());
    ASSERT_TRUE(other.SaveExperimentFile(second));
    ASSERT_EQ(FileBytes(first), FileBytes(second));
  }
};

TEST(ClipboardSequenceTest, EditSequencesKeepEveryStructureWholeAndEveryReferenceResolved) {
  const std::filesystem::path folder = std::filesystem::path(test::ProcessTemp("clipboard-sequence"));
  // 24 seeds of 120 steps each; the round trip runs after steps 29, 59, 89 and 119.
  for (unsigned seed = 1; seed <= 24; ++seed) {
    TSequence run(seed);
    std::vector<std::string> steps;
    for (int step = 0; step < 120; ++step) {
      std::string after;
      // The trace lists every earlier step, so a failure shows the whole path that led to it.
      for (const std::string& s : steps) after += s + "; ";
      SCOPED_TRACE("seed " + std::to_string(seed) + ", after: " + after);
      steps.push_back(run.Step());
      SCOPED_TRACE("this step: " + steps.back());
      // A failed ASSERT inside CheckWhole returns only from CheckWhole, so the check below is what
      // stops the run.
      run.CheckWhole();
      if (step % 30 == 29) run.CheckFileRoundTrip(folder);
      // Returning at the first failure of either kind ends the whole test, so later steps never
      // run on a broken state and the remaining seeds are skipped.
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) return;
    }
  }
}

} // namespace
} // namespace vork
