// The variable dialog: validation order and messages, edit mode on an existing variable,
// creation for a command, and add mode.

#include "VariableTestKit.h"
#include "values/Value.h"
#include "values/ValueArray.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddUser;
using test::TVarUser;

// The fixture joins gtest with TVarFixture, and gtest builds a new fixture for each test, so every
// test starts from its own experiment and host.
class DataFormPresenterTest : public ::testing::Test, public test::TVarFixture {
protected:
  // Runs as each fixture is built, so every test already has block B for its variables and
  // commands.
  TBlock* B = AddBlock("b");
};

// One row of the validation table: the dialog fields to set, then the expected outcome. An empty
// message means Validate must accept the row. Field is the control that must get focus on a
// refusal and is not checked when the row is accepted.
struct FormCase {
  const char* name;
  bool array;
  const char* size;
  TExpAttType type;
  const char* initial;
  bool readOnly;
  const char* message; // "" when accepted
  TDataFormField field;
};

TEST_F(DataFormPresenterTest, ValidationOrderAndMessages) {
  Single(B, "Count", eatINTEGER);
  // Rows cover blank, duplicate, bad-character and no-letter names, array sizes below two or not
  // whole, values of the wrong type, and read only without a value. A name made only of blanks is
  // refused, while " padded " is accepted.
  const FormCase cases[] = {
      {"", false, "", eatSTRING, "", false, "You must enter a name for the variable or press cancel.", TDataFormField::VarName},
      {"   ", false, "", eatSTRING, "", false, "You must enter a name for the variable or press cancel.", TDataFormField::VarName},
      {"COUNT", false, "", eatSTRING, "", false, "There is already a variable with this name.", TDataFormField::VarName},
      {"Count", true, "10", eatSTRING, "", false, "", TDataFormField::VarName},
      {"a b", false, "", eatSTRING, "", false, "There can be no blanks in the name.", TDataFormField::VarName},
      {"a-b", false, "", eatSTRING, "", false, "Invalid characters in variable name.", TDataFormField::VarName},
      {"1a", false, "", eatSTRING, "", false, "There must be at least one letter in the variable name.", TDataFormField::VarName},
      {"_a", false, "", eatSTRING, "", false, "There must be at least one letter in the variable name.", TDataFormField::VarName},
      {"a_1", false, "", eatSTRING, "", false, "", TDataFormField::VarName},
      {" padded ", false, "", eatSTRING, "", false, "", TDataFormField::VarName},
      {"arr", true, "1", eatSTRING, "", false, "The array size must be an integer value greater than one.", TDataFormField::ArraySizeEdit},
      {"arr", true, "", eatSTRING, "", false, "The array size must be an integer value greater than one.", TDataFormField::ArraySizeEdit},
      {"arr", true, "2.5", eatSTRING, "", false, "The array size must be an integer value greater than one.", TDataFormField::ArraySizeEdit},
      {"arr", true, "2", eatSTRING, "", false, "", TDataFormField::VarName},
      {"n", false, "", eatINTEGER, "3.7", false, "The value 3.7 is not an integer.", TDataFormField::IniValueEdit},
      {"n", false, "", eatFLOAT, "x", false, "The value x is not a float value", TDataFormField::IniValueEdit},
      {"n", false, "", eatFLOAT, "2.5", false, "", TDataFormField::VarName},
      {"n", false, "", eatINTEGER, "", true, "A read only variable MUST have an initial value.", TDataFormField::IniValueEdit},
      {"n", false, "", eatINTEGER, "4", true, "", TDataFormField::VarName},
  };
  for (const FormCase& c : cases) {
    // Labels any failure with name/size/initial, for example "arr/2.5/", so the failing row can be
    // found.
    SCOPED_TRACE(std::string(c.name) + "/" + c.size + "/" + c.initial);
    // The two branches have different list types, so the cast gives the conditional the common
    // TDataList& type.
    TDataList& list = c.array ? static_cast<TDataList&>(*X->DataArrayList) : *X->DataSingleList;
    // A new presenter for each row, so no field value carries over from the row before.
    TDataFormPresenter p(list, &Host.DataForm);
    p.VarName = c.name;
    p.ArraySize = c.size;
    p.Type = c.type;
    p.IniValue = c.initial;
    p.ReadOnly = c.readOnly;
    // Clears recorded messages and focus requests, so each row's checks see only what its own
    // Validate produced.
    Host.User.Clear();
    Host.DataForm.Focused.clear();
    const bool ok = p.Validate();
    // Validate must pass exactly when the row expects no message.
    EXPECT_EQ(ok, std::string(c.message).empty());
    if (!ok) {
      // A refusal shows just one message and moves focus just once, to the field the row names.
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
      ASSERT_EQ(Host.DataForm.Focused.size(), 1u);
      EXPECT_EQ(Host.DataForm.Focused[0], c.field);
    }
  }
}

