// The device command dialogs as the user reaches them from the command tool bar: Clear Device
// Buffer with two devices asks which one and refuses OK without a choice; Send GPIB without a
// GPIB device says so and opens nothing.

#include "DeviceCommandForm.h"
#include "DevicePanel.h"
#include "DrawBlockEditor.h"
#include "GuiFixture.h"
#include "NumberFormatForm.h"
#include "ReadScriptForm.h"
#include "SendAndReadForm.h"
#include "SendScriptForm.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"
#include "variables/DataList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace vork::test {
namespace {

class SendTypeForm : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Form->BlockEditor()->AddBlockClick();
    Block = Form->Experiment()->Blocks().front();
    // Selecting the block is what lets the tool bar commands land in it; every test reads them
    // back through Block->ScriptsInOrder().
    Form->Experiment()->SelectBlock(Block->AExpNode);
    TDeviceList& devices = Form->Devices()->List();
    for (int port : {5025, 5026}) {
      TDevice* d = devices.NewDevice();
      d->CoreDevice().DeviceName = "Meter" + std::to_string(port);
      d->MoveToHolder(devices.Tree().SocketHolder("127.0.0.1", port));
      Names.push_back(d->GetDisplayName());
    }
    // Drops any messages from setting up, so User.Texts() in a test holds only what its own
    // dialogs said.
    User.Clear();
  }
  TBlock* Block = nullptr;
  std::vector<std::string> Names;
};

