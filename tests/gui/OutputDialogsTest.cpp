// Outputs the way a user makes and uses them: Add Output from the tool bar, Plot and Clear
// Output from the command tool bar, windows opened by a double click on the output, runs
// from the Start button; the window menus save an output file, File > Open... > Output
// opens it offline under Outputs > Opened Outputs; the number format dialog; printing.

#include "ChangeColorForm.h"
#include "GuiFixture.h"
#include "NodeView.h"
#include "NumberFormatForm.h"
#include "OutputDialogs.h"
#include "OutputWindowMenus.h"
#include "OutputsMenu.h"
#include "QtText.h"
#include "TextOutputForm.h"
#include "TreeModel.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/DeadOutputList.h"
#include "outputs/Output.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "values/Value.h"
#include "scripts/RepeatScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QComboBox>
#include <QListWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace vork::test {
namespace {

// A radio button takes clicks on its circle and caption only, not across its whole width.
void ClickRadio(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QRadioButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  // x = 8 at half the height lands on the circle whatever the button's width.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  EXPECT_TRUE(button->isChecked()) << name;
}

// Fixture whose helpers build a counting loop in block "b", add outputs through the Add Output
// dialog and run with Start. BuildLoop must come before CloseLoop, because CloseLoop uses B and
// Loop.
class OutputDialogs : public TGuiFixture {
protected:
  // Block "b" with C (integer) and the loop Label, C += 1 ... Repeat 5 around what the test
  // adds at the blank line.
  void BuildLoop() {
    TExperiment* x = Form->Experiment();
    // The block "b" is made in the diagram at (10, 10) and added to the experiment.
    B = x->AddBlock(x->Diagram().AddBlock("b", 10, 10));
    C = static_cast<TDataSingle*>(static_cast<TDataList*>(x->DataSingleList)->CreateNamed(B, eatINTEGER, 1, "C"));
    // b is selected, so commands added later from the tool bars go into it.
    x->SelectBlock(B->AExpNode);
    auto* label = static_cast<TLabelScript*>(B->AddScript(LABEL));
    label->SetLabelName("again");
    static_cast<TIncrementScript*>(B->AddScript(INCREMENT))->SetIncrement(C, "1");
    // Kept for CloseLoop's Repeat.
    Loop = label;
    Form->ExperimentChanged(true);
  }
  void CloseLoop() {
    Form->Experiment()->SelectBlock(B->AExpNode);
    // Appended after the commands added since BuildLoop, so Repeat 5 runs the label, the increment
    // and them five times.
    static_cast<TRepeatScript*>(B->AddScript(REPEAT))->SetLabelAndCount(Loop, 5);
  }
  // The Add Output button: a title and a kind, then OK.
  void AddOutput(const QString& title, const char* kindButton) {
    // Registered before the click, because the modal dialog blocks until OK is pressed.
    WhenModal<gui::TAddOutputForm>(Form.get(), [&](gui::TAddOutputForm* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>("TitleEdit"), title);
      ClickRadio(dialog, kindButton);
      QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    ASSERT_TRUE(ClickToolButton(Form.get(), "AddOutput"));
  }
  // Returns null when no output has that name.
  TOutput* OutputNamed(const std::string& name) {
    std::vector<TOutput*> outputs;
    OutputListOf(*Form->Experiment()).Outputs(outputs);
    for (TOutput* output : outputs)
      if (output->AttributeName == name) return output;
    return nullptr;
  }
  void DoubleClick(TOutput* output) {
    gui::TNodeView* view = Form->AttributeView();
    QApplication::processEvents();
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(output->AExpAttNode));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
  void RunWithStartButton() {
    User.Clear();
    ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
    // Waits for the run to end and for its message, since the end message may come after Busy
    // clears.
    ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }));
    // A clean run shows only its completion message.
    EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  }

  TBlock* B = nullptr;
  TDataSingle* C = nullptr;
  TLabelScript* Loop = nullptr;
};

