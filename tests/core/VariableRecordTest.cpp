// The records of variables and their lists: experiment sections, block-file sections with
// name conflicts resolved by renaming or reassigning, and malformed input.

#include "VariableTestKit.h"
#include "base/Errors.h"
#include "values/Value.h"
#include "variables/DataNameList.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::AddCommand;
using test::AddUser;
using test::TVarUser;

class VariableRecordTest : public ::testing::Test, public test::TVarFixture {
protected:
  TBlock* B1 = AddBlock("one");
  TBlock* B2 = AddBlock("two");
};

TEST_F(VariableRecordTest, ExperimentSectionsRoundTrip) {
  TDataSingle* s = Single(B2, "s", eatSTRING);
  TDataSingle* f = Single(B1, "f", eatFLOAT);
  TDataArray* a = Array(B1, "a", eatINTEGER, 10);
  s->SetInitialValue("hello");
  f->SetInitialValue("0.1");
  f->SetReadOnly(true);
  a->SetInitialValue("7");
  Single(B2, "unused", eatINTEGER);
  TVarUser* c = AddUser(*B2);
  c->Use(s);
  c->Use(f);
  c->UseArray(a)->ArrayIndex().SetIndex(3);
  const std::string path = TempPath("vars.bin");
  WriteExperiment(*X, path);

  test::TVarHost host2;
  TExperiment y(host2);
  ReadExperiment(y, path);
  std::vector<TData*> all;
  y.AllVariables(all);
  ASSERT_EQ(all.size(), 4u);
  std::vector<std::string> shown;
  for (TData* v : all) shown.push_back(v->AExpAttNode->Text() + "=" + v->GetValueString());
  // The float's initial value travels as its standard text (and then prints with the 15
  // decimals that text has); a variable without an initial value has no current value yet;
  // an array of size 10 keeps its initial value in every element.
  EXPECT_EQ(all[0]->GetInitialValueText(), "0.100000000000000");
  EXPECT_EQ(shown, (std::vector<std::string>{"Start Block: f=0.100000000000000", "two: s=hello", "two: unused=No current value",
                                             "Start Block: a=7,7,7,7,7,7,7,7,7,7"}));
  EXPECT_TRUE(all[0]->ReadOnly);
  EXPECT_EQ(all[2]->UseCount(), 0);
  auto* user = dynamic_cast<TVarUser*>(y.Blocks()[1]->FirstScript());
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetText(), "use s f a[3]");
  EXPECT_TRUE(y.DataSingleList->DataNameList().HasDataName("UNUSED"));
}

