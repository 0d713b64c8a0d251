// The command dialogs as the user fills them: Calculator and Increment add their commands
// at the blank line, refuse bad input with their messages, and the run uses what they made.

#include "CalculateScriptForm.h"
#include "DrawBlockEditor.h"
#include "GuiFixture.h"
#include "FlowForms.h"
#include "IncrementForm.h"
#include "TestScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/BlankScript.h"
#include "scripts/Script.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vork::test {
namespace {

// Fixture for the Calculator, Increment, Insert and flow cases: one block with an integer variable
// n holding 4, that block selected, and no recorded user messages left over from setup.
class CommandDialogs : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    // The test then takes the experiment's first block as the one just added, so it relies on no
    // block existing before this click.
    Form->BlockEditor()->AddBlockClick();
    Block = Form->Experiment()->Blocks().front();
    // The static_cast assumes DataSingleList is a TDataList, while the dynamic_cast leaves N null
    // if CreateNamed returns another kind of variable.
    auto* list = static_cast<TDataList*>(Form->Experiment()->DataSingleList);
    N = dynamic_cast<TDataSingle*>(list->CreateNamed(Block, eatINTEGER, 1, "n"));
    // The Calculator case uses this value for its worked number: n*2+1 with n at 4 gives the 9 it
    // checks at the end.
    N->Value().SetAsString("4");
    // The cases expect the commands they enter to appear in this block's ScriptsInOrder, so the
    // block's node is selected first.
    Form->Experiment()->SelectBlock(Block->AExpNode);
    // Clearing here means each case's check on User.Texts() counts only the messages that its own
    // dialog steps produce.
    User.Clear();
  }
  // Block and N point into the experiment and own nothing; the cases use them to read back the
  // commands made and n's value.
  TBlock* Block = nullptr;
  TDataSingle* N = nullptr;
};

