// The Add Output and Clear Output dialogs without widgets: what they refuse, what they make,
// and an edit that changes an output's kind or takes channels away from its Plot commands.

#include "HeadlessHost.h"
#include "dialogs/AddOutputPresenter.h"
#include "dialogs/ClearPlotPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/PlotScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

// A dialog whose user does what the test says while it is open.
template <class View, class Presenter>
class TScriptedView : public View {
public:
  // Keeps the scripted action that stands in for the user's clicks and typing while the dialog is
  // modal.
  explicit TScriptedView(std::function<void(Presenter&)> act) : FAct(std::move(act)) {}
  // Runs the script, then cancels if the script left the dialog without a result. A script whose
  // OK was refused therefore still closes the dialog, which is why the refusal cases expect
  // mrCancel from ExecuteAdd.
  void ShowModal(Presenter& presenter) override {
    FAct(presenter);
    if (presenter.ModalResult() == mrNone) presenter.CancelClicked();
  }

private:
  std::function<void(Presenter&)> FAct;
};
using TAddView = TScriptedView<TAddOutputView, TAddOutputPresenter>;
using TClearView = TScriptedView<TClearPlotView, TClearPlotPresenter>;

// Fixture: a single block "b" holding a float variable V and a string variable S, the two values
// the Plot edits below put on outputs.
class OutputDialogTest : public ::testing::Test {
protected:
  OutputDialogTest() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    V = X.DataSingleList->CreateNamed(B, eatFLOAT, 1, "V");
    S = X.DataSingleList->CreateNamed(B, eatSTRING, 1, "S");
  }
  TOutputList& Outputs() { return OutputListOf(X); }
  // Adds a Plot of y against the counter (the true flag, shown as "Plot(Counter, V)" in the
  // command text) on a fixed channel of the given output. B's node is selected before AddScript is
  // called.
  TPlotScript* Plot(TOutput* output, TData* y, int channel) {
    X.SelectBlock(B->AExpNode);
    auto* plot = static_cast<TPlotScript*>(B->AddScript(PLOT));
    plot->SetOutput(output);
    plot->PlotIndex().SetFixedIndex(channel);
    plot->SetVariables(y, nullptr, true);
    return plot;
  }

  test::THeadlessHost Host;
  TExperiment X{Host};
  TBlock* B = nullptr;
  TData* V = nullptr;
  TData* S = nullptr;
};

// Each case breaks one rule of the dialog. OK must then show exactly that message, leave the
// dialog open and add no output.
TEST_F(OutputDialogTest, AddOutputRefusesBadInputWithItsMessages) {
  struct TCase {
    const char* title;
    TExpAttType kind;
    const char* channels;
    const char* message;
  } const cases[] = {
      {"  ", eatTEXT, "1", "You must enter a title"},
      {"G", eatGRAPH, " ", "You must enter a number of channels"},
      {"G", eatGRAPH, "0", "The number of channels must be a positive integer greater than 0."},
      {"G", eatTABLE, "two", "The number of channels must be a positive integer greater than 0."},
      {"G", eatGRAPH, "26", "There can be no more than 25 channels in one output."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the messages recorded by earlier cases, so each case compares only its own single
    // message.
    Host.User.Clear();
    TAddOutputPresenter dialog(Host);
    TAddView view([&](TAddOutputPresenter& p) {
      p.Title = c.title;
      p.SetKind(c.kind);
      p.Channels = c.channels;
      p.OkClicked();
      // A refused OK must not close the dialog. The scripted view then cancels, so ExecuteAdd
      // returns mrCancel.
      EXPECT_EQ(p.ModalResult(), mrNone) << "the dialog stays open";
    });
    EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrCancel);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Outputs().OutputCount(), 0);
  }
}

TEST_F(OutputDialogTest, AddManyMakesOneOutputPerAddAndTextAlwaysHasOneChannel) {
  TAddOutputPresenter dialog(Host);
  TAddView view([&](TAddOutputPresenter& p) {
    // ExecuteAdd is called below with its third argument true, and the Add button is expected to
    // be visible.
    EXPECT_TRUE(p.AddVisible());
    // The surrounding spaces are trimmed: the output is stored as "Temp".
    p.Title = " Temp ";
    p.SetKind(eatGRAPH);
    p.Channels = "3";
    // Add makes the output and clears Title while the dialog stays open for the next one.
    p.AddClicked();
    EXPECT_EQ(p.Title, "");
    p.Title = "Log";
    p.Channels = "7";
    // Choosing the text kind forces Channels to "1", replacing the "7" typed just before.
    p.SetKind(eatTEXT);
    EXPECT_EQ(p.Channels, "1");
    p.OkClicked();
  });
  EXPECT_EQ(dialog.ExecuteAdd(X, &view, true), mrOk);
  ASSERT_EQ(Outputs().OutputCount(), 2);
  EXPECT_EQ(Outputs().Output(0)->AttributeName, "Temp");
  EXPECT_EQ(Outputs().Output(0)->NumberOfChannels, 3);
  EXPECT_EQ(Outputs().Output(1)->Poutputtype, eatTEXT);
  EXPECT_EQ(Outputs().Output(1)->NumberOfChannels, 1);
  // Adding outputs marks the experiment as modified on the host.
  EXPECT_TRUE(Host.Modified);

  // During a run ExecuteAdd gives mrNone and the running message instead of adding an output.
  Host.ExperimentRunning = true;
  EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(), "Cannot add output while experiment is running");
  Host.ExperimentRunning = false;
}

