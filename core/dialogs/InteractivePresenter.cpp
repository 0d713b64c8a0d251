/*
 * Handles the interactive device window. Send checks the fields, copies them and the device's
 * terminators into a TRequest, and starts FWorker. For the length of the exchange, the worker
 * swaps the channel's stop signal for the exchange's own. The window polls Collect, which joins
 * the thread once Done is set and logs the rows under one time stamp. Cancel raises that stop
 * signal, joins and collects. TExchangeState is shared through shared_ptr by the thread and the
 * presenter, with Guard protecting Rows and Done.
 */
#include "dialogs/InteractivePresenter.h"

#include "base/Errors.h"
#include "base/UserInterface.h"
#include "communication/Communication.h"
#include "communication/Gpib.h"
#include "communication/StopSignal.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "outputs/OutputSave.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace vork {

namespace {

// "2026-12-13 02:40:01.123" in local time.
std::string TimeStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds are the remainder of the epoch count, and seconds come from localtime_r.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
  return text;
}

// The trimmed text as a count; 0 for anything but digits, and any count past the limit as one
// more than the limit (the digits are not converted beyond that).
long long ParseCount(const std::string& text) {
  // " 42 " gives 42, while "-5", "1e3" and blanks give 0. Stopping as soon as the count passes
  // kMaxReadBytes keeps a long digit string from overflowing, and returns limit + 1 so Send
  // reports the range.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return 0;
  const std::string digits = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  long long count = 0;
  for (const char c : digits) {
    count = count * 10 + (c - '0');
    if (count > TInteractivePresenter::kMaxReadBytes)
      return TInteractivePresenter::kMaxReadBytes + 1LL;
  }
  return count;
}

} // namespace

// What the exchange thread and the window share: the request going out, the rows coming back,
// and the stop signal that Cancel raises.
struct TInteractivePresenter::TExchangeState {
  // Done is set only after Rows is stored, and both are written under Guard.
  TStopSignal Stop;
  std::mutex Guard;
  bool Done = false;
  std::vector<TRow> Rows;
};

TInteractivePresenter::TInteractivePresenter(TUserInterface& ui, TDeviceList& devices, std::function<bool()> running)
    : FUI(ui), FDevices(devices), FRunning(std::move(running)) {}

TInteractivePresenter::~TInteractivePresenter() { Cancel(); }

bool TInteractivePresenter::Open(TDevice* device) {
  if (FDevices.IsEmpty()) {
    FUI.Message("No devices to interact with");
    return false;
  }
  FOffered = FDevices.GetDevices();
  FNames.clear();
  for (TDevice* d : FOffered)
    FNames.push_back(d->GetDisplayName());
  const auto at = std::find(FOffered.begin(), FOffered.end(), device);
  // A device that is not in the list selects index 0.
  FSelected = at != FOffered.end() ? static_cast<int>(at - FOffered.begin()) : 0;
  SendChecked = true;
  SendText.clear();
  ReadChecked = false;
  ByteCount = "100";
  GpibFlags = 0;
  GpibPage = false;
  FActions.Clear();
  FResults.Clear();
  FStamps.clear();
  FBackground = acBACK1;
  return true;
}

void TInteractivePresenter::Select(int index) {
  if (index < 0 || index >= static_cast<int>(FOffered.size()))
    return;
  FSelected = index;
  // A non-GPIB device cannot show the GPIB page, so the window falls back to the device page.
  if (!GpibPageEnabled())
    GpibPage = false;
}

TDevice* TInteractivePresenter::Current() const {
  return FSelected >= 0 && FSelected < static_cast<int>(FOffered.size()) ? FOffered[static_cast<std::size_t>(FSelected)]
                                                                          : nullptr;
}

bool TInteractivePresenter::GpibPageEnabled() const {
  const TDevice* d = Current();
  return d && d->IsGpib();
}

void TInteractivePresenter::RefreshCurrent() {
  if (TDevice* d = Current())
    FNames[static_cast<std::size_t>(FSelected)] = d->GetDisplayName();
}

// The old selection is found again by pointer. FSelected becomes -1 when the list is empty, which
// makes Current null.
bool TInteractivePresenter::Reload() {
  TDevice* current = Current();
  FOffered = FDevices.GetDevices();
  FNames.clear();
  for (TDevice* d : FOffered)
    FNames.push_back(d->GetDisplayName());
  const auto at = std::find(FOffered.begin(), FOffered.end(), current);
  FSelected = FOffered.empty() ? -1 : at != FOffered.end() ? static_cast<int>(at - FOffered.begin()) : 0;
  if (!GpibPageEnabled())
    GpibPage = false;
  return !FOffered.empty();
}

