// The Calculator and Increment dialogs through their presenters, driven by scripted views.

#include "VariableTestKit.h"
#include "dialogs/CalculatorPresenter.h"
#include "dialogs/IncrementPresenter.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

using test::TVarHost;

// Each showing runs the next script of steps; a script that leaves no result cancels.
template <class Presenter, class View>
class TScripted : public View {
public:
  // Scripts are taken from the front, one for each showing, so a test queues them in the order the
  // dialog will be opened.
  std::vector<std::function<void(Presenter&)>> Scripts;
  // Filled only by views that override SelectExpression, such as TCalculatorScript, to record each
  // span the presenter asked to select.
  std::vector<std::pair<std::int32_t, std::int32_t>> Selections;
  // Counts ShowModal calls, so a test can prove the presenter refused before showing anything.
  int Shown = 0;
  void ShowModal(Presenter& p) override {
    ++Shown;
    if (!Scripts.empty()) {
      auto script = Scripts.front();
      Scripts.erase(Scripts.begin());
      script(p);
    }
    // A script that neither accepted nor cancelled leaves mrNone. The view then cancels, so
    // ExecuteAdd and ExecuteEdit always return, with mrCancel in that case.
    if (p.ModalResult() == mrNone) p.CancelClicked();
  }
};

class TCalculatorScript : public TScripted<TCalculatorPresenter, TCalculatorView> {
public:
  void SelectExpression(std::int32_t start, std::int32_t length) override { Selections.push_back({start, length}); }
};
using TIncrementScriptView = TScripted<TIncrementPresenter, TIncrementView>;

class CalculatorDialogTest : public ::testing::Test {
protected:
  // B holds the selected node, so ExecuteAdd has a block to add to. FIXED is a read-only float
  // with initial value 2, A is a four-element float array, and K lives in the other block for the
  // lists to treat differently.
  CalculatorDialogTest() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    Other = X.AddBlock(X.Diagram().AddBlock("other", 50, 10));
    X.SelectBlock(B->AExpNode);
    N = Single(B, "N", eatINTEGER);
    F = Single(B, "F", eatFLOAT);
    Single(B, "S", eatSTRING);
    Fixed = Single(B, "FIXED", eatFLOAT);
    Fixed->SetInitialValue("2");
    Fixed->SetReadOnly(true);
    A = static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, eatFLOAT, 4, "A"));
    Single(Other, "K", eatINTEGER);
  }
  TDataSingle* Single(TBlock* block, const std::string& name, TExpAttType type) {
    return static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(block, type, 1, name));
  }
  // The number of commands in B shows whether an OK made, kept or removed a command.
  int Commands() { return static_cast<int>(B->ScriptsInOrder().size()); }

  TVarHost Host;
  TExperiment X{Host};
  TBlock *B, *Other;
  TDataSingle *N, *F, *Fixed;
  TDataArray* A;
  // One presenter serves every ExecuteAdd in a test, so choices such as SingleButton carry over
  // from one showing to the next.
  TCalculatorPresenter Dialog{Host};
  TCalculatorScript View;
};

// The variable list shows every numeric variable of every block, with the image index telling
// integer (0), float (1) and array (3) apart; the string S never appears. The result combo drops
// FIXED (read-only) and K (another block). Choosing item 2, the array A, reveals the index combo,
// which offers the integer variables N and K.
TEST_F(CalculatorDialogTest, ListsOfferTheRightVariables) {
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    std::vector<std::pair<std::string, int>> list;
    for (const auto& item : p.VarListView) list.push_back({item.Text, item.ImageIndex});
    EXPECT_EQ(list, (std::vector<std::pair<std::string, int>>{
                        {"Start Block: N", 0}, {"Start Block: F", 1}, {"Start Block: FIXED", 1}, {"other: K", 0},
                        {"Start Block: A", 3}}));
    std::vector<std::string> combo;
    for (const auto& item : p.VarComboBox.Items) combo.push_back(item.Text);
    EXPECT_EQ(combo, (std::vector<std::string>{"I: N", "F: F", "F: A"}));
    EXPECT_EQ(p.VarComboBox.ItemIndex, 0);
    EXPECT_FALSE(p.ArrayComboBox.Visible);
    p.SelectResult(2);
    EXPECT_TRUE(p.ArrayComboBox.Visible);
    std::vector<std::string> indexes;
    for (const auto& item : p.ArrayComboBox.Items) indexes.push_back(item.Text);
    EXPECT_EQ(indexes, (std::vector<std::string>{"N", "K"}));
    EXPECT_EQ(p.Caption(), "Calculator");
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrCancel);
  EXPECT_EQ(Commands(), 0);
}

