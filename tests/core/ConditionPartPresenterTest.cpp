// The condition part of the If, Repeat Until and Decision dialogs: filling, enabling rules,
// validation order and applying to a command.

#include "VariableTestKit.h"
#include "dialogs/ConditionPartPresenter.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddCommand;
using test::TCondUser;

// Records each FocusField call in order, so a test can check which field a failed validation sends
// the focus to. The presenter gets this object as its view pointer.
class TRecordingPart : public TConditionPartView {
public:
  void FocusField(TConditionField field) override { Focused.push_back(field); }
  std::vector<TConditionField> Focused;
};

// The fixture combines gtest with TVarFixture. The members used unqualified below, such as X,
// Host, Single, Array, AddBlock and Texts, are not part of ::testing::Test.
class ConditionPartPresenterTest : public ::testing::Test, public test::TVarFixture {
protected:
  // Flattens a combo's item texts in their listed order, so a whole list can be compared with one
  // EXPECT_EQ.
  std::vector<std::string> Items(const TComboBoxModel& combo) {
    std::vector<std::string> out;
    for (const TComboItem& item : combo.Items) out.push_back(item.Text);
    return out;
  }
  // The validation table passes an empty name through this lookup to leave a combo with no usable
  // selection.
  int IndexOf(const TComboBoxModel& combo, const std::string& text) { return combo.IndexOfText(text); }

  TBlock* B = AddBlock("b");
  // View is declared before Part, so it is built first and outlives the presenter that holds its
  // address.
  TRecordingPart View;
  // Part reads the experiment's variables when Open is called, so each test adds its variables
  // before opening.
  TConditionPartPresenter Part{*X, &View};
};

TEST_F(ConditionPartPresenterTest, NoVariablesNoDialog) {
  // Open fails both for a new command (nullptr) and for an existing one. Each failure leaves its
  // own message, and the creating message comes first.
  EXPECT_FALSE(Part.Open(nullptr));
  TCondUser* cmd = AddCommand<TCondUser>(*B);
  EXPECT_FALSE(Part.Open(cmd));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"You must have at least one variable to create this command",
                                               "You must have at least one variable to edit this command"}));
}

TEST_F(ConditionPartPresenterTest, ListsFollowTheFirstVariable) {
  Single(B, "s", eatSTRING);
  Single(B, "t", eatSTRING);
  Single(B, "i", eatINTEGER);
  Single(B, "f", eatFLOAT);
  Array(B, "a", eatINTEGER);
  Single(B, "only", eatSTRING);
  ASSERT_TRUE(Part.Open(nullptr));
  // Singles are listed in creation order and arrays after them. So "a" comes last even though it
  // was created before "only".
  EXPECT_EQ(Items(Part.Variable1Combo), (std::vector<std::string>{"s", "t", "i", "f", "only", "a"}));
  EXPECT_EQ(Items(Part.CompareCombo), (std::vector<std::string>{"Equal", "Greater Than", "Greater Than or Equal",
                                                                "Less Than", "Less Than or Equal"}));
  // The integer single variables are the index candidates.
  EXPECT_EQ(Items(Part.Variable1ArrayCombo), std::vector<std::string>{"i"});
  // A text variable: Equal only, the other texts to compare with, "Variable" chosen.
  EXPECT_EQ(Part.Variable1()->Name, "s");
  // With a text first variable, the comparison is fixed at Equal and the combo is disabled.
  EXPECT_EQ(Part.CompareCombo.ItemIndex, EQUAL);
  EXPECT_FALSE(Part.CompareCombo.Enabled);
  // The second list holds only the other text variables; s is never offered against itself.
  EXPECT_EQ(Items(Part.Variable2Combo), (std::vector<std::string>{"t", "only"}));
  EXPECT_TRUE(Part.VariableChosen);
  EXPECT_EQ(Part.Variable2()->Name, "t");
  EXPECT_FALSE(Part.Variable1ArrayCombo.Visible);

  // A number: every operator, the numbers to compare with (an array may face itself).
  Part.SelectComparison(-1);
  // The comparison was cleared just before this. Choosing a numeric first variable enables the
  // combo again, and the checks below show it comes back at Equal.
  Part.SelectVariable1(IndexOf(Part.Variable1Combo, "a"));
  EXPECT_TRUE(Part.CompareCombo.Enabled);
  EXPECT_EQ(Part.CompareCombo.ItemIndex, EQUAL);
  EXPECT_TRUE(Part.Variable1ArrayCombo.Visible);
  // An array may face itself, since the two sides can use different indices. A single such as i is
  // left out of its own list, as the next selection shows.
  EXPECT_EQ(Items(Part.Variable2Combo), (std::vector<std::string>{"i", "f", "a"}));
  Part.SelectVariable1(IndexOf(Part.Variable1Combo, "i"));
  EXPECT_EQ(Items(Part.Variable2Combo), (std::vector<std::string>{"f", "a"}));
  Part.SelectVariable2(IndexOf(Part.Variable2Combo, "a"));
  EXPECT_TRUE(Part.Variable2ArrayCombo.Visible);
  // Choosing the constant shows the constant edit and hides the second index combo, even though an
  // array is selected on that side.
  Part.SetVariableChosen(false);
  EXPECT_TRUE(Part.ConstantVisible());
  EXPECT_FALSE(Part.Variable2ArrayCombo.Visible);

  // A text variable with no other text to compare with: only "Constant".
  Part.SelectVariable1(IndexOf(Part.Variable1Combo, "s"));
  Part.SelectVariable1(IndexOf(Part.Variable1Combo, "only"));
  // The Variable button stays enabled while another text variable ("s") still exists.
  EXPECT_TRUE(Part.VariableButtonEnabled);
  X->DataSingleList->FindByName("t")->Destroy();
  X->DataSingleList->FindByName("s")->Destroy();
  // The lists are built in Open, so the presenter is reopened after t and s are destroyed.
  ASSERT_TRUE(Part.Open(nullptr));
  Part.SelectVariable1(IndexOf(Part.Variable1Combo, "only"));
  // With no other text to compare with, "only" forces constant mode. A later request to choose a
  // variable is ignored.
  EXPECT_FALSE(Part.VariableButtonEnabled);
  EXPECT_FALSE(Part.VariableChosen);
  Part.SetVariableChosen(true);
  EXPECT_FALSE(Part.VariableChosen);
}

