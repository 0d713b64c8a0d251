// The Plot dialog without widgets: when it does not open, which outputs and variables it
// offers, the checks of OK in order, and the command it makes or edits.

#include "HeadlessHost.h"
#include "dialogs/PlotPresenter.h"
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

// A view for tests: ShowModal runs the given action on the presenter instead of waiting for a
// user, so each test scripts the clicks it needs.
class TActingPlotView : public TPlotView {
public:
  explicit TActingPlotView(std::function<void(TPlotPresenter&)> act) : FAct(std::move(act)) {}
  void ShowModal(TPlotPresenter& presenter) override {
    FAct(presenter);
    // If the action left no result (mrNone), Cancel is clicked so ShowModal returns; a failed OK
    // therefore ends as mrCancel in the tests below.
    if (presenter.ModalResult() == mrNone) presenter.CancelClicked();
  }

private:
  std::function<void(TPlotPresenter&)> FAct;
};

class PlotDialogTest : public ::testing::Test {
protected:
  // Every test starts from an experiment with one diagram block, whose node is selected before any
  // dialog opens.
  PlotDialogTest() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    X.SelectBlock(B->AExpNode);
  }
  TOutputList& Outputs() { return OutputListOf(X); }
  // Creates a one-element variable of the given type, named name, in block B.
  TData* Single(const char* name, TExpAttType type) { return X.DataSingleList->CreateNamed(B, type, 1, name); }
  // Lists the item texts of a combo box model in order, for comparing the offered choices.
  static std::vector<std::string> Texts(const TComboBoxModel& box) {
    std::vector<std::string> texts;
    for (const TComboItem& item : box.Items) texts.push_back(item.Text);
    return texts;
  }

  test::THeadlessHost Host;
  TExperiment X{Host};
  TBlock* B = nullptr;
};

TEST_F(PlotDialogTest, ItDoesNotOpenWithoutVariablesOrFittingOutputs) {
  TPlotPresenter dialog(Host);
  TActingPlotView view([](TPlotPresenter&) {});
  // With no variables at all, ExecuteAdd returns mrNone and the last message gives the reason.
  EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(), "There are no variables to plot, cannot create a plot command");
  // A string variable and a graph output: the graph cannot take the string, so the dialog still
  // refuses, now with the second message.
  TData* s = Single("S", eatSTRING);
  Outputs().AddOutput("G", eatGRAPH, 2);
  EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts().back(),
            "There are no output to plot to or the outputs cannot plot any of the data, cannot create a plot command");
  // Only string variables: only text and big-number outputs are offered.
  Outputs().AddOutput("T", eatTEXT, 1);
  // With a text output added, only T is offered for the string, and its channel box is disabled
  // and reads 0.
  TActingPlotView look([](TPlotPresenter& p) {
    EXPECT_EQ(Texts(p.OutputBox), std::vector<std::string>{"T"});
    EXPECT_TRUE(p.NoneVisible);
    EXPECT_FALSE(p.ChannelBox.Enabled);
    EXPECT_EQ(p.ChannelBox.Text, "0");
  });
  // The string variable s is passed in; look sets no result, so the view cancels and ExecuteAdd
  // returns mrCancel.
  EXPECT_EQ(dialog.ExecuteAdd(X, &look, s), mrCancel);
}

// Each case breaks one check and passes the ones before it, since the later cases type the valid
// channel 1. The message shown proves the order: channel text, then channel range, then x
// variable, then y variable.
TEST_F(PlotDialogTest, OkChecksInOrderThenMakesTheCommand) {
  TData* v = Single("V", eatFLOAT);
  TData* channel = Single("CH", eatINTEGER);
  TOutput* graph = Outputs().AddOutput("G", eatGRAPH, 3);
  struct TCase {
    std::function<void(TPlotPresenter&)> fill;
    const char* message;
  } const cases[] = {
      {[](TPlotPresenter& p) { p.ChannelBox.Type("x"); }, "Invalid plot channel"},
      {[](TPlotPresenter& p) { p.ChannelBox.Type(" 3 "); }, "The channel 3 is out of range."},
      {[](TPlotPresenter& p) {
         // Channel 1 passes; X set to Variable with no x variable chosen (-1) fails the third
         // check.
         p.ChannelBox.Type("1");
         p.SelectX(TPlotX::Variable);
         p.SelectXVariable(-1);
       },
       "You must select an x variable if Variable is checked"},
      {[](TPlotPresenter& p) {
         p.ChannelBox.Type("1");
         p.SelectY(-1);
       },
       "You must select an y variable."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    TPlotPresenter dialog(Host);
    // The starting state of Add on a three-channel graph: NoneVisible false, X as the counter, and
    // the channel limit shown as (3).
    TActingPlotView view([&](TPlotPresenter& p) {
      EXPECT_FALSE(p.NoneVisible);
      EXPECT_EQ(p.XChoice, TPlotX::Counter);
      EXPECT_EQ(p.MaxChannelLabel, "(3)");
      c.fill(p);
      p.OkClicked();
    });
    EXPECT_EQ(dialog.ExecuteAdd(X, &view), mrCancel);
    EXPECT_EQ(Host.User.Texts().back(), c.message);
  }
  // No failed OK left a plot command on the graph.
  EXPECT_TRUE(graph->PlotScripts().empty());

  TPlotPresenter dialog(Host);
  TActingPlotView ok([](TPlotPresenter& p) {
    // The channel can be an integer variable: choosing CH by its text gives G(CH), with the
    // default counter as X.
    p.ChannelBox.Select(p.ChannelBox.IndexOfText("CH"));
    p.SelectY(p.YBox.IndexOfText("V"));
    p.OkClicked();
  });
  EXPECT_EQ(dialog.ExecuteAdd(X, &ok), mrOk);
  ASSERT_NE(dialog.Script(), nullptr);
  EXPECT_EQ(dialog.Script()->GetText(), "G(CH): Plot(Counter, V)");
  EXPECT_EQ(graph->PlotScripts().size(), 1u);

  // Editing shows the command; the same variable as X and Y asks, and No keeps it open.
  Host.User.Answer(TAnswer::No);
  TActingPlotView same([&](TPlotPresenter& p) {
    EXPECT_EQ(p.ChannelBox.Text, "CH");
    EXPECT_EQ(p.YBox.Text, "V");
    // X = V = Y triggers the question, and No keeps the dialog open (mrNone). The same session can
    // then change the channel and X and press OK again.
    p.SelectX(TPlotX::Variable);
    p.SelectXVariable(p.XBox.IndexOfObject(v));
    p.OkClicked();
    EXPECT_EQ(p.ModalResult(), mrNone);
    p.ChannelBox.Type("2");
    p.SelectXVariable(p.XBox.IndexOfObject(channel));
    p.OkClicked();
  });
  // Editing the existing script rewrites its text: channel 2 and X = CH replace the old values.
  EXPECT_EQ(dialog.ExecuteEdit(*dialog.Script(), &same), mrOk);
  EXPECT_EQ(Host.User.Shown().back().Text, "The x variable and y variable are the same.\r Do you really want to plot this?");
  EXPECT_EQ(dialog.Script()->GetText(), "G(2): Plot(CH, V)");
}

} // namespace
} // namespace vork
