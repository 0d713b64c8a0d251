// The user's way through the program: blocks drawn and linked on the diagram; a block
// renamed, a variable, a loop, a branch and the Decision made through their dialogs; the
// experiment saved, reopened from the reopen list and run.

#include "DataForm.h"
#include "DrawBlockEditor.h"
#include "EditBlockForm.h"
#include "FlowForms.h"
#include "IncrementForm.h"
#include "NodeView.h"
#include "TreeModel.h"
#include "experiment/Listing.h"
#include "GuiFixture.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/DecScript.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace vork::test {
namespace {

// Acts on the next modal dialog of class Dlg from inside its own event loop.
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

class Scenario : public TGuiFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    gui::TVORKFormOptions options;
    options.SettingsFile = Dir.filePath("settings.ini");
    options.UI = &User;
    options.FileDialog = [this](bool, const QString&, const QString&) { return Dir.filePath("scenario.vke"); };
    Form = std::make_unique<gui::TVORKForm>(options);
    Form->Initialise();
    Form->resize(1200, 800);
    Form->show();
    QApplication::processEvents();
  }
  // Clicks the editor at the centre of a box.
  void ClickBox(TBlock* block, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    gui::TDrawBlockEditor* editor = Form->BlockEditor();
    QTest::mouseClick(editor, Qt::LeftButton, modifiers, editor->BoxRect(block->DrawBlock()).center());
  }
  void Connect(TBlock* from, TBlock* to) {
    ClickBox(from);
    Form->BlockEditor()->ConnectBlockClick();
    ASSERT_TRUE(Form->BlockEditor()->Connecting());
    ClickBox(to);
  }
  void ClickNode(TTreeNode* node) {
    gui::TNodeView* view = Form->ExperimentView();
    QApplication::processEvents();
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(node));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(Form->Experiment()->SelectedBlock(), TBlock::FromNode(node));
  }
  // The Wait, Label or Comment dialog with its text.
  void Text(const std::string& entry, const QString& text) {
    WhenModal<gui::TTextForm>(Form.get(), [text](gui::TTextForm* d) {
      QTest::keyClicks(d->Edit(), text);
      d->findChild<QPushButton*>("OK")->click();
    });
    Form->CommandEntry(entry);
  }
  // A new integer variable of the current block through the Variables dialog.
  void NewVariable(const QString& name) {
    WhenModal<gui::TDataForm>(Form.get(), [name](gui::TDataForm* dialog) {
      dialog->findChild<QLineEdit*>("VarName")->setText(name);
      dialog->findChild<QLineEdit*>("IniValueEdit")->setText("0");
      dialog->findChild<QRadioButton*>("IntButton")->setChecked(true);
      dialog->findChild<QPushButton*>("OK")->click();
    });
    Form->Action("AddVariable")->trigger();
  }
  void Increment(const QString& amount) {
    WhenModal<gui::TIncrementForm>(Form.get(), [amount](gui::TIncrementForm* d) {
      QTest::keyClicks(d->findChild<QLineEdit*>("IncEdit"), amount);
      d->findChild<QPushButton*>("OK")->click();
    });
    Form->CommandEntry("Increment");
  }
  // The condition part: the first variable (n), a comparison, a constant; then OK.
  static void Condition(gui::TConditionForm* d, const QString& comparison, const QString& constant) {
    d->findChild<QRadioButton*>("ConstantButton")->click();
    auto* compare = d->findChild<QComboBox*>("CompareCombo");
    compare->setCurrentIndex(compare->findText(comparison));
    emit compare->activated(compare->currentIndex());
    d->findChild<QLineEdit*>("ConEdit")->setText(constant);
    d->findChild<QPushButton*>("OK")->click();
  }
  static std::string Listing(TBlock* block) {
    TListing listing;
    block->ListBlock(listing);
    return listing.PlainText();
  }
  TDataSingle* Variable(const std::string& name) {
    std::vector<TData*> all;
    static_cast<TDataList*>(Form->Experiment()->DataSingleList)->GetAllVariables(all);
    for (TData* d : all)
      if (d->Name == name) return dynamic_cast<TDataSingle*>(d);
    return nullptr;
  }
};

