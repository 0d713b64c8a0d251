#pragma once
// The device scan without widgets: the GPIB boards that can be scanned, the search of one
// board for instruments that listen and their identity replies, and the devices made of the
// entries the user checks.
//
// Asking 29 addresses can take a second each, so the search runs on a thread of its own: the
// dialog polls Collect and Progress on its timer and Cancel ends the search within half a
// second. The search thread sees only the board and its addresses, never the device tree; the
// entries it returns name their address, which Apply looks up in the tree again.

#include "base/UserInterface.h"
#include "communication/Communication.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vork {

class TDeviceList;
class TStopSignal;

class TScanForDevicesPresenter {
public:
  TScanForDevicesPresenter(TUserInterface& ui, TDeviceList& devices);
  ~TScanForDevicesPresenter();
  TScanForDevicesPresenter(const TScanForDevicesPresenter&) = delete;
  TScanForDevicesPresenter& operator=(const TScanForDevicesPresenter&) = delete;

  // A board that can be scanned, as the bus list shows it.
  struct TBus {
    std::string Text; // the tree root's text: "NATIONAL_GPIB0", "MBX_GPIB1"
    TCommunicationType Type = NAT_GPIB;
    int Board = 0;
    std::vector<int> Addresses; // the root's address nodes, in tree order
  };
  // An instrument found: its entry text and the address it answered at.
  struct TFound {
    std::string Text;
    int Address = 0;
    bool Checked = false;
  };

  // Rebuilds the bus list from the device tree: every National board, and an own board whose
  // chip can tell a listener from an empty address.
  void RefreshBusList();
  const std::vector<TBus>& Buses() const { return FBuses; }
  int SelectedBus = -1;

  // Opens the dialog: the bus list rebuilt, the found list emptied, the first bus selected.
  // With no bus to scan: the message and false.
  bool Show();

  // Starts the search of the selected bus; false when refused (the message said why).
  bool Search();
  bool Busy() const { return FWorker.joinable(); }
  // Addresses asked so far and in all, for the progress bar.
  int Progress() const;
  int ProgressTotal() const;
  // When the search has ended: takes its entries (or says that none were found) and answers
  // true; the dialog then shows the list.
  bool Collect();
  // Ends the search in progress and keeps what it found until then.
  void Cancel();

  std::vector<TFound> Found;
  bool ApplyEnabled() const { return !Found.empty() && !Busy(); }
  bool CheckAllEnabled() const { return ApplyEnabled(); }
  void CheckAll();
  // Removes the checked entries and makes a device at each free address, named with the
  // entry text. Returns the number of devices made.
  int Apply();
  // OK: applies first when Apply is enabled. Returns the number of devices made.
  int Ok();

  // The search itself on whatever thread calls it: one entry per address that answered,
  // done counts the addresses asked. Ends early (keeping what it found) when stop is raised.
  static std::vector<TFound> Scan(const TBus& bus, TStopSignal& stop, std::atomic<int>& done);
  // The entry text of a reply: the reply without the carriage returns and line feeds around
  // it, "Device" + address when nothing came; then " at address " + address.
  static std::string EntryText(const std::string& reply, int address);

private:
  TUserInterface& FUI;
  TDeviceList& FDevices;
  std::vector<TBus> FBuses;

  struct TSearchState;
  std::shared_ptr<TSearchState> FSearch;
  std::thread FWorker;
};

inline constexpr const char* kMsgNoScanBus =
    "No GPIB board have been detected or the GPIB board does not support device scan";
inline constexpr const char* kMsgNoScanSelected = "You must select a communication to search";
inline constexpr const char* kMsgNoDevicesFound = "No devices found.  Make sure the devices are powered up.";

} // namespace vork
