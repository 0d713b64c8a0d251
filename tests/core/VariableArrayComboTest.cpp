// The index combo of an array reference and the items of dialog variable lists.

#include "VariableTestKit.h"
#include "variables/VarListObject.h"
#include "variables/VariableArrayComboSelection.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

// Block "b" holds integer k, float f and a 5-element integer array a; Selection fills and reads
// Combo.
class VariableArrayComboTest : public ::testing::Test, public test::TVarFixture {
protected:
  TBlock* B = AddBlock("b");
  TDataSingle* K = Single(B, "k", eatINTEGER);
  TDataSingle* F = Single(B, "f", eatFLOAT);
  TDataArray* A = Array(B, "a", eatINTEGER, 5);
  TComboBoxModel Combo;
  // Combo is declared before Selection, so it already exists when Selection is built from it.
  TVariableArrayComboSelection Selection{Combo};
};

// Filling with true lists the integer singles (k, not f) and then "Entire Array". Validate must
// refuse blank, non-integer, negative and too-large indexes with one message each. It must accept
// an index from 0 to 4, a listed variable name or "Entire Array".
TEST_F(VariableArrayComboTest, ValidatesPickedOrTypedIndexes) {
  std::vector<TData*> all;
  X->AllVariables(all);
  Selection.Fill(all, true);
  ASSERT_EQ(Combo.Count(), 2);
  EXPECT_EQ(Combo.Items[0].Text, "k");
  EXPECT_EQ(Combo.Items[1].Text, "Entire Array");
  EXPECT_EQ(Selection.AddEntireArray(), 1); // added once
  struct {
    const char* text;
    const char* message;
  } const cases[] = {{"", "You must enter/select and index for the array"},
                     {"  ", "You must enter/select and index for the array"},
                     {"x", "Invalid index for the array"},
                     {"-2", "Invalid index for the array"},
                     {"1.5", "Invalid index for the array"},
                     {"5", "The maximum index for this array is 4"},
                     {"4", ""},
                     {" 0 ", ""},
                     {"k", ""},
                     {"Entire Array", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Messages are cleared and the pick removed each time, so only the typed text decides and
    // Texts() holds just this case's message.
    Host.User.Clear();
    Combo.Select(-1);
    Combo.Type(c.text);
    // A has 5 elements, so 5 is refused and the message names 4 as the largest index.
    EXPECT_EQ(Selection.Validate(Host.User, A->GetSize()), std::string(c.message).empty());
    if (*c.message) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    }
  }
}

// Apply copies the combo's state into an array index, and Show copies an index back into a combo.
TEST_F(VariableArrayComboTest, AppliesAndShowsEachIndexState) {
  std::vector<TData*> all;
  X->AllVariables(all);
  Selection.Fill(all, true);
  TVariableDataArray ref(nullptr, A);
  Combo.Select(0);
  Selection.Apply(ref.ArrayIndex());
  EXPECT_EQ(ref.GetName(), "a[k]");
  Combo.Type("3");
  Selection.Apply(ref.ArrayIndex());
  EXPECT_EQ(ref.GetName(), "a[3]");
  // Replacing the index variable k with a constant drops k's use count to 0.
  EXPECT_EQ(K->UseCount(), 0);
  Combo.Type("Entire Array");
  Selection.Apply(ref.ArrayIndex());
  EXPECT_TRUE(ref.ArrayIndex().PlotEntireArray());

  TComboBoxModel shown;
  TVariableArrayComboSelection view(shown);
  view.Fill(all, false);
  ref.ArrayIndex().SetIndexVariable(K);
  view.Show(ref.ArrayIndex());
  EXPECT_EQ(shown.Text, "k");
  ref.ArrayIndex().SetIndex(2);
  view.Show(ref.ArrayIndex());
  // A constant index is shown as typed text with no item selected.
  EXPECT_EQ(shown.ItemIndex, -1);
  EXPECT_EQ(shown.Text, "2");
  ref.ArrayIndex().SetEntireArray();
  view.Show(ref.ArrayIndex());
  EXPECT_EQ(shown.Text, "Entire Array");

  // Dialog list items carry the same three states.
  TVarListObject item(A);
  // An item made from the array alone shows no index until one is applied.
  EXPECT_EQ(item.GetText(), "a");
  Combo.Select(0);
  Selection.Apply(item);
  EXPECT_EQ(item.GetText(), "a[k]");
  item.SetIndex(4);
  EXPECT_EQ(item.GetText(), "a[4]");
  item.SetEntireArray();
  EXPECT_EQ(item.GetText(), "a[Entire Array]");
  ref.ArrayIndex().SetIndex(1);
  TVarListObject fromRef(ref);
  EXPECT_EQ(fromRef.GetText(), "a[1]");
  std::unique_ptr<TVariableData> made = fromRef.MakeReference(nullptr);
  EXPECT_EQ(made->GetName(), "a[1]");
  EXPECT_EQ(A->UseCount(), 2);
  EXPECT_EQ(TVarListObject(F).GetText(), "f");
  // An item from a single variable makes a reference that is not an array.
  EXPECT_FALSE(TVarListObject(F).MakeReference(nullptr)->IsArray());
}

} // namespace
} // namespace vork