// The text output carries a numeric Plot of V and a string Plot of S. Turning it into a graph asks
// first, and on Yes keeps only the numeric Plot.
TEST_F(OutputDialogTest, EditingAKindThatDropsPlotsAsksFirst) {
  TOutput* text = Outputs().AddOutput("Log", eatTEXT, 1);
  TPlotScript* numeric = Plot(text, V, 0);
  Plot(text, S, 0);
  auto edit = [&](TAnswer answer) {
    // Sets the reply the user gives to the question the edit asks.
    Host.User.Answer(answer);
    TAddOutputPresenter dialog(Host);
    TAddView view([](TAddOutputPresenter& p) {
      p.SetKind(eatGRAPH);
      p.Channels = "2";
      p.OkClicked();
    });
    return dialog.ExecuteEdit(*text, &view);
  };
  // No: nothing changes.
  EXPECT_EQ(edit(TAnswer::No), mrCancel);
  EXPECT_EQ(text->Poutputtype, eatTEXT);
  EXPECT_EQ(text->PlotScripts().size(), 2u);
  // Yes: the string plot goes, the graph takes 2 channels.
  EXPECT_EQ(edit(TAnswer::Yes), mrOk);
  EXPECT_EQ(text->Poutputtype, eatGRAPH);
  EXPECT_EQ(text->NumberOfChannels, 2);
  // Only the numeric Plot remains, and its text still names channel 0 of "Log".
  EXPECT_EQ(text->PlotScripts(), std::vector<TPlotScript*>{numeric});
  EXPECT_EQ(numeric->GetText(), "Log(0): Plot(Counter, V)");
}

// Plots sit on channels 0 and 2 of a 3-channel graph. Cutting it to 2 channels leaves channels 0
// and 1, so only the Plot on channel 2 is listed, and it is the only one deleted on Yes.
TEST_F(OutputDialogTest, TakingChannelsAwayListsThePlotsThatGo) {
  TOutput* graph = Outputs().AddOutput("G", eatGRAPH, 3);
  Plot(graph, V, 0);
  Plot(graph, V, 2);
  auto edit = [&](TAnswer answer) {
    Host.User.Answer(answer);
    TAddOutputPresenter dialog(Host);
    TAddView view([](TAddOutputPresenter& p) {
      p.Channels = "2";
      p.OkClicked();
    });
    return dialog.ExecuteEdit(*graph, &view);
  };
  EXPECT_EQ(edit(TAnswer::No), mrCancel);
  EXPECT_EQ(graph->NumberOfChannels, 3);
  EXPECT_EQ(graph->PlotScripts().size(), 2u);
  // The question names each Plot that would go by its command text, with lines joined by "\r\n".
  EXPECT_EQ(Host.User.Shown().back().Text,
            "The following plots use the channels to be deleted:\r\nG(2): Plot(Counter, V)\r\n"
            "Press OK if you wish the plots to be deleted.");
  EXPECT_EQ(edit(TAnswer::Yes), mrOk);
  EXPECT_EQ(graph->NumberOfChannels, 2);
  EXPECT_EQ(graph->PlotScripts().size(), 1u);
}

// Clear Output with no outputs refuses. With outputs it defaults to the first, and an edit can
// point the same command at another output.
TEST_F(OutputDialogTest, ClearOutputNeedsAnOutputAndMakesTheCommand) {
  TClearPlotPresenter dialog(Host);
  TClearView view([](TClearPlotPresenter& p) { p.OkClicked(); });
  X.SelectBlock(B->AExpNode);
  // With no outputs ExecuteAdd returns mrNone and shows the message; no command is made.
  EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(), "There are no output to clear, cannot create a clear output command");
  Outputs().AddOutput("A", eatTEXT, 1);
  TOutput* second = Outputs().AddOutput("B", eatBIGNUM, 1);
  // The output box starts on the first output, "A", so the new command reads "Clear A".
  EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrOk);
  ASSERT_NE(dialog.Script(), nullptr);
  EXPECT_EQ(dialog.Script()->GetText(), "Clear A");
  TClearView pickSecond([](TClearPlotPresenter& p) {
    EXPECT_EQ(p.OutputBox.Text, "A");
    // Index 1 is the second output added, "B".
    p.OutputBox.Select(1);
    p.OkClicked();
  });
  // ExecuteEdit changes the existing command in place. Script() still returns it, now aimed at the
  // second output.
  EXPECT_EQ(dialog.ExecuteEdit(*dialog.Script(), &pickSecond), mrOk);
  EXPECT_EQ(dialog.Script()->Output(), second);
}

} // namespace
} // namespace vork
