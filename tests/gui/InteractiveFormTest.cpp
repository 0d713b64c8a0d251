// The interactive device window and the device scan as the user reaches them: the Devices
// menu, the device panel's pop-up and the tool bar, typing and clicking in the windows, against
// a simulated meter on a loopback socket and the NI-488.2 stand-in's bus.

#include "GuiFixture.h"
#include "Instrument.h"
#include "InstrumentServer.h"
#include "InteractiveForm.h"
#include "DevicePanel.h"
#include "DrawBlockEditor.h"
#include "ScanForDevicesForm.h"
#include "communication/Communication.h"
#include "communication/NiBinding.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "experiment/Experiment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vork::test {
namespace {

// A meter that answers "*IDN?" with "VORK123" and never answers "NOTHING". Queries end in "\n" and
// replies in "\r\n". The same meter is reachable on a local socket and at GPIB addresses 5 and 12.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      TCPIP SOCKET: {q: "\n", r: "\r\n"}
      GPIB INSTR: {q: "\n", r: "\r\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK123"
      - q: "NOTHING"
resources:
  TCPIP::127.0.0.1::5025::SOCKET: {device: meter}
  GPIB0::5::INSTR: {device: meter}
  GPIB0::12::INSTR: {device: meter}
)";

class InteractiveFormTest : public TGuiFixture {
protected:
  // The server takes any free port, so the socket holder below asks it for the real port instead
  // of using 5025.
  InteractiveFormTest() : Server(sim::TInstrumentSet::FromText(kInstruments), sim::TServerOptions{.AnyFreePort = true}) {}
  void SetUp() override {
    TGuiFixture::SetUp();
    TDeviceList& devices = Form->Devices()->List();
    Meter = devices.NewDevice();
    Meter->CoreDevice().DeviceName = "Meter";
    // Terminator 10 is the line feed. Sends end in "\n", and reads stop at the first "\n", which
    // leaves the reply's "\r" in the log.
    Meter->CoreDevice().SendTerm1 = 10;
    Meter->CoreDevice().ReadTerm1 = 10;
    Meter->MoveToHolder(devices.Tree().SocketHolder("127.0.0.1", Server.TcpPort("TCPIP::127.0.0.1::5025::SOCKET")));
    Meter->Communication()->SetTimeout(30000000);
    devices.Changed();
    // Clearing after setup means that Texts() holds only the messages caused by each test.
    User.Clear();
  }
  gui::TInteractiveForm* Window() { return Form->Devices()->InteractiveForm(); }
  template <class W>
  W* Part(const char* name) {
    return Window()->findChild<W*>(name);
  }
  // A missing item reads as an empty string, so the waits can poll rows that are not filled yet.
  QString Cell(int row, int column) {
    QTableWidgetItem* item = Part<QTableWidget>("LogGrid")->item(row, column);
    return item ? item->text() : QString();
  }
  void Click(const char* button) { QTest::mouseClick(Part<QPushButton>(button), Qt::LeftButton); }

  sim::TInstrumentServer Server;
  TDevice* Meter = nullptr;
};

TEST_F(InteractiveFormTest, AQueryFromTheDevicesMenuIsLoggedInColour) {
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Devices", "Interact With a device"}));
  ASSERT_TRUE(WaitUntil([&] { return Window()->isVisible(); }));
  EXPECT_EQ(Window()->windowTitle(), "Interact with a device");
  EXPECT_EQ(Part<QComboBox>("DeviceComboBox")->currentText().toStdString(), Meter->GetDisplayName());
  // Tab 1 is the GPIB page, which is disabled because the chosen device is on a socket.
  EXPECT_FALSE(Part<QTabWidget>("Pages")->isTabEnabled(1)); // a socket has no GPIB page
  EXPECT_EQ(Part<QTableWidget>("LogGrid")->rowCount(), 5);
  EXPECT_FALSE(Part<QLineEdit>("ByteCount")->isEnabled());

  // "Read" with 0 bytes is refused before anything goes out.
  QTest::mouseClick(Part<QCheckBox>("ReadCheck"), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(Part<QLineEdit>("ByteCount")->isEnabled());
  Part<QLineEdit>("ByteCount")->selectAll();
  QTest::keyClicks(Part<QLineEdit>("ByteCount"), "0");
  QTest::keyClicks(Part<QLineEdit>("SendText"), "*IDN?");
  Click("Send");
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"You must enter an integer greater than zero"});
  EXPECT_TRUE(Cell(0, 0).isEmpty());

