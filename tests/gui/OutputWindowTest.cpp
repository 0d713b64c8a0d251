// The desktop output windows: Plot commands run through the Start button land in the text
// and big-number windows, which repaint on their timer; a second run starts them afresh.

#include "GuiFixture.h"
#include "NodeView.h"
#include "TreeModel.h"
#include "QtText.h"
#include "TextOutputForm.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace vork::test {
namespace {

class OutputWindow : public TGuiFixture {
protected:
  template <class Cmd>
  Cmd* Add(TScriptType type) {
    Form->Experiment()->SelectBlock(B->AExpNode);
    return dynamic_cast<Cmd*>(B->AddScript(type));
  }
  void Build() {
    TExperiment* x = Form->Experiment();
    B = x->AddBlock(x->Diagram().AddBlock("b", 10, 10));
    auto* c = static_cast<TDataSingle*>(static_cast<TDataList*>(x->DataSingleList)->CreateNamed(B, eatINTEGER, 1, "C"));
    Text = OutputListOf(*x).AddOutput("Readings", eatTEXT, 1);
    Big = OutputListOf(*x).AddOutput("Latest", eatBIGNUM, 1);
    auto* label = Add<TLabelScript>(LABEL);
    label->SetLabelName("again");
    Add<TIncrementScript>(INCREMENT)->SetIncrement(c, "1");
    for (TOutput* output : {Text, Big}) {
      auto* plot = Add<TPlotScript>(PLOT);
      plot->SetOutput(output);
      plot->PlotIndex().SetFixedIndex(0);
      plot->SetVariables(c, nullptr, output == Text);
    }
    Add<TRepeatScript>(REPEAT)->SetLabelAndCount(label, 5);
    Form->ExperimentChanged(true);
  }
  void RunWithStartButton() {
    User.Clear();
    ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
    ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
    EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  }
  // Right-clicks the output in the attribute view and chooses "Show" on its pop-up, which
  // must be checked as expected beforehand.
  void ChooseShow(TOutput* output, bool checked = false) {
    gui::TNodeView* view = Form->AttributeView();
    QApplication::processEvents();
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(output->AExpAttNode));
    ASSERT_TRUE(rect.isValid());
    bool chosen = false;
    bool wasChecked = !checked;
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll, &chosen, &wasChecked] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll->stop();
      poll->deleteLater();
      if (QAction* show = MenuItem(menu, "Show")) {
        chosen = true;
        wasChecked = show->isChecked();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(show).center());
      } else {
        menu->close();
      }
    });
    poll->start();
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    EXPECT_TRUE(chosen) << "no Show item";
    EXPECT_EQ(wasChecked, checked);
  }
  gui::TTextOutputForm* TextForm() { return dynamic_cast<gui::TTextOutputForm*>(Text->OutputForm()); }
  gui::TBigNumForm* BigForm() { return dynamic_cast<gui::TBigNumForm*>(Big->OutputForm()); }
  QString Expected() {
    QStringList lines;
    for (const std::string& line : TextForm()->Lines) lines << gui::ToQ(line);
    return lines.join(QLatin1Char('\n'));
  }

  TBlock* B = nullptr;
  TOutput* Text = nullptr;
  TOutput* Big = nullptr;
};

TEST_F(OutputWindow, PlotsFromTheStartButtonShowInTheWindowsAndAFreshRunStartsThemAnew) {
  Build();
  ASSERT_NE(Text->OutputForm(), nullptr);
  ASSERT_NE(TextForm(), nullptr) << "the desktop maker is not installed";
  ASSERT_NE(BigForm(), nullptr);
  // "Show" on each output's pop-up in the attribute view opens its window.
  for (TOutput* output : {Text, Big}) ChooseShow(output);
  ASSERT_TRUE(WaitUntil([&] { return TextForm()->Window()->isVisible() && BigForm()->Window()->isVisible(); }));
  EXPECT_EQ(TextForm()->Window()->windowTitle(), "Readings Active");

  for (int run = 0; run < 2; ++run) {
    RunWithStartButton();
    ASSERT_EQ(TextForm()->Lines.size(), 5u) << "run " << run;
    // The view catches up on its timer, not inside the Plot command.
    ASSERT_TRUE(WaitUntil([&] { return TextForm()->Text()->toPlainText() == Expected(); }))
        << TextForm()->Text()->toPlainText().toStdString();
    EXPECT_TRUE(TextForm()->Text()->toPlainText().endsWith(QLatin1String("5")));
    ASSERT_TRUE(WaitUntil([&] { return BigForm()->Number()->text() == QLatin1String("5"); }))
        << BigForm()->Number()->text().toStdString();
  }
  // Chosen again, the checked "Show" hides the window.
  ChooseShow(Big, true);
  ASSERT_TRUE(WaitUntil([&] { return !BigForm()->Window()->isVisible(); }));
  // Clearing the window (Clear Plot) empties the view too.
  TextForm()->ClearOutput();
  ASSERT_TRUE(WaitUntil([&] { return TextForm()->Text()->toPlainText().isEmpty(); }));
}

} // namespace
} // namespace vork::test