bool TInteractivePresenter::Send(TField& focus) {
  // Focus is cleared first, so success and the refusals that name no field both leave fNone.
  focus = fNone;
  if (Busy())
    return false;
  TDevice* device = Current();
  if (!device || !device->Communication()) {
    FUI.Message("No devices to interact with");
    return false;
  }
  TRequest request;
  const TCoreDevice& core = device->CoreDevice();
  request.DeviceName = core.DeviceName;
  request.ShowAll = ShowAllInteractions;
  if (GpibPage && GpibPageEnabled()) {
    // A bus command with no flag bits is refused without a message.
    if (GpibFlags == 0)
      return false;
    request.Gpib = true;
    request.Flags = GpibFlags;
  } else {
    if (!SendChecked && !ReadChecked) {
      FUI.Message("Nothing to do");
      return false;
    }
    if (SendChecked && SendText.empty()) {
      FUI.Message("Nothing to send");
      focus = fText;
      return false;
    }
    // The count is checked in two steps: below 1, which includes non-digits, and above the limit,
    // which is what ParseCount's limit + 1 triggers.
    if (ReadChecked) {
      const long long count = ParseCount(ByteCount);
      if (count < 1) {
        FUI.Message("You must enter an integer greater than zero");
        focus = fCount;
        return false;
      }
      if (count > kMaxReadBytes) {
        FUI.Message("The number of bytes cannot be more than " + std::to_string(kMaxReadBytes));
        focus = fCount;
        return false;
      }
      request.Read = true;
      request.Count = static_cast<int>(count);
    }
    request.Send = SendChecked;
    request.Text = SendText;
    // Terminators are copied now, so the worker thread never reads the device.
    request.SendTerm1 = core.SendTerm1;
    request.SendTerm2 = core.SendTerm2;
    request.ReadTerm1 = core.ReadTerm1;
    request.ReadTerm2 = core.ReadTerm2;
  }
  // The running experiment owns the channels of its commands' devices for the whole run.
  if (FRunning && FRunning() && device->HasScripts()) {
    FUI.Message(core.DeviceName + " is used by the running experiment");
    return false;
  }
  // A new state is made for each exchange. The lambda holds its own shared_ptr and copies of the
  // request and channel pointer, so the state outlives a reset of FExchange.
  auto state = std::make_shared<TExchangeState>();
  FExchange = state;
  TCommunication* channel = device->Communication();
  FWorker = std::thread([state, request, channel] {
    // The channel's previous stop signal is restored afterwards, so only this exchange listens to
    // Cancel.
    TStopSignal* previous = &channel->StopSignal();
    channel->SetStopSignal(&state->Stop);
    std::vector<TRow> rows = Exchange(request, *channel);
    channel->SetStopSignal(previous);
    std::lock_guard lock(state->Guard);
    state->Rows = std::move(rows);
    state->Done = true;
  });
  return true;
}

// This returns false while there is no exchange or it is unfinished. The join happens before Rows
// is read, and afterwards Busy is false, which re-enables Send.
bool TInteractivePresenter::Collect() {
  if (!FExchange)
    return false;
  {
    std::lock_guard lock(FExchange->Guard);
    if (!FExchange->Done)
      return false;
  }
  if (FWorker.joinable())
    FWorker.join();
  const std::vector<TRow> rows = std::move(FExchange->Rows);
  FExchange.reset();
  Log(rows);
  return true;
}

// After the join, Collect logs the rows, including the Cancelled row. The destructor calls this so
// a joinable std::thread is never destroyed.
void TInteractivePresenter::Cancel() {
  if (!FExchange)
    return;
  FExchange->Stop.Raise();
  if (FWorker.joinable())
    FWorker.join();
  Collect();
}

