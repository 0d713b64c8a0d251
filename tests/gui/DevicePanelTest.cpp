// The device panel as a person uses it: the device tool bar's Add button opens the device
// dialog, the new device shows in the panel, the configuration is saved from the File menu,
// the Delete key removes a device (after the question), the tool bar opens the configuration
// again, and a dropped .dev file becomes a device.

#include "DevicePanel.h"
#include "GuiFixture.h"
#include "GpibSettingsForm.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceScript.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vork::test {
namespace {

class DevicePanelTest : public TGuiFixture {
protected:
  QTreeWidget* Panel() { return Form->findChild<QTreeWidget*>("DeviceView"); }
  QStringList PanelRows() {
    QStringList rows;
    for (int i = 0; i < Panel()->topLevelItemCount(); ++i)
      rows << Panel()->topLevelItem(i)->text(0) + " | " + Panel()->topLevelItem(i)->text(1);
    return rows;
  }
  // Fills the device dialog for a socket instrument and presses OK.
  void AddSocketDevice(const QString& name, const QString& port) {
    WhenModal<QDialog>(Form.get(), [&](QDialog* dialog) {
      ASSERT_EQ(dialog->windowTitle(), "Add or Edit a Device");
      auto* tree = dialog->findChild<QTreeWidget*>("CommunicationTree");
      QList<QTreeWidgetItem*> found = tree->findItems("New TCP socket", Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      tree->scrollToItem(found[0]);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
      QTest::keyClicks(dialog->findChild<QLineEdit*>("DeviceName"), name);
      auto* host = dialog->findChild<QLineEdit*>("SocketHost");
      host->clear();
      QTest::keyClicks(host, "127.0.0.1");
      auto* p = dialog->findChild<QLineEdit*>("SocketPort");
      p->clear();
      QTest::keyClicks(p, port);
      QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(ClickToolButton(Form.get(), "DevAdd"));
  }
};

TEST_F(DevicePanelTest, AddSaveDeleteAndOpenAgain) {
  AddSocketDevice("Meter", "5025");
  EXPECT_EQ(PanelRows(), QStringList{"Meter | TCP 127.0.0.1:5025"});
  EXPECT_FALSE(Panel()->topLevelItem(0)->icon(0).isNull());

  // A second device on the same socket: the dialog asks before overwriting; after No the
  // dialog stays, and Cancel leaves the first device alone.
  User.Answer(TAnswer::No);
  WhenModal<QDialog>(Form.get(), [&](QDialog* dialog) {
    auto* tree = dialog->findChild<QTreeWidget*>("CommunicationTree");
    QList<QTreeWidgetItem*> used = tree->findItems("IN USE BY: Meter", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(used.size(), 1);
    tree->scrollToItem(used[0]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(used[0]).center());
    QTest::keyClicks(dialog->findChild<QLineEdit*>("DeviceName"), "Other");
    QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible()); // refused
    QTest::mouseClick(dialog->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "DevAdd"));
  EXPECT_TRUE(Shown("Communication is already in use by another device.\rSelecting this communication will "
                    "overwrite this device.\rPressing Yes will overwrite."));
  EXPECT_EQ(PanelRows(), QStringList{"Meter | TCP 127.0.0.1:5025"});

  const QString dcg = Dir.filePath("bench.dcg");
  FileAnswers << dcg;
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"File", "Save...", "Device Configuration"}));
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(dcg); }));

  // The Delete key on the selected device asks first.
  QTest::mouseClick(Panel()->viewport(), Qt::LeftButton, {}, Panel()->visualItemRect(Panel()->topLevelItem(0)).center());
  User.Answer(TAnswer::Yes);
  QTest::keyClick(Panel(), Qt::Key_Delete);
  EXPECT_TRUE(PanelRows().isEmpty());
  EXPECT_TRUE(Shown("Do you really want to delete this device.\rPress Yes to delete."));

  ASSERT_TRUE(ClickToolButton(Form.get(), "DevSaveConfig"));
  EXPECT_TRUE(Shown("No Devices to save."));

  FileAnswers << dcg;
  ASSERT_TRUE(ClickToolButton(Form.get(), "DevOpenConfig"));
  EXPECT_EQ(PanelRows(), QStringList{"Meter | TCP 127.0.0.1:5025"});

  // Saved alone, removed, and dropped back as a .dev file.
  const QString dev = Dir.filePath("meter.dev");
  ASSERT_TRUE(Form->Devices()->List().SaveDeviceFile(*Form->Devices()->List().Devices()[0], dev.toStdString()));
  Form->Devices()->List().ClearAll(false);
  EXPECT_TRUE(PanelRows().isEmpty());
  Form->QueueFiles({dev});
  ASSERT_TRUE(WaitUntil([&] { return PanelRows().size() == 1; }));
  EXPECT_EQ(PanelRows(), QStringList{"Meter | TCP 127.0.0.1:5025"});
}

} // namespace
} // namespace vork::test

