/*
 * Backs the device dialog by holding every pending value in plain fields that the view edits.
 * ShowAdd and ShowEdit fill these fields, and ChooseHolder reloads them from the picked address
 * node. Add and OK then run three steps in order: Validate, which changes nothing; Replace, which
 * drops a device whose address was taken; and Apply, which writes the fields to the device's core
 * record and to its communication channel. Pscriptlist carries the commands of a replaced device
 * through Replace into Apply, where the new device adopts them. The edited device's holder is
 * marked current while the dialog shows it, and unmarked by Hide or when Apply moves the device
 * away.
 */
#include "dialogs/DeviceFormPresenter.h"

#include "base/UserInterface.h"
#include "communication/Gpib.h"
#include "communication/NiTimeout.h"
#include "communication/Rs232.h"
#include "communication/TcpSocket.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "experiment/ExperimentHost.h"

#include <charconv>
#include <cstdio>

namespace vork {

namespace {
// Reset passes this through ShowTimeout, so a fresh dialog shows an enabled time-out of 1 second:
// 1000000 µs becomes 1000 ms, which switches to seconds with position 1.
constexpr std::int64_t kDefaultTimeoutUs = 1000000;

// The whole text must be a number. An empty string fails, and so does "12a" or " 12", because
// std::from_chars accepts no blanks and no trailing characters. A failing call leaves value
// unusable, so callers check the result.
bool ParseInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}
} // namespace

std::string TerminatorCaption(int code, bool hex) {
  if (code == 0) return "None";
  std::string text;
  if (hex) {
    char buffer[8];
    // Masking to one byte keeps the output to two digits inside the 8-byte buffer. For example,
    // (10, true) gives "Ox0A  (\n)" and (13, false) gives "13  (\r)".
    std::snprintf(buffer, sizeof buffer, "Ox%02X", code & 0xFF);
    text = buffer;
  } else {
    text = std::to_string(code);
  }
  if (code == 10) text += "  (\\n)";
  if (code == 13) text += "  (\\r)";
  return text;
}

bool IsValidBaudRate(const std::string& text) {
  long long value = 0;
  return ParseInt(text, value) && value >= CDDEF_LOWESTBAUD && value <= CDDEF_HIGHESTBAUD;
}

TDeviceFormPresenter::TDeviceFormPresenter(TDeviceList& list) : FList(&list) {}

bool TDeviceFormPresenter::Running() const { return FList->Host().ExperimentRunning; }

bool TDeviceFormPresenter::IsGpib() const {
  return Holder && (Holder->CommunicationType == MBX_GPIB || Holder->CommunicationType == NAT_GPIB);
}
bool TDeviceFormPresenter::IsSerial() const { return Holder && Holder->CommunicationType == RS232; }
bool TDeviceFormPresenter::IsNational() const { return Holder && Holder->CommunicationType == NAT_GPIB; }
bool TDeviceFormPresenter::IsSocket() const { return Holder && Holder->CommunicationType == TCP_SOCKET; }

std::string TDeviceFormPresenter::AddressText() const { return Holder ? Holder->Text() : "No device address"; }

std::string TDeviceFormPresenter::TimeOutLabel() const {
  if (!TimeOutEnabled) return "Timeout disabled";
  return "Timeout " + std::to_string(TimeOutPosition) + " " + (TimeOutUnit == tuSeconds ? "seconds" : "milliseconds");
}

std::int64_t TDeviceFormPresenter::PendingTimeout() const {
  // A National GPIB address takes its time-out from the NI code tab and ignores the enable box.
  // The other buses use position times unit, so 5 seconds gives 5000000 and 5 milliseconds gives
  // 5000.
  if (IsNational()) return NiCodeToMicroseconds(NiTimeoutCode);
  if (!TimeOutEnabled) return 0;
  return static_cast<std::int64_t>(TimeOutPosition) * (TimeOutUnit == tuSeconds ? 1000000 : 1000);
}

std::vector<std::string> TDeviceFormPresenter::TerminatorCaptions() const {
  std::vector<std::string> out;
  for (int code = 0; code < 256; ++code) out.push_back(TerminatorCaption(code, ViewHex));
  return out;
}

void TDeviceFormPresenter::SetReadTerm1(int code) {
  ReadTerm1 = code;
  // A second read terminator only counts after a first one, so choosing "None" as the first also
  // clears the second.
  if (!SecondReadTermEnabled()) ReadTerm2 = 0;
}