  Part<QLineEdit>("ByteCount")->selectAll();
  QTest::keyClicks(Part<QLineEdit>("ByteCount"), "100");
  Part<QLineEdit>("SendText")->setFocus();
  // Return in the send box triggers the default button, Send.
  QTest::keyClick(Part<QLineEdit>("SendText"), Qt::Key_Return); // Send is the default button
  ASSERT_TRUE(WaitUntil([&] { return !Cell(1, 1).isEmpty(); }));
  EXPECT_EQ(Cell(0, 0), "Meter Sent");
  EXPECT_EQ(Cell(0, 1), "*IDN?\\n");
  EXPECT_EQ(Cell(1, 0), "Meter Read");
  EXPECT_EQ(Cell(1, 1), "VORK123\\r"); // cut before the line feed
  EXPECT_TRUE(Part<QPushButton>("Send")->isEnabled());

  // The next exchange has the other background.
  Click("Send");
  ASSERT_TRUE(WaitUntil([&] { return !Cell(3, 1).isEmpty(); }));
  auto* grid = Part<QTableWidget>("LogGrid");
  // The rows alternate in pairs: rows 0 and 1 share one background, and rows 2 and 3 share the
  // other.
  EXPECT_EQ(grid->item(0, 0)->background(), grid->item(1, 1)->background());
  EXPECT_NE(grid->item(1, 0)->background(), grid->item(2, 0)->background());
  EXPECT_EQ(grid->item(2, 0)->background(), grid->item(3, 1)->background());
  // Five rows fill the grid; it grows by five.
  Click("Send");
  ASSERT_TRUE(WaitUntil([&] { return !Cell(5, 1).isEmpty(); }));
  // After three exchanges six rows are filled, which is more than five, so the grid grows to ten.
  EXPECT_EQ(grid->rowCount(), 10);

  // The log goes to a text file with time stamps.
  const QString file = Dir.filePath("log.txt");
  // The fixture's file dialog returns this path to the save that SaveLog opens.
  FileAnswers << file;
  Click("SaveLog");
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = saved.readAll().split('\n');
  // Lines are written with "\r\n", so splitting on '\n' leaves a trailing '\r' on each.
  EXPECT_EQ(lines.value(0), "Time\tAction\tResult\r");
  // Only the end is compared because each line begins with a time stamp.
  EXPECT_TRUE(lines.value(1).endsWith("\tMeter Sent\t*IDN?\\n\r")) << lines.value(1).toStdString();
  EXPECT_TRUE(lines.value(2).endsWith("\tMeter Read\tVORK123\\r\r")) << lines.value(2).toStdString();

  Click("Done");
  EXPECT_FALSE(Window()->isVisible());
}

