// The dialogs of Send GPIB, Send RS232, Serial Poll, Clear Device Buffer and Send Binary
// without widgets: which devices each offers, the messages when it cannot open, the checks
// of OK in order, and what OK stores into the command.

#include "DeviceTestKit.h"

#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "dialogs/DeviceCommandPresenters.h"
#include "dialogs/SendBinaryPresenter.h"
#include "dialogs/SendPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

// Test double for a modal view: it runs the test's action on the presenter in place of a user, so
// each test drives the dialog through the same calls its buttons would make.
template <class Presenter, class View>
class TActingView : public View {
public:
  explicit TActingView(std::function<void(Presenter&)> act) : FAct(std::move(act)) {}
  void ShowModal(Presenter& presenter) override {
    ++Shown;
    FAct(presenter);
    if (presenter.ModalResult() == mrNone) presenter.CancelClicked();
  }
  int Shown = 0;

private:
  std::function<void(Presenter&)> FAct;
};
using TDeviceView = TActingView<TDeviceCommandPresenter, TDeviceCommandView>;
using TBinaryView = TActingView<TSendBinaryPresenter, TSendBinaryView>;
using TSendDialogView = TActingView<TSendPresenter, TSendView>;

class SendTypeDialogTest : public ::testing::Test {
protected:
  // Puts a "Main" block on the diagram and selects it, so the dialogs' variable lists come from B.
  // Serial Poll, for example, offers only B's integer single N.
  SendTypeDialogTest() {
    TExperiment& x = Files.Experiment();
    B = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    x.SelectBlock(B->AExpNode);
  }
  TDevice* Add(const char* name, TCommunicationType type, int board, int address) {
    TDevice* d = Host.Devices.NewDevice();
    d->CoreDevice().DeviceName = name;
    if (type == TCP_SOCKET) {
      d->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", address));
    } else {
      for (auto& c : Host.Devices.Tree().FindRoot(type, board)->Children)
        if (c->Number == address) d->MoveToHolder(c.get());
    }
    return d;
  }
  TExperiment& X() { return Files.Experiment(); }

  test::TDeviceHost Host;
  TExperimentFiles Files{Host};
  TBlock* B = nullptr;
};

// Each dialog refuses to open without a device it can use.
TEST_F(SendTypeDialogTest, DialogsWithoutAFittingDeviceDoNotOpen) {
  // One dialog and its expected refusals. A null NoFitting means the dialog takes any kind of
  // device, as Clear Device Buffer does, so the socket-only pass skips it.
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TDeviceCommandPresenter>(TExperimentHost&)> Make;
    const char* NoDevices;
    const char* NoFitting; // with only a socket device
  };
  const Case cases[] = {
      {"Send GPIB", [](TExperimentHost& h) { return std::make_unique<TSendGpibPresenter>(h); }, kMsgNoDevicesToSendTo,
       kMsgNoGpibDevicesForGpib},
      {"Send RS232", [](TExperimentHost& h) { return std::make_unique<TSendRs232Presenter>(h); },
       kMsgNoDevicesToSendTo, kMsgNoRs232Devices},
      {"Serial Poll", [](TExperimentHost& h) { return std::make_unique<TSerialPollPresenter>(h); },
       kMsgNoDevicesToSendTo, kMsgNoGpibDevicesForPoll},
      {"Clear Device Buffer", [](TExperimentHost& h) { return std::make_unique<TClearDeviceBufferPresenter>(h); },
       kMsgNoDevicesToClear, nullptr},
  };
  // Fails the test if shown, since every case must be refused before ShowModal is reached.
  TDeviceView view([](TDeviceCommandPresenter&) { ADD_FAILURE() << "dialog shown"; });
  for (const Case& c : cases) {
    // Cleared per case so Texts holds only this dialog's single message.
    Host.User.Clear();
    EXPECT_EQ(c.Make(Host)->ExecuteAdd(X(), &view), mrNone) << c.Name;
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{c.NoDevices}) << c.Name;
  }
  TSendBinaryPresenter binary(Host);
  TBinaryView binaryView([](TSendBinaryPresenter&) { ADD_FAILURE() << "dialog shown"; });
  Host.User.Clear();
  EXPECT_EQ(binary.ExecuteAdd(X(), &binaryView), mrNone);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgNoDevicesForSend});

  // With only a socket present, each kind-specific dialog still refuses, now with its narrower
  // message rather than the one about having no devices at all.
  Add("Socket", TCP_SOCKET, 0, 5025);
  for (const Case& c : cases) {
    if (!c.NoFitting) continue;
    Host.User.Clear();
    EXPECT_EQ(c.Make(Host)->ExecuteAdd(X(), &view), mrNone) << c.Name;
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{c.NoFitting}) << c.Name;
  }
  EXPECT_TRUE(B->ScriptsInOrder().size() <= 1u); // Clear Device Buffer alone may be made
}

