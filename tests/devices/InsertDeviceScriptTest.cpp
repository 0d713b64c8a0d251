// Inserting a stored device command into the current block: a Send alone, a Send and a Read
// into a variable picked or named in the variable dialog, the byte-count and point-count
// variables, and Cancel at each step. Cancel destroys only a variable this insertion made.

#include "DeviceTestKit.h"

#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceScript.h"
#include "devices/InsertDeviceScript.h"
#include "devices/ReadResponse.h"
#include "dialogs/ChangeVarPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "response/ReadData.h"
#include "scripts/ReadScript.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <deque>

namespace vork {
namespace {

// Answers the variable dialog from a script: pick a variable by name, name a new one, or
// cancel. Records the captions it was shown with.
class TScriptedChangeVar : public TChangeVarView {
public:
  // One scripted reply to the dialog: Kind chooses the action, and Text is the variable name to
  // select or type. Text is ignored for Cancel.
  struct TAnswer {
    enum { Pick, Name, Cancel } Kind;
    std::string Text;
  };
  // Each opening of the dialog uses up the front answer. When the queue is empty it cancels, so a
  // test with too few answers sees a cancelled insertion instead of a wait. The caption is
  // recorded before answering, so cancelled dialogs are logged too.
  void ShowModal(TChangeVarPresenter& p) override {
    Captions.push_back(p.Caption());
    // The answer is copied before pop_front, because a reference to front() would dangle once the
    // element is removed.
    const TAnswer a = Answers.empty() ? TAnswer{TAnswer::Cancel, ""} : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    switch (a.Kind) {
    case TAnswer::Pick:
      p.SetPage(TChangeVarPage::ComboSheet);
      // Every item whose text equals a.Text is selected. If none matches, nothing is selected and
      // OK is still clicked.
      for (int i = 0; i < static_cast<int>(p.Items().size()); ++i)
        if (p.ItemText(i) == a.Text) p.SelectItem(i);
      p.OkClicked();
      break;
    case TAnswer::Name:
      p.SetPage(TChangeVarPage::EditSheet);
      p.SetEditText(a.Text);
      p.OkClicked();
      break;
    case TAnswer::Cancel: p.CancelClicked(); break;
    }
  }
  // Tests fill this before each InsertDeviceScript call; answers are given in the order the
  // dialogs open.
  std::deque<TAnswer> Answers;
  std::vector<std::string> Captions;
};

// Host whose ChangeVarView returns the scripted view, so the dialogs opened during insertion are
// answered by the queued answers.
class TInsertHost : public test::TDeviceHost {
public:
  TChangeVarView* ChangeVarView() override { return &View; }
  TScriptedChangeVar View;
};

class InsertDeviceScriptTest : public ::testing::Test {
protected:
  // Adds block Main and selects it, because insertion goes into the current block. Meter gets two
  // commands: index 0 sends *RST with no response; index 1 sends TRACE? with a read response of 50
  // floats, a stored byte count and a variable number of points.
  InsertDeviceScriptTest() {
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    x.SelectBlock(B->AExpNode);
    Meter = Host.Devices.NewDevice();
    Meter->CoreDevice().DeviceName = "Meter";
    Meter->CoreDevice().AddCommand(std::make_unique<TDeviceScript>("*RST"));
    auto query = std::make_unique<TDeviceScript>("TRACE?");
    query->Response = std::make_unique<TReadResponse>();
    query->Response->SetArrayDefaults(50);
    query->Response->AValueType = eatFLOAT;
    query->Response->AStoreByteCount = 1;
    query->Response->SetVariableNumPoints(true);
    query->Response->SetArraySize(50);
    // A copy taken before the command is moved into the device, so tests can check that insertion
    // leaves the stored response unchanged.
    Kept = *query->Response;
    Meter->CoreDevice().AddCommand(std::move(query));
  }
  using TAnswer = TScriptedChangeVar::TAnswer;
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (TScript* s : B->ScriptsInOrder()) out.push_back(s->GetText());
    return out;
  }
  // Both lookups return null for a name that is absent; the tests use that to check that a
  // variable was destroyed or never made.
  TData* Single(const std::string& name) { return Files.Experiment().DataSingleList->FindByName(name); }
  TData* Array(const std::string& name) { return Files.Experiment().DataArrayList->FindByName(name); }

