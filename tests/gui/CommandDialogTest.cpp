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
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vork::test {
namespace {

template <class Dlg>
void WhenModal(QObject* owner, std::function<void(Dlg*)> act) {
  auto* poll = new QTimer(owner);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, owner, [poll, act] {
    if (auto* dialog = qobject_cast<Dlg*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
      // A dialog that refused what it was given would keep the test waiting forever.
      if (dialog->isVisible()) {
        ADD_FAILURE() << dialog->windowTitle().toStdString() << " still open";
        dialog->reject();
      }
    }
  });
  poll->start();
}

class CommandDialogs : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Form->BlockEditor()->AddBlockClick();
    Block = Form->Experiment()->Blocks().front();
    auto* list = static_cast<TDataList*>(Form->Experiment()->DataSingleList);
    N = dynamic_cast<TDataSingle*>(list->CreateNamed(Block, eatINTEGER, 1, "n"));
    N->Value().SetAsString("4");
    Form->Experiment()->SelectBlock(Block->AExpNode);
    User.Clear();
  }
  TBlock* Block = nullptr;
  TDataSingle* N = nullptr;
};

TEST_F(CommandDialogs, IncrementRefusesAnEmptyAmountThenAddsItsCommand) {
  bool refused = false;
  WhenModal<gui::TIncrementForm>(Form.get(), [&](gui::TIncrementForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Increment");
    EXPECT_EQ(dialog->findChild<QComboBox*>("ConstantBox")->currentText(), "n");
    dialog->findChild<QPushButton*>("OK")->click(); // no amount yet
    refused = dialog->isVisible();
    QTest::keyClicks(dialog->findChild<QLineEdit*>("IncEdit"), "3");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  Form->CommandEntry("Increment");
  EXPECT_TRUE(refused);
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"You must enter and amount to increment by."});
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  EXPECT_EQ(Block->ScriptsInOrder()[0]->GetScriptType(), INCREMENT);
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

TEST_F(CommandDialogs, CalculatorShowsTheParseErrorAndThenStoresTheExpression) {
  std::string refusal;
  WhenModal<gui::TCalculateScriptForm>(Form.get(), [&](gui::TCalculateScriptForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Calculator");
    auto* edit = dialog->findChild<QLineEdit*>("CalculateEdit");
    QTest::keyClicks(edit, "n*(2");
    dialog->findChild<QPushButton*>("OK")->click(); // unbalanced: refused
    refusal = User.Texts().empty() ? std::string() : User.Texts().back();
    edit->clear();
    QTest::keyClicks(edit, "n*2+1");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  Form->CommandEntry("Calculate");
  EXPECT_FALSE(refusal.empty());
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  TScript* calculate = Block->ScriptsInOrder()[0];
  EXPECT_EQ(calculate->GetScriptType(), CALCULATE);
  EXPECT_NE(calculate->GetText().find("n*2+1"), std::string::npos) << calculate->GetText();

  User.Clear();
  Form->Action("Start")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  EXPECT_EQ(N->Value().GetAsString(), "9");
}

TEST_F(CommandDialogs, InsertOpensAtTheSelectedCommandAndACancelPutsTheBlankLineBack) {
  TTestScript* existing = AddTestScript(*Block, TTestScript::TAction::Count, "existing");
  TTreeNode* blank = Form->Experiment()->Pblankscript->AExpNode;
  Form->Experiment()->ExperimentView().Select(existing->AExpNode);
  bool blankBeforeExisting = false;
  WhenModal<gui::TIncrementForm>(Form.get(), [&](gui::TIncrementForm* dialog) {
    blankBeforeExisting = blank->GetNextSibling() == existing->AExpNode;
    dialog->reject();
  });
  Form->CommandEntry("Increment", true);
  EXPECT_TRUE(blankBeforeExisting);
  EXPECT_EQ(Block->ScriptsInOrder().size(), 1u);
  EXPECT_EQ(Block->AExpNode->GetLastChild(), blank);
}

// Fills the single text of the Wait, Label or Comment dialog and presses OK.
void TypeAndOk(gui::TTextForm* dialog, const QString& text) {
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
  WhenModal<gui::TRepeatForm>(Form.get(), [&](gui::TRepeatForm* d) {
    EXPECT_EQ(d->windowTitle(), "Repeat");
    EXPECT_EQ(d->findChild<QComboBox*>("LabelBox")->currentText(), "top");
    QTest::keyClicks(d->findChild<QLineEdit*>("CountEdit"), "0");
    d->findChild<QPushButton*>("OK")->click();
    refusal = User.Texts().empty() ? "" : User.Texts().back();
    d->findChild<QLineEdit*>("CountEdit")->setText("3");
    d->findChild<QPushButton*>("OK")->click();
  });
  Form->CommandEntry("Repeat");
  EXPECT_EQ(refusal, "You must enter an integer value greater than 0");

  // If n > 2 (a constant), with an Else; a Wait in the first branch.
  WhenModal<gui::TConditionForm>(Form.get(), [](gui::TConditionForm* d) {
    EXPECT_EQ(d->windowTitle(), "If then command");
    d->findChild<QRadioButton*>("ConstantButton")->click();
    auto* compare = d->findChild<QComboBox*>("CompareCombo");
    compare->setCurrentIndex(compare->findText("Greater Than"));
    emit compare->activated(compare->currentIndex());
    QTest::keyClicks(d->findChild<QLineEdit*>("ConEdit"), "2");
    d->findChild<QCheckBox*>("ElseCheckBox")->setChecked(true);
    d->findChild<QPushButton*>("OK")->click();
  });
  Form->CommandEntry("IfThen");
  WhenModal<gui::TTextForm>(Form.get(), [](gui::TTextForm* d) {
    EXPECT_EQ(d->windowTitle(), "Wait");
    TypeAndOk(d, "10");
  });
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
  Form->Action("Start")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  EXPECT_EQ(N->Value().GetAsString(), "3");
}

} // namespace
} // namespace vork::test