TEST_F(SendTypeDialogTest, OkChecksInOrderAndStores) {
  TDevice* gpib = Add("Meter", MBX_GPIB, 0, 5);
  TDevice* serial = Add("Port", RS232, 0, 0);
  Add("Socket", TCP_SOCKET, 0, 5025);
  auto* n = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "N"));
  X().DataSingleList->CreateNamed(B, eatFLOAT, 1, "F");

  {
    TSendGpibPresenter p(Host);
    TDeviceView view([&](TDeviceCommandPresenter& d) {
      // Only the GPIB device is offered.
      ASSERT_EQ(d.DeviceBox.Count(), 1);
      EXPECT_EQ(d.Caption(), "Send GPIB Commands");
      // Nothing is checked yet, so the first refusal is kMsgSelectGpibCommand. The flag check
      // comes before the device check.
      d.OkClicked();
      d.Checks[0].Checked = true;
      d.Checks[2].Checked = true;
      // Clearing the device choice makes the second OK fail on kMsgSelectDevice. Selecting index 0
      // then lets the third OK close with mrOk.
      d.DeviceBox.Select(-1);
      d.OkClicked();
      d.DeviceBox.Select(0);
      d.OkClicked();
    });
    Host.User.Clear();
    EXPECT_EQ(p.ExecuteAdd(X(), &view), mrOk);
    EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{kMsgSelectGpibCommand, kMsgSelectDevice}));
    // Checks[0] and Checks[2] come out as "REN DCL" in the stored text.
    EXPECT_EQ(p.Script()->GetText(), gpib->GetDisplayName() + ": Send GPIB Commands(REN DCL)");
    // Editing shows the stored flags.
    TSendGpibPresenter again(Host);
    TDeviceView look([](TDeviceCommandPresenter& d) {
      EXPECT_TRUE(d.Checks[0].Checked && d.Checks[2].Checked && !d.Checks[1].Checked);
      EXPECT_EQ(d.DeviceBox.ItemIndex, 0);
    });
    // The look action never clicks OK, so the edit ends with mrCancel and leaves the stored script
    // as it was.
    EXPECT_EQ(again.ExecuteEdit(*p.Script(), &look), mrCancel);
  }
  {
    TSendRs232Presenter p(Host);
    TDeviceView view([&](TDeviceCommandPresenter& d) {
      ASSERT_EQ(d.DeviceBox.Count(), 1);
      EXPECT_TRUE(d.Checks[0].Checked && d.Checks[1].Checked); // both for a new command
      EXPECT_EQ(d.Checks[0].Caption, "Clear Tranmission Buffer");
      // Unchecking both gives kMsgSelectOneOrCancel; with Checks[1] alone the stored text names
      // only "Clear Receive".
      d.Checks[0].Checked = d.Checks[1].Checked = false;
      d.OkClicked();
      d.Checks[1].Checked = true;
      d.OkClicked();
    });
    Host.User.Clear();
    EXPECT_EQ(p.ExecuteAdd(X(), &view), mrOk);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgSelectOneOrCancel});
    EXPECT_EQ(p.Script()->GetText(), serial->GetDisplayName() + ": Send RS232(Clear Receive)");
  }
  {
    TSerialPollPresenter p(Host);
    TDeviceView view([&](TDeviceCommandPresenter& d) {
      // The block's integer single variables only.
      ASSERT_EQ(d.VariableBox.Count(), 1);
      EXPECT_EQ(d.VariableBox.Items[0].Text, "N");
      // No variable is selected yet, so the OK is refused with kMsgAddOrSelectVariable. F is a
      // float and is not listed.
      d.OkClicked();
      d.VariableBox.Select(0);
      d.OkClicked();
    });
    Host.User.Clear();
    EXPECT_EQ(p.ExecuteAdd(X(), &view), mrOk);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgAddOrSelectVariable});
    EXPECT_EQ(p.Script()->GetText(), "N=Serial Poll: " + gpib->GetDisplayName());
    // The selected entry is bound as the result, so the poll writes into N itself.
    EXPECT_EQ(p.Script()->GetResultData(), n);
  }
  {
    // Three devices: the dialog asks which.
    TClearDeviceBufferPresenter p(Host);
    TDeviceView view([&](TDeviceCommandPresenter& d) {
      EXPECT_EQ(d.DeviceBox.Count(), 3);
      // With three devices none is preselected, so OK first asks for a choice. Index 1 is the
      // serial port, the second device added.
      d.OkClicked();
      d.DeviceBox.Select(1);
      d.OkClicked();
    });
    Host.User.Clear();
    EXPECT_EQ(p.ExecuteAdd(X(), &view), mrOk);
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgChooseDevice});
    EXPECT_EQ(p.Script()->GetText(), "Clear Read Buffer: " + serial->GetDisplayName());
    // From the device panel it is made on that device without a dialog.
    TClearDeviceBufferPresenter panel(Host);
    TDeviceView none([](TDeviceCommandPresenter&) { ADD_FAILURE() << "dialog shown"; });
    // Given a device, ExecuteAdd builds the command on it at once; the view that fails when shown
    // proves no dialog appears.
    EXPECT_EQ(panel.ExecuteAdd(X(), &none, gpib), mrOk);
    EXPECT_EQ(panel.Script()->GetText(), "Clear Read Buffer: " + gpib->GetDisplayName());
  }
  // Storing the commands marks the host as modified.
  EXPECT_TRUE(Host.Modified);
}

