// The Concatenate String dialog through its presenter, driven by a scripted view: what it
// offers, how it inserts into the template, the checks of OK in order, and editing a command.

#include "VariableTestKit.h"
#include "dialogs/ConcatenatePresenter.h"
#include "scripts/ConcatenateScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

// Scripted view: each ShowModal runs the next queued script against the presenter, and if that
// script leaves no modal result, it clicks Cancel so the modal call still ends with a result.
class TScriptedConcatenate : public TConcatenateView {
public:
  // One entry per ShowModal call, used in the order queued; a test that opens the dialog twice
  // queues two scripts.
  std::vector<std::function<void(TConcatenatePresenter&)>> Scripts;
  TNotationType AnswerNotation = ntFIXED;
  std::int32_t AnswerDecimals = 3;
  void ShowModal(TConcatenatePresenter& p) override {
    if (!Scripts.empty()) {
      // The script is copied out before it is erased, so the callable stays alive while it runs.
      auto script = Scripts.front();
      Scripts.erase(Scripts.begin());
      script(p);
    }
    // OkChecksInOrder depends on this: its failed OK clicks leave mrNone, so the dialog ends as
    // mrCancel.
    if (p.ModalResult() == mrNone) p.CancelClicked();
  }
  // Answers every format question with AnswerNotation and AnswerDecimals and always accepts, so
  // ChangeFormat switches to Fixed with 3 places unless a test sets other answers.
  bool AskNumberFormat(TNotationType& notation, std::int32_t& decimals) override {
    notation = AnswerNotation;
    decimals = AnswerDecimals;
    return true;
  }
};

// Fixture for the dialog tests: block b holds CMD (text), F1 (float 1.5), I (integer), FIXED
// (read-only text holding "x") and NAMES (three text elements), and block other holds ELSEWHERE,
// so the tests can see which variables the dialog lists and which it offers as a result.
class ConcatenateDialogTest : public ::testing::Test {
protected:
  ConcatenateDialogTest() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    Other = X.AddBlock(X.Diagram().AddBlock("other", 50, 10));
    // The added commands are looked up among B's scripts, and the variable combo offers only B's
    // variables.
    X.SelectBlock(B->AExpNode);
    CMD = Single(B, "CMD", eatSTRING);
    F1 = Single(B, "F1", eatFLOAT);
    F1->Value().SetAsString("1.5");
    I = Single(B, "I", eatINTEGER);
    auto* fixed = Single(B, "FIXED", eatSTRING);
    fixed->SetInitialValue("x");
    fixed->SetReadOnly(true);
    Single(Other, "ELSEWHERE", eatSTRING);
    // Three elements means valid indexes 0 to 2, which is why typing 3 in OkChecksInOrder gives
    // "The maximum index for this array is 2".
    NAMES = static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, eatSTRING, 3, "NAMES"));
  }
  TDataSingle* Single(TBlock* block, const std::string& name, TExpAttType type) {
    return static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(block, type, 1, name));
  }
  std::vector<TScript*> Commands() { return B->ScriptsInOrder(); }

  // Host is declared before X and Dialog because both are built from it; it records the user
  // messages, plays the queued answers and sets Modified.
  test::TVarHost Host;
  TExperiment X{Host};
  TBlock *B, *Other;
  TDataSingle *CMD, *F1, *I;
  TDataArray* NAMES;
  TConcatenatePresenter Dialog{Host};
  TScriptedConcatenate View;
};

TEST_F(ConcatenateDialogTest, OffersVariablesAndInsertsPlaceholders) {
  View.Scripts.push_back([&](TConcatenatePresenter& p) {
    std::vector<std::string> list;
    for (const auto& item : p.VariableList) list.push_back(item.Text);
    EXPECT_EQ(list, (std::vector<std::string>{"S CMD", "F F1", "I I", "S FIXED", "S ELSEWHERE", "S NAMES[...]"}));
    std::vector<std::string> combo;
    for (const auto& item : p.VarComboBox.Items) combo.push_back(item.Text);
    EXPECT_EQ(combo, (std::vector<std::string>{"CMD", "NAMES[...]"})) << "text variables of the block, not read-only";
    EXPECT_EQ(p.Caption(), "Concatenate String");
    EXPECT_TRUE(p.RemoveBlanks);
    EXPECT_FALSE(p.DisableChecking);
    EXPECT_EQ(p.FormatLabel(), "Float number format: Standard");

    p.InsertText("FREQ ");
    // Index 1 of the list is F1 ("F F1"), inserted as {F1} at the caret; index 5 is NAMES,
    // inserted as "{NAMES[ ]}" with the caret at 8, after the space and before ']'.
    p.VariableDoubleClicked(1);
    EXPECT_EQ(p.Template, "FREQ {F1}");
    p.InsertText(" MHZ");
    p.Caret = 0;
    p.VariableDoubleClicked(5);
    EXPECT_EQ(p.Template, "{NAMES[ ]}FREQ {F1} MHZ");
    EXPECT_EQ(p.Caret, 8u) << "between the brackets";
    p.InsertText("1");
    p.Caret = p.Template.size();
    // Code 59 is ';', and AddCharacter puts it at the caret, here the end of the template.
    p.AsciiCode = 59;
    EXPECT_EQ(p.AsciiCharacter(), ";");
    p.AddCharacter();
    EXPECT_EQ(p.Template, "{NAMES[ 1]}FREQ {F1} MHZ;");
    p.ChangeFormat();
    EXPECT_EQ(p.FormatLabel(), "Float number format: Fixed 3 places after the decimal");
    p.OkClicked();
  });
  // Running the command: NAMES[1] is "CH" and F1 1.5 in Fixed 3 gives "1.500", so CMD, the first
  // entry of the combo, receives "CHFREQ 1.500 MHZ;".
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrOk);
  ASSERT_EQ(Commands().size(), 1u);
  auto* script = static_cast<TConcatenateScript*>(Commands()[0]);
  NAMES->ValueArray().SetAsString("CH", 1);
  script->Execute();
  EXPECT_EQ(CMD->Value().GetAsString(), "CHFREQ 1.500 MHZ;");
  EXPECT_TRUE(Host.Modified);
}