// Each row makes one field invalid while the fields checked before it are valid. So the row order
// follows the order of the checks, and each row states the message and the field that takes the
// focus.
TEST_F(ConditionPartPresenterTest, ValidationOrderAndMessages) {
  Single(B, "i", eatINTEGER);
  Single(B, "f", eatFLOAT);
  // Size 10 gives indices 0 to 9, which is why "10" is refused with a maximum of 9.
  Array(B, "a", eatINTEGER, 10);
  struct Case {
    const char* what;
    const char* var1;
    const char* index1;
    bool variable;
    const char* var2;
    const char* index2;
    const char* constant;
    int op;
    const char* message;
    TConditionField field;
  };
  // In "same index", " 3 " and "3" count as the same index, so the index text is trimmed before
  // comparing. In "index variable", a[i] against a[3] passes because one index is a variable.
  // "constant ok" uses the top index 9 and a padded constant.
  const Case cases[] = {
      {"no first", "", "", false, "", "", "1", 0, "You must select a variable", TConditionField::Variable1Combo},
      {"index empty", "a", "", false, "", "", "1", 0, "You must enter/select and index for the array", TConditionField::Variable1ArrayCombo},
      {"index text", "a", "x", false, "", "", "1", 0, "Invalid index for the array", TConditionField::Variable1ArrayCombo},
      {"index negative", "a", "-1", false, "", "", "1", 0, "Invalid index for the array", TConditionField::Variable1ArrayCombo},
      {"index too big", "a", "10", false, "", "", "1", 0, "The maximum index for this array is 9", TConditionField::Variable1ArrayCombo},
      {"no second", "i", "", true, "", "", "", 0, "You must select a variable", TConditionField::Variable2Combo},
      {"second index", "i", "", true, "a", "", "", 0, "You must enter/select and index for the array", TConditionField::Variable2ArrayCombo},
      {"empty constant", "i", "", false, "", "", "  ", 0, "You must enter a value to compare to.", TConditionField::ConEdit},
      {"integer constant", "i", "", false, "", "", "2.5", 0, "2.5 is not a valid Integer", TConditionField::ConEdit},
      {"float constant", "f", "", false, "", "", "x", 0, "x is not a valid Float", TConditionField::ConEdit},
      {"no operator", "f", "", false, "", "", "2.5", -1, "You must select a method of comparison", TConditionField::CompareCombo},
      {"same index", "a", " 3 ", true, "a", "3", "", 2, "The variables cannot use the same index", TConditionField::Variable2ArrayCombo},
      {"index variable", "a", "i", true, "a", "3", "", 2, "", TConditionField::Variable1Combo},
      {"constant ok", "a", "9", false, "", "", " 7 ", 4, "", TConditionField::Variable1Combo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopening for every row resets all fields, so no row inherits a choice from the row before
    // it.
    ASSERT_TRUE(Part.Open(nullptr));
    Part.SelectVariable1(IndexOf(Part.Variable1Combo, c.var1));
    Part.Index1().Combo().Type(c.index1);
    Part.SetVariableChosen(c.variable);
    if (c.variable) Part.SelectVariable2(IndexOf(Part.Variable2Combo, c.var2));
    // The second index is typed in every row; it stays empty unless the row names one.
    Part.Index2().Combo().Type(c.index2);
    Part.ConEdit = c.constant;
    Part.SelectComparison(c.op);
    // Messages and focus calls are cleared just before Validate, so only this call's output is
    // compared.
    Host.User.Clear();
    View.Focused.clear();
    const bool ok = Part.Validate();
    // Validation succeeds exactly when the row expects no message.
    EXPECT_EQ(ok, std::string(c.message).empty());
    if (!ok) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(View.Focused, std::vector<TConditionField>{c.field});
    }
  }
}