TEST_F(CalculatorDialogTest, KeypadEditsAtTheCaret) {
  // The script drives Dialog directly; it is the same presenter that is passed in as the
  // parameter.
  View.Scripts.push_back([&](TCalculatorPresenter&) {
  Dialog.InsertText("2");
  Dialog.InsertText("*");
  Dialog.InsertFunction("sin");
  // InsertFunction writes "sin( )" and puts the caret after the space, at index 7 of "2*sin( )",
  // so Backspace removes the space and F lands between the parentheses.
  EXPECT_EQ(Dialog.CalculateEdit, "2*sin( )");
  EXPECT_EQ(Dialog.Caret, 7u);
  Dialog.Backspace();
  Dialog.InsertText("F");
  EXPECT_EQ(Dialog.CalculateEdit, "2*sin(F)");
  Dialog.End();
  Dialog.InsertText("+");
  Dialog.VariableDoubleClicked(4); // the array A
  EXPECT_EQ(Dialog.CalculateEdit, "2*sin(F)+A[ ]");
  // An array name is inserted with "[ ]", and the caret ends just before the closing bracket,
  // ready for the index.
  EXPECT_EQ(Dialog.Caret, Dialog.CalculateEdit.size() - 1);
  Dialog.Home();
  Dialog.InsertParentheses();
  EXPECT_EQ(Dialog.CalculateEdit, "( )2*sin(F)+A[ ]");
  Dialog.SetRadians(true);
  EXPECT_TRUE(Dialog.CalculateEdit.empty()) << "Rad and Deg empty the text";
  EXPECT_TRUE(Dialog.Radians);
  });
  Dialog.ExecuteAdd(X, &View);
}

// Each OK stops at the first check that fails, so five refused OKs give five different messages in
// order. These are: blank text, no result chosen, an array with no index, index 4 past the last
// index 3 of the four-element A, and a non-numeric index.
TEST_F(CalculatorDialogTest, OkChecksInOrder) {
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    p.CalculateEdit = "   ";
    p.OkClicked();
    p.CalculateEdit = "F+1";
    p.VarComboBox.Select(-1);
    p.OkClicked();
    p.SelectResult(2); // the array A, no index yet
    p.OkClicked();
    p.ArrayComboBox.Type("4");
    p.OkClicked();
    p.ArrayComboBox.Type("x");
    p.OkClicked();
    // The dialog is still open after all five refusals; the scripted view then cancels it.
    EXPECT_EQ(p.ModalResult(), mrNone);
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrCancel);
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{"No expression", "You must add a variable or array.",
                                                         "You must enter/select and index for the array",
                                                         "The maximum index for this array is 3",
                                                         "Invalid index for the array"}));
  EXPECT_EQ(Commands(), 0);
}

// The unknown name Q is refused on OK. The user sees the parse error, the view is asked to select
// the span (2, 1), and the command tried for that OK is removed again. The corrected text is
// stored with its spaces dropped, into N, the combo's default first entry.
TEST_F(CalculatorDialogTest, ARefusedExpressionLeavesNoCommandAndSelectsTheSpan) {
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    p.CalculateEdit = "F + Q * 2";
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
    EXPECT_EQ(Commands(), 0) << "the command made for this OK went again";
    p.CalculateEdit = "F + N * 2";
    p.OkClicked();
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrOk);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Error :Invalid String."});
  EXPECT_EQ(View.Selections, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
  ASSERT_EQ(Commands(), 1);
  auto* calc = dynamic_cast<TCalculateScript*>(B->ScriptsInOrder().front());
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->GetText(), "Calculate(N=F+N*2)");
  EXPECT_TRUE(Host.Modified);
}