// The first OK, with no amount, must leave the dialog open and show one message; only the second
// OK adds the single INCREMENT command and marks the experiment modified.
TEST_F(CommandDialogs, IncrementRefusesAnEmptyAmountThenAddsItsCommand) {
  bool refused = false;
  // The handler is registered before the tool-button click that opens the dialog, and the checks
  // after ClickToolButton read what the handler recorded.
  WhenModal<gui::TIncrementForm>(Form.get(), [&](gui::TIncrementForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Increment");
    // n is the only variable in the block, so it is the current choice and the amount is the only
    // field OK still needs.
    EXPECT_EQ(dialog->findChild<QComboBox*>("ConstantBox")->currentText(), "n");
    dialog->findChild<QPushButton*>("OK")->click(); // no amount yet
    // This is read right after the refused OK, so a visible dialog shows that OK did not close it.
    refused = dialog->isVisible();
    QTest::keyClicks(dialog->findChild<QLineEdit*>("IncEdit"), "3");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdIncrement"));
  EXPECT_TRUE(refused);
  // Exactly one message is expected: the refusal, word for word. The accepted OK adds none.
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"You must enter and amount to increment by."});
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  EXPECT_EQ(Block->ScriptsInOrder()[0]->GetScriptType(), INCREMENT);
  // Status-bar field 2 shows the modified state once the command is added.
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

TEST_F(CommandDialogs, CalculatorShowsTheParseErrorAndEnterInTheExpressionIsOk) {
  std::string refusal;
  bool variableDialogOpened = false;
  WhenModal<gui::TCalculateScriptForm>(Form.get(), [&](gui::TCalculateScriptForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Calculator");
    auto* edit = dialog->findChild<QLineEdit*>("CalculateEdit");
    QTest::keyClicks(edit, "n*(2");
    // Return in the edit acts as OK. The opening parenthesis in "n*(2" is never closed, so the
    // dialog refuses the expression and records a message.
    QTest::keyClick(edit, Qt::Key_Return); // unbalanced: refused
    // The last message, or an empty string if there is none, lets the outer check confirm that a
    // refusal happened.
    refusal = User.Texts().empty() ? std::string() : User.Texts().back();
    edit->clear();
    QTest::keyClicks(edit, "n*2+1");
    // Enter must not reach the Variable button and its variable dialog.
    WhenModal<QDialog>(Form.get(), [&](QDialog* other) {
      // The handler can also meet the Calculator dialog itself, which does not count as a second
      // dialog.
      variableDialogOpened = other != dialog;
      if (variableDialogOpened) other->reject();
    });
    QTest::keyClick(edit, Qt::Key_Return);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdCalculate"));
  EXPECT_FALSE(variableDialogOpened);
  EXPECT_FALSE(refusal.empty());
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  TScript* calculate = Block->ScriptsInOrder()[0];
  EXPECT_EQ(calculate->GetScriptType(), CALCULATE);
  // Only containment is checked, since the command text may hold more than the bare expression.
  // The full text is printed if the check fails.
  EXPECT_NE(calculate->GetText().find("n*2+1"), std::string::npos) << calculate->GetText();

  // The dialog's refusal message is cleared, so the wait below sees only the message that the run
  // produces.
  User.Clear();
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Start"}));
  // The wait needs both an idle run controller and a message, since either one can come first.
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  EXPECT_EQ(N->Value().GetAsString(), "9");
}

TEST_F(CommandDialogs, InsertOpensAtTheSelectedCommandAndACancelPutsTheBlankLineBack) {
  // The block already holds one command before the dialog opens, and the selection is moved onto
  // it.
  TTestScript* existing = AddTestScript(*Block, TTestScript::TAction::Count, "existing");
  // The blank line's node is kept so its position during and after the dialog can be compared.
  TTreeNode* blank = Form->Experiment()->Pblankscript->AExpNode;
  Form->Experiment()->ExperimentView().Select(existing->AExpNode);
  bool blankBeforeExisting = false;
  WhenModal<gui::TIncrementForm>(Form.get(), [&](gui::TIncrementForm* dialog) {
    // While the dialog is open, the blank line sits directly before the selected command, which
    // shows where an insert would go.
    blankBeforeExisting = blank->GetNextSibling() == existing->AExpNode;
    dialog->reject();
  });
  // true is passed, and this case checks that it opens the entry at the selected command rather
  // than at the blank line's usual place.
  Form->CommandEntry("Increment", true);
  EXPECT_TRUE(blankBeforeExisting);
  // The cancel adds no command, and the blank line returns to being the block's last child.
  EXPECT_EQ(Block->ScriptsInOrder().size(), 1u);
  EXPECT_EQ(Block->AExpNode->GetLastChild(), blank);
}

// Fills the single text of the Wait, Label or Comment dialog and presses OK.
void TypeAndOk(gui::TTextForm* dialog, const QString& text) {
  // The edit is cleared first so the typed text replaces whatever it holds instead of being
  // appended to it.
  dialog->Edit()->clear();
  QTest::keyClicks(dialog->Edit(), text);
  dialog->findChild<QPushButton*>("OK")->click();
}

TEST_F(CommandDialogs, FlowDialogsBuildALoopAndABranchThatRun) {
  // Label, Increment, Repeat 3 times: n goes from its initial 0 to 3.
  WhenModal<gui::TTextForm>(Form.get(), [](gui::TTextForm* d) {
    EXPECT_EQ(d->windowTitle(), "Label");
    TypeAndOk(d, "top");
  });
  Form->CommandEntry("Label");
  WhenModal<gui::TIncrementForm>(Form.get(), [](gui::TIncrementForm* d) {
    QTest::keyClicks(d->findChild<QLineEdit*>("IncEdit"), "1");
    d->findChild<QPushButton*>("OK")->click();
  });
  Form->CommandEntry("Increment");
  std::string refusal;
  // The count 0 is refused with its message; the count 3 is then accepted.
  WhenModal<gui::TRepeatForm>(Form.get(), [&](gui::TRepeatForm* d) {
    EXPECT_EQ(d->windowTitle(), "Repeat");
    // LabelBox starts on the one Label made above, "top".
    EXPECT_EQ(d->findChild<QComboBox*>("LabelBox")->currentText(), "top");
    QTest::keyClicks(d->findChild<QLineEdit*>("CountEdit"), "0");
    d->findChild<QPushButton*>("OK")->click();
    refusal = User.Texts().empty() ? "" : User.Texts().back();
    // setText replaces the refused "0". Typing instead would append to it and give "03".
    d->findChild<QLineEdit*>("CountEdit")->setText("3");
    d->findChild<QPushButton*>("OK")->click();
  });
  Form->CommandEntry("Repeat");
  EXPECT_EQ(refusal, "You must enter an integer value greater than 0");

  // If n > 2 (a constant), with an Else; a Wait in the first branch.
  WhenModal<gui::TConditionForm>(Form.get(), [](gui::TConditionForm* d) {
    EXPECT_EQ(d->windowTitle(), "If then command");
    // The condition reads "n is Greater Than to 2" with its own two labels.
    for (const char* name : {"IsLabel", "ToLabel"}) {
      auto* label = d->findChild<QLabel*>(name);
      ASSERT_NE(label, nullptr) << name;
      EXPECT_TRUE(label->isVisible()) << name;
    }
    EXPECT_EQ(d->findChild<QLabel*>("IsLabel")->text(), "is");
    EXPECT_EQ(d->findChild<QLabel*>("ToLabel")->text(), "to");
    // ConstantButton makes the comparison against a typed constant instead of against another
    // variable.
    d->findChild<QRadioButton*>("ConstantButton")->click();
    auto* compare = d->findChild<QComboBox*>("CompareCombo");
    compare->setCurrentIndex(compare->findText("Greater Than"));
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice, so
    // the signal is emitted by hand to let the dialog react.
    emit compare->activated(compare->currentIndex());
    QTest::keyClicks(d->findChild<QLineEdit*>("ConEdit"), "2");
    // With Else checked, the If command also brings its Else and End If lines, which appear in the
    // expected texts.
    d->findChild<QCheckBox*>("ElseCheckBox")->setChecked(true);
    d->findChild<QPushButton*>("OK")->click();
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdIfThen"));
  WhenModal<gui::TTextForm>(Form.get(), [](gui::TTextForm* d) {
    EXPECT_EQ(d->windowTitle(), "Wait");
    TypeAndOk(d, "10");
  });
  // The blank line stands inside the first branch after the If, so the Wait lands between If and
  // Else.
  Form->CommandEntry("Wait");
  // The blank line's "To End", then a Comment after the branch.
  Form->Experiment()->MoveBlankBefore(nullptr);
  WhenModal<gui::TTextForm>(Form.get(), [](gui::TTextForm* d) { TypeAndOk(d, "the end"); });
  Form->CommandEntry("Comment");

  std::vector<std::string> texts;
  for (TScript* s : Block->ScriptsInOrder()) texts.push_back(s->GetText());
  const std::vector<std::string> expected = {"top", "Increment n by 1", "Repeat top 3 times", "If n>2",
                                             "Wait 10 milliseconds", "Else", "End If", "Comment: the end"};
  EXPECT_EQ(texts, expected);
  User.Clear();
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Start"}));
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  EXPECT_EQ(N->Value().GetAsString(), "3");
}

} // namespace
} // namespace vork::test

#include "AboutBox.h"
#include "AlignForm.h"
#include "ChangeVarForm.h"
#include "DataForm.h"
#include "EditBlockForm.h"
#include "PreferencesForm.h"

namespace vork::test {
namespace {

// Enter presses the default button; in every dialog that must be OK, never a button that
// opens something else (the Calculator's Variable button once was).
TEST(Dialogs, OkIsTheButtonThatEnterPressesInEveryDialog) {
  // Every dialog is a child of owner and is deleted with it; the vector only holds the pointers.
  QWidget owner;
  const std::vector<QDialog*> dialogs = {
      new gui::TAboutBox(&owner),      new gui::TAlignForm(&owner),     new gui::TCalculateScriptForm(&owner),
      new gui::TChangeVarForm(&owner), new gui::TDataForm(&owner),      new gui::TEditBlockForm(&owner),
      new gui::TTextForm(&owner),      new gui::TRepeatForm(&owner),    new gui::TConditionForm(&owner),
      new gui::TIncrementForm(&owner), new gui::TPreferencesForm(&owner)};
  // Each dialog is shown, and events are processed, so its default button is settled as it would
  // be for a user.
  for (QDialog* dialog : dialogs) {
    dialog->show();
    QApplication::processEvents();
    QStringList defaults;
    // All default buttons are collected, so two defaults fail the check as well as a wrong one.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->isDefault()) defaults.append(Plain(b->text()));
    // The class name identifies which dialog failed.
    EXPECT_EQ(defaults, QStringList{"OK"}) << dialog->metaObject()->className();
    dialog->hide();
  }
}

} // namespace
} // namespace vork::test
