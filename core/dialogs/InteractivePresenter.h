#pragma once
// The interactive device window without widgets: the devices offered, the fields of its two
// pages, the checks of Send, the exchange with the instrument and its coloured log.
//
// An exchange can wait for an instrument's whole time-out, so it never runs on the caller's
// thread: Send starts it on a thread of its own, the window polls Collect on its timer (and keeps
// Send disabled while Busy), and Cancel ends the wait within half a second through a stop
// signal of the exchange's own, which leaves a running experiment alone. A device whose commands
// belong to the running experiment is refused; other channels take one operation at a time
// under their own lock.

#include "outputs/ColorString.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vork {

class TCommunication;
class TDevice;
class TDeviceList;
class TUserInterface;

class TInteractivePresenter {
public:
  // The most "Number of Bytes" takes: a larger buffer is no longer a reply anybody reads by hand.
  static constexpr int kMaxReadBytes = 1 << 20;

  // Where the focus goes after a refused Send.
  enum TField { fNone, fText, fCount };

  // running answers whether an experiment runs now (asked on every Send).
  TInteractivePresenter(TUserInterface& ui, TDeviceList& devices, std::function<bool()> running);
  ~TInteractivePresenter();
  TInteractivePresenter(const TInteractivePresenter&) = delete;
  TInteractivePresenter& operator=(const TInteractivePresenter&) = delete;

  // Fills the device list and selects device (else the first); resets the fields and the log.
  // With no devices: "No devices to interact with" and false.
  bool Open(TDevice* device);
  const std::vector<std::string>& DeviceNames() const { return FNames; }
  int Selected() const { return FSelected; }
  void Select(int index);
  TDevice* Current() const;
  // The GPIB page serves only GPIB channels; another device shows the device page.
  bool GpibPageEnabled() const;
  // After the device dialog edited the current device: its entry in the list.
  void RefreshCurrent();
  // The device list changed under the window: its entries again, the chosen device kept when
  // it is still there (else the first). False when no device is left.
  bool Reload();

  // The fields, as the window shows them.
  bool SendChecked = true;
  std::string SendText;
  bool ReadChecked = false;
  std::string ByteCount = "100";
  bool GpibPage = false;
  int GpibFlags = 0; // TBusCommandFlag bits: REN, GTL, DCL, IFC, LLO
  bool ShowAllInteractions = true;

  // Checks the fields of the shown page (messages as the window gives them, focus named) and
  // starts the exchange. False when refused or when there is nothing to do.
  bool Send(TField& focus);
  bool Busy() const { return FWorker.joinable(); }
  // When the exchange has ended: logs its rows and answers true (the window then repaints).
  bool Collect();
  // Ends the exchange in progress (its row says so) and waits for it.
  void Cancel();

  TAllowedColors& Colors() { return FColors; }
  const TColorString& Actions() const { return FActions; }
  const TColorString& Results() const { return FResults; }
  int RowCount() const { return FActions.Count(); }
  // The log with a time stamp per row, tab-separated, "\r\n" line ends; control bytes of the
  // texts written as Visible shows them, so that each row stays one line.
  std::string LogText() const;
  // A text as the log shows it: CR, LF, tab and backslash as \r, \n, \t and \\, other control
  // bytes as \xHH.
  static std::string Visible(const std::string& text);
  // Writes LogText beside the file and replaces it; a failure is reported as the message.
  bool SaveLog(const std::string& path);

  // One row of the log as an exchange makes it.
  struct TRow {
    std::string Action;
    int ActionRole;
    std::string Result;
    int ResultRole;
  };
  // What to do with the device: the device page (send, read count) or a bus command.
  struct TRequest {
    std::string DeviceName;
    bool Gpib = false;
    int Flags = 0;
    bool Send = false;
    std::string Text;
    int SendTerm1 = 0, SendTerm2 = 0;
    bool Read = false;
    int Count = 0;
    int ReadTerm1 = 0, ReadTerm2 = 0;
    bool ShowAll = true;
  };
  // The exchange itself, on whatever thread calls it; channel errors become rows.
  static std::vector<TRow> Exchange(const TRequest& request, TCommunication& channel);

private:
  void Log(const std::vector<TRow>& rows);

  TUserInterface& FUI;
  TDeviceList& FDevices;
  std::function<bool()> FRunning;
  std::vector<TDevice*> FOffered;
  std::vector<std::string> FNames;
  int FSelected = -1;

  TAllowedColors FColors;
  TColorString FActions{FColors};
  TColorString FResults{FColors};
  std::vector<std::string> FStamps;
  int FBackground = acBACK1;

  struct TExchangeState;
  std::shared_ptr<TExchangeState> FExchange;
  std::thread FWorker;
};

} // namespace vork
