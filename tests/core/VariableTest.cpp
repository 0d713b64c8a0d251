// Variables and the references through which commands use them: values through references,
// array indexes, renames, type changes and deletions reaching the commands.

#include "VariableTestKit.h"
#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Listing.h"
#include "clipboard/CopyScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/CopyVariableData.h"
#include "variables/DataNameList.h"
#include "variables/VariableExpFile.h"
#include "variables/VariableOutput.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddUser;
using test::CommandCount;
using test::TVarUser;

// The fixture combines gtest with TVarFixture, so each test gets its own scripted host, a fresh
// experiment X and two blocks.
class VariableTest : public ::testing::Test, public test::TVarFixture {
protected:
  // The expectations below show B1's variables with "Start Block" as their block name, so this
  // first block added acts as the start block.
  TBlock* B1 = AddBlock("one");
  // B2 keeps its title "two" as its block name, which the listing test reads back.
  TBlock* B2 = AddBlock("two");
};

TEST_F(VariableTest, ValuesPassThroughReferencesAsText) {
  TDataSingle* i = Single(B1, "i", eatINTEGER);
  TDataSingle* f = Single(B1, "f", eatFLOAT);
  TDataSingle* s = Single(B1, "s", eatSTRING);
  TVarUser* c = AddUser(*B1);
  TVariableData* ri = c->Use(i);
  TVariableData* rf = c->Use(f);
  TVariableData* rs = c->Use(s);
  // On the integer reference "3.7" is stored as 3: the fraction is dropped, not rounded up to 4.
  ri->SetAsString("3.7");
  EXPECT_EQ(ri->GetAsString(), "3");
  // The float reference gives back the text "1.50" as it was set, reads 1.5 as a float, and reads
  // 1 when asked for an integer.
  rf->SetAsString("1.50");
  EXPECT_EQ(rf->GetAsString(), "1.50");
  EXPECT_DOUBLE_EQ(rf->GetAsFloat(), 1.5);
  EXPECT_EQ(rf->GetAsInteger(), 1);
  rs->SetAsString("abc");
  // A string that is not a number reads as zero through both numeric getters.
  EXPECT_EQ(rs->GetAsInteger(), 0);
  EXPECT_EQ(rs->GetAsFloat(), 0.0);
  // Text that is not a number is refused on the integer reference with an experiment error, and
  // the earlier value 3 stays.
  EXPECT_THROW(ri->SetAsString("x"), EExperimentError);
  EXPECT_EQ(ri->GetAsString(), "3");
  // The command's text lists the variables in the order Use was called.
  EXPECT_EQ(c->GetText(), "use i f s");
  // Each reference registers once with its variable, so the single command using i gives a use
  // count of 1.
  EXPECT_EQ(i->UseCount(), 1);
  EXPECT_EQ(i->DisplayText(), "Start Block: i");
  EXPECT_EQ(i->AExpAttNode->Text(), "Start Block: i");
}

