// The device dialog's presenter: defaults by bus, the checks in order with their messages,
// add and edit, and the overwrite of a device at a taken address only once every check passed.

#include "DeviceTestKit.h"
#include "communication/Gpib.h"
#include "communication/Rs232.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "diagram/DrawParts.h"
#include "dialogs/DeviceFormPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

using test::TDeviceHost;
using test::TProbeDeviceScript;

THolderDevice* Holder(TDeviceHost& host, TCommunicationType type, int board, int address) {
  THolderCommunication* root = host.Devices.Tree().FindRoot(type, board);
  for (auto& c : root->Children)
    if (c->Number == address) return c.get();
  return nullptr;
}

class DeviceFormTest : public ::testing::Test {
protected:
  TDeviceHost Host;
  TExperimentFiles Files{Host};
  TDeviceFormPresenter Form{Host.Devices};

  TDevice* AddWithCommands(const std::string& name, THolderDevice* holder, int commands) {
    Form.ShowAdd();
    Form.DeviceName = name;
    Form.ChooseHolder(holder);
    EXPECT_TRUE(Form.AddClicked());
    TDevice* d = Host.Devices.Devices().back().get();
    TExperiment& x = Files.Experiment();
    TBlock* block = x.HasBlocks() ? x.Blocks()[0] : x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
    for (int i = 0; i < commands; ++i)
      CreateOnNode<TProbeDeviceScript>(x.ExperimentView().AddChild(block->AExpNode, "none"), block)->SetDevice(d);
    return d;
  }
};

TEST_F(DeviceFormTest, DefaultsByBusAndTheCaptions) {
  Form.ShowAdd();
  EXPECT_EQ(Form.AddressText(), "No device address");
  EXPECT_EQ(Form.TimeOutLabel(), "Timeout 1 seconds");
  EXPECT_EQ(Form.PendingTimeout(), 1000000);
  Form.ChooseHolder(Holder(Host, MBX_GPIB, 0, 4));
  EXPECT_EQ(std::vector<int>({Form.SendTerm1, Form.SendTerm2, Form.ReadTerm1, Form.ReadTerm2}), std::vector<int>({10, 0, 10, 0}));
  EXPECT_TRUE(Form.EOI);
  Form.ChooseHolder(Holder(Host, RS232, -1, 1));
  EXPECT_EQ(std::vector<int>({Form.SendTerm1, Form.SendTerm2, Form.ReadTerm1, Form.ReadTerm2}), std::vector<int>({13, 0, 13, 0}));
  EXPECT_EQ(Form.AddressText(), "COM 2");
  Form.TimeOutUnit = TDeviceFormPresenter::tuMilliseconds;
  Form.TimeOutPosition = 250;
  EXPECT_EQ(Form.TimeOutLabel(), "Timeout 250 milliseconds");
  EXPECT_EQ(Form.PendingTimeout(), 250000);
  Form.TimeOutEnabled = false;
  EXPECT_EQ(Form.TimeOutLabel(), "Timeout disabled");
  EXPECT_EQ(Form.PendingTimeout(), 0);
  Form.ChooseHolder(Holder(Host, NAT_GPIB, 0, 2));
  Form.NiTimeoutCode = 13;
  EXPECT_EQ(Form.PendingTimeout(), 10000000);

  const auto dec = Form.TerminatorCaptions();
  ASSERT_EQ(dec.size(), 256u);
  EXPECT_EQ(dec[0], "None");
  EXPECT_EQ(dec[10], "10  (\\n)");
  EXPECT_EQ(dec[255], "255");
  Form.ViewHex = true;
  const auto hex = Form.TerminatorCaptions();
  EXPECT_EQ(hex[9], "Ox09");
  EXPECT_EQ(hex[13], "Ox0D  (\\r)");
  Form.SetReadTerm1(10);
  Form.ReadTerm2 = 13;
  Form.SetReadTerm1(0); // the second read terminator falls back to None
  EXPECT_EQ(Form.ReadTerm2, 0);
}