TEST_F(SendTypeDialogTest, ClearDeviceBufferWithOneDevice) {
  TDevice* only = Add("Only", TCP_SOCKET, 0, 5025);
  TClearDeviceBufferPresenter p(Host);
  TDeviceView none([](TDeviceCommandPresenter&) { ADD_FAILURE() << "dialog shown"; });
  // A single device leaves nothing to choose, so the command is made on it without a dialog.
  // Editing it is refused outright with mrNone and kMsgOnlyOneDeviceToClear.
  EXPECT_EQ(p.ExecuteAdd(X(), &none), mrOk);
  ASSERT_NE(p.Script(), nullptr);
  EXPECT_EQ(p.Script()->Device, only);
  TClearDeviceBufferPresenter edit(Host);
  EXPECT_EQ(edit.ExecuteEdit(*p.Script(), &none), mrNone);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgOnlyOneDeviceToClear});
}

TEST_F(SendTypeDialogTest, SendBinaryPoints) {
  TDevice* socket = Add("Socket", TCP_SOCKET, 0, 5025);
  auto* ints = static_cast<TDataArray*>(X().DataArrayList->CreateNamed(B, eatINTEGER, 3, "Ints"));
  X().DataArrayList->CreateNamed(B, eatFLOAT, 4, "Floats");
  X().DataArrayList->CreateNamed(B, eatSTRING, 2, "Texts");
  X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "Count");
  struct Step {
    const char* Array; // by its entry
    const char* Points;
    const char* Message; // null: stored
  };
  const Step steps[] = {
      {nullptr, "Entire Array", kMsgSelectArrayToSend},
      {"Texts[2]", "Entire Array", kMsgTextArrayNotBinary},
      {"Ints[3]", "", kMsgPointsEmpty},
      {"Ints[3]", "0", kMsgPointsNotValid},
      {"Ints[3]", "-1", kMsgPointsNotValid},
      {"Ints[3]", "2x", kMsgPointsNotValid},
      {"Ints[3]", "99999999999999999999", kMsgPointsNotValid},
      {"Ints[3]", "4", kMsgPointsExceedSize},
      {"Ints[3]", "3", nullptr},
  };
  TSendBinaryPresenter p(Host);
  TBinaryView view([&](TSendBinaryPresenter& d) {
    // Three arrays are listed (Ints, Floats and Texts); the integer single Count is not among
    // them.
    EXPECT_EQ(d.ArrayBox.Count(), 3);
    EXPECT_EQ(d.PointsBox.Items.front().Text, "Entire Array");
    for (const Step& s : steps) {
      // -1 clears the array choice, which gives the first refusal, kMsgSelectArrayToSend.
      d.SelectArray(s.Array ? d.ArrayBox.IndexOfText(s.Array) : -1);
      // A Points value that is a list item is selected; any other value, including "", is typed.
      // "4" exceeds Ints' 3 elements, while "3" passes and closes the dialog with mrOk. It is the
      // last step, so no OK follows the close.
      const int item = d.PointsBox.IndexOfText(s.Points);
      if (item >= 0)
        d.PointsBox.Select(item);
      else
        d.PointsBox.Type(s.Points);
      // FourByte false gives the "2 byte integer" shown in the stored text.
      d.FourByte = false;
      Host.User.Clear();
      d.OkClicked();
      if (s.Message) {
        // Cleared before each OK, so exactly this step's message is expected and the dialog must
        // stay open.
        EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{s.Message}) << s.Points;
        EXPECT_EQ(d.ModalResult(), mrNone);
      }
    }
  });
  EXPECT_EQ(p.ExecuteAdd(X(), &view), mrOk);
  EXPECT_EQ(p.Script()->GetText(), socket->GetDisplayName() + ": SendBinary(Ints[3], 2 byte integer)");
  EXPECT_EQ(p.Script()->SendArray->Array(), ints);
  // Editing with the count variable.
  TSendBinaryPresenter edit(Host);
  // The edit reloads the stored choices ("3", two-byte). Picking Count from the points list and
  // FourByte changes the same script in place, which is why p.Script() shows "Ints[Count], 4 byte
  // integer".
  TBinaryView chooseCount([](TSendBinaryPresenter& d) {
    EXPECT_FALSE(d.FourByte);
    EXPECT_EQ(d.PointsBox.Text, "3");
    EXPECT_TRUE(d.IntegerChoiceVisible());
    d.PointsBox.Select(d.PointsBox.IndexOfText("Count"));
    d.FourByte = true;
    d.OkClicked();
  });
  EXPECT_EQ(edit.ExecuteEdit(*p.Script(), &chooseCount), mrOk);
  EXPECT_EQ(p.Script()->GetText(), socket->GetDisplayName() + ": SendBinary(Ints[Count], 4 byte integer)");
}