TEST_F(VariableTest, ArrayIndexStates) {
  TDataArray* a = Array(B1, "a", eatINTEGER, 10);
  TDataSingle* k = Single(B1, "k", eatINTEGER);
  TVarUser* c = AddUser(*B1);
  TVariableDataArray* r = c->UseArray(a);
  // A fresh array reference covers the entire array, shown as "a[...]". Reading one value from it
  // then fails an assertion, not an experiment error.
  EXPECT_EQ(r->GetName(), "a[...]");
  EXPECT_TRUE(r->ArrayIndex().PlotEntireArray());
  EXPECT_THROW(r->GetAsString(), EAssertionFailed);

  // A constant index appears in the command's tree text and sends writes to element 3.
  r->ArrayIndex().SetIndex(3);
  EXPECT_EQ(c->AExpNode->Text(), "use a[3]");
  r->SetAsString("7");
  EXPECT_EQ(a->ValueArray().GetAsString(3), "7");

  // With an index variable, the reference registers a use on k and reads k's value at each access,
  // so k = 4 sends "9" to element 4.
  r->ArrayIndex().SetIndexVariable(k);
  EXPECT_EQ(r->GetName(), "a[k]");
  EXPECT_EQ(k->UseCount(), 1);
  k->Value().SetAsString("4");
  r->SetAsString("9");
  EXPECT_EQ(a->ValueArray().GetAsString(4), "9");
  // The index variable's value at each access picks the element; out of range raises the
  // array's own message.
  struct {
    const char* index;
    const char* message;
  } const bad[] = {{"12", "Index 12 is out of bounds."}, {"-1", "Index -1 is out of bounds."}, {"10", "Index 10 is out of bounds."}};
  for (const auto& b : bad) {
    k->Value().SetAsString(b.index);
    try {
      r->GetAsString();
      // This is reached only if the access did not throw, and the index goes into the failure
      // message.
      ADD_FAILURE() << b.index;
    } catch (const EExperimentError& e) {
      EXPECT_EQ(e.Message, b.message);
    }
  }
  k->Value().SetAsString("9");
  EXPECT_NO_THROW(r->GetAsString());

  // A clone copies the index state and registers with both variables.
  std::unique_ptr<TVariableData> clone = r->Clone();
  EXPECT_EQ(clone->GetName(), "a[k]");
  EXPECT_EQ(a->UseCount(), 2);
  EXPECT_EQ(k->UseCount(), 2);
  // Destroying the clone unregisters it from both a and k, which brings both counts back to 1.
  clone.reset();
  EXPECT_EQ(a->UseCount(), 1);
  EXPECT_EQ(k->UseCount(), 1);
  // Going back to the whole array drops the reference's use of k, which leaves k with no users.
  r->ArrayIndex().SetEntireArray();
  EXPECT_EQ(k->UseCount(), 0);
}

TEST_F(VariableTest, RenameThenTypeChangeThenDeletionFollowTheReferences) {
  TDataSingle* v = Single(B1, "v", eatINTEGER);
  v->SetInitialValue("5");
  TVarUser* anyType = AddUser(*B1);
  anyType->Use(v);
  TVarUser* intOnly = AddUser(*B2);
  intOnly->Accepts = eatINTEGER;
  intOnly->Use(v);

  // Renaming rewrites the text of every command that uses v, in either block, and replaces the
  // entry in the experiment's name list. That lookup ignores case, so "COUNT" finds it.
  v->Rename("count");
  EXPECT_EQ(anyType->AExpNode->Text(), "use count");
  EXPECT_EQ(intOnly->AExpNode->Text(), "use count");
  EXPECT_FALSE(X->DataSingleList->DataNameList().HasDataName("v"));
  EXPECT_TRUE(X->DataSingleList->DataNameList().HasDataName("COUNT"));

  // A user that cannot take the new type makes the change a question; No changes nothing.
  Host.User.Answer(TAnswer::No);
  // With No answered, SetDataType returns false and leaves the type, the initial value 5 and both
  // commands as they were.
  EXPECT_FALSE(v->SetDataType(eatSTRING));
  EXPECT_EQ(v->DataType, eatINTEGER);
  ASSERT_TRUE(v->Pinitialvalue);
  EXPECT_EQ(v->GetInitialValueText(), "5");
  // Exactly one dialog has been shown: the question itself.
  ASSERT_EQ(Host.User.Shown().size(), 1u);
  EXPECT_EQ(Host.User.Shown()[0].Title, "VORK Warning");
  EXPECT_EQ(Host.User.Shown()[0].Text,
            "This variable is used by commands which cannot accept this variable type.\r"
            "Continuing will result in the deletion of those scripts.  Do you wish to continue?");

  // Yes deletes exactly the command that cannot follow, and the initial value.
  Host.User.Answer(TAnswer::Yes);
  // With Yes, intOnly in B2 is destroyed because it accepts only integers, while anyType in B1
  // stays. The initial value goes with the old type, so the variable reads "No current value".
  EXPECT_TRUE(v->SetDataType(eatSTRING));
  EXPECT_EQ(v->DataType, eatSTRING);
  EXPECT_FALSE(v->Pinitialvalue);
  EXPECT_EQ(v->GetInitialValueText(), "");
  EXPECT_EQ(CommandCount(*B1), 1);
  EXPECT_EQ(CommandCount(*B2), 0);
  // Only anyType's reference is left, down from two users.
  EXPECT_EQ(v->UseCount(), 1);
  EXPECT_EQ(v->GetValueString(), "No current value");

  // Deleting a variable in use asks; Yes destroys the commands that used it, a command
  // that keeps itself only loses its references.
  TVarUser* keeper = AddUser(*B2);
  // KeepOnDelete makes AttributeDeleted clear all of the command's references and return false, so
  // the command outlives v.
  keeper->KeepOnDelete = true;
  keeper->Use(v);
  // Two references to v and one to another variable show that the clear also drops references to
  // variables that are not being deleted.
  keeper->Use(v);
  TDataSingle* other = Single(B2, "other", eatSTRING);
  keeper->Use(other);
  Host.User.Answer(TAnswer::Yes);
  // ConfirmDelete asks through a message dialog and returns true on Yes; Destroy then does the
  // removal.
  ASSERT_TRUE(v->ConfirmDelete());
  EXPECT_EQ(Host.User.Shown().back().Title, "VORK Message");
  v->Destroy();
  // anyType in B1 is destroyed with v, while keeper stays in B2 with its text back to a bare
  // "use".
  EXPECT_EQ(CommandCount(*B1), 0);
  ASSERT_EQ(CommandCount(*B2), 1);
  EXPECT_TRUE(keeper->Refs.empty());
  EXPECT_EQ(keeper->AExpNode->Text(), "use");
  // Clearing keeper's references also unregistered it from other.
  EXPECT_EQ(other->UseCount(), 0);
  // The name is gone from the list, checked here in lower case because the lookup ignores case.
  EXPECT_FALSE(X->DataSingleList->DataNameList().HasDataName("count"));
}