void TDeviceFormPresenter::ShowTimeout(std::int64_t us) {
  // NiTimeoutCode is set before the early return, so a time-out of zero still updates the code
  // tab.
  NiTimeoutCode = MicrosecondsToNiCode(us);
  if (us <= 0) {
    // A device without a limit: the choice says so, the scroll bar rests at its minimum.
    TimeOutEnabled = false;
    TimeOutPosition = 1;
    return;
  }
  TimeOutEnabled = true;
  // Example: 2500000 µs is 2500 ms, which becomes 2 seconds after truncation; 500 µs rounds down
  // to 0 ms and is raised to 1 ms. Anything above 1000 seconds rests at position 1000.
  std::int64_t ms = us / 1000;
  if (ms < 1) ms = 1;
  if (ms >= 1000) {
    TimeOutUnit = tuSeconds;
    ms /= 1000;
  } else {
    TimeOutUnit = tuMilliseconds;
  }
  TimeOutPosition = static_cast<int>(ms > 1000 ? 1000 : ms);
}

void TDeviceFormPresenter::Reset() {
  DeviceName.clear();
  Icon.clear();
  Holder = nullptr;
  Pscriptlist.clear();
  // ShowTimeout also writes NiTimeoutCode, so the NI default must be set after it or it would be
  // overwritten.
  ShowTimeout(kDefaultTimeoutUs);
  NiTimeoutCode = kNiDefaultTimeoutCode;
  EOI = true;
  SendTerm1 = SendTerm2 = ReadTerm1 = ReadTerm2 = 0;
  BaudRate = "19200";
  StopBits = 1;
  Parity = InHand = OutHand = 0;
  Host = "localhost";
  Port = "5025";
}

void TDeviceFormPresenter::ShowAdd() {
  FMode = dmAdd;
  FEditing = nullptr;
  Reset();
}

void TDeviceFormPresenter::ShowEdit(TDevice& device) {
  FMode = dmEdit;
  FEditing = &device;
  Reset();
  DeviceName = device.CoreDevice().DeviceName;
  Icon = device.CoreDevice().Icon;
  // This pairs with the unmarking in Hide and in Apply. Reset runs first, so any value the
  // holder's device does not supply stays at its default.
  if (device.Pholderdevice) device.Pholderdevice->MarkCurrent(true);
  ChooseHolder(device.Pholderdevice);
}

void TDeviceFormPresenter::Hide() {
  if (FEditing && FEditing->Pholderdevice) FEditing->Pholderdevice->MarkCurrent(false);
  FEditing = nullptr;
  Pscriptlist.clear();
}

void TDeviceFormPresenter::ChooseHolder(THolderDevice* holder) {
  Holder = holder;
  if (!holder) return;
  TDevice* shown = holder->ADevice;
  if (!shown) {
    const bool serial = holder->CommunicationType == RS232;
    // A free node sets only the terminators and EOI: carriage return (13) for RS232, line feed
    // (10) for the other buses. The remaining fields keep their current values.
    SendTerm1 = ReadTerm1 = serial ? 13 : 10;
    SendTerm2 = ReadTerm2 = 0;
    EOI = true;
    return;
  }
  const TCoreDevice& core = shown->CoreDevice();
  SendTerm1 = core.SendTerm1;
  SendTerm2 = core.SendTerm2;
  ReadTerm1 = core.ReadTerm1;
  ReadTerm2 = core.ReadTerm2;
  // The channel's concrete type decides which extra fields are loaded. A channel of none of these
  // types loads only the time-out.
  if (TCommunication* channel = shown->Communication()) {
    ShowTimeout(channel->GetTimeout());
    if (auto* gpib = dynamic_cast<TGPIB*>(channel)) EOI = gpib->AEOI != 0;
    if (auto* line = dynamic_cast<TRS232*>(channel)) {
      BaudRate = std::to_string(line->RS232Param.baud_rate);
      StopBits = line->RS232Param.stop_bits;
      Parity = line->RS232Param.parity;
      InHand = line->RS232Param.in_hand;
      OutHand = line->RS232Param.out_hand;
    }
    if (auto* socket = dynamic_cast<TTCPSocket*>(channel)) {
      Host = socket->AHost;
      Port = std::to_string(socket->APort);
    }
  }
}

THolderDevice* TDeviceFormPresenter::TargetHolder() const {
  // A "new socket" node is only a placeholder. If a real socket holder with the same host and port
  // already exists, that holder is used, so the occupancy check in Validate sees its device. A
  // port that fails to parse stays 0.
  if (!Holder || !Holder->IsNewSocket()) return Holder;
  long long port = 0;
  ParseInt(Port, port);
  for (auto& c : Holder->Root().Children)
    if (!c->IsNewSocket() && c->Host == Host && c->Number == port) return c.get();
  return Holder;
}