// Open picks i first, and f is then chosen as the second variable. The comparison stays at its
// default Equal, which triggers the question about an integer against a float.
TEST_F(ConditionPartPresenterTest, EqualOnDifferentTypesAsks) {
  Single(B, "i", eatINTEGER);
  Single(B, "f", eatFLOAT);
  ASSERT_TRUE(Part.Open(nullptr));
  Part.SelectVariable2(IndexOf(Part.Variable2Combo, "f"));
  Host.User.Answer(TAnswer::No);
  EXPECT_FALSE(Part.Validate());
  // Exactly one warning is shown, and answering No fails validation with the focus on the
  // comparison.
  ASSERT_EQ(Host.User.Shown().size(), 1u);
  EXPECT_EQ(Host.User.Shown()[0].Title, "VORK Warning");
  EXPECT_EQ(Host.User.Shown()[0].Text, "i and f not the same type.\rIt is not advisable to compare them using equal "
                                       "since that may never happen.\rDo you really want to do this?");
  EXPECT_EQ(View.Focused, std::vector<TConditionField>{TConditionField::CompareCombo});
  Host.User.Answer(TAnswer::Yes);
  // Answering Yes to the same question lets the unchanged condition pass.
  EXPECT_TRUE(Part.Validate());
  Part.SelectComparison(LESSTHAN);
  EXPECT_TRUE(Part.Validate());
}

// Apply writes the condition and its variable references into the command. Fresh presenters opened
// on that command read the same choices back.
TEST_F(ConditionPartPresenterTest, ApplyAndReopen) {
  TDataSingle* i = Single(B, "i", eatINTEGER);
  TDataArray* a = Array(B, "a", eatFLOAT, 10);
  Single(B, "s", eatSTRING);
  TCondUser* cmd = AddCommand<TCondUser>(*B);
  ASSERT_TRUE(Part.Open(cmd)); // a command without a condition starts like a new one
  EXPECT_EQ(Part.Variable1()->Name, "i");
  Part.SelectVariable1(IndexOf(Part.Variable1Combo, "a"));
  // The first index is picked from the index combo (the integer single i), while the second index
  // is typed as "3".
  Part.Index1().Combo().Select(IndexOf(Part.Variable1ArrayCombo, "i"));
  Part.SelectVariable2(IndexOf(Part.Variable2Combo, "a"));
  Part.Index2().Combo().Type("3");
  Part.SelectComparison(GREATERTHAN);
  ASSERT_TRUE(Part.Validate());
  Part.Apply(*cmd);
  EXPECT_EQ(cmd->AExpNode->Text(), "If a[i]>a[3]");
  // i is used once, as an index; a is used twice, once on each side.
  EXPECT_EQ(i->UseCount(), 1);
  EXPECT_EQ(a->UseCount(), 2);

  // This presenter is built without a view, and Open restores every field from cmd alone.
  TConditionPartPresenter again(*X);
  ASSERT_TRUE(again.Open(cmd));
  EXPECT_EQ(again.Variable1()->Name, "a");
  EXPECT_EQ(again.Variable1ArrayCombo.Text, "i");
  EXPECT_TRUE(again.VariableChosen);
  EXPECT_EQ(again.Variable2()->Name, "a");
  EXPECT_EQ(again.Variable2ArrayCombo.Text, "3");
  EXPECT_EQ(again.CompareCombo.ItemIndex, GREATERTHAN);

  // Switching to a constant replaces the condition.
  again.SelectVariable1(IndexOf(again.Variable1Combo, "s"));
  again.SetVariableChosen(false);
  again.ConEdit = "  ready ";
  ASSERT_TRUE(again.Validate());
  // Replacing the condition with a constant releases both earlier references, so a and i drop to
  // 0. The constant is stored trimmed and shown in quotes because s is text.
  again.Apply(*cmd);
  EXPECT_EQ(cmd->AExpNode->Text(), "If s==\"ready\"");
  EXPECT_EQ(a->UseCount(), 0);
  EXPECT_EQ(i->UseCount(), 0);
  TConditionPartPresenter third(*X);
  ASSERT_TRUE(third.Open(cmd));
  EXPECT_FALSE(third.VariableChosen);
  EXPECT_EQ(third.ConEdit, "ready");
  // Reopening shows constant mode, the trimmed "ready", and a disabled comparison because s is
  // text.
  EXPECT_FALSE(third.CompareCombo.Enabled);
}

} // namespace
} // namespace vork