// A name held by two variables finds the one listed first; a rename keeps the variable's
// place in that order; names compare without case.
TEST_F(VariableTest, NameListFindsTheFirstListedHolderOfAName) {
  TData* a = Single(B1, "a", eatINTEGER);
  TData* b = Single(B1, "b", eatINTEGER);
  TData* c = Single(B1, "c", eatINTEGER);
  TDataNameList names;
  // "x" and "X" are the same name, so a and b both hold it, with a listed first.
  names.SetDataName("x", a);
  names.SetDataName("X", b);
  names.SetDataName("y", c);
  EXPECT_EQ(names.Find("x"), a);
  // Giving a the name "Y" removes its x entry, so x falls to b. y now has two holders, a and c,
  // and a is found because it was listed before c.
  names.SetDataName("Y", a);
  EXPECT_EQ(names.Find("x"), b);
  EXPECT_EQ(names.Find("y"), a);
  // c moves from y to x, but b stays ahead of c for x.
  names.SetDataName("x", c);
  EXPECT_EQ(names.Find("X"), b);
  // a takes x back and is found before b because of its place in the order. Both former holders of
  // y have moved, so nothing answers to "Y".
  names.SetDataName("x", a);
  EXPECT_EQ(names.Find("X"), a);
  EXPECT_EQ(names.Find("Y"), nullptr);
  // Removing a leaves b as the first holder of x. Removing a second time changes nothing, so the
  // entries for b and c remain.
  names.RemoveData(a);
  EXPECT_EQ(names.Find("x"), b);
  names.RemoveData(a);
  EXPECT_EQ(names.Count(), 2);
  names.RemoveData(b);
  // Once b is gone, c is the only holder of x.
  EXPECT_EQ(names.Find("x"), c);
  EXPECT_FALSE(names.HasDataName("y"));
}

