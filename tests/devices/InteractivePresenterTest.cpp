// The interactive window without widgets, against an instrument on a loopback socket: the
// checks of Send, what an exchange logs (cut at the read terminator, nothing read, a reply cut
// short), the alternating backgrounds, Cancel of a wait for a silent instrument, a device of the
// running experiment refused, and the saved log.

#include "DeviceTestKit.h"
#include "InstrumentServer.h"
#include "ScriptedUI.h"

#include "communication/Communication.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "dialogs/InteractivePresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "diagram/DrawParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace vork {
namespace {

using namespace std::chrono_literals;

// Simulated instrument definition: one meter on a socket resource. LONG? answers only 20 of its
// bytes, and NOTHING gets no reply.
const char* const kInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      TCPIP SOCKET: {q: "\n", r: "\r\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK123"
      - q: "LONG?"
        r: "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        vork: {cut: 20}
      - q: "NOTHING"
resources:
  TCPIP::127.0.0.1::5025::SOCKET: {device: meter}
)";
// The resource key used to ask the server which port it bound.
constexpr const char* kResource = "TCPIP::127.0.0.1::5025::SOCKET";

class InteractivePresenterTest : public ::testing::Test {
protected:
  // With AnyFreePort the server picks its own port, which is then read back through TcpPort for
  // the socket holder. Both terminators are set to 10, the line feed the simulator expects on
  // queries.
  InteractivePresenterTest()
      : Server(sim::TInstrumentSet::FromText(kInstruments), sim::TServerOptions{.AnyFreePort = true}) {
    Meter = Host.Devices.NewDevice();
    Meter->CoreDevice().DeviceName = "Meter";
    Meter->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", Server.TcpPort(kResource)));
    Meter->Communication()->SetTimeout(300000);
    Meter->CoreDevice().SendTerm1 = 10;
    Meter->CoreDevice().ReadTerm1 = 10;
  }

  // Sends as the window does and waits for the exchange to be logged.
  void Exchange(TInteractivePresenter& p) {
    // Send only starts the exchange. Collect is polled every 5 ms until it reports the logged
    // result, and the test fails after 10 s.
    TInteractivePresenter::TField focus{};
    ASSERT_TRUE(p.Send(focus));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!p.Collect()) {
      ASSERT_LT(std::chrono::steady_clock::now(), until);
      std::this_thread::sleep_for(5ms);
    }
  }
  // Joins the action and result columns of row i. The second Get overwrites b, so back receives
  // the result cell's background.
  static std::string Row(const TInteractivePresenter& p, int i, TRgb* back = nullptr) {
    TRgb fore = 0, b = 0;
    std::string text = p.Actions().Get(i, fore, b) + " | " + p.Results().Get(i, fore, b);
    if (back) *back = b;
    return text;
  }

  test::TDeviceHost Host;
  test::TScriptedUI UI;
  sim::TInstrumentServer Server;
  TDevice* Meter = nullptr;
  // Read through the callback passed to the presenter, so a test decides whether an experiment
  // counts as running.
  bool Running = false;
};

TEST_F(InteractivePresenterTest, SendIsCheckedBeforeAnythingGoesOut) {
  TInteractivePresenter p(UI, Host.Devices, [this] { return Running; });
  ASSERT_TRUE(p.Open(nullptr));
  EXPECT_EQ(p.DeviceNames().size(), 1u);
  EXPECT_FALSE(p.GpibPageEnabled());
  // Per case: the form values, the single message expected, and the field the presenter should ask
  // to focus.
  const struct {
    bool Send;
    const char* Text;
    bool Read;
    const char* Count;
    const char* Message;
    TInteractivePresenter::TField Focus;
  } cases[] = {
      {false, "", false, "100", "Nothing to do", TInteractivePresenter::fNone},
      {true, "", false, "100", "Nothing to send", TInteractivePresenter::fText},
      {true, "*IDN?", true, "0", "You must enter an integer greater than zero", TInteractivePresenter::fCount},
      {true, "*IDN?", true, "1x", "You must enter an integer greater than zero", TInteractivePresenter::fCount},
      {true, "*IDN?", true, "99999999999999999999", "The number of bytes cannot be more than 1048576",
       TInteractivePresenter::fCount},
  };
  for (const auto& c : cases) {
    // Messages are cleared for each case, so every failed check must produce exactly one message.
    UI.Clear();
    p.SendChecked = c.Send;
    p.SendText = c.Text;
    p.ReadChecked = c.Read;
    p.ByteCount = c.Count;
    TInteractivePresenter::TField focus{};
    EXPECT_FALSE(p.Send(focus)) << c.Message;
    EXPECT_EQ(UI.Texts(), std::vector<std::string>{c.Message});
    EXPECT_EQ(focus, c.Focus) << c.Message;
  }
  // Send refused by a check adds no row to the log.
  EXPECT_EQ(p.RowCount(), 0);

  test::TScriptedUI none;
  test::TDeviceHost empty;
  // With no devices at all, Open fails and says so.
  TInteractivePresenter q(none, empty.Devices, nullptr);
  EXPECT_FALSE(q.Open(nullptr));
  EXPECT_EQ(none.Texts(), std::vector<std::string>{"No devices to interact with"});
}