std::vector<TInteractivePresenter::TRow> TInteractivePresenter::Exchange(const TRequest& request,
                                                                          TCommunication& channel) {
  std::vector<TRow> rows;
  const std::string& name = request.DeviceName;
  if (request.Gpib) {
    const auto* gpib = dynamic_cast<const TGPIB*>(&channel);
    // A GPIB request on a channel that is not a TGPIB yields no rows.
    if (!gpib)
      return rows;
    const std::string command = gpib->MakeBusCommand(request.Flags);
    try {
      channel.SendString(command, true);
      rows.push_back({name + " GPIB", acACTION, command, acGPIB});
    } catch (const ETransferStopped&) {
      rows.push_back({name + " GPIB", acACTION, command + " Cancelled", acERROR});
    } catch (const std::exception&) {
      rows.push_back({name + " GPIB", acACTION, command + "Timed Out", acERROR});
    }
    return rows;
  }
  if (request.Send) {
    const std::string buffer = channel.MakeSendBuffer(request.Text, request.SendTerm1, request.SendTerm2, true);
    try {
      channel.SendString(buffer, true);
      rows.push_back({name + " Sent", acACTION, request.ShowAll ? buffer : request.Text, acSEND});
    } catch (const ETransferStopped&) {
      // A failed send returns at once, so no read is attempted.
      rows.push_back({name + " Sent", acACTION, "Cancelled", acERROR});
      return rows;
    } catch (const std::exception&) {
      rows.push_back({name + " Sent", acACTION, "Send command timed out.", acERROR});
      return rows;
    }
  }
  if (request.Read) {
    // ReadTerm2 is used when set, otherwise ReadTerm1.
    const int terminator = request.ReadTerm2 >= 1 ? request.ReadTerm2 : request.ReadTerm1;
    std::string buffer;
    int bytesRead = 0;
    std::string result;
    int role = acREAD;
    std::string extra;
    try {
      const bool timedOut = channel.Read(buffer, request.Count, terminator, bytesRead);
      if (bytesRead < 1) {
        result = "No bytes read - time out";
        role = acERROR;
      } else {
        result = buffer;
        // The reply is cut at the first ReadTerm1 character.
        if (request.ReadTerm1 != 0)
          if (const auto cut = result.find(static_cast<char>(request.ReadTerm1)); cut != std::string::npos)
            result.erase(cut);
        // A time-out after some bytes adds an error row. For example, a Count of 100 with 37 bytes
        // read gives " Read 37 bytes of 100".
        if (timedOut)
          extra = " Read " + std::to_string(bytesRead) + " bytes of " + std::to_string(request.Count);
      }
    } catch (const ETransferStopped&) {
      result = "Cancelled";
      role = acERROR;
    } catch (const EExperimentError& e) {
      result = e.Message;
      role = acERROR;
    } catch (const std::exception& e) {
      result = e.what();
      role = acERROR;
    }
    // With ShowAll, the channel's talk command row comes before the read row and takes the same
    // role.
    if (request.ShowAll)
      if (const std::string talk = channel.GetTalkCommand(); !talk.empty())
        rows.push_back({name + " Sent", role, talk, role});
    rows.push_back({name + " Read", role, result, role});
    if (!extra.empty())
      rows.push_back({name + " Read Error", acERROR, extra, acERROR});
  }
  return rows;
}

// All rows of one exchange share one time stamp and background. The background alternates between
// exchanges so that neighbouring exchanges stand apart.
void TInteractivePresenter::Log(const std::vector<TRow>& rows) {
  if (rows.empty())
    return;
  const std::string stamp = TimeStamp();
  for (const TRow& row : rows) {
    FActions.Add(row.Action, row.ActionRole, FBackground);
    FResults.Add(row.Result, row.ResultRole, FBackground);
    FStamps.push_back(stamp);
  }
  FBackground = FBackground == acBACK1 ? acBACK2 : acBACK1;
}

std::string TInteractivePresenter::LogText() const {
  std::string text = "Time\tAction\tResult\r\n";
  for (int i = 0; i < FActions.Count(); ++i) {
    // Only the texts are needed here, so the colours are read into throwaways.
    TRgb fore = 0, back = 0;
    text += FStamps[static_cast<std::size_t>(i)] + '\t' + Visible(FActions.Get(i, fore, back)) + '\t' +
            Visible(FResults.Get(i, fore, back)) + "\r\n";
  }
  return text;
}

// "OK\r\n" becomes "OK\\r\\n", and byte 0x1B becomes "\x1B". Backslashes are doubled so the
// escapes stay unambiguous.
std::string TInteractivePresenter::Visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (c == '\\')
      shown += "\\\\";
    else if (byte < 0x20 || byte == 0x7F) {
      static const char* const kHex = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else
      shown += c;
  }
  return shown;
}

// Any exception becomes a message and false.
bool TInteractivePresenter::SaveLog(const std::string& path) {
  try {
    SaveTextFile(path, LogText());
    return true;
  } catch (const std::exception& e) {
    FUI.Message(e.what());
    return false;
  }
}

} // namespace vork