// With radians on, sin(90) is 0.89399665594101, stored in A at index N, which is 0 here. Editing
// loads the text, the result variable and the index text back into the dialog. An OK refused for
// "sin(" then leaves the existing command's text unchanged and adds no command.
TEST_F(CalculatorDialogTest, EditLoadsTheCommandAndAFailedOkKeepsIt) {
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    p.SetRadians(true);
    p.CalculateEdit = "sin(F)";
    p.SelectResult(2);
    p.ArrayComboBox.Select(p.ArrayComboBox.IndexOfText("N"));
    p.OkClicked();
  });
  ASSERT_EQ(Dialog.ExecuteAdd(X, &View), mrOk);
  TCalculateScript* calc = Dialog.Script();
  EXPECT_EQ(calc->GetText(), "Calculate(A[N]=sin(F))");
  F->Value().SetAsString("90");
  calc->Execute();
  EXPECT_EQ(A->ValueArray().GetFormattedString(ntSTANDARD, 0, 0), "0.89399665594101") << "radians, element N = 0";

  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    EXPECT_EQ(p.CalculateEdit, "sin(F)");
    EXPECT_EQ(p.ChosenVariable(), A);
    EXPECT_EQ(p.ArrayComboBox.Text, "N");
    p.CalculateEdit = "sin(";
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
  });
  EXPECT_EQ(Dialog.ExecuteEdit(*calc, &View), mrCancel);
  EXPECT_EQ(calc->GetText(), "Calculate(A[N]=sin(F))");
  EXPECT_EQ(Commands(), 1);
}

// New variables come from the data form; its scripts are queued on the host in the order
// NewVariableClicked opens the form.
TEST_F(CalculatorDialogTest, NewVariableForTheResult) {
  // Made, then made again as an array (the single one goes), then cancelled: nothing stays.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& d) {
    // Started from the calculator, the data form offers no string type and suggests float.
    EXPECT_FALSE(d.StringEnabled);
    EXPECT_EQ(d.Type, eatFLOAT);
    d.VarName = "R";
    d.OkClicked();
  });
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& d) {
    d.VarName = "RA";
    d.ArraySize = "5";
    d.OkClicked();
  });
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    p.NewVariableClicked();
    ASSERT_NE(p.ChosenVariable(), nullptr);
    EXPECT_EQ(p.ChosenVariable()->Name, "R");
    EXPECT_EQ(p.VarComboBox.Text, "F: R");
    p.SingleButton = false;
    // Making a new variable a second time in the same showing removes the one made before, so R is
    // gone once RA exists.
    p.NewVariableClicked();
    EXPECT_EQ(p.ChosenVariable()->Name, "RA");
    EXPECT_EQ(X.DataSingleList->FindByName("R"), nullptr);
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrCancel);
  // A cancel removes the variable the dialog made, so nothing from the first showing is left.
  EXPECT_EQ(X.DataArrayList->FindByName("RA"), nullptr);

  // Made and used as the result: it stays.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& d) {
    d.VarName = "R";
    d.OkClicked();
  });
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    EXPECT_FALSE(p.SingleButton) << "the choice stays between uses";
    p.SingleButton = true;
    p.NewVariableClicked();
    p.CalculateEdit = "F*2";
    p.OkClicked();
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrOk) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_NE(X.DataSingleList->FindByName("R"), nullptr);
  // Once the OK uses the made variable, the dialog stops holding it and no longer removes it.
  EXPECT_EQ(Dialog.HeldVariable(), nullptr);

  // Made, not the result but typed into the expression: it stays with the command using it.
  Host.DataForm.Scripts.push_back([](TDataFormPresenter& d) {
    d.VarName = "G";
    d.OkClicked();
  });
  // G is made, but the result is switched back to item 0, N. G survives because the stored
  // expression names it.
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    p.NewVariableClicked();
    p.SelectResult(0);
    p.CalculateEdit = "G+1";
    p.OkClicked();
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrOk);
  EXPECT_NE(X.DataSingleList->FindByName("G"), nullptr);
  EXPECT_EQ(Dialog.Script()->GetText(), "Calculate(N=G+1)");
}

// A new experiment has no selected block, so the presenter reports it and returns mrNone without
// showing the view.
TEST_F(CalculatorDialogTest, NoBlockNoDialog) {
  TExperiment empty(Host);
  EXPECT_EQ(Dialog.ExecuteAdd(empty, &View), mrNone);
  EXPECT_EQ(View.Shown, 0);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"You must select a block before you can add a script."});
}