TEST_F(InteractiveFormTest, WhileAReadWaitsOnlyCancelIsTaken) {
  Form->BlockEditor()->AddBlockClick(); // something Start could run
  // Selecting the first device gives the tool button a device to open the window on.
  Form->Devices()->View()->setCurrentItem(Form->Devices()->View()->topLevelItem(0));
  ASSERT_TRUE(ClickToolButton(Form.get(), "DevInteract"));
  ASSERT_TRUE(WaitUntil([&] { return Window()->isVisible(); }));
  QTest::mouseClick(Part<QCheckBox>("ReadCheck"), Qt::LeftButton, {}, QPoint(5, 5));
  // "NOTHING" gets no reply, so the read stays waiting until Cancel.
  QTest::keyClicks(Part<QLineEdit>("SendText"), "NOTHING");
  Click("Send");
  ASSERT_TRUE(Window()->Busy());
  EXPECT_FALSE(Part<QPushButton>("Send")->isEnabled());
  EXPECT_FALSE(Part<QPushButton>("Done")->isEnabled());
  // Start from the main window does nothing while the channel is waited on.
  Form->activateWindow();
  // Ctrl+G is refused just as StartClick is below; no run starts and no outcome is recorded.
  QTest::keyClick(Form.get(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_FALSE(Form->RunController().Busy());
  Form->StartClick();
  EXPECT_FALSE(Form->RunController().Busy());
  EXPECT_EQ(Form->RunController().LastOutcome(), TRunOutcome::None);
  // The query went out; the reply is waited for.
  const auto meter = Server.Instrument("TCPIP::127.0.0.1::5025::SOCKET");
  // Waiting until the server has received the query means Cancel interrupts a read that is under
  // way, not a send.
  ASSERT_TRUE(WaitUntil([&] { return !meter->Messages().empty() && meter->Messages().back() == "NOTHING"; }));
  const auto start = std::chrono::steady_clock::now();
  Window()->activateWindow();
  Click("Cancel");
  ASSERT_TRUE(WaitUntil([&] { return !Window()->Busy(); }, 2000));
  // Cancel must end the wait within a second even though the channel's timeout is far longer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(Cell(1, 0), "Meter Read");
  EXPECT_EQ(Cell(1, 1), "Cancelled");
  EXPECT_TRUE(Part<QPushButton>("Send")->isEnabled());
  // Once the window is no longer busy, Escape closes it.
  QTest::keyClick(Window(), Qt::Key_Escape);
  EXPECT_FALSE(Window()->isVisible());
}

TEST_F(InteractiveFormTest, WithoutDevicesNothingOpens) {
  // The false argument is passed to ClearAll as shown; afterwards the list has no devices.
  Form->Devices()->List().ClearAll(false);
  ASSERT_TRUE(ClickToolButton(Form.get(), "DevInteract"));
  EXPECT_EQ(User.Texts(), std::vector<std::string>{"No devices to interact with"});
  EXPECT_FALSE(Window()->isVisible());
}

#ifdef GPIB_STANDIN
// The scan of a National board (NI-488.2 is the simulator's stand-in) from the Devices menu:
// Search, Check All and OK make a device at each address that answered.
TEST_F(InteractiveFormTest, ScanningANationalBoardMakesDevices) {
  Form->BlockEditor()->AddBlockClick(); // an experiment that can be modified
  // The process id in the file name keeps concurrent test runs from sharing one file.
  const auto yaml = std::filesystem::temp_directory_path() / ("vork-guiscan-" + std::to_string(::getpid()) + ".yaml");
  std::ofstream(yaml) << kInstruments;
  ::setenv("GPIB_STANDIN_YAML", yaml.c_str(), 1);
  TNiBinding::Instance().SetLibraryPath(GPIB_STANDIN);
  Form->Devices()->List().RebuildGpibBoards();
  // The rebuilt tree must have a root for National board 0 before the scan can target it.
  ASSERT_NE(Form->Devices()->List().Tree().FindRoot(NAT_GPIB, 0), nullptr);
  QStringList found;
  // The scan dialog is modal, so it is answered from inside ChooseMenuItem below.
  WhenModal<gui::TScanForDevicesForm>(Form.get(), [&](gui::TScanForDevicesForm* dialog) {
    auto* buses = dialog->findChild<QListWidget*>("BusList");
    for (int i = 0; i < buses->count(); ++i)
      if (buses->item(i)->text() == "NATIONAL_GPIB0")
        QTest::mouseClick(buses->viewport(), Qt::LeftButton, {}, buses->visualItemRect(buses->item(i)).center());
    ASSERT_EQ(buses->currentItem()->text(), "NATIONAL_GPIB0");
    // Apply stays disabled until a search has found something.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("Apply")->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton*>("Search"), Qt::LeftButton);
    auto* list = dialog->findChild<QListWidget*>("FoundList");
    // The search waits on each address, so it gets up to 30 seconds; CheckAll is enabled once it
    // ends.
    ASSERT_TRUE(WaitUntil([&] { return dialog->findChild<QPushButton*>("CheckAll")->isEnabled(); }, 30000));
    for (int i = 0; i < list->count(); ++i) found << list->item(i)->text();
    QTest::mouseClick(dialog->findChild<QPushButton*>("CheckAll"), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Devices", "Scan for Devices"}));
  // Addresses 5 and 12 are the two GPIB resources in kInstruments.
  EXPECT_EQ(found, (QStringList{"VORK123 at address 5", "VORK123 at address 12"}));
  // The device tree now holds three devices: the fixture's Meter plus the two found.
  ASSERT_EQ(Form->Devices()->View()->topLevelItemCount(), 3);
  EXPECT_EQ(Form->Devices()->View()->topLevelItem(1)->text(0), "VORK123 at address 5");
  EXPECT_EQ(Form->StatusField(2), "Modified");
  // Clears the library path and deletes the file so that later tests do not use the scan setup.
  TNiBinding::Instance().SetLibraryPath("");
  std::filesystem::remove(yaml);
}
#endif

} // namespace
} // namespace vork::test
