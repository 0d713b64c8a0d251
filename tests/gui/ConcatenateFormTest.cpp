// The Concatenate String dialog as the user reaches and fills it: from the command tool bar,
// a double click on a variable puts its placeholder into the template, a refused placeholder
// keeps the dialog open, and the command made runs into its text variable.

#include "ConcatenateScriptForm.h"
#include "DrawBlockEditor.h"
#include "GuiFixture.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vork::test {
namespace {

class ConcatenateForm : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Form->BlockEditor()->AddBlockClick();
    Block = Form->Experiment()->Blocks().front();
    auto* list = static_cast<TDataList*>(Form->Experiment()->DataSingleList);
    Out = dynamic_cast<TDataSingle*>(list->CreateNamed(Block, eatSTRING, 1, "cmd"));
    auto* f = dynamic_cast<TDataSingle*>(list->CreateNamed(Block, eatFLOAT, 1, "f1"));
    f->Value().SetAsString("1.5");
    Form->Experiment()->SelectBlock(Block->AExpNode);
    User.Clear();
  }
  TBlock* Block = nullptr;
  TDataSingle* Out = nullptr;
};

TEST_F(ConcatenateForm, TemplateFromTheVariableListRunsIntoItsVariable) {
  bool refusedStaysOpen = false;
  WhenModal<gui::TConcatenateScriptForm>(Form.get(), [&](gui::TConcatenateScriptForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Concatenate String");
    auto* edit = dialog->findChild<QLineEdit*>("ConcatenateEdit");
    QTest::keyClicks(edit, "V {nope}");
    dialog->findChild<QPushButton*>("OK")->click();
    refusedStaysOpen = dialog->isVisible();
    edit->clear();
    QTest::keyClicks(edit, "FREQ ");
    auto* variables = dialog->findChild<QListWidget*>("VariableListBox");
    const QList<QListWidgetItem*> found = variables->findItems("F f1", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QRect place = variables->visualItemRect(found.front());
    // A double click as the view receives it: press, release, then the second press.
    QTest::mouseClick(variables->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(variables->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(edit->text(), "FREQ {f1}");
    QTest::keyClicks(edit, " MHZ");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdConcatenate"));
  EXPECT_TRUE(refusedStaysOpen);
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"nope is is not a variable."});
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  TScript* script = Block->ScriptsInOrder()[0];
  EXPECT_EQ(script->GetText(), "Concatenate(cmd=FREQ {f1} MHZ)");

  User.Clear();
  PressKey(Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }))
      << ::testing::PrintToString(User.Texts());
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  EXPECT_EQ(Out->Value().GetAsString(), "FREQ 1.5 MHZ");
}

} // namespace
} // namespace vork::test