// While an experiment runs, OK is disabled, and a click on it is ignored rather than storing a
// command.
TEST_F(CalculatorDialogTest, OkDisabledWhileRunning) {
  View.Scripts.push_back([&](TCalculatorPresenter& p) {
    p.CalculateEdit = "1";
    Host.ExperimentRunning = true;
    EXPECT_FALSE(p.OkEnabled());
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
    Host.ExperimentRunning = false;
  });
  EXPECT_EQ(Dialog.ExecuteAdd(X, &View), mrCancel);
  EXPECT_EQ(Commands(), 0);
}

// ---------------------------------------------------------------------------------------

class IncrementDialogTest : public CalculatorDialogTest {
protected:
  // Inherits the calculator fixture, so block B already holds N, F, S, FIXED and the array A.
  TIncrementPresenter Inc{Host};
  TIncrementScriptView IncView;
};

// The dialog opens only if the selected block has a variable that can be incremented. An empty
// block gives the first message. A block holding only a string and a read-only integer gives the
// second. The view is never shown in either case.
TEST_F(IncrementDialogTest, RefusesToOpenWithoutSomethingToIncrement) {
  TBlock* bare = X.AddBlock(X.Diagram().AddBlock("bare", 90, 10));
  X.SelectBlock(bare->AExpNode);
  EXPECT_EQ(Inc.ExecuteAdd(X, &IncView), mrNone);
  Single(bare, "TEXT", eatSTRING);
  TDataSingle* constant = Single(bare, "C", eatINTEGER);
  constant->SetInitialValue("1");
  constant->SetReadOnly(true);
  EXPECT_EQ(Inc.ExecuteAdd(X, &IncView), mrNone);
  EXPECT_EQ(IncView.Shown, 0);
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{"No variables to increment.",
                                                         "Only readable integer and float variables can be incremented."}));
}

// The increment list holds only the writable single numbers N and F, leaving out S, FIXED and the
// array A. An empty amount and a non-integer text are refused before any command exists. The third
// OK, with 2.9 for the integer N, is accepted and the amount is stored as 2.
TEST_F(IncrementDialogTest, AddChecksTheAmountBeforeMakingTheCommand) {
  IncView.Scripts.push_back([&](TIncrementPresenter& p) {
    std::vector<std::string> names;
    for (const auto& item : p.ConstantBox.Items) names.push_back(item.Text);
    EXPECT_EQ(names, (std::vector<std::string>{"N", "F"}));
    EXPECT_EQ(p.ConstantBox.ItemIndex, 0);
    EXPECT_EQ(p.IncEdit, "");
    p.OkClicked();
    p.IncEdit = "abc";
    p.OkClicked();
    EXPECT_EQ(Commands(), 0) << "refused text makes no command";
    p.IncEdit = "2.9";
    p.OkClicked();
  });
  EXPECT_EQ(Inc.ExecuteAdd(X, &IncView), mrOk);
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{"You must enter and amount to increment by.",
                                                         "The value is not an integer. Value is abc\rBinary value:  61 62 63h."}));
  ASSERT_NE(Inc.Script(), nullptr);
  EXPECT_EQ(Inc.Script()->GetText(), "Increment N by 2");
  EXPECT_TRUE(Host.Modified);
}

// Editing fills the dialog from the existing command. OK rewrites that same command to N by 3
// instead of adding a second one.
TEST_F(IncrementDialogTest, EditLoadsAndStoresIntoTheSameCommand) {
  auto* inc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
  inc->SetIncrement(F, "0.5");
  IncView.Scripts.push_back([&](TIncrementPresenter& p) {
    EXPECT_EQ(p.IncEdit, "0.5");
    EXPECT_EQ(p.ConstantBox.Text, "F");
    p.ConstantBox.Select(0);
    p.IncEdit = "3";
    p.OkClicked();
  });
  EXPECT_EQ(Inc.ExecuteEdit(*inc, &IncView), mrOk);
  EXPECT_EQ(inc->GetText(), "Increment N by 3");
  EXPECT_EQ(Commands(), 1);
}

} // namespace
} // namespace vork
