/*
 * Keeps the GPIB addressing state under one mutex and routes the controller's actions to the
 * attached instruments. Command decodes ATN bytes into listen, talk, unlisten and untalk addresses
 * and into the addressed and universal commands. Data hands a byte to every listener that has not
 * hung up. Talk pulls the next byte from the addressed talker, or its status byte during a serial
 * poll. AListenerDevices and ATalkerDevice are raw pointers into Devices that spare the byte paths
 * a map lookup, so every change to Devices or AListeners is followed by RebuildListeners or a
 * talker update. Every byte that Command takes, Data delivers or Talk returns goes through Record.
 */
#include "GpibBus.h"

#include "Instrument.h"

namespace vork::sim {

namespace {
// IEEE 488.1 multiline commands the bus itself acts on.
constexpr std::uint8_t kGTL = 0x01, kSDC = 0x04, kGET = 0x08, kLLO = 0x11, kDCL = 0x14,
                       kSPE = 0x18, kSPD = 0x19, kUNL = 0x3F, kUNT = 0x5F;
} // namespace

TGpibBus::TGpibBus() = default;
TGpibBus::~TGpibBus() = default;

// Addresses are masked to five bits, so 37 lands at 5. Overwriting the current talker's entry must
// repoint the cached talker pointer, and the rebuild refreshes the listener pointers, because the
// replaced instrument may be released along with its map entry.
void TGpibBus::Attach(int primary, std::shared_ptr<TInstrument> instrument) {
  std::lock_guard lock(Mutex);
  if (ATalker == (primary & 0x1F))
    ATalkerDevice = instrument.get();
  Devices[primary & 0x1F] = std::move(instrument);
  RebuildListeners();
}

// Caller holds Mutex. Devices[l] would insert an empty entry for an unattached address, so this
// relies on AListeners holding only attached addresses, which Command and Detach keep.
void TGpibBus::RebuildListeners() {
  AListenerDevices.clear();
  for (int l : AListeners)
    AListenerDevices.push_back(Devices[l].get());
}

// Removes the address from both the map and the listener set before rebuilding, so no cached
// pointer outlives the instrument that Devices held.
void TGpibBus::Detach(int primary) {
  std::lock_guard lock(Mutex);
  Devices.erase(primary & 0x1F);
  AListeners.erase(primary & 0x1F);
  RebuildListeners();
  if (ATalker == (primary & 0x1F)) {
    ATalker = -1;
    ATalkerDevice = nullptr;
  }
}

std::shared_ptr<TInstrument> TGpibBus::At(int primary) const {
  std::lock_guard lock(Mutex);
  auto it = Devices.find(primary & 0x1F);
  return it == Devices.end() ? nullptr : it->second;
}

// Caller holds Mutex. ABytesSeen counts every byte, but the log stops growing at ALogLimit, so
// BytesSeen can exceed Log().size().
void TGpibBus::Record(std::uint8_t value, bool atn, bool eoi, bool fromDevice) {
  ++ABytesSeen;
  if (ALog.size() < ALogLimit)
    ALog.push_back({value, atn, eoi, fromDevice});
}

void TGpibBus::Command(std::uint8_t byte) {
  std::lock_guard lock(Mutex);
  Record(byte, true, false, false);
  const std::uint8_t b = byte & 0x7F; // DIO8 is not part of a multiline command
  // Listen addresses 0x20..0x3E take the low five bits, so 0x25 makes address 5 a listener. 0x3F
  // is UNL and is handled next, and an unattached address is ignored.
  if (b >= 0x20 && b <= 0x3E) {
    const int primary = b & 0x1F;
    if (auto it = Devices.find(primary); it != Devices.end()) {
      AListeners.insert(primary);
      RebuildListeners();
      if (ARen) // addressed to listen with REN asserted: the device goes remote
        it->second->SetRemote(true);
    }
    return;
  }
  if (b == kUNL) {
    AListeners.clear();
    RebuildListeners();
    return;
  }
  // Talk addresses 0x40..0x5E. Only one talker exists at a time, so a new one replaces the old,
  // and addressing an empty slot leaves no talker.
  if (b >= 0x40 && b <= 0x5E) {
    const int primary = b & 0x1F;
    const auto it = Devices.find(primary);
    ATalker = it == Devices.end() ? -1 : primary;
    ATalkerDevice = it == Devices.end() ? nullptr : it->second.get();
    return;
  }
  if (b == kUNT) {
    ATalker = -1;
    ATalkerDevice = nullptr;
    return;
  }
  if (b >= 0x60) {
    // A secondary address: instruments here answer at every secondary of their primary.
    return;
  }
  // The remaining bytes below 0x20 are commands. GTL, SDC and GET act only on the current
  // listeners, while LLO and DCL reach every attached device.
  switch (b) {
  case kGTL:
    for (int l : AListeners)
      Devices[l]->SetRemote(false);
    break;
  case kSDC:
    for (int l : AListeners)
      Devices[l]->DeviceClear();
    break;
  case kGET:
    for (int l : AListeners)
      Devices[l]->Trigger();
    break;
  case kLLO:
    // Universal: every device's local controls are locked out until REN is released.
    for (auto& [addr, dev] : Devices)
      dev->LocalLockout(true);
    break;
  case kDCL:
    for (auto& [addr, dev] : Devices)
      dev->DeviceClear();
    break;
  // SPE and SPD switch what Talk returns between the talker's output and its status byte.
  case kSPE:
    ASerialPoll = true;
    break;
  case kSPD:
    ASerialPoll = false;
    break;
  default:
    break; // other universal and addressed commands mean nothing to the simulated devices
  }
}

// One busy listener that has not hung up holds the byte for all listeners, and a held byte is not
// logged. Hung-up listeners are skipped and not counted, so a result of 0 means nobody took the
// byte.
int TGpibBus::Data(std::uint8_t byte, bool eoi) {
  std::lock_guard lock(Mutex);
  // A listener that holds the handshake keeps the byte on the lines: nobody takes it.
  for (TInstrument* l : AListenerDevices)
    if (l->Definition().Busy && !l->HungUp())
      return kByteHeld;
  Record(byte, false, eoi, false);
  int taken = 0;
  for (TInstrument* l : AListenerDevices) {
    if (l->HungUp()) // off the bus: it does not hold the handshake
      continue;
    l->Receive(byte, eoi);
    ++taken;
  }
  return taken;
}

// Without a talker there is nothing to return. A serial-poll answer always goes out without EOI,
// and any returned byte is logged as coming from the device.
std::optional<TTalkedByte> TGpibBus::Talk() {
  std::lock_guard lock(Mutex);
  if (ATalker < 0)
    return std::nullopt;
  TInstrument* dev = ATalkerDevice;
  std::optional<TTalkedByte> out;
  if (ASerialPoll) {
    if (!dev->Silent() && !dev->HungUp()) // a silent device does not even answer a serial poll
      out = TTalkedByte{dev->SerialPoll(), false};
  } else {
    out = dev->NextByte();
  }
  if (out)
    Record(out->Value, false, out->Eoi, true);
  return out;
}

// IFC unaddresses every device and ends serial-poll mode, but it leaves REN, remote state and
// lockout as they are.
void TGpibBus::InterfaceClear() {
  std::lock_guard lock(Mutex);
  AListeners.clear();
  RebuildListeners();
  ATalker = -1;
  ATalkerDevice = nullptr;
  ASerialPoll = false;
}

// Releasing REN returns every device to local and lifts lockout. Asserting it makes the listeners
// already addressed remote, as the listen path in Command does for later ones.
void TGpibBus::SetRemoteEnable(bool on) {
  std::lock_guard lock(Mutex);
  ARen = on;
  if (!on)
    for (auto& [addr, dev] : Devices) {
      dev->SetRemote(false);
      dev->LocalLockout(false);
    }
  else
    for (int l : AListeners)
      Devices[l]->SetRemote(true);
}

bool TGpibBus::RemoteEnable() const {
  std::lock_guard lock(Mutex);
  return ARen;
}

// SRQ is the wired OR of all the devices' requests.
bool TGpibBus::ServiceRequest() const {
  std::lock_guard lock(Mutex);
  for (auto& [addr, dev] : Devices)
    if (dev->RequestsService())
      return true;
  return false;
}

std::uint8_t TGpibBus::ParallelPoll() const {
  std::lock_guard lock(Mutex);
  std::uint8_t lines = 0;
  for (auto& [addr, dev] : Devices)
    lines |= dev->ParallelPollResponse();
  return lines;
}

int TGpibBus::Talker() const {
  std::lock_guard lock(Mutex);
  return ATalker;
}

std::vector<int> TGpibBus::Listeners() const {
  std::lock_guard lock(Mutex);
  return {AListeners.begin(), AListeners.end()};
}

// Unlike Listeners, this ignores addressed listeners that have hung up.
bool TGpibBus::HasListeners() const {
  std::lock_guard lock(Mutex);
  for (TInstrument* l : AListenerDevices)
    if (!l->HungUp())
      return true;
  return false;
}

std::vector<TBusByte> TGpibBus::Log() const {
  std::lock_guard lock(Mutex);
  return ALog;
}

// Also resets the count, so BytesSeen starts again at zero.
void TGpibBus::ClearLog() {
  std::lock_guard lock(Mutex);
  ALog.clear();
  ABytesSeen = 0;
}

// A limit below the current log size keeps the entries already logged; it only stops further
// appends.
void TGpibBus::SetLogLimit(std::size_t limit) {
  std::lock_guard lock(Mutex);
  ALogLimit = limit;
}

std::size_t TGpibBus::BytesSeen() const {
  std::lock_guard lock(Mutex);
  return ABytesSeen;
}

} // namespace vork::sim