TEST_F(InteractivePresenterTest, ExchangesAreLoggedWithAlternatingBackgrounds) {
  TInteractivePresenter p(UI, Host.Devices, [this] { return Running; });
  ASSERT_TRUE(p.Open(Meter));
  p.ReadChecked = true;
  p.SendText = "*IDN?";
  Exchange(p); // the reply is cut before the line feed: the carriage return stays
  p.SendText = "NOTHING";
  Exchange(p);
  p.SendText = "LONG?";
  Exchange(p); // 20 of 100 bytes, then the time-out
  // With ShowAllInteractions off, the Sent row shows the text without the appended terminator.
  p.ShowAllInteractions = false;
  p.ReadChecked = false;
  p.SendText = "*IDN?";
  Exchange(p);
  const std::vector<std::string> rows = {
      "Meter Sent | *IDN?\n",
      "Meter Read | VORK123\r",
      "Meter Sent | NOTHING\n",
      "Meter Read | No bytes read - time out",
      "Meter Sent | LONG?\n",
      "Meter Read | ABCDEFGHIJKLMNOPQRST",
      "Meter Read Error |  Read 20 bytes of 100",
      "Meter Sent | *IDN?",
  };
  ASSERT_EQ(p.RowCount(), static_cast<int>(rows.size()));
  std::vector<TRgb> backs;
  for (int i = 0; i < p.RowCount(); ++i) {
    TRgb back = 0;
    EXPECT_EQ(Row(p, i, &back), rows[static_cast<std::size_t>(i)]);
    backs.push_back(back);
  }
  const TRgb one = p.Colors().RoleColor(acBACK1), two = p.Colors().RoleColor(acBACK2);
  // The background changes with each exchange, not each row: the third exchange's three rows share
  // one colour.
  EXPECT_EQ(backs, (std::vector<TRgb>{one, one, two, two, one, one, one, two}));
  TRgb fore = 0, back = 0;
  p.Results().Get(3, fore, back);
  EXPECT_EQ(fore, p.Colors().RoleColor(acERROR));
  p.Results().Get(1, fore, back);
  EXPECT_EQ(fore, p.Colors().RoleColor(acREAD));
}

TEST_F(InteractivePresenterTest, CancelEndsAWaitAndTheRunsDevicesAreRefused) {
  // A very long time-out, so within the test only Cancel can end the wait for the silent
  // instrument.
  Meter->Communication()->SetTimeout(30000000);
  TInteractivePresenter p(UI, Host.Devices, [this] { return Running; });
  ASSERT_TRUE(p.Open(Meter));
  p.ReadChecked = true;
  p.SendText = "NOTHING";
  TInteractivePresenter::TField focus{};
  ASSERT_TRUE(p.Send(focus));
  EXPECT_TRUE(p.Busy());
  // A second Send is refused while the first exchange is still busy.
  EXPECT_FALSE(p.Send(focus)); // one exchange at a time
  std::this_thread::sleep_for(200ms);
  const auto start = std::chrono::steady_clock::now();
  p.Cancel();
  // Cancel must return well under the time-out, proving it interrupts the blocked read.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_FALSE(p.Busy());
  // The cancelled exchange leaves its Sent row and a Cancelled result.
  ASSERT_EQ(p.RowCount(), 2);
  EXPECT_EQ(Row(p, 1), "Meter Read | Cancelled");

  // A device that the running experiment's commands use stays the experiment's.
  TExperimentFiles files(Host);
  TExperiment& x = files.Experiment();
  TBlock* block = x.AddBlock(x.Diagram().AddBlock("Main", 10, 10));
  // A probe command in a block of the experiment is given Meter, so the presenter treats Meter as
  // the experiment's while Running is true.
  CreateOnNode<test::TProbeDeviceScript>(x.ExperimentView().AddChild(block->AExpNode, "probe"), block)->SetDevice(Meter);
  Running = true;
  UI.Clear();
  EXPECT_FALSE(p.Send(focus));
  EXPECT_EQ(UI.Texts(), std::vector<std::string>{"Meter is used by the running experiment"});
  Running = false;
  // This starts another NOTHING exchange, which the following Cancel ends.
  EXPECT_TRUE(p.Send(focus)); // between runs the device is the window's again
  p.Cancel();
}

// Newline, carriage return and tab become escapes, a backslash is doubled, and other control bytes
// and 0x7F become uppercase \xHH. Bytes above 0x7F pass through unchanged.
TEST(InteractiveLogTest, ControlBytesAreShownEscaped) {
  const struct {
    const char* Text;
    const char* Shown;
  } cases[] = {
      {"*IDN?\n", "*IDN?\\n"},
      {"A\r\nB\tC", "A\\r\\nB\\tC"},
      {"C:\\dir", "C:\\\\dir"},
      {"\x01\x1F\x7F\xE9", "\\x01\\x1F\\x7F\xE9"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TInteractivePresenter::Visible(c.Text), c.Shown) << c.Text;
}

TEST_F(InteractivePresenterTest, TheLogIsSavedWithTimeStamps) {
  TInteractivePresenter p(UI, Host.Devices, nullptr);
  ASSERT_TRUE(p.Open(Meter));
  p.SendText = "*IDN?";
  Exchange(p);
  // The process id in the folder name keeps concurrent runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("vork-interact-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "log.txt";
  // Longer content already in the file checks that SaveLog replaces the file instead of
  // overwriting only its start.
  std::ofstream(file) << "an older and much longer log that must not survive at the end of the file";
  ASSERT_TRUE(p.SaveLog(file.string()));
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(text.starts_with("Time\tAction\tResult\r\n")) << text;
  EXPECT_TRUE(text.ends_with("\tMeter Sent\t*IDN?\\n\r\n")) << text; // one line per row
  // Four tabs: two in the header line and two in the single logged row.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 4);
  // Saving into a folder that does not exist returns false.
  EXPECT_FALSE(p.SaveLog((dir / "no-such-folder" / "log.txt").string()));
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vork
