// The command dialogs as the user fills them: Calculator and Increment add their commands
// at the blank line, refuse bad input with their messages, and the run uses what they made.

#include "CalculateScriptForm.h"
#include "DrawBlockEditor.h"
#include "GuiFixture.h"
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
#include <QComboBox>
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

} // namespace
} // namespace vork::test
