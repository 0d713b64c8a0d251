#include "dialogs/ScanForDevicesPresenter.h"

#include "communication/MbxGpib.h"
#include "communication/NatGpib.h"
#include "communication/NiBinding.h"
#include "communication/StopSignal.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"

#include <gpiblink.h>

#include <algorithm>
#include <mutex>

namespace vork {

namespace {

// NI-488.2's time-out code for one second: an instrument that does not answer its identity
// query within it is listed by its address.
constexpr int kNiOneSecond = 11;
constexpr std::int64_t kOneSecondUs = 1000000;

// Asks the listener at the channel's address for its identity: the reply, empty when nothing
// came. A stop ends the scan.
std::string AskIdentity(TGPIB& channel) {
  std::string reply;
  try {
    channel.SendString(channel.MakeSendBuffer("*IDN?", 0, 0, true), true);
    int bytesRead = 0;
    const bool timedOut = channel.Read(reply, 100, 0, bytesRead);
    reply.resize(static_cast<std::size_t>(std::clamp(bytesRead, 0, static_cast<int>(reply.size()))));
    if (timedOut && bytesRead < 1)
      reply.clear();
  } catch (const ETransferStopped&) {
    throw;
  } catch (const std::exception&) {
    reply.clear(); // an instrument that fails the query is still found, by its address
  }
  channel.Close();
  return reply;
}

} // namespace

struct TScanForDevicesPresenter::TSearchState {
  TStopSignal Stop;
  std::atomic<int> Done{0};
  int Total = 0;
  std::mutex Guard;
  bool Finished = false;
  std::vector<TFound> Found;
};

TScanForDevicesPresenter::TScanForDevicesPresenter(TUserInterface& ui, TDeviceList& devices)
    : FUI(ui), FDevices(devices) {}

TScanForDevicesPresenter::~TScanForDevicesPresenter() { Cancel(); }

void TScanForDevicesPresenter::RefreshBusList() {
  FBuses.clear();
  for (const auto& root : FDevices.Tree().Roots()) {
    // An own board tells listeners from empty addresses only with its FIFO or fast chip
    // (without them every address answers as present): gpiblink says so with feature 0.
    bool scannable = root->CommunicationType == NAT_GPIB;
    if (root->CommunicationType == MBX_GPIB) {
      // The chip is known once the board is initialised, which asking for it does.
      ieee488_boardselect(root->Number);
      scannable = ieee488_board_present() != 0 && ieee488_feature(0) != 0;
    }
    if (!scannable)
      continue;
    TBus bus{root->Text(), root->CommunicationType, root->Number, {}};
    for (const auto& child : root->Children)
      bus.Addresses.push_back(child->Number);
    FBuses.push_back(std::move(bus));
  }
  if (SelectedBus >= static_cast<int>(FBuses.size()))
    SelectedBus = -1;
}

bool TScanForDevicesPresenter::Show() {
  RefreshBusList();
  if (FBuses.empty()) {
    FUI.Message(kMsgNoScanBus);
    return false;
  }
  Found.clear();
  SelectedBus = 0;
  return true;
}

bool TScanForDevicesPresenter::Search() {
  if (Busy())
    return false;
  if (SelectedBus < 0 || SelectedBus >= static_cast<int>(FBuses.size())) {
    FUI.Message(kMsgNoScanSelected);
    return false;
  }
  Found.clear();
  auto state = std::make_shared<TSearchState>();
  const TBus bus = FBuses[static_cast<std::size_t>(SelectedBus)];
  state->Total = static_cast<int>(bus.Addresses.size());
  FSearch = state;
  FWorker = std::thread([state, bus] {
    std::vector<TFound> found = Scan(bus, state->Stop, state->Done);
    std::lock_guard lock(state->Guard);
    state->Found = std::move(found);
    state->Finished = true;
  });
  return true;
}

int TScanForDevicesPresenter::Progress() const { return FSearch ? FSearch->Done.load() : 0; }

int TScanForDevicesPresenter::ProgressTotal() const { return FSearch ? FSearch->Total : 0; }

bool TScanForDevicesPresenter::Collect() {
  if (!FSearch)
    return false;
  {
    std::lock_guard lock(FSearch->Guard);
    if (!FSearch->Finished)
      return false;
  }
  if (FWorker.joinable())
    FWorker.join();
  const bool cancelled = FSearch->Stop.Raised();
  Found = std::move(FSearch->Found);
  FSearch.reset();
  if (Found.empty() && !cancelled)
    FUI.Message(kMsgNoDevicesFound);
  return true;
}

void TScanForDevicesPresenter::Cancel() {
  if (!FSearch)
    return;
  FSearch->Stop.Raise();
  if (FWorker.joinable())
    FWorker.join();
  Collect();
}

void TScanForDevicesPresenter::CheckAll() {
  for (TFound& f : Found)
    f.Checked = true;
}

int TScanForDevicesPresenter::Apply() {
  if (SelectedBus < 0 || SelectedBus >= static_cast<int>(FBuses.size()))
    return 0;
  const TBus& bus = FBuses[static_cast<std::size_t>(SelectedBus)];
  THolderCommunication* root = FDevices.Tree().FindRoot(bus.Type, bus.Board);
  int made = 0;
  std::vector<TFound> kept;
  for (TFound& f : Found) {
    if (!f.Checked) {
      kept.push_back(std::move(f));
      continue;
    }
    THolderDevice* holder = nullptr;
    if (root)
      for (const auto& child : root->Children)
        if (child->Number == f.Address)
          holder = child.get();
    if (!holder || holder->ADevice)
      continue;
    TDevice* device = FDevices.NewDevice();
    device->CoreDevice().DeviceName = f.Text;
    device->MoveToHolder(holder);
    device->UpdateListItem();
    ++made;
  }
  Found = std::move(kept);
  return made;
}

int TScanForDevicesPresenter::Ok() { return ApplyEnabled() ? Apply() : 0; }

std::string TScanForDevicesPresenter::EntryText(const std::string& reply, int address) {
  const auto first = reply.find_first_not_of("\r\n");
  std::string text = first == std::string::npos ? std::string() : reply.substr(first, reply.find_last_not_of("\r\n") - first + 1);
  if (text.empty())
    text = "Device" + std::to_string(address);
  return text + " at address " + std::to_string(address);
}

std::vector<TScanForDevicesPresenter::TFound> TScanForDevicesPresenter::Scan(const TBus& bus, TStopSignal& stop,
                                                                             std::atomic<int>& done) {
  std::vector<TFound> found;
  const auto ask = [&](TGPIB& channel, int address) {
    channel.SetStopSignal(&stop);
    found.push_back({EntryText(AskIdentity(channel), address), address, false});
  };
  try {
    if (bus.Type == NAT_GPIB) {
      TNiBinding& ni = TNiBinding::Instance();
      const int board = ni.ibfind("GPIB" + std::to_string(bus.Board));
      if (board < 0)
        return found; // without NI-488.2 nobody listens
      ni.ibsic(board);
      for (const int address : bus.Addresses) {
        if (stop.Raised())
          break;
        short listening = 0;
        ni.ibln(board, address, 0, &listening);
        if (listening) {
          TNATGPIB channel(nullptr, bus.Board, address);
          channel.ATimeOut = kNiOneSecond;
          ask(channel, address);
        }
        ++done;
      }
      ni.ibonl(board, 0);
    } else {
      ieee488_boardselect(bus.Board);
      for (const int address : bus.Addresses) {
        if (stop.Raised())
          break;
        // Without its FIFO mode on, a FIFO board takes every address for a listener: the
        // mode is on for the test only, so transfers stay as the program set them up.
        ieee488_enable_488ex(1);
        const bool listening = ieee488_listener_present(address) != 0;
        ieee488_enable_488ex(0);
        if (listening) {
          TMBXGPIB channel(nullptr, bus.Board, address);
          channel.SetTimeout(kOneSecondUs);
          ask(channel, address);
        }
        ++done;
      }
    }
  } catch (const ETransferStopped&) {
    // Cancelled: what was found so far stays.
  }
  return found;
}

} // namespace vork
