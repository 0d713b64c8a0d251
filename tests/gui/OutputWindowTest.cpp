// The desktop output windows: Plot commands run through the Start button land in the text
// and big-number windows, which repaint on their timer; a second run starts them afresh.

#include "GuiFixture.h"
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
  Text->Show();
  Big->Show();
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
  // Clearing the window (Clear Plot) empties the view too.
  TextForm()->ClearOutput();
  ASSERT_TRUE(WaitUntil([&] { return TextForm()->Text()->toPlainText().isEmpty(); }));
}

} // namespace
} // namespace vork::test
