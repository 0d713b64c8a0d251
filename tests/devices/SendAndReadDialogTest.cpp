// The Send and Read dialog without widgets: it does not open without devices, OK checks the
// Send page and then the Read page (showing the page of the failed check), nothing is made
// until both pass, and then a Send and a Read for the one chosen device land in the block in
// that order.

#include "DeviceTestKit.h"

#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "dialogs/SendAndReadPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/ReadScript.h"
#include "scripts/Script.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

class TActingView : public TSendAndReadView {
public:
  explicit TActingView(std::function<void(TSendAndReadPresenter&)> act) : FAct(std::move(act)) {}
  void ShowModal(TSendAndReadPresenter& presenter) override {
    FAct(presenter);
    if (presenter.ModalResult() == mrNone) presenter.CancelClicked();
  }
  void ShowPage(int page) override { Pages.push_back(page); }
  std::vector<int> Pages;

private:
  std::function<void(TSendAndReadPresenter&)> FAct;
};

class SendAndReadDialogTest : public ::testing::Test {
protected:
  SendAndReadDialogTest() {
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    x.SelectBlock(B->AExpNode);
  }
  TDevice* Add(const char* name, int port, int term1) {
    TDevice* d = Host.Devices.NewDevice();
    d->CoreDevice().DeviceName = name;
    d->CoreDevice().SendTerm1 = term1;
    d->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", port));
    return d;
  }
  TExperiment& X() { return Files.Experiment(); }

  test::TDeviceHost Host;
  TExperimentFiles Files{Host};
  TBlock* B = nullptr;
};

TEST_F(SendAndReadDialogTest, NoDevicesNoDialog) {
  TSendAndReadPresenter p(Host);
  TActingView view([](TSendAndReadPresenter&) { ADD_FAILURE() << "dialog shown"; });
  EXPECT_EQ(p.ExecuteAdd(X(), &view, nullptr, nullptr), mrNone);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"There are no devices to read from."});
}

TEST_F(SendAndReadDialogTest, OkChecksBothPagesThenMakesSendAndRead) {
  Add("First", 5025, 10);
  TDevice* second = Add("Second", 5026, 13);
  X().DataSingleList->CreateNamed(B, eatFLOAT, 1, "V");
  TSendAndReadPresenter p(Host);
  TActingView view([&](TSendAndReadPresenter& d) {
    EXPECT_EQ(d.Caption(), "Send and Read");
    EXPECT_EQ(d.Page, TSendAndReadPresenter::kPageSend);
    EXPECT_EQ(d.Send.DeviceBox.ItemIndex, 0);
    EXPECT_EQ(d.Read.DeviceBox.ItemIndex, 0);
    EXPECT_EQ(d.Send.VariableBox.Text, "No Variable");
    EXPECT_EQ(d.Send.Term1Text(), "10");
    d.SelectDevice(1); // the device is chosen once for both pages
    EXPECT_EQ(d.Send.Term1Text(), "13");
    EXPECT_EQ(d.Read.DeviceBox.ItemIndex, 1);

    d.Send.CommandText = "  ";
    d.Read.VariableBox.Select(-1);
    d.OkClicked(); // nothing to send
    d.Send.CommandText = " MEAS? ";
    d.OkClicked(); // nothing to read into
    d.Read.SelectVariable(d.Read.VariableBox.IndexOfText("V"));
    d.Read.BytesPerPoint = "0";
    d.OkClicked(); // the Read page's own check
    EXPECT_TRUE(B->ScriptsInOrder().empty()) << "made before both pages passed";
    d.Read.BytesPerPoint = "20";
    d.OkClicked();
  });
  EXPECT_EQ(p.ExecuteAdd(X(), &view, nullptr, nullptr), mrOk);
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{kMsgSendAndReadNothing, kMsgReadNoVariable, kMsgReadBytesInvalid}));
  EXPECT_EQ(view.Pages, (std::vector<int>{TSendAndReadPresenter::kPageSend, TSendAndReadPresenter::kPageRead,
                                          TSendAndReadPresenter::kPageRead}));
  const std::vector<TScript*> made = B->ScriptsInOrder();
  ASSERT_EQ(made.size(), 2u);
  auto* send = dynamic_cast<TSendScript*>(made[0]);
  auto* read = dynamic_cast<TReadScript*>(made[1]);
  ASSERT_NE(send, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(send->Device, second);
  EXPECT_EQ(read->Device, second);
  EXPECT_EQ(send->SendText, "MEAS?");
  EXPECT_TRUE(send->SendEndChars);
  EXPECT_EQ(read->GetResultData()->Name, "V");
}

} // namespace
} // namespace vork