TEST_F(VariableTest, IndexVariableThatStopsBeingAnIntegerTakesItsCommands) {
  TDataArray* a = Array(B1, "a", eatFLOAT);
  TDataSingle* k = Single(B1, "k", eatINTEGER);
  TVarUser* c = AddUser(*B1);
  c->UseArray(a)->ArrayIndex().SetIndexVariable(k);
  TVarUser* plain = AddUser(*B1);
  plain->Use(k);
  Host.User.Answer(TAnswer::Yes);
  // With Yes, turning k into a float destroys the command whose array reference uses k as its
  // index. The command that uses k directly accepts any type, so it stays.
  EXPECT_TRUE(k->SetDataType(eatFLOAT));
  // The array reference's command went; the command that only reads k stays.
  ASSERT_EQ(CommandCount(*B1), 1);
  EXPECT_EQ(B1->FirstScript(), plain);
  // The destroyed command's array reference was a's only user.
  EXPECT_EQ(a->UseCount(), 0);
}

TEST_F(VariableTest, ArrayTypeChangeKeepsTheSize) {
  TDataArray* a = Array(B1, "a", eatINTEGER, 25);
  a->ValueArray().SetAsString("3", 2);
  // The type change keeps all 25 elements but drops the value stored at index 2, so the array
  // reads "No current value".
  EXPECT_TRUE(a->SetDataType(eatFLOAT));
  EXPECT_EQ(a->GetSize(), 25);
  EXPECT_EQ(a->ValueArray().GetDataType(), eatFLOAT);
  EXPECT_EQ(a->GetValueString(), "No current value");
}

TEST_F(VariableTest, InitialValueAndReset) {
  TDataSingle* v = Single(B1, "v", eatINTEGER);
  v->SetInitialValue("5");
  // Setting an initial value also sets the current value, and ResetToInitialValue brings back 5
  // after 8 was written.
  EXPECT_EQ(v->GetValueString(), "5");
  v->Value().SetAsString("8");
  v->ResetToInitialValue();
  EXPECT_EQ(v->GetValueString(), "5");
  // "abc" is not an integer, so the user sees the message, no initial value is kept and the
  // current value reads "0".
  v->SetInitialValue("abc");
  EXPECT_EQ(Texts().back(), "The value is not an integer. Value is abc\rBinary value:  61 62 63h.");
  EXPECT_FALSE(v->Pinitialvalue);
  EXPECT_EQ(v->GetValueString(), "0");

  TDataArray* a = Array(B1, "a", eatINTEGER, 3);
  // A new array has no current value until an initial value fills every element, here three copies
  // of 3.
  EXPECT_EQ(a->GetValueString(), "No current value");
  a->SetInitialValue("3");
  EXPECT_EQ(a->GetValueString(), "3,3,3");
  TDataSingle* f = Single(B1, "f", eatFLOAT);
  // A float with no initial value set shows "0.0" as its initial value text.
  EXPECT_EQ(f->GetInitialValueText(), "0.0");
  f->SetInitialValue("0.1");
  // The stored initial value is held in single precision, so 0.1 comes out as 0.100000001490116 in
  // full standard formatting.
  EXPECT_EQ(f->Pinitialvalue->GetFormattedString(ntSTANDARD, 0), "0.100000001490116");
}

TEST_F(VariableTest, ReadOnlyOnlyWhenNoCommandWrites) {
  TDataSingle* v = Single(B1, "v", eatINTEGER);
  TVarUser* reader = AddUser(*B1);
  reader->Use(v);
  // CanSetAsReadOnly holds while every user only reads.
  EXPECT_TRUE(v->CanSetAsReadOnly());
  TVarUser* writer = AddUser(*B1);
  writer->Writes = true;
  writer->Use(v);
  EXPECT_FALSE(v->CanSetAsReadOnly());
  // One writing user makes SetReadOnly(true) fail and leaves ReadOnly false, while clearing the
  // flag still succeeds.
  EXPECT_FALSE(v->SetReadOnly(true));
  EXPECT_FALSE(v->ReadOnly);
  EXPECT_TRUE(v->SetReadOnly(false));
}