// Send: "No Variable" by default, nothing to send refused, the text trimmed, an array element
// checked, the number format kept only for a float.
TEST_F(SendTypeDialogTest, SendStoresTextVariableAndElement) {
  TDevice* socket = Add("Socket", TCP_SOCKET, 0, 5025);
  socket->CoreDevice().SendTerm1 = 13;
  socket->CoreDevice().SendTerm2 = 10;
  X().DataSingleList->CreateNamed(B, eatFLOAT, 1, "F");
  X().DataArrayList->CreateNamed(B, eatINTEGER, 3, "A");
  TSendPresenter p(Host);
  TSendDialogView view([&](TSendPresenter& d) {
    EXPECT_EQ(d.VariableBox.Items.back().Text, "No Variable");
    EXPECT_EQ(d.VariableBox.ItemIndex, d.VariableBox.Count() - 1);
    // The device's terminator codes are shown as decimal text.
    EXPECT_EQ(d.Term1Text(), "13");
    EXPECT_EQ(d.Term2Text(), "10");
    EXPECT_FALSE(d.FormatVisible());
    // Only spaces: after trimming nothing is left, so the OK is refused with kMsgNothingToSend.
    d.CommandText = "   ";
    d.OkClicked();
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgNothingToSend});
    // An element beyond the array is refused by the index check.
    d.SelectVariable(d.VariableBox.IndexOfText("A[...]"));
    EXPECT_TRUE(d.ArrayComboBox.Visible);
    // Index 7 on the three-element A is refused and the dialog stays open. Texts is not cleared in
    // between, so it now holds two messages.
    d.ArrayComboBox.Type("7");
    d.OkClicked();
    EXPECT_EQ(d.ModalResult(), mrNone);
    EXPECT_EQ(Host.User.Texts().size(), 2u);
    d.ArrayComboBox.Type("2");
    // The text is trimmed to "AMPL", and A[2] follows it. With SendEndChars left at its default
    // the stored text ends in " T".
    d.CommandText = "  AMPL ";
    d.ForceSpace = true;
    d.OkClicked();
  });
  Host.User.Clear();
  EXPECT_EQ(p.ExecuteAdd(X(), &view), mrOk);
  EXPECT_EQ(p.Script()->GetText(), socket->GetDisplayName() + ": Send(AMPL A[2]) T");
  EXPECT_TRUE(p.Script()->ForceSpace);

  TSendPresenter edit(Host);
  TSendDialogView toFloat([&](TSendPresenter& d) {
    EXPECT_EQ(d.CommandText, "AMPL");
    EXPECT_EQ(d.ArrayComboBox.Text, "2");
    // Choosing the float F makes the number format visible. The fixed notation with 3 decimals is
    // then stored, and SendEndChars false turns the suffix into " NT".
    d.SelectVariable(d.VariableBox.IndexOfText("F"));
    EXPECT_TRUE(d.FormatVisible());
    d.Notation = ntFIXED;
    d.Decimals = 3;
    EXPECT_EQ(d.FormatLabel(), "Format: Fixed 3 places after the decimal");
    d.SendEndChars = false;
    d.OkClicked();
  });
  EXPECT_EQ(edit.ExecuteEdit(*p.Script(), &toFloat), mrOk);
  EXPECT_EQ(p.Script()->GetText(), socket->GetDisplayName() + ": Send(AMPL F) NT");
  EXPECT_EQ(p.Script()->ANotation, ntFIXED);
  EXPECT_EQ(p.Script()->ADecimals, 3);
}

} // namespace
} // namespace vork
