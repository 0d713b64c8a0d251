// The Read dialog as the user reaches and fills it: from the command tool bar, the read
// properties follow the chosen variable and read type, OK refuses a missing or too large
// number of points and keeps the dialog open, and the command made reads as chosen.

#include "DrawBlockEditor.h"
#include "DevicePanel.h"
#include "GuiFixture.h"
#include "ReadScriptForm.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "response/ReadData.h"
#include "scripts/ReadScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vork::test {
namespace {

class ReadForm : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Form->BlockEditor()->AddBlockClick();
    Block = Form->Experiment()->Blocks().front();
    Form->Experiment()->SelectBlock(Block->AExpNode);
    Form->Experiment()->DataSingleList->CreateNamed(Block, eatFLOAT, 1, "level");
    Form->Experiment()->DataArrayList->CreateNamed(Block, eatINTEGER, 8, "wave");
    TDeviceList& devices = Form->Devices()->List();
    TDevice* d = devices.NewDevice();
    d->CoreDevice().DeviceName = "Scope";
    d->MoveToHolder(devices.Tree().SocketHolder("127.0.0.1", 5025));
    User.Clear();
  }
  TBlock* Block = nullptr;
};

TEST_F(ReadForm, PanelFollowsTheChoicesAndOkChecksThePoints) {
  std::vector<bool> stayedOpen;
  WhenModal<gui::TReadScriptForm>(Form.get(), [&](gui::TReadScriptForm* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Read");
    auto* variables = dialog->findChild<QComboBox*>("VariableBox");
    auto* points = dialog->findChild<QComboBox*>("PointsBox");
    auto* clean = dialog->findChild<QCheckBox*>("CleanString");
    auto* order = dialog->findChild<QRadioButton*>("RightToLeft");
    // A float single variable first: no points, the D-to-E box for a text read.
    EXPECT_EQ(variables->currentText(), "level");
    EXPECT_FALSE(points->isVisible());
    EXPECT_TRUE(clean->isVisible());
    EXPECT_FALSE(order->isVisible());
    // The array: its size as the number of points, a delimiter; no D-to-E for integers.
    variables->setFocus();
    QTest::keyClick(variables, Qt::Key_Down);
    EXPECT_EQ(variables->currentText(), "wave[...]");
    EXPECT_TRUE(points->isVisible());
    EXPECT_EQ(points->currentText(), "8");
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("Delimiter")->isVisible());
    EXPECT_FALSE(clean->isVisible());
    // Binary: the byte order shows, the delimiter goes, bytes per value at most 4.
    QTest::mouseClick(dialog->findChild<QRadioButton*>("BinaryButton"), Qt::LeftButton);
    EXPECT_TRUE(order->isVisible());
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("Delimiter")->isVisible());
    auto* bytes = dialog->findChild<QLineEdit*>("BytesPerPoint");
    EXPECT_EQ(bytes->text(), "4");
    bytes->selectAll();
    QTest::keyClicks(bytes, "2");
    // On the button's circle: a radio button stretched across the group takes clicks only
    // on its circle and its text.
    QTest::mouseClick(order, Qt::LeftButton, {}, QPoint(8, order->height() / 2));
    EXPECT_TRUE(order->isChecked());
    // No points, then more than the array holds: refused, the dialog stays.
    auto* ok = dialog->findChild<QPushButton*>("OK");
    points->lineEdit()->selectAll();
    QTest::keyClick(points->lineEdit(), Qt::Key_Delete);
    QTest::mouseClick(ok, Qt::LeftButton);
    stayedOpen.push_back(dialog->isVisible());
    QTest::keyClicks(points->lineEdit(), "9");
    QTest::mouseClick(ok, Qt::LeftButton);
    stayedOpen.push_back(dialog->isVisible());
    points->lineEdit()->selectAll();
    QTest::keyClicks(points->lineEdit(), "6");
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdRead"));
  EXPECT_EQ(stayedOpen, (std::vector<bool>{true, true}));
  EXPECT_EQ(User.Texts(),
            (std::vector<std::string>{
                "Invalid number of points:  The number of points must be defined when reading in an array.",
                "The number of points to read cannot be greater than wave array size of 8."}));
  ASSERT_EQ(Block->ScriptsInOrder().size(), 1u);
  auto* read = dynamic_cast<TReadScript*>(Block->ScriptsInOrder()[0]);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetText(), "Scope: Read Binary(wave,6)");
  EXPECT_EQ(read->Preaddata->ABytesPerPoint, 2);
  EXPECT_EQ(read->Preaddata->ALeftToRight, 0);
  EXPECT_EQ(Form->StatusField(2), "Modified");
}

TEST_F(ReadForm, WithoutDevicesNothingOpens) {
  Form->Devices()->List().ClearAll(false);
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdRead"));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"There are no devices to read from."});
  EXPECT_TRUE(Block->ScriptsInOrder().empty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace vork::test