TEST_F(DeviceFormTest, ChecksInOrderWithTheirMessages) {
  struct TCase {
    const char* Name;
    bool WithHolder;
    const char* Baud;
    const char* Message;
  };
  const TCase cases[] = {
      {"", true, "9600", "You must give the device a name or press cancel"},
      {"Meter", false, "9600", "You must pick a communication or press cancel"},
      {"Meter", true, "9", "The baud rate must be an integer value between 10 and 115200."},
      {"Meter", true, "115201", "The baud rate must be an integer value between 10 and 115200."},
      {"Meter", true, "96oo", "The baud rate must be an integer value between 10 and 115200."},
      {"Meter", true, "", "The baud rate must be an integer value between 10 and 115200."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "/" + c.Baud);
    Host.User.Clear();
    Form.ShowAdd();
    Form.DeviceName = c.Name;
    if (c.WithHolder) Form.ChooseHolder(Holder(Host, RS232, -1, 0));
    Form.BaudRate = c.Baud;
    EXPECT_FALSE(Form.AddClicked());
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{c.Message});
    EXPECT_TRUE(Host.Devices.IsEmpty());
  }
  // The ends of the range are accepted.
  for (const char* baud : {"10", "115200"}) {
    Form.ShowAdd();
    Form.DeviceName = baud;
    Form.ChooseHolder(Holder(Host, RS232, -1, baud[0] == '1' && baud[1] == '0' && !baud[2] ? 0 : 1));
    Form.BaudRate = baud;
    EXPECT_TRUE(Form.AddClicked()) << baud;
  }
  EXPECT_EQ(Host.Devices.Devices().size(), 2u);
  // OK with neither name nor address closes without a device or a message.
  Host.User.Clear();
  Form.ShowAdd();
  EXPECT_TRUE(Form.OkClicked());
  EXPECT_TRUE(Host.User.Texts().empty());
  EXPECT_EQ(Host.Devices.Devices().size(), 2u);
}

TEST_F(DeviceFormTest, AddThenEditApplyEveryField) {
  Form.ShowAdd();
  Form.DeviceName = "Line";
  Form.ChooseHolder(Holder(Host, RS232, -1, 2));
  Form.BaudRate = "4800";
  Form.StopBits = 2;
  Form.Parity = 2;
  Form.InHand = 4;
  Form.OutHand = 2;
  Form.TimeOutUnit = TDeviceFormPresenter::tuMilliseconds;
  Form.TimeOutPosition = 300;
  ASSERT_TRUE(Form.AddClicked());
  EXPECT_TRUE(Host.Modified);
  // The dialog is ready for the next device.
  EXPECT_EQ(Form.DeviceName, "");
  EXPECT_EQ(Form.Holder, nullptr);
  TDevice* d = Host.Devices.Devices()[0].get();
  EXPECT_EQ(d->GetDisplayName(), "COM3: Line");
  auto& line = static_cast<TRS232&>(*d->Communication());
  EXPECT_EQ(line.RS232Param, (TRS232Param{4800, 2, 2, 4, 2}));
  EXPECT_EQ(line.ATimeOut, 300);
  EXPECT_EQ(d->CoreDevice().SendTerm1, 13);

  Form.ShowEdit(*d);
  EXPECT_EQ(d->Pholderdevice->Text(), "Current location of Line");
  EXPECT_EQ(Form.BaudRate, "4800");
  EXPECT_EQ(Form.TimeOutLabel(), "Timeout 300 milliseconds");
  EXPECT_FALSE(Form.CanChangeGpibSettings());
  // Moving it to a GPIB address keeps the time-out; EOI off.
  Form.ChooseHolder(Holder(Host, MBX_GPIB, 0, 9));
  Form.EOI = false;
  Form.DeviceName = "Source";
  ASSERT_TRUE(Form.OkClicked());
  EXPECT_EQ(d->GetDisplayName(), "MBX GPIB-Device Address: 9: Source");
  EXPECT_EQ(static_cast<TGPIB&>(*d->Communication()).AEOI, 0);
  EXPECT_EQ(Holder(Host, RS232, -1, 2)->Text(), "COM 3");
  EXPECT_EQ(Holder(Host, MBX_GPIB, 0, 9)->Text(), "IN USE BY: Source");

  // A TCP socket: host and port from the dialog; a bad port is refused.
  Form.ShowAdd();
  Form.DeviceName = "DMM";
  Form.ChooseHolder(Host.Devices.Tree().FindRoot(TCP_SOCKET, -1)->Children.back().get());
  Form.Host = "127.0.0.1";
  Form.Port = "70000";
  EXPECT_FALSE(Form.AddClicked());
  Form.Port = "5025";
  ASSERT_TRUE(Form.AddClicked());
  EXPECT_EQ(Host.Devices.Devices().back()->GetDisplayName(), "TCP 127.0.0.1:5025: DMM");

  // Running: nothing changes.
  Host.ExperimentRunning = true;
  Form.ShowEdit(*d);
  EXPECT_FALSE(Form.CanChange());
  Form.DeviceName = "Renamed";
  EXPECT_FALSE(Form.OkClicked());
  EXPECT_EQ(d->CoreDevice().DeviceName, "Source");
  Host.ExperimentRunning = false;
  Form.CancelClicked();
}