// A variable section by hand: count, then runs of (block id, count, variables).
struct Bytes {
  std::string data;
  Bytes& I(std::int32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& B(std::uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& S(const std::string& s) {
    I(static_cast<std::int32_t>(s.size() + 1));
    data += s;
    data.push_back(0);
    return *this;
  }
};

TEST_F(VariableRecordTest, MalformedSectionsAreReadErrors) {
  B1->PreadblockID = 100;
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {"negative count", Bytes().I(-1), "Error reading data"},
      {"unknown block", Bytes().I(1).I(555).I(1).I(1).S("x").B(0).B(0).I(0), "Error reading data"},
      {"run larger than count", Bytes().I(1).I(100).I(2).I(1).S("x").B(0).B(0).I(0), "Error reading data"},
      {"bad type", Bytes().I(1).I(100).I(1).I(9).S("x").B(0).B(0).I(0), "Error reading data"},
      {"empty name", Bytes().I(1).I(100).I(1).I(1).S("").B(0).B(0).I(0), "Error reading data"},
      {"name twice", Bytes().I(2).I(100).I(2).I(1).S("x").B(0).B(0).I(0).I(1).S("X").B(0).B(0).I(0), "Error reading data"},
      {"negative use count", Bytes().I(1).I(100).I(1).I(1).S("x").B(0).B(0).I(-1), "Error reading attribute"},
      {"users missing", Bytes().I(1).I(100).I(1).I(1).S("x").B(0).B(0).I(2).I(101), "Error reading attribute"},
      {"short", Bytes().I(1).I(100).I(1).I(1), "Error reading string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReadFile r = TReadFile::FromBytes(c.bytes.data);
    try {
      X->DataSingleList->ReadList(r);
      ADD_FAILURE() << "no error";
    } catch (const EFilerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    X->DataSingleList->RemoveAll(false);
  }
  // An array record with a size below 1.
  TReadFile r = TReadFile::FromBytes(Bytes().I(1).I(100).I(1).I(1).S("x").I(0).B(0).B(0).I(0).data);
  EXPECT_THROW(X->DataArrayList->ReadList(r), EReadError);
}

TEST_F(VariableRecordTest, DamagedFilesFailCleanly) {
  // Every single-byte change of a valid file either reads or raises a file error.
  TDataSingle* s = Single(B1, "s", eatSTRING);
  TDataArray* a = Array(B2, "a", eatFLOAT, 12);
  TDataSingle* k = Single(B2, "k", eatINTEGER);
  s->SetInitialValue("x");
  a->SetInitialValue("1.5");
  TVarUser* c = AddUser(*B2);
  c->Use(s);
  c->UseArray(a)->ArrayIndex().SetIndexVariable(k);
  AddCommand<test::TCondUser>(*B1)->SetConstantCondition(k, "3", LESSEQUAL);
  AddCommand<test::TCondUser>(*B1, true)->SetVariableCondition(a, k, GREATERTHAN);
  const std::string path = TempPath("damaged.bin");
  WriteExperiment(*X, path);
  std::string bytes;
  {
    TReadFile r(path);
    while (!r.AtEnd()) bytes.push_back(static_cast<char>(r.ReadByte()));
  }
  const std::uint8_t values[] = {0x00, 0x01, 0x80, 0xFF};
  int failures = 0;
  for (std::size_t pos = 0; pos < bytes.size(); ++pos)
    for (std::uint8_t v : values) {
      std::string damaged = bytes;
      damaged[pos] = static_cast<char>(v);
      test::TVarHost host;
      TExperiment y(host);
      try {
        TReadFile r = TReadFile::FromBytes(damaged);
        ReadExperiment(y, r);
      } catch (const EFilerError&) {
        ++failures;
      }
    }
  EXPECT_GT(failures, 0);
}

TEST_F(VariableRecordTest, BlockFileCarriesUsedVariablesAndResolvesNameConflicts) {
  TDataSingle* shared = Single(B1, "shared", eatINTEGER); // another block's, used by the block
  TDataSingle* k = Single(B1, "k", eatINTEGER);           // used as an index by the block
  Single(B1, "elsewhere", eatINTEGER);                    // not used: stays out of the file
  TDataSingle* own = Single(B2, "own", eatSTRING);
  TDataSingle* written = Single(B2, "written", eatINTEGER);
  TDataArray* arr = Array(B2, "arr", eatFLOAT);
  TVarUser* c = AddUser(*B2);
  c->Use(shared);
  c->Use(own);
  c->UseArray(arr)->ArrayIndex().SetIndexVariable(k);
  TVarUser* w = AddUser(*B2);
  w->Writes = true;
  w->Use(written);
  AddUser(*B1)->Use(shared); // a user outside the saved block does not count

  const std::string path = TempPath("block.blk");
  {
    TWriteFile writer(path, true);
    for (TScript* s : B2->ScriptsInOrder()) s->WriteScript(writer);
    X->DataSingleList->WriteBlockVariables(writer, B2);
    X->DataArrayList->WriteBlockVariables(writer, B2);
    writer.Commit();
  }
  // Read back into a new block of the same experiment: every name is taken.
  TBlock* B3 = AddBlock("three");
  TReadFile reader(path);
  reader.SetVersion("VORK 1.5");
  TVarUser* c3 = AddCommand<TVarUser>(*B3);
  c3->ReadScript(reader);
  TVarUser* w3 = AddCommand<TVarUser>(*B3);
  w3->Writes = true;
  w3->ReadScript(reader);
  // shared -> reassigned to the existing one; k -> reassigned; own -> renamed; written
  // (which a command writes) -> rename page only; arr -> renamed.
  auto pick = [](const std::string& name) {
    return [name](TChangeVarPresenter& p) {
      EXPECT_FALSE(p.HasCancel());
      EXPECT_FALSE(p.CloseQuery());
      for (int i = 0; i < static_cast<int>(p.Items().size()); ++i)
        if (p.ItemText(i) == name) p.SelectItem(i);
      p.OkClicked();
    };
  };
  auto rename = [](const std::string& name) {
    return [name](TChangeVarPresenter& p) {
      p.SetPage(TChangeVarPage::EditSheet);
      p.SetEditText(name);
      p.OkClicked();
    };
  };
  Host.ChangeVar.Scripts = {pick("shared"), pick("k"), rename("own2"), rename("written2"), rename("arr2")};
  X->DataSingleList->ReadBlockVariables(reader, B3);
  X->DataArrayList->ReadBlockVariables(reader, B3);
  EXPECT_TRUE(reader.VariableList().empty());
  ASSERT_EQ(Host.ChangeVar.Captions.size(), 5u);
  EXPECT_EQ(Host.ChangeVar.Captions[0], "Please rename or reassign the variable shared");
  EXPECT_EQ(Host.ChangeVar.Captions[3], "Please rename or reassign the variable written");
  EXPECT_EQ(Host.ChangeVar.Pages[3], TChangeVarPage::EditSheet);
  EXPECT_TRUE(Host.ChangeVar.ItemTexts[3].empty());
  // The list offers the other variables of the same type.
  EXPECT_EQ(Host.ChangeVar.ItemTexts[0], (std::vector<std::string>{"shared", "k", "elsewhere", "written"}));
  EXPECT_EQ(Texts(), (std::vector<std::string>(2, "You must rename the variable")));

  EXPECT_EQ(c3->GetText(), "use shared own2 arr2[k]");
  EXPECT_EQ(c3->Refs[0]->GetData(), shared);
  EXPECT_EQ(shared->UseCount(), 3);
  EXPECT_EQ(k->UseCount(), 2);
  EXPECT_EQ(w3->GetText(), "use written2");
  std::vector<TData*> ofB3;
  X->CollectVariables(B3, ofB3);
  ASSERT_EQ(ofB3.size(), 3u);
  EXPECT_EQ(ofB3[0]->AExpAttNode->Text(), "three: own2");
  EXPECT_EQ(X->DataSingleList->Count(), 7);
}

TEST_F(VariableRecordTest, SelectOrCreateVariable) {
  Single(B1, "i1", eatINTEGER);
  Single(B1, "s1", eatSTRING);
  Single(B2, "i2", eatINTEGER);
  Array(B1, "small", eatINTEGER, 5);
  Array(B1, "big", eatINTEGER, 50);
  // Picking one of the block's suitable variables.
  Host.ChangeVar.Scripts.push_back([](TChangeVarPresenter& p) {
    ASSERT_EQ(p.Items().size(), 1u);
    EXPECT_TRUE(p.HasCancel());
    p.SelectItem(0);
    p.OkClicked();
  });
  TData* picked = SelectOrCreateVariable(*X->DataSingleList, "Variable for the response", B1, 1, eatINTEGER);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->Name, "i1");
  EXPECT_EQ(Host.ChangeVar.Captions[0], "Variable for the response");
  // Arrays must be large enough.
  Host.ChangeVar.Scripts.push_back([](TChangeVarPresenter& p) {
    EXPECT_EQ(p.Items().size(), 1u);
    p.SetComboText("fresh");
    p.OkClicked();
  });
  TData* made = SelectOrCreateVariable(*X->DataArrayList, "Array", B1, 20, eatINTEGER);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Name, "fresh");
  EXPECT_EQ(made->GetSize(), 20);
  EXPECT_EQ(made->BlockOwner, B1);
  // Cancel gives null.
  Host.ChangeVar.Scripts.push_back([](TChangeVarPresenter& p) { p.CancelClicked(); });
  EXPECT_EQ(SelectOrCreateVariable(*X->DataSingleList, "x", B1, 1, eatFLOAT), nullptr);
  EXPECT_EQ(Host.ChangeVar.Pages.back(), TChangeVarPage::EditSheet);
}

TEST_F(VariableRecordTest, ChangeVarNameChecks) {
  Single(B1, "taken", eatINTEGER);
  TChangeVarPresenter p(Host.User, X->DataSingleList->DataNameList(), {}, false);
  EXPECT_EQ(p.Caption(), "Name the variable.");
  EXPECT_EQ(p.Page(), TChangeVarPage::EditSheet);
  p.SetEditText("  ");
  p.OkClicked();
  p.SetEditText("TAKEN");
  p.OkClicked();
  EXPECT_EQ(p.ModalResult(), mrNone);
  p.CancelClicked(); // there is no Cancel button
  EXPECT_EQ(p.ModalResult(), mrNone);
  // A new name keeps the naming rule of the variable dialog, on either page: an expression
  // would read "x-1" as x minus 1.
  for (const char* broken : {"a b", "1x", "x-1", "SIN(", "_x"}) {
    p.SetEditText(broken);
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone) << broken;
  }
  p.SetPage(TChangeVarPage::ComboSheet);
  p.SetComboText("x.1");
  p.OkClicked();
  EXPECT_EQ(p.ModalResult(), mrNone);
  p.SetPage(TChangeVarPage::EditSheet);
  p.SetEditText(" free_1 ");
  p.OkClicked();
  EXPECT_EQ(p.ModalResult(), mrOk);
  EXPECT_EQ(p.NewName(), "free_1");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"You must enter a variable name",
                                               "This variable name is already in use, please use another.",
                                               "There can be no blanks in the name.",
                                               "There must be at least one letter in the variable name.",
                                               "Invalid characters in variable name.",
                                               "Invalid characters in variable name.",
                                               "There must be at least one letter in the variable name.",
                                               "Invalid characters in variable name."}));
  TChangeVarPresenter withCancel(Host.User, X->DataSingleList->DataNameList(), {}, true);
  EXPECT_EQ(withCancel.Caption(), "Rename or Change a variable");
  // Without a view the dialog counts as cancelled.
  EXPECT_EQ(withCancel.Execute(nullptr), mrCancel);
}

} // namespace
} // namespace vork