TEST_F(Scenario, BuildLinkSaveReopenAndRun) {
  gui::TDrawBlockEditor* editor = Form->BlockEditor();
  // Three blocks from the diagram's Add Block.
  QCursor::setPos(editor->mapToGlobal(QPoint(-50, -50))); // outside: boxes go to (0, 0)
  editor->AddBlockClick();
  editor->AddBlockClick();
  editor->AddBlockClick();
  auto blocks = Form->Experiment()->Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  TBlock* start = blocks[0];
  TBlock* high = blocks[1];
  TBlock* last = blocks[2];
  EXPECT_EQ(start->BlockName, "Start Block");
  EXPECT_EQ(high->BlockName, "Block 1");
  high->DrawBlock()->X = 200;
  last->DrawBlock()->X = 200;
  last->DrawBlock()->Y = 200;

  // Rename the second block through the Edit Experiment Block dialog (double click).
  WhenModal<gui::TEditBlockForm>(Form.get(), [](gui::TEditBlockForm* dialog) {
    dialog->findChild<QLineEdit*>("Title")->setText("High");
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
      if (b->text() == "OK") b->click();
  });
  QTest::mouseDClick(editor, Qt::LeftButton, Qt::NoModifier, editor->BoxRect(high->DrawBlock()).center());
  EXPECT_EQ(high->BlockName, "High");
  EXPECT_EQ(high->DrawBlock()->Title, "High");

  // The variable n through the Variables dialog (the Add Variable button).
  Form->Experiment()->SelectBlock(start->AExpNode);
  WhenModal<gui::TDataForm>(Form.get(), [](gui::TDataForm* dialog) {
    dialog->findChild<QLineEdit*>("VarName")->setText("n");
    dialog->findChild<QLineEdit*>("IniValueEdit")->setText("0");
    dialog->findChild<QRadioButton*>("IntButton")->setChecked(true);
    dialog->findChild<QPushButton*>("OK")->click();
  });
  Form->Action("AddVariable")->trigger();
  TDataSingle* n = Variable("n");
  ASSERT_NE(n, nullptr) << ::testing::PrintToString(User.Texts()) << Form->Experiment()->DataSingleList->Count();
  EXPECT_EQ(n->DataType, eatINTEGER);

  // Start Block: a loop counting n up to 3, made through the command dialogs.
  ClickNode(start->AExpNode);
  Text("Label", "top");
  Increment("1");
  WhenModal<gui::TConditionForm>(Form.get(), [](gui::TConditionForm* d) {
    EXPECT_EQ(d->windowTitle(), "Repeat Until Command");
    EXPECT_EQ(d->findChild<QComboBox*>("LabelCombo")->currentText(), "top");
    Condition(d, "Greater Than or Equal", "3");
  });
  Form->CommandEntry("RepeatUntil");
  // High: a branch that adds 10 when n > 2 (the blank line is in the branch after OK).
  ClickNode(high->AExpNode);
  WhenModal<gui::TConditionForm>(Form.get(), [](gui::TConditionForm* d) {
    EXPECT_EQ(d->windowTitle(), "If then command");
    Condition(d, "Greater Than", "2");
  });
  Form->CommandEntry("IfThen");
  NewVariable("h"); // the Increment dialog offers the block's own variables
  Increment("10");
  // The last block adds 100 to its own variable.
  ClickNode(last->AExpNode);
  NewVariable("t");
  Increment("100");
  EXPECT_EQ(Listing(start), "Start Block\n\ttop\n\t\tIncrement n by 1\n\tRepeat from top Until n>=3\n");
  EXPECT_EQ(Listing(high), "High\n\tIf n>2\n\t\tIncrement h by 10\n\tEnd If\n");

  // Links drawn on the diagram: Start -> High, Start -> last (the Decision), High -> last.
  Connect(start, high);
  EXPECT_EQ(start->NextBlock(), high);
  Connect(start, last);
  ASSERT_NE(start->PdecScript, nullptr);
  EXPECT_EQ(start->PdecScript->ATrueBlock, high);
  Connect(high, last);
  EXPECT_EQ(high->NextBlock(), last);
  // A third line from the start box is refused.
  EXPECT_FALSE(editor->ConnectBoxes(start->DrawBlock(), high->DrawBlock()));
  // The Decision through its dialog: to High when n > 2.
  WhenModal<gui::TConditionForm>(Form.get(), [](gui::TConditionForm* d) {
    EXPECT_EQ(d->windowTitle(), "Decision Command");
    auto* targets = d->findChild<QComboBox*>("BlockCombo");
    targets->setCurrentIndex(targets->findText("High"));
    Condition(d, "Greater Than", "2");
  });
  start->PdecScript->Edit();
  EXPECT_EQ(start->PdecScript->GetText(), "Decision: If n>2 goto High");
  EXPECT_EQ(Form->StatusField(2), "Modified");

  // Save As, a new experiment, then the reopen list.
  Form->SaveAsClick();
  const QString file = Dir.filePath("scenario.vke");
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_TRUE(Form->StatusField(2).isEmpty());
  Form->NewExperimentClick();
  EXPECT_FALSE(Form->Experiment()->HasBlocks());
  ASSERT_EQ(Form->ReopenEntries(), QStringList({"&0 " + file}));
  Form->ReopenMenu()->actions().at(2)->trigger();
  ASSERT_EQ(Form->Experiment()->Blocks().size(), 3u);
  EXPECT_EQ(Form->Experiment()->Blocks()[1]->BlockName, "High");
  EXPECT_EQ(Form->Experiment()->Diagram().Count(), 6); // three boxes, three lines
  EXPECT_TRUE(User.Texts().empty()) << User.Texts().front();

  // Run: n 0 -> 3 by the loop, the Decision goes to High (h + 10), then the last block (t + 100).
  Form->Action("Start")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  ASSERT_NE(Variable("n"), nullptr);
  EXPECT_EQ(Variable("n")->Value().GetAsString(), "3");
  ASSERT_NE(Variable("h"), nullptr);
  EXPECT_EQ(Variable("h")->Value().GetAsString(), "10");
  ASSERT_NE(Variable("t"), nullptr);
  EXPECT_EQ(Variable("t")->Value().GetAsString(), "100");
}

} // namespace
} // namespace vork::test