  // Host comes before Files because Files is built from it, and members are initialised in
  // declaration order.
  TInsertHost Host;
  TExperimentFiles Files{Host};
  TBlock* B = nullptr;
  TDevice* Meter = nullptr;
  TReadResponse Kept;
};

TEST_F(InsertDeviceScriptTest, SendAloneAndSendWithRead) {
  // Command 0 has no response, so only a Send is inserted and the variable dialog never opens.
  ASSERT_TRUE(InsertDeviceScript(*Meter, 0, Files.Experiment()));
  EXPECT_TRUE(Host.View.Captions.empty());
  // One answer per dialog, in opening order: the data variable, the byte-count variable, then the
  // point-count variable.
  Host.View.Answers = {{TAnswer::Name, "trace"}, {TAnswer::Name, "bytes"}, {TAnswer::Name, "n"}};
  ASSERT_TRUE(InsertDeviceScript(*Meter, 1, Files.Experiment()));
  EXPECT_EQ(Host.View.Captions, (std::vector<std::string>{"Variable to store read data", "Variable to store read bytes",
                                                          "Variable to store number of read points."}));
  const std::string m = Meter->GetDisplayName();
  // Each insertion adds a Send. Command 1 also adds a Read whose text names the data variable and
  // the point count n, but not the byte count.
  EXPECT_EQ(Texts(), (std::vector<std::string>{m + ": Send(*RST) T", m + ": Send(TRACE?) T",
                                               "Meter: Read ASCII(trace,n)"}));
  auto* read = static_cast<TReadScript*>(B->ScriptsInOrder().back());
  ASSERT_EQ(read->GetScriptType(), READ);
  EXPECT_EQ(read->GetText(), "Meter: Read ASCII(trace,n)");
  EXPECT_EQ(read->GetResultData(), Array("trace"));
  EXPECT_EQ(read->GetResultData()->GetSize(), 50);
  EXPECT_EQ(read->GetResultData()->DataType, eatFLOAT);
  // The byte-count variable becomes the Read's second result.
  EXPECT_EQ(read->GetSecondResultData(), Single("bytes"));
  // The stored command is unchanged and holds no links into the experiment.
  const TReadResponse& stored = *Meter->CoreDevice().Commands()[1]->Response;
  EXPECT_EQ(stored, Kept);
  EXPECT_EQ(stored.ADataNumPoints, nullptr);
  EXPECT_EQ(stored.ADataStoreByteCount, nullptr);
}

TEST_F(InsertDeviceScriptTest, CancelInsertsNothingAndKeepsVariablesItDidNotMake) {
  // Per case: the queued answers, the expected return of the insertion, whether "old" survives,
  // and whether "fresh" is absent afterwards.
  struct Case {
    const char* Name;
    std::deque<TAnswer> Answers;
    bool Inserted;
    bool ExistingKept;
    bool NewGone;
  };
  // "old" already serves another command; "fresh" is named in the dialog.
  TData* old = Files.Experiment().DataArrayList->CreateNamed(B, eatFLOAT, 50, "old");
  auto* other = static_cast<TReadScript*>(B->AddScript(READ));
  TReadResponse r;
  r.SetArrayDefaults(50);
  other->SetRead(Meter, old, r, true, true);
  // The cases run in order on one fixture. "fresh", made in the third case, is destroyed by its
  // cancel and made again in the fourth, where it stays.
  const Case cases[] = {
      {"cancel the data variable", {{TAnswer::Cancel, ""}}, false, true, true},
      {"existing data, cancel the point count",
       {{TAnswer::Pick, "old"}, {TAnswer::Name, "b1"}, {TAnswer::Cancel, ""}},
       false,
       true,
       true},
      {"new data, cancel the point count", {{TAnswer::Name, "fresh"}, {TAnswer::Name, "b2"}, {TAnswer::Cancel, ""}},
       false, true, true},
      // Cancelling the byte count only drops the byte count.
      {"cancel the byte count", {{TAnswer::Name, "fresh"}, {TAnswer::Cancel, ""}, {TAnswer::Name, "n"}}, true, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Host.View.Answers = c.Answers;
    const std::size_t before = B->ScriptsInOrder().size();
    EXPECT_EQ(InsertDeviceScript(*Meter, 1, Files.Experiment()), c.Inserted);
    // A completed insertion adds exactly two scripts, the Send and the Read; a cancelled one adds
    // none.
    EXPECT_EQ(B->ScriptsInOrder().size(), before + (c.Inserted ? 2 : 0));
    EXPECT_EQ(Array("old") != nullptr, c.ExistingKept);
    EXPECT_EQ(Array("fresh") == nullptr, c.NewGone);
    // b1 and b2 were named during insertions that were later cancelled, so neither may remain.
    EXPECT_EQ(Single("b1"), nullptr);
    EXPECT_EQ(Single("b2"), nullptr);
    EXPECT_EQ(other->GetResultData(), old); // the other command still reads into it
  }
  // The last script is the Read from the final case; its byte count was cancelled, so it has no
  // second result.
  auto* read = static_cast<TReadScript*>(B->ScriptsInOrder().back());
  EXPECT_EQ(read->GetSecondResultData(), nullptr);
  EXPECT_EQ(read->GetText(), "Meter: Read ASCII(fresh,n)");
}

} // namespace
} // namespace vork