TEST_F(VariableTest, DestroyingABlockTakesItsVariablesAndTheirUsersElsewhere) {
  TDataSingle* mine = Single(B2, "mine", eatINTEGER);
  TDataSingle* kept = Single(B1, "kept", eatINTEGER);
  TDataArray* arr = Array(B2, "arr", eatINTEGER);
  TVarUser* user = AddUser(*B1);
  user->Use(mine);
  TVarUser* arrayUser = AddUser(*B1);
  arrayUser->UseArray(arr)->ArrayIndex().SetIndexVariable(kept);
  TVarUser* survivor = AddUser(*B1);
  survivor->Use(kept);
  (void)mine;
  // Destroying B2 removes its variables mine and arr. With them go user, which reads mine, and
  // arrayUser, which references arr, although both commands live in B1. No message is shown.
  B2->Destroy();
  std::vector<TData*> all;
  X->AllVariables(all);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], kept);
  ASSERT_EQ(CommandCount(*B1), 1);
  EXPECT_EQ(B1->FirstScript(), survivor);
  // kept's use as arrayUser's index went with that command, so only survivor's use is left.
  EXPECT_EQ(kept->UseCount(), 1);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(VariableTest, ListsStayInBlockOrderAndShowTheBlockName) {
  Single(B2, "b", eatINTEGER);
  // The list orders variables by block, so B1's a comes before B2's b and c even though it was
  // created between them.
  Single(B1, "a", eatINTEGER);
  Single(B2, "c", eatINTEGER);
  std::vector<std::string> order;
  for (int i = 0; i < X->DataSingleList->Count(); ++i) order.push_back(X->DataSingleList->Variable(i)->Name);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  B2->SetBlockName("renamed");
  // RefreshBlockNames(B2) rewrites the tree text of B2's variables with the new block name; index
  // 1 is b.
  X->DataSingleList->RefreshBlockNames(B2);
  EXPECT_EQ(X->DataSingleList->Variable(1)->AExpAttNode->Text(), "renamed: b");
  std::vector<TData*> ofB2;
  // CollectVariables gathers only B2's variables, b and c.
  X->CollectVariables(B2, ofB2);
  EXPECT_EQ(ofB2.size(), 2u);
}

// This minimal copy script passes Enable and Disable on to its one copied reference and counts
// each Disable in Forgotten.
class TTestCopy : public TCopyScript {
public:
  bool CanPaste(const TTreeNode*) const override { return true; }
  void Enable() override {
    if (Copy) Copy->Enable();
    Disabled = false;
  }
  void Disable() override {
    ++Forgotten;
    if (Copy) Copy->Disable();
    Disabled = true;
  }
  TScriptType ScriptType() const override { return CALCULATE; }
  std::unique_ptr<TCopyVariableData> Copy;
  int Forgotten = 0;
};

TEST_F(VariableTest, CopiedReferencesRegisterAndPasteWithTheirIndex) {
  TDataArray* a = Array(B1, "a", eatINTEGER);
  TDataSingle* k = Single(B1, "k", eatINTEGER);
  TVarUser* c = AddUser(*B1);
  TVariableDataArray* r = c->UseArray(a);
  r->ArrayIndex().SetIndexVariable(k);
  TTestCopy copy;
  // MakeCopyData ties the copied reference to this copy script, but it registers on the variables
  // only once enabled.
  copy.Copy = r->MakeCopyData(&copy);
  EXPECT_EQ(a->Pcopyscript, nullptr) << "registered only once enabled";
  // Enabling registers the copy with both the array and its index variable.
  copy.Enable();
  EXPECT_EQ(a->Pcopyscript, &copy);
  copy.Copy->Enable(); // again: nothing changes
  EXPECT_TRUE(copy.Copy->IsRegistered());
  EXPECT_EQ(k->Pcopyscript, &copy);
  TVarUser* pasted = AddUser(*B1);
  // A reference made from the copy keeps the index variable and registers with k, which gives k
  // two users.
  pasted->Refs.push_back(copy.Copy->MakeReference(pasted));
  EXPECT_EQ(pasted->Refs[0]->GetName(), "a[k]");
  EXPECT_EQ(k->UseCount(), 2);

  r->ArrayIndex().SetIndex(2);
  TTestCopy constant;
  // With a constant index, the copy stores the index in AIndex and needs no copy script to make a
  // reference.
  constant.Copy = r->MakeCopyData(nullptr);
  EXPECT_EQ(constant.Copy->AIndex, 2);
  EXPECT_EQ(constant.Copy->MakeReference(nullptr)->GetName(), "a[2]");

  // Deleting the index variable disables the copy.
  k->Destroy();
  // Destroying k disables the copy exactly once. After that the copy makes no references and is no
  // longer registered with a.
  EXPECT_EQ(copy.Forgotten, 1);
  EXPECT_FALSE(copy.Copy->IsUsable());
  EXPECT_EQ(copy.Copy->MakeReference(nullptr), nullptr);
  EXPECT_EQ(a->Pcopyscript, nullptr);
}