// Each failed check shows one message and keeps the dialog open, in this order: blank template, no
// result variable, array without an index, index past 2, unknown placeholder F2, and array
// placeholder without an index.
TEST_F(ConcatenateDialogTest, OkChecksInOrder) {
  View.Scripts.push_back([&](TConcatenatePresenter& p) {
    p.Template = "   ";
    p.OkClicked(); // the question, answered No: the dialog stays
    EXPECT_EQ(p.ModalResult(), mrNone);
    p.Template = "V {F1}";
    p.VarComboBox.Select(-1);
    p.OkClicked();
    // Entry 1 of the result combo is NAMES.
    p.SelectResult(1); // NAMES, no element yet
    p.OkClicked();
    p.ArrayComboBox.Type("3");
    p.OkClicked();
    p.ArrayComboBox.Type("2");
    p.Template = "V {F2}";
    p.OkClicked();
    p.Template = "{NAMES}";
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
  });
  // Only the blank-template question asks for an answer, and No keeps the dialog open.
  Host.User.Answer(TAnswer::No);
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrCancel);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Host.User.Texts(),
            (std::vector<std::string>{"The expression is empty, do you really want an empty string?",
                                      "You must add a variable or array.",
                                      "You must enter/select and index for the array",
                                      "The maximum index for this array is 2", "F2 is is not a variable.",
                                      "NAMES:You must specify an index."}));
}

TEST_F(ConcatenateDialogTest, AnEmptyTextWhenConfirmed) {
  View.Scripts.push_back([&](TConcatenatePresenter& p) {
    p.Template = "  ";
    p.OkClicked();
  });
  Host.User.Answer(TAnswer::Yes);
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrOk);
  ASSERT_EQ(Commands().size(), 1u);
  // Blanks are removed by default, so "  " becomes the empty text, which the command shows as "".
  EXPECT_EQ(Commands()[0]->GetText(), "Concatenate(CMD=\"\")");
}

// With checking off, {NOPE} is accepted and stays literal; with blank removal off, the outer
// spaces are kept. Editing a command on a fresh presenter restores all of these settings, and OK
// changes the command in place instead of adding a second one.
TEST_F(ConcatenateDialogTest, EditingShowsTheCommandAndKeepsIt) {
  View.Scripts.push_back([&](TConcatenatePresenter& p) {
    p.Template = "  id={NOPE} {I}  ";
    p.DisableChecking = true;
    p.RemoveBlanks = false;
    p.SelectResult(1);
    p.ArrayComboBox.Type("I");
    p.OkClicked();
  });
  ASSERT_EQ(Dialog.ExecuteAdd(X, &View), mrOk);
  auto* script = static_cast<TConcatenateScript*>(Commands()[0]);
  EXPECT_EQ(script->GetText(), "Concatenate(NAMES[I]=  id={NOPE} {I}  )");

  View.Scripts.push_back([&](TConcatenatePresenter& p) {
    EXPECT_EQ(p.Template, "  id={NOPE} {I}  ");
    EXPECT_TRUE(p.DisableChecking);
    EXPECT_FALSE(p.RemoveBlanks);
    EXPECT_EQ(p.ChosenVariable(), NAMES);
    EXPECT_TRUE(p.ArrayComboBox.Visible);
    EXPECT_EQ(p.ArrayComboBox.Text, "I");
    p.OkClicked();
  });
  TConcatenatePresenter again(Host);
  EXPECT_EQ(again.ExecuteEdit(*script, &View), mrOk);
  EXPECT_EQ(Commands().size(), 1u);
  EXPECT_EQ(script->GetText(), "Concatenate(NAMES[I]=  id={NOPE} {I}  )");
  // With I=2 the result goes to NAMES[2], and {I} in standard format becomes "2".
  I->Value().SetAsString("2");
  script->Execute();
  EXPECT_EQ(NAMES->ValueArray().GetAsString(2), "  id={NOPE} 2  ");
}

} // namespace
} // namespace vork