namespace vork::test {
namespace {

// The pop-up of a device opens the device command editor; a command added there and kept
// with OK is the device's.
TEST_F(DevicePanelTest, ThePopupEditsTheDeviceCommands) {
  AddSocketDevice("Meter", "5025");
  ASSERT_EQ(Panel()->topLevelItemCount(), 1);
  const QPoint at = Panel()->visualItemRect(Panel()->topLevelItem(0)).center();
  WhenModal<QDialog>(Form.get(), [&](QDialog* dialog) {
    ASSERT_EQ(dialog->windowTitle(), "Edit Device Scripts");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("CommandString"), "*RST");
    QTest::mouseClick(dialog->findChild<QPushButton*>("AddButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("CommandString")->text().isEmpty());
    QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  });
  // The pop-up is a menu of its own: choose its item as the user does.
  auto* poll = new QTimer(Form.get());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, Form.get(), [poll] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll->stop();
    poll->deleteLater();
    QAction* item = MenuItem(menu, "Add/Edit Device Commands");
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  });
  poll->start();
  // A right click: QTest's mouse events make no context-menu event, so the request the
  // click would send is sent here.
  QTest::mouseClick(Panel()->viewport(), Qt::RightButton, {}, at);
  emit Panel()->customContextMenuRequested(at);
  TDevice* device = Form->Devices()->List().Devices()[0].get();
  ASSERT_EQ(device->CoreDevice().CommandCount(), 1);
  EXPECT_EQ(device->CoreDevice().CommandAt(0)->DisplayText(), "Send(*RST)");
}

} // namespace
} // namespace vork::test

namespace vork::test {
namespace {

// "GPIB Settings" / "Change Settings" of the device dialog: no boards asked for, no GPIB
// buses left in the communication tree; the program settings keep the counts.
TEST_F(DevicePanelTest, ChangingTheGpibSettingsRebuildsTheTree) {
  QStringList roots;
  WhenModal<QDialog>(Form.get(), [&](QDialog* dialog) {
    WhenModal<gui::TGPIBAdvancedForm>(Form.get(), [](gui::TGPIBAdvancedForm* settings) {
      if (settings->AutoDetectBox()->isChecked()) QTest::mouseClick(settings->AutoDetectBox(), Qt::LeftButton, {}, QPoint(5, 5));
      settings->MBXEdit()->clear();
      QTest::keyClicks(settings->MBXEdit(), "0");
      settings->NationalEdit()->clear();
      QTest::keyClicks(settings->NationalEdit(), "0");
      for (QPushButton* b : settings->findChildren<QPushButton*>())
        if (Plain(b->text()) == "OK") QTest::mouseClick(b, Qt::LeftButton);
    });
    auto* bar = dialog->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* menu = bar->actions().value(0);
    ASSERT_EQ(Plain(menu->text()), "GPIB Settings");
    menu->menu()->actions().value(0)->trigger();
    auto* tree = dialog->findChild<QTreeWidget*>("CommunicationTree");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) roots << tree->topLevelItem(i)->text(0);
    QTest::mouseClick(dialog->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(Form.get(), "DevAdd"));
  for (const QString& root : roots) EXPECT_FALSE(root.contains("GPIB")) << root.toStdString();
  EXPECT_TRUE(roots.contains("TCP_SOCKET"));
  EXPECT_EQ(Form->Devices()->List().GpibSettings, (TGPIBSettings{false, 0, 0}));
}

} // namespace
} // namespace vork::test