// An output window as far as references see it.
class TTestOutput : public TExpAttribute {
public:
  TTestOutput(TTreeNode* node, TExperiment& x) : TExpAttribute(node, x) {}
  ~TTestOutput() override { DetachUsers(); }
  int Edit() override { return mrCancel; }
  TAttributeType AttributeType() const override { return OUTPUT; }
};

TEST_F(VariableTest, OutputAndFileReferencesBindByRecord) {
  auto* output = CreateOnNode<TTestOutput>(X->AttributeView().AddChild(X->OutputList->AExpAttNode, "graph"), *X);
  output->AttributeName = "graph";
  TVarUser* plot = AddUser(*B1, PLOT);
  plot->Accepts = eatGRAPH;
  TVariableOutput ref(plot);
  // Binding the output reference registers one use on the output.
  ref.SetAttribute(output);
  EXPECT_EQ(output->UseCount(), 1);
  // The output reference takes a graph but not a table, whereas the data-file reference takes a
  // table.
  EXPECT_TRUE(ref.CanAcceptType(eatGRAPH));
  EXPECT_FALSE(ref.CanAcceptType(eatTABLE));
  TVariableExpFile file(plot);
  EXPECT_TRUE(file.CanAcceptType(eatTABLE));
  EXPECT_FALSE(file.AttributeTypeChanged());

  const std::string path = TempPath("output-ref.bin");
  {
    TWriteFile w(path);
    // The reference is written before the output's record, so after reading it waits on the reader
    // with an id until that record arrives.
    ref.Write(w);
    output->WriteAttributeRecord(w);
    w.Commit();
  }
  TReadFile r(path);
  TVariableOutput loaded(plot);
  loaded.Read(r);
  // The loaded reference waits on the reader's pending list.
  ASSERT_EQ(r.VariableList().size(), 1u);
  // A data-file reference with the same id does not take an output.
  TVariableExpFile wrongKind(plot);
  wrongKind.PendingID = loaded.PendingID;
  // ResolveReference refuses an output for a data-file reference, even when the id matches.
  EXPECT_FALSE(wrongKind.ResolveReference(output, loaded.PendingID));
  // Reading the output's record binds the pending reference and empties the list, so the output
  // then has two users.
  output->ReadAttributeRecord(r);
  EXPECT_TRUE(r.VariableList().empty());
  EXPECT_EQ(loaded.GetAttribute(), output);
  EXPECT_EQ(output->UseCount(), 2);
  // Destroying the output leaves both references without an attribute.
  output->Destroy();
  EXPECT_EQ(ref.GetAttribute(), nullptr);
  EXPECT_EQ(loaded.GetAttribute(), nullptr);
}

TEST_F(VariableTest, ReportLines) {
  TDataSingle* v = Single(B1, "v", eatFLOAT);
  Array(B2, "arr", eatSTRING, 5);
  AddUser(*B1)->Use(v);
  TListing listing;
  // The listing gives v's type, block and one user, and arr's size 5, block "two" and no users,
  // with tab-separated columns.
  X->ListExperiment(listing, false, false, true, true, false, false);
  EXPECT_EQ(listing.PlainText(),
            "Single Varible Listing\nName\t\tType\tBlock\t\tCommands Using\nv\t\tFloat\tStart Block\t1\n\n"
            "Array Variable Listing\nName\t\tSize\tType\tBlock\t\tCommands Using\narr\t\t5\tString\ttwo\t0\n");
}

} // namespace
} // namespace vork