TEST_F(SendTypeForm, ClearDeviceBufferAsksForTheDeviceFromItsToolButton) {
  bool refusedStaysOpen = false;
  // The handler is registered first and runs when the dialog opens from the tool button click
  // further down. Whatever it records is checked once that click has returned.
  WhenModal<gui::TDeviceCommandForm>(Form.get(), [&](gui::TDeviceCommandForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "ClearDevice Buffer");
    auto* devices = dialog->findChild<QComboBox*>("DeviceComboBox");
    ASSERT_EQ(devices->count(), 2);
    // With no device chosen (-1), the OK click below must be refused.
    EXPECT_EQ(devices->currentIndex(), -1);
    EXPECT_FALSE(dialog->findChild<QComboBox*>("VariableComboBox")->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
    // The refusal shows as the dialog still being visible here and as the one message checked
    // after the click.
    refusedStaysOpen = dialog->isVisible();
    // The second device, chosen with the keyboard as a person would.
    devices->setFocus();
    // Starting from index -1, the first Down selects index 0 and the second selects index 1, which
    // is Names[1].
    QTest::keyClick(devices, Qt::Key_Down);
    QTest::keyClick(devices, Qt::Key_Down);
    EXPECT_EQ(devices->currentText().toStdString(), Names[1]);
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdClearDeviceBuffer"));
  EXPECT_TRUE(refusedStaysOpen);
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"You must choose a device."});
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  // The new command names the chosen device by its display name.
  EXPECT_EQ(Block->ScriptsInOrder()[0]->GetText(), "Clear Read Buffer: " + Names[1]);
  // Status field 2 shows that adding the command marked the experiment modified.
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

TEST_F(SendTypeForm, SendGpibWithoutAGpibDeviceOpensNothing) {
  // Both devices are socket devices, so the command only reports that there is no GPIB device. The
  // null active modal widget confirms that no dialog was left open.
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdSendGPIB"));
  EXPECT_EQ(User.Texts(),
            std::vector<std::string>{"GPIB commands can only be sent to GPIB Devices. There are no GPIB devices."});
  EXPECT_TRUE(Block->ScriptsInOrder().empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Send's "Change" opens the program's Number Format dialog, with its check of the places.
TEST_F(SendTypeForm, ChangeFormatUsesTheNumberFormatDialog) {
  // A float variable named Volts gives the Send dialog's variable list an entry to choose.
  static_cast<TDataList*>(Form->Experiment()->DataSingleList)->CreateNamed(Block, eatFLOAT, 1, "Volts");
  bool refusedStaysOpen = false;
  std::string label;
  WhenModal<gui::TSendScriptForm>(Form.get(), [&](gui::TSendScriptForm* dialog) {
    auto* variables = dialog->findChild<QComboBox*>("VariableComboBox");
    // findText returns -1 when no entry contains Volts, and the ASSERT stops the handler there.
    const int volts = variables->findText("Volts", Qt::MatchContains);
    ASSERT_GE(volts, 0);
    variables->setCurrentIndex(volts);
    // Nested under the Send dialog, this handler answers the Number Format dialog that
    // ChangeFormatButton opens.
    WhenModal<gui::TNumberFormatForm>(dialog, [&](gui::TNumberFormatForm* format) {
      QTest::mouseClick(format->findChild<QRadioButton*>("FixedButton"), Qt::LeftButton, {}, QPoint(8, 8));
      auto* places = format->findChild<QLineEdit*>("DecimalsEdit");
      places->clear();
      // Zero places is refused with kMsgDecimalsPositive and the dialog stays open. The second try
      // with 3 is accepted.
      QTest::keyClicks(places, "0");
      QTest::mouseClick(format->findChild<QPushButton*>("OK"), Qt::LeftButton);
      refusedStaysOpen = format->isVisible();
      places->clear();
      QTest::keyClicks(places, "3");
      QTest::mouseClick(format->findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>("ChangeFormatButton"), Qt::LeftButton);
    // Read after the format dialog has closed, so the label already shows Fixed with 3 places.
    label = dialog->findChild<QLabel*>("FormatLabel")->text().toStdString();
    QTest::keyClicks(dialog->findChild<QLineEdit*>("CommandEdit"), "VOLT");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdSend"));
  EXPECT_TRUE(refusedStaysOpen);
  EXPECT_EQ(User.Texts(), std::vector<std::string>{kMsgDecimalsPositive});
  EXPECT_EQ(label, "Format: Fixed 3 places after the decimal");
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
}

// Send and Read from its tool button: OK with nothing to send stays on the Send page; a
// command typed there and OK make a Send and a Read for the device chosen on the Read page.
TEST_F(SendTypeForm, SendAndReadMakesBothCommandsForOneDevice) {
  static_cast<TDataList*>(Form->Experiment()->DataSingleList)->CreateNamed(Block, eatFLOAT, 1, "Volts");
  WhenModal<gui::TSendAndReadForm>(Form.get(), [&](gui::TSendAndReadForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Send and Read");
    auto* pages = dialog->findChild<QTabWidget*>("Pages");
    EXPECT_EQ(pages->currentIndex(), 0);
    auto* ok = dialog->findChildren<QPushButton*>("OK").back(); // the dialog's own, not a page's
    // With no command typed and no variable chosen, OK is refused. The dialog stays on the Send
    // page (index 0) and gives the message checked after the click.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 0);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("CommandEdit"), "MEAS:VOLT?");
    pages->setCurrentIndex(1);
    auto* devices = dialog->SendPage()->findChild<QComboBox*>("DeviceComboBox");
    auto* readDevices = dialog->ReadPage()->findChild<QComboBox*>("DeviceBox");
    readDevices->setFocus();
    // One Down on the Read page's device box must move the Send page's box too, to index 1.
    QTest::keyClick(readDevices, Qt::Key_Down);
    EXPECT_EQ(devices->currentIndex(), 1); // one device for both pages
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdSendAndRead"));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"You must define either a command string or select a variable to send."});
  const std::vector<TScript*> made = Block->ScriptsInOrder();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->GetText(), Names[1] + ": Send(MEAS:VOLT?) T");
  // The Read uses the same device as the Send: Meter5026, which is Names[1].
  EXPECT_EQ(made[1]->GetText(), "Meter5026: Read ASCII(Volts)");
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

} // namespace
} // namespace vork::test