// Answering Yes to "already in use" used to destroy the other device at once, before the
// baud rate was checked: a refused baud rate, then Cancel, left that device's commands
// without a device. Now nothing changes until OK passes every check.
TEST_F(DeviceFormTest, OverwritingATakenAddressWaitsForEveryCheck) {
  TDevice* meter = AddWithCommands("Meter", Holder(Host, RS232, -1, 0), 2);
  ASSERT_EQ(meter->Scripts().size(), 2u);

  Form.ShowAdd();
  Form.DeviceName = "New meter";
  Form.ChooseHolder(Holder(Host, RS232, -1, 0));
  EXPECT_EQ(Form.SendTerm1, 13); // the occupying device's own values
  Form.BaudRate = "5";
  Host.User.Clear();
  Host.User.Answer(TAnswer::Yes); // overwrite
  EXPECT_FALSE(Form.AddClicked());
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{
                                   "Communication is already in use by another device.\rSelecting this communication "
                                   "will overwrite this device.\rPressing Yes will overwrite.",
                                   "The baud rate must be an integer value between 10 and 115200."}));
  EXPECT_EQ(Host.User.Shown()[0].Title, "VORK Warning");
  Form.CancelClicked();
  ASSERT_EQ(Host.Devices.Devices().size(), 1u);
  EXPECT_EQ(Host.Devices.Devices()[0].get(), meter);
  EXPECT_EQ(meter->Scripts().size(), 2u);
  EXPECT_EQ(meter->Pholderdevice, Holder(Host, RS232, -1, 0));

  // No to the overwrite: nothing either.
  Form.ShowAdd();
  Form.DeviceName = "New meter";
  Form.ChooseHolder(Holder(Host, RS232, -1, 0));
  Host.User.Answer(TAnswer::No);
  EXPECT_FALSE(Form.AddClicked());
  EXPECT_EQ(Host.Devices.Devices().size(), 1u);

  // Yes, a good baud rate, and Yes to moving the commands: the new device takes the address
  // and the commands.
  Form.BaudRate = "9600";
  Host.User.Clear();
  Host.User.Answer(TAnswer::Yes);
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Form.AddClicked());
  EXPECT_EQ(Host.User.Texts()[1], "Meter has scripts that are using it.  Do you want these scripts transfered to the "
                                  "replacing device.\rPress Yes to transfer the scripts.");
  ASSERT_EQ(Host.Devices.Devices().size(), 1u);
  TDevice* replacing = Host.Devices.Devices()[0].get();
  EXPECT_EQ(replacing->CoreDevice().DeviceName, "New meter");
  EXPECT_EQ(replacing->Scripts().size(), 2u);
  EXPECT_EQ(Holder(Host, RS232, -1, 0)->ADevice, replacing);
}

// Editing a device onto another device's address, declining to move the commands: the other
// device goes with its commands; the edited one keeps its own.
TEST_F(DeviceFormTest, EditOntoATakenAddressReplacesOnOk) {
  TDevice* a = AddWithCommands("A", Holder(Host, MBX_GPIB, 0, 1), 1);
  TDevice* b = AddWithCommands("B", Holder(Host, MBX_GPIB, 0, 2), 3);
  const int lines = Files.Experiment().Blocks()[0]->AExpNode->Count();
  Form.ShowEdit(*a);
  Form.ChooseHolder(Holder(Host, MBX_GPIB, 0, 2));
  Host.User.Answer(TAnswer::Yes); // overwrite
  Host.User.Answer(TAnswer::No);  // do not move B's commands
  ASSERT_TRUE(Form.OkClicked());
  ASSERT_EQ(Host.Devices.Devices().size(), 1u);
  EXPECT_EQ(Host.Devices.Devices()[0].get(), a);
  EXPECT_EQ(a->Scripts().size(), 1u);
  EXPECT_EQ(Files.Experiment().Blocks()[0]->AExpNode->Count(), lines - 3);
  EXPECT_EQ(Holder(Host, MBX_GPIB, 0, 1)->ADevice, nullptr);
  EXPECT_EQ(Holder(Host, MBX_GPIB, 0, 2)->Text(), "IN USE BY: A");
  (void)b;
}

} // namespace
} // namespace vork