bool TDeviceFormPresenter::Validate(TDevice*& replace) {
  TUserInterface& ui = FList->Host().UI();
  // The checks run in the order of their messages. Agreeing to overwrite only records the device
  // in replace, so a later failing baud check or a Cancel leaves the other device untouched.
  replace = nullptr;
  if (DeviceName.empty()) {
    ui.Message("You must give the device a name or press cancel");
    return false;
  }
  if (!Holder) {
    ui.Message("You must pick a communication or press cancel");
    return false;
  }
  if (IsSocket()) {
    long long port = 0;
    if (!TTCPSocket::IsValidHost(Host) || !ParseInt(Port, port) || port < 1 || port > 65535) {
      ui.Message("The host must be a name or an address, and the port a number from 1 to 65535.");
      return false;
    }
  }
  THolderDevice* target = TargetHolder();
  // A placeholder socket holds no device. Editing a device at its own address is not a conflict.
  TDevice* other = target->IsNewSocket() ? nullptr : target->ADevice;
  if (other && other != FEditing) {
    if (!ui.YesNo(kTitleWarning, std::string("Communication is already in use by another device.\r") +
                                     "Selecting this communication will overwrite this device.\r" +
                                     "Pressing Yes will overwrite."))
      return false;
    replace = other;
  }
  if (IsSerial() && !IsValidBaudRate(BaudRate)) {
    ui.Message("The baud rate must be an integer value between " + std::to_string(CDDEF_LOWESTBAUD) + " and " +
               std::to_string(CDDEF_HIGHESTBAUD) + ".");
    return false;
  }
  return true;
}

void TDeviceFormPresenter::Replace(TDevice* other) {
  // Pscriptlist receives the replaced device's commands here, and Apply hands them to the new
  // device. Replace must therefore run before Apply.
  if (other) FList->ReplaceDevice(other, Pscriptlist);
}

void TDeviceFormPresenter::Apply(TDevice& device) {
  TCoreDevice& core = device.CoreDevice();
  core.DeviceName = DeviceName;
  if (!Icon.empty()) core.SetIcon(&Icon);
  core.SendTerm1 = SendTerm1;
  core.SendTerm2 = SendTerm2;
  core.ReadTerm1 = ReadTerm1;
  core.ReadTerm2 = SecondReadTermEnabled() ? ReadTerm2 : 0;
  THolderDevice* target = TargetHolder();
  if (target->IsNewSocket()) {
    long long port = 0;
    ParseInt(Port, port);
    // A new socket gets its holder only now, after every check has passed.
    target = FList->Tree().SocketHolder(Host, static_cast<int>(port));
  }
  // The old holder is unmarked before the move, because Hide later unmarks only the holder the
  // device sits on by then.
  if (target != device.Pholderdevice && device.Pholderdevice) device.Pholderdevice->MarkCurrent(false);
  device.MoveToHolder(target);
  TCommunication* channel = device.Communication();
  // The channel is read after the move, so these settings land on the channel of the target
  // holder.
  channel->SetTimeout(PendingTimeout());
  if (auto* gpib = dynamic_cast<TGPIB*>(channel)) gpib->AEOI = EOI ? 1 : 0;
  if (auto* line = dynamic_cast<TRS232*>(channel)) {
    long long baud = 0;
    ParseInt(BaudRate, baud);
    line->RS232Param.baud_rate = static_cast<std::int32_t>(baud);
    line->RS232Param.stop_bits = StopBits == 2 ? 2 : 1;
    line->RS232Param.parity = static_cast<std::uint8_t>(Parity);
    line->RS232Param.in_hand = static_cast<std::uint8_t>(InHand);
    line->RS232Param.out_hand = static_cast<std::uint8_t>(OutHand);
    // An open line is reconfigured at once with the new parameters. A closed one keeps them until
    // it opens.
    if (line->IsOpen()) line->Configure(false);
  }
  device.AdoptScripts(Pscriptlist);
  device.UpdateListItem();
}

bool TDeviceFormPresenter::AddClicked() {
  if (Running()) return false;
  TDevice* replace = nullptr;
  if (!Validate(replace)) return false;
  Replace(replace);
  TDevice* device = FList->NewDevice();
  Apply(*device);
  FList->Host().ExperimentChanged(true);
  // Reset also clears Holder and Pscriptlist, so the next Add starts blank.
  Reset();
  return true;
}

bool TDeviceFormPresenter::OkClicked() {
  if (Running()) return false;
  if (FMode == dmAdd) {
    // A dialog left completely empty closes without a message. A false return anywhere keeps the
    // dialog open.
    if (DeviceName.empty() && !Holder) {
      Hide();
      return true;
    }
    if (!AddClicked()) return false;
    Hide();
    return true;
  }
  TDevice* replace = nullptr;
  if (!Validate(replace)) return false;
  Replace(replace);
  Apply(*FEditing);
  FList->Host().ExperimentChanged(true);
  Hide();
  return true;
}

} // namespace vork