TEST_F(OutputDialogs, PlotAndClearOutputMadeInTheirDialogsRunIntoTheWindowsOpenedByDoubleClick) {
  BuildLoop();
  AddOutput("Readings", "TextButton");
  AddOutput("Latest", "BigNumberButton");
  TOutput* text = OutputNamed("Readings");
  TOutput* big = OutputNamed("Latest");
  ASSERT_TRUE(text && big);
  // The radio button chosen in the dialog set each output's type.
  EXPECT_EQ(text->Poutputtype, eatTEXT);
  EXPECT_EQ(big->Poutputtype, eatBIGNUM);

  // Plot C against the counter into the text window, then C alone into the big number.
  WhenModal<gui::TPlotScriptForm>(Form.get(), [](gui::TPlotScriptForm* dialog) {
    EXPECT_EQ(dialog->findChild<QComboBox*>("OutputCombo")->currentText(), "Readings");
    // The channel combo is disabled for this output.
    EXPECT_FALSE(dialog->findChild<QComboBox*>("ChannelCombo")->isEnabled());
    EXPECT_EQ(dialog->findChild<QComboBox*>("YVariableCombo")->currentText(), "C");
    // The counter becomes the X value, so each line is counter, C.
    ClickRadio(dialog, "CounterButton");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdPlot"));
  WhenModal<gui::TPlotScriptForm>(Form.get(), [](gui::TPlotScriptForm* dialog) {
    auto* outputs = dialog->findChild<QComboBox*>("OutputCombo");
    outputs->setFocus();
    // Down moves from the first output to the second, Latest.
    QTest::keyClick(outputs, Qt::Key_Down);
    EXPECT_EQ(outputs->currentText(), "Latest");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdPlot"));
  CloseLoop();
  // Collected only for the failure message below.
  const std::vector<std::string> texts = [&] {
    std::vector<std::string> t;
    for (TScript* s : B->ScriptsInOrder()) t.push_back(s->GetText());
    return t;
  }();
  ASSERT_EQ(text->PlotScripts().size(), 1u) << ::testing::PrintToString(texts);
  ASSERT_EQ(big->PlotScripts().size(), 1u);
  EXPECT_EQ(text->PlotScripts().front()->GetText(), "Readings(0): Plot(Counter, C)");
  EXPECT_EQ(big->PlotScripts().front()->GetText(), "Latest(0): Plot(C)");

  // A double click on each output's node opens its window.
  for (TOutput* output : {text, big}) DoubleClick(output);
  auto* textForm = dynamic_cast<gui::TTextOutputForm*>(text->OutputForm());
  auto* bigForm = dynamic_cast<gui::TBigNumForm*>(big->OutputForm());
  ASSERT_TRUE(textForm && bigForm);
  ASSERT_TRUE(WaitUntil([&] { return textForm->Window()->isVisible() && bigForm->Window()->isVisible(); }));

  RunWithStartButton();
  // Five passes: the counter runs from 0 to 4 against C from 1 to 5, one line per plot.
  ASSERT_TRUE(WaitUntil([&] { return textForm->Text()->toPlainText() == "0, 1\n1, 2\n2, 3\n3, 4\n4, 5"; }))
      << textForm->Text()->toPlainText().toStdString();
  // The big number shows the last value plotted, 5.
  ASSERT_TRUE(WaitUntil([&] { return bigForm->Number()->text() == "5"; }));

  // Clear Output at the end of the block empties the text window after its plots.
  WhenModal<gui::TClearScriptForm>(Form.get(), [](gui::TClearScriptForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Clear Output");
    EXPECT_EQ(dialog->findChild<QComboBox*>("OutputCombo")->currentText(), "Readings");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  // The Clear Output command is added at the blank line, after the Repeat, so it runs once the
  // plots are done.
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdClearOutput"));
  // C is reset to 0 so the second run plots 1 to 5 again.
  C->Value().SetAsString("0");
  RunWithStartButton();
  // The kept lines are empty as soon as the run ends; the widget's text is waited for.
  EXPECT_TRUE(textForm->Lines.empty());
  ASSERT_TRUE(WaitUntil([&] { return textForm->Text()->toPlainText().isEmpty(); }));
  // Clearing the text output leaves the big number untouched.
  EXPECT_EQ(bigForm->Number()->text(), "5");
}

TEST_F(OutputDialogs, AWindowSavedToAnOutputFileOpensOfflineUnderOpenedOutputs) {
  // Made directly in the list, without the dialog.
  TOutput* text = OutputListOf(*Form->Experiment()).AddOutput("Readings", eatTEXT, 1);
  auto* live = dynamic_cast<gui::TTextOutputForm*>(text->OutputForm());
  ASSERT_NE(live, nullptr);
  live->Lines = {"0, 1", "1, 2"};
  live->ShowOutput();

  // A name without ".opt" is refused and writes nothing.
  FileAnswers << Dir.filePath("readings.txt");
  ASSERT_TRUE(ChooseWindowMenuItem(live->Window(), {"Output", "Save As"}));
  // The refusal shows a message and no file is written.
  EXPECT_TRUE(Shown("Invalid Extention"));
  EXPECT_FALSE(QFile::exists(Dir.filePath("readings.txt")));
  const QString file = Dir.filePath("readings.opt");
  FileAnswers << file;
  ASSERT_TRUE(ChooseWindowMenuItem(live->Window(), {"Output", "Save As"}));
  ASSERT_TRUE(QFile::exists(file));

  FileAnswers << file;
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Open...", "Output"}));
  gui::TOutputsMenu* outputs = Form->Outputs();
  // Opening the file adds one offline window.
  ASSERT_EQ(outputs->DeadOutputs().Count(), 1);
  auto* offline = dynamic_cast<gui::TTextOutputForm*>(outputs->DeadOutputs().Form(0));
  ASSERT_NE(offline, nullptr);
  EXPECT_EQ(offline->Window()->windowTitle(), "Readings Inactive");
  ASSERT_TRUE(WaitUntil([&] { return offline->Text()->toPlainText() == "0, 1\n1, 2"; }));
  EXPECT_TRUE(offline->Window()->isVisible());

  // Its item under Outputs > Opened Outputs hides, and deletes, the window.
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Outputs", "Opened Outputs", "1 Readings...", "Show"}));
  EXPECT_FALSE(offline->Window()->isVisible());
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Outputs", "Opened Outputs", "1 Readings...", "Delete"}));
  ASSERT_TRUE(WaitUntil([&] { return outputs->DeadOutputs().Count() == 0; }));
  // With no offline outputs left, the Opened Outputs menu is disabled.
  EXPECT_FALSE(outputs->OpenedOutputsMenu()->menuAction()->isEnabled());

  // The live window goes offline from its own menu and the output lets it go.
  ASSERT_TRUE(ChooseWindowMenuItem(live->Window(), {"Output", "OffLine"}));
  ASSERT_EQ(outputs->DeadOutputs().Count(), 1);
  EXPECT_EQ(outputs->DeadOutputs().Form(0), live);
  EXPECT_EQ(text->OutputFormIfAny(), nullptr);
  EXPECT_EQ(live->Window()->windowTitle(), "Readings Inactive");
  // ChooseWindowMenuItem returns false because an offline window no longer has an OffLine item.
  EXPECT_FALSE(ChooseWindowMenuItem(live->Window(), {"Output", "OffLine"})) << "an offline window offers OffLine";
}

TEST_F(OutputDialogs, TheNumberFormatDialogRefusesPlacesBelowOne) {
  TOutput* big = OutputListOf(*Form->Experiment()).AddOutput("Latest", eatBIGNUM, 1);
  auto* form = dynamic_cast<gui::TBigNumForm*>(big->OutputForm());
  ASSERT_NE(form, nullptr);
  form->ShowOutput();
  WhenModal<gui::TNumberFormatForm>(Form.get(), [&](gui::TNumberFormatForm* dialog) {
    auto* places = dialog->findChild<QLineEdit*>("DecimalsEdit");
    ClickRadio(dialog, "FixedButton");
    places->setText("0");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    // 0 places is refused: the dialog stays open and shows its message.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Shown(kMsgDecimalsPositive));
    places->setText("3");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  // Opens the dialog that the handler above answers.
  ASSERT_TRUE(ChooseWindowMenuItem(form->Window(), {"Output", "Number Format"}));
  EXPECT_EQ(form->Notation, ntFIXED);
  EXPECT_EQ(form->Decimals, 3);
}

TEST(TextWindowPrinting, ALargeFontOnASmallPagePrintsOneLinePerPage) {
  QTemporaryDir dir;
  const std::vector<std::string> lines{"1", "2", "3"};
  struct TCase {
    int pointSize;
    int pages;
  };
  // At 10 points all three lines fit on one A6 page; at 200 points each line takes its own page,
  // so 3.
  for (const TCase c : {TCase{10, 1}, TCase{200, 3}}) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(QString::number(c.pointSize) + ".pdf");
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A6));
    QFont font;
    font.setPointSize(c.pointSize);
    EXPECT_EQ(gui::PrintTextLines(printer, "Readings Active", lines, font), c.pages) << c.pointSize;
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counting "/Type /Page\n" with its newline counts page objects without matching "/Type
    // /Pages".
    EXPECT_EQ(bytes.count("/Type /Page\n"), c.pages) << c.pointSize;
  }
}

TEST(ChangeColors, ASwatchClickedGivesTheSelectedRoleItsColourAndOnlyOkKeepsIt) {
  gui::TInteractiveChangeColorForm dialog;
  struct TCase {
    const char* button;
    int sendIndex; // palette index of "Send Text" afterwards
  };
  // Cancel leaves Send Text at its starting index 7; OK keeps the 10 the swatch gave it.
  for (const TCase c : {TCase{"Cancel", 7}, TCase{"OK", 10}}) {
    WhenModal<gui::TInteractiveChangeColorForm>(&dialog, [&](gui::TInteractiveChangeColorForm* d) {
      EXPECT_EQ(d->Roles()->currentRow(), acBACK1);
      QListWidget* roles = d->Roles();
      // Clicks the Send Text row so it becomes the selected role.
      QTest::mouseClick(roles->viewport(), Qt::LeftButton, {}, roles->visualItemRect(roles->item(acSEND)).center());
      ASSERT_EQ(d->SelectedRole(), acSEND);
      // The red swatch, the third of the second row.
      QTest::mouseClick(d->Swatches(), Qt::LeftButton, {}, QPoint(2 * 26 + 13, 26 + 13));
      // The dialog shows the new index before either button is pressed.
      EXPECT_EQ(d->RoleIndex(acSEND), 10);
      QTest::mouseClick(d->findChild<QPushButton*>(c.button), Qt::LeftButton);
    });
    // Execute opens the modal dialog, in which the handler above runs.
    dialog.Execute();
    EXPECT_EQ(dialog.Colors().RoleIndex(acSEND), c.sendIndex) << c.button;
    // The role's colour is the palette colour at that index.
    EXPECT_EQ(dialog.Colors().RoleColor(acSEND), TAllowedColors::PaletteColor(c.sendIndex));
  }
}

} // namespace
} // namespace vork::test