TEST_F(DataFormPresenterTest, EditingAVariable) {
  TDataSingle* v = Single(B, "count", eatINTEGER);
  // Unchanged name, and the same name in other case, pass; the initial value applies at once.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    EXPECT_EQ(p.VarName, "count");
    EXPECT_EQ(p.IniValue, "0");
    EXPECT_TRUE(p.ReadOnlyEnabled);
    EXPECT_FALSE(p.ArraySizeVisible());
    EXPECT_FALSE(p.AddVisible());
    p.VarName = "Count";
    p.IniValue = "5";
    p.OkClicked();
  });
  // The rename to "Count" differs from "count" only in case, yet it is accepted; the variable is
  // not reported as its own duplicate.
  EXPECT_EQ(v->Edit(), mrOk);
  EXPECT_EQ(v->Name, "Count");
  EXPECT_EQ(v->GetValueString(), "5");
  EXPECT_TRUE(Host.Modified);
  // An emptied Initial Value field keeps the initial value.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    p.IniValue = "";
    p.OkClicked();
  });
  EXPECT_EQ(v->Edit(), mrOk);
  EXPECT_EQ(v->GetInitialValueText(), "5");
  // A command that writes the variable keeps Read Only disabled.
  TVarUser* writer = AddUser(*B);
  writer->Writes = true;
  writer->Use(v);
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    EXPECT_FALSE(p.ReadOnlyEnabled);
    p.ReadOnly = true;
    p.OkClicked();
  });
  EXPECT_EQ(v->Edit(), mrOk);
  EXPECT_FALSE(v->ReadOnly);
  // Cancel changes nothing.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    p.VarName = "other";
    p.CancelClicked();
  });
  EXPECT_EQ(v->Edit(), mrCancel);
  EXPECT_EQ(v->Name, "Count");
}

// A command that accepts only integers uses v, so the change to string has to be confirmed by the
// user.
TEST_F(DataFormPresenterTest, TypeChangeRefusedStopsTheEdit) {
  TDataSingle* v = Single(B, "v", eatINTEGER);
  TVarUser* c = AddUser(*B);
  c->Accepts = eatINTEGER;
  c->Use(v);
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    p.Type = eatSTRING;
    p.VarName = "w";
    p.IniValue = "";
    p.OkClicked();
  });
  // The answer is queued before Edit, because the question is asked inside OkClicked. No refuses
  // the change, and the rename to "w" is dropped with it.
  Host.User.Answer(TAnswer::No);
  EXPECT_EQ(v->Edit(), mrCancel);
  EXPECT_EQ(v->Name, "v");
  EXPECT_EQ(v->DataType, eatINTEGER);
}

TEST_F(DataFormPresenterTest, ArraySizeMustHoldWhatReadCommandsRead) {
  TDataArray* a = Array(B, "a", eatINTEGER, 20);
  TVarUser* read = AddUser(*B, READ);
  read->ReadCount = 15;
  read->UseArray(a);
  // No ReadCount is set here. The largest read count is max(15, 2) = 15, so this command does not
  // raise it.
  TVarUser* zero = AddUser(*B, READ); // a count of 0 counts as 2
  zero->UseArray(a);
  EXPECT_EQ(TDataFormPresenter::LargestReadCount(*a), 15);
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    EXPECT_EQ(p.ArraySize, "20");
    p.ArraySize = "12";
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
    p.ArraySize = "15";
    p.IniValue = "1";
    p.OkClicked();
  });
  EXPECT_EQ(a->Edit(), mrOk);
  EXPECT_EQ(Texts(), std::vector<std::string>{"A read command using this variable reads in 15 values.\r  The array "
                                              "size needs to be equal to or greater than 15."});
  // The size is applied after the initial value, and the new elements take it again.
  EXPECT_EQ(a->GetSize(), 15);
  // Growing from 12 to 15 would give three new elements. They hold 1 like the rest because the
  // size is applied after the initial value.
  EXPECT_EQ(a->GetValueString(), "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(a->GetInitialValueText(), "1");
}

// The setup turns off the string choice and picks float. The dialog must show these choices, and
// the new array starts with a size of "10".
TEST_F(DataFormPresenterTest, CreatingForACommandHonoursThePreparation) {
  TDataFormSetup setup;
  setup.StringEnabled = false;
  setup.Type = eatFLOAT;
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    EXPECT_FALSE(p.StringEnabled);
    EXPECT_TRUE(p.IntegerEnabled);
    EXPECT_EQ(p.Type, eatFLOAT);
    EXPECT_FALSE(p.ReadOnlyEnabled);
    EXPECT_EQ(p.ArraySize, "10");
    p.VarName = "result";
    p.OkClicked();
  });
  // The made array takes its type from the setup and its name from the script, and its tree node
  // is shown under the open array list.
  TData* made = X->DataArrayList->AddForCommand(B, false, &setup);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->DataType, eatFLOAT);
  EXPECT_EQ(made->GetSize(), 10);
  EXPECT_EQ(made->AExpAttNode->Text(), "Start Block: result");
  EXPECT_TRUE(X->DataArrayList->AExpAttNode->Expanded);
  // Cancelled: nothing is made.
  EXPECT_EQ(X->DataSingleList->AddForCommand(B, true), nullptr);
  EXPECT_EQ(X->DataSingleList->Count(), 0);
}

TEST_F(DataFormPresenterTest, AddManyKeepsTheDialogOpen) {
  Host.DataForm.Scripts.push_back([this](TDataFormPresenter& p) {
    EXPECT_TRUE(p.AddVisible());
    p.VarName = "a";
    p.Type = eatINTEGER;
    p.IniValue = "2";
    p.ReadOnly = true;
    // AddClicked adds "a" and keeps the dialog open. It empties the name, value and Read Only
    // fields but keeps the type for the next entry.
    p.AddClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
    EXPECT_EQ(p.VarName, "");
    EXPECT_EQ(p.IniValue, "");
    EXPECT_FALSE(p.ReadOnly);
    EXPECT_EQ(p.Type, eatINTEGER);
    // "a" now exists in the list, so the same name is refused on the next add.
    p.VarName = "a"; // taken now
    p.AddClicked();
    EXPECT_EQ(Texts().back(), "There is already a variable with this name.");
    p.VarName = "b";
    p.AddClicked();
    p.VarName = "";
    p.OkClicked(); // an empty name closes as Cancel
    EXPECT_EQ(p.ModalResult(), mrCancel);
  });
  X->DataSingleList->AddMany();
  ASSERT_EQ(X->DataSingleList->Count(), 2);
  // Index 0 is "a", added read only with value 2. "b" is not read only because the field was reset
  // after "a".
  EXPECT_TRUE(X->DataSingleList->Variable(0)->ReadOnly);
  EXPECT_EQ(X->DataSingleList->Variable(0)->GetValueString(), "2");
  EXPECT_FALSE(X->DataSingleList->Variable(1)->ReadOnly);
  // The array dialog starts with size 10, and OK with a name adds that one and closes.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& p) {
    EXPECT_EQ(p.ArraySize, "10");
    p.VarName = "arr";
    p.OkClicked();
  });
  X->DataArrayList->AddMany();
  EXPECT_EQ(X->DataArrayList->Count(), 1);
}

TEST_F(DataFormPresenterTest, AddingIsRefusedWhileRunningOrWithoutABlock) {
  Host.ExperimentRunning = true;
  X->DataSingleList->AddOne();
  X->DataArrayList->AddOne();
  X->DataArrayList->AddMany();
  // With an experiment running, the OK button of a presenter without a form is disabled.
  TDataFormPresenter p(*X->DataSingleList, nullptr);
  EXPECT_FALSE(p.OkEnabled());
  Host.ExperimentRunning = false;
  // Removing the blank line leaves no block selected, which gives the "select a block" refusals
  // below.
  X->RemoveBlank();
  X->DataSingleList->AddOne();
  X->DataSingleList->AddMany();
  X->DataArrayList->AddMany();
  // Three refusals while running (one variable, two arrays), then three without a block: each
  // refused call gives one message.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot add a variable while the experiment is running",
                                               "Cannot add an array while the experiment is running",
                                               "Cannot add an array while the experiment is running",
                                               "You must select a block before you can add a variable.",
                                               "You must select a block before you can add a variable.",
                                               "You must select a block before you can add an array."}));
  // No refusal ever opened the dialog.
  EXPECT_EQ(Host.DataForm.Shown, 0);
}

} // namespace
} // namespace vork
