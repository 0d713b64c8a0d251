/*
 * Simulates one instrument from its TDeviceDef. Bytes from Receive gather into a message until the
 * query terminator or EOI. Handle logs the message, and Reply matches it against dialogues, then
 * property getters, then setters, or else answers with an error. Queue puts the reply into AOutput
 * with its delay, repeat count and EOI flag. NextByte (GPIB) and TakeOutput (stream links) drain
 * it, refilling repeat copies and adding unsolicited output through Tick. One mutex guards all
 * state: the public entry points lock it, and the helpers without their own lock run under the
 * caller's.
 */
#include "Instrument.h"

#include "GpibBus.h"
#include "ReplyFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace vork::sim {

namespace {

// The RSV bit of the status byte. SerialPoll sets it when the masked status requests service, and
// it is always excluded from that request test.
constexpr std::uint8_t kRsv = 0x40;
// Keep the message log of a long-running demo or a benchmark bounded: the latest messages,
// each cut to a length no test or trace needs more of.
constexpr std::size_t kMessageLogLimit = 1000;
constexpr std::size_t kMessageLogBytes = 65536;
// A message longer than this keeps only its start and its last bytes.
constexpr std::size_t kInputLimit = 1u << 20;
// Unsolicited output nobody reads stops growing here, as an instrument's buffer would fill.
constexpr std::size_t kUnsolicitedLimit = 65536;

// An empty tail never matches, so a device with an empty QueryTerm ends messages only on EOI.
bool EndsWith(const std::string& s, const std::string& tail) {
  return !tail.empty() && s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Each comma-separated number of the text as an integer of def.Size bytes.
std::string Binary(const TBinaryDef& def, const std::string& text) {
  // Blank items are skipped, so "1,,2" yields two values, and strtod reads only a leading number.
  // Each value is clamped and rounded, and the low Size bytes of the 32-bit word are emitted. With
  // Size 2 big-endian, -1 gives FF FF and 258 gives 01 02; a non-finite value gives 0.
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    const std::string item = text.substr(start, comma - start);
    start = comma + 1;
    if (item.find_first_not_of(" \t") == std::string::npos)
      continue;
    const double v = std::strtod(item.c_str(), nullptr);
    const auto word = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(
        std::isfinite(v) ? std::clamp(v, -2147483648.0, 4294967295.0) : 0.0)));
    for (int i = 0; i < def.Size; ++i) {
      const int shift = 8 * (def.BigEndian ? def.Size - 1 - i : i);
      out += static_cast<char>((word >> shift) & 0xFF);
    }
  }
  return out;
}

// The header is '#', the digit count of the length, then the length, so Size 1000 gives "#41000"
// before the data. The "text" pattern with empty reply text, and any unknown pattern, fall back to
// the ramp, which wraps every 256 bytes.
std::string Block(const TBlockDef& block, const std::string& text) {
  std::string data(block.Size, '\0');
  for (std::size_t i = 0; i < block.Size; ++i) {
    if (block.Pattern == "zeros")
      data[i] = 0;
    else if (block.Pattern == "text" && !text.empty())
      data[i] = text[i % text.size()];
    else
      data[i] = static_cast<char>(i & 0xFF);
  }
  const std::string length = std::to_string(block.Size);
  std::string out = "#";
  out += std::to_string(length.size());
  out += length;
  out += data;
  return out;
}

} // namespace

// AValues and ACounters run parallel to Def.Properties and to Def.Counters in map order, and Field
// and Reply index them that way. Each unsolicited entry first falls due EveryMs after
// construction, or at once when EveryMs is 0.
TInstrument::TInstrument(TDeviceDef definition)
    : Def(std::move(definition)), AStatus(Def.Status), ASilent(Def.Silent), ARandom(Def.Seed) {
  for (const auto& p : Def.Properties)
    AValues.push_back(p.Default);
  for (const auto& c : Def.Counters)
    ACounters.push_back(c.second.Start);
  const auto now = std::chrono::steady_clock::now();
  for (const auto& u : Def.Unsolicited)
    AUnsolicited.push_back({now + std::chrono::milliseconds(u.EveryMs), 0});
}

void TInstrument::Receive(std::uint8_t byte, bool eoi) {
  std::lock_guard lock(Mutex);
  ReceiveLocked(static_cast<char>(byte), eoi);
}

void TInstrument::Receive(std::string_view bytes) {
  std::lock_guard lock(Mutex);
  for (char c : bytes)
    ReceiveLocked(c, false);
}

void TInstrument::ReceiveLocked(char byte, bool eoi) {
  if (AHungUp)
    return;
  // A sender that never ends its message fills the input buffer; from there on the bytes just
  // before the newest are lost, so that a terminator still ends the message.
  if (AInput.size() >= kInputLimit)
    AInput.erase(kInputLimit - 16, 1);
  AInput += byte;
  // A message ends when the buffer ends with QueryTerm or the byte carries EOI. Only a trailing
  // terminator is stripped, so a message ended by EOI without the terminator is handled whole.
  const bool byTerm = EndsWith(AInput, Def.QueryTerm);
  if (!eoi && !byTerm)
    return;
  std::string message = std::move(AInput);
  AInput.clear();
  if (EndsWith(message, Def.QueryTerm))
    message.resize(message.size() - Def.QueryTerm.size());
  Handle(message);
}

// The log keeps the newest kMessageLogLimit messages, each cut to kMessageLogBytes. A HangUp
// dialogue sets AHungUp inside Reply, so the check afterwards drops its reply. An empty reply
// queues nothing and leaves earlier unread output in place.
void TInstrument::Handle(const std::string& message) {
  if (AMessages.size() >= kMessageLogLimit)
    AMessages.erase(AMessages.begin());
  AMessages.push_back(message.substr(0, kMessageLogBytes));
  const TReply reply = Reply(message);
  if (AHungUp)
    return;
  if (!reply.Bytes.empty())
    Queue(reply);
}

void TInstrument::Queue(const TReply& reply) {
  // A new reply replaces an unread one, as an instrument's output buffer does on a new query.
  const std::string unit = reply.Bytes + (reply.Terminate ? Def.ReplyTerm : std::string());
  AOutput.assign(unit.begin(), unit.end());
  ARepeatUnit = unit;
  // This counts the copies still to add after the first: Repeat 3 gives 2, and Repeat 0 gives -1
  // for endless.
  ARepeatLeft = reply.Repeat <= 0 ? -1 : reply.Repeat - 1;
  AReadyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.DelayMs);
  // A delay of zero or less is ready at once; otherwise NextByte and TakeOutput compare the clock
  // with AReadyAt.
  AReady = reply.DelayMs <= 0;
  AEoiAtEnd = reply.Eoi;
  UpdateMav();
  Notify();
}

// Adds a copy only after the output is fully drained, so copies follow back to back. ARepeatLeft
// of -1 never reaches 0, so it refills without end.
void TInstrument::Refill() {
  if (!AOutput.empty() || ARepeatLeft == 0 || ARepeatUnit.empty())
    return;
  AOutput.insert(AOutput.end(), ARepeatUnit.begin(), ARepeatUnit.end());
  if (ARepeatLeft > 0)
    --ARepeatLeft;
}

// Caller holds the lock. Entries with EveryMs 0 fire once, and periodic ones fire at most Count
// times (0 means no limit), catching up each missed period one by one. Readiness is forced only
// when the buffer was empty, so a delayed reply keeps its delay.
void TInstrument::Tick(std::chrono::steady_clock::time_point now) {
  for (std::size_t i = 0; i < Def.Unsolicited.size(); ++i) {
    const TUnsolicitedDef& u = Def.Unsolicited[i];
    TUnsolicitedState& state = AUnsolicited[i];
    const int limit = u.EveryMs > 0 ? u.Count : 1;
    while ((limit == 0 || state.Sent < limit) && now >= state.Next) {
      // Nobody reads: the instrument's buffer is full and further output is lost. Skip to the
      // present at once, however long nobody asked.
      if (AOutput.size() >= kUnsolicitedLimit && u.EveryMs > 0) {
        const std::chrono::milliseconds every(u.EveryMs);
        // missed counts the periods due up to now. With Next 250 ms behind and EveryMs 100,
        // 250/100+1 = 3, which moves Next 50 ms into the future.
        const auto missed = (now - state.Next) / every + 1;
        state.Sent = limit == 0 ? state.Sent : static_cast<int>(std::min<long long>(limit, state.Sent + missed));
        state.Next += every * missed;
        break;
      }
      ++state.Sent;
      state.Next += std::chrono::milliseconds(u.EveryMs > 0 ? u.EveryMs : 0);
      if (AOutput.empty())
        AReady = true;
      const std::string text = ExpandTemplate(u.Text, [&](const std::string& f) { return Field(f, ""); });
      AOutput.insert(AOutput.end(), text.begin(), text.end());
      if (u.EveryMs <= 0)
        break;
    }
  }
}

// Gives the earliest due time among entries with sends left, or nullopt once all are done.
// TakeOutput returns it so a stream link knows when to look again.
std::optional<std::chrono::steady_clock::time_point> TInstrument::NextUnsolicited() const {
  std::optional<std::chrono::steady_clock::time_point> next;
  for (std::size_t i = 0; i < Def.Unsolicited.size(); ++i) {
    const TUnsolicitedDef& u = Def.Unsolicited[i];
    const int limit = u.EveryMs > 0 ? u.Count : 1;
    if (limit != 0 && AUnsolicited[i].Sent >= limit)
      continue;
    if (!next || AUnsolicited[i].Next < *next)
      next = AUnsolicited[i].Next;
  }
  return next;
}

// Runs the notifier while this instrument's lock is held, so the notifier must not call back into
// this instrument.
void TInstrument::Notify() {
  if (ANotifier)
    ANotifier();
}

// MessageAvailable 0 disables the bit. The bit stays set while bytes wait or repeat copies remain,
// including endless ones (ARepeatLeft -1).
void TInstrument::UpdateMav() {
  if (!Def.MessageAvailable)
    return;
  if (AOutput.empty() && ARepeatLeft == 0)
    AStatus &= static_cast<std::uint8_t>(~Def.MessageAvailable);
  else
    AStatus |= Def.MessageAvailable;
}

// found tells an unknown noise apart from a sample of zero. An Sd of zero or less becomes a tiny
// positive deviation, because the distribution needs one, so the sample is in effect Mean.
double TInstrument::NoiseSample(const std::string& name, bool& found) {
  auto it = Def.Noise.find(name);
  found = it != Def.Noise.end();
  if (!found)
    return 0.0;
  std::normal_distribution<double> dist(it->second.Mean, it->second.Sd > 0 ? it->second.Sd : 1e-300);
  return dist(ARandom);
}

// Returns NaN when the link is undefined or no source was attached by Link. A non-numeric source
// value reads as 0. The resistor model divides by ohms (5 V over the default 1000 gives 0.005).
// The diode model caps the exponent at 700 so expm1 stays finite. Any other model gives
// gain*x+offset, and an unknown noise name adds 0.
double TInstrument::LinkValue(const std::string& name) {
  auto def = Def.Links.find(name);
  auto state = ALinks.find(name);
  if (def == Def.Links.end() || state == ALinks.end() || !state->second.Source)
    return std::nan("");
  const TLinkDef& link = def->second;
  // The source is another instrument (links form no cycle), so taking its lock here is safe.
  const double x = std::strtod(state->second.Source->Property(link.Property).c_str(), nullptr);
  const auto parameter = [&](const char* key, double fallback) {
    auto it = link.Parameters.find(key);
    return it == link.Parameters.end() ? fallback : it->second;
  };
  double y = x;
  if (link.Model == "resistor") {
    y = x / parameter("ohms", 1000.0);
  } else if (link.Model == "diode") {
    const double is = parameter("is", 1e-12), n = parameter("n", 1.0), vt = parameter("vt", 0.025852);
    y = is * std::expm1(std::min(x / (n * vt), 700.0));
  } else {
    y = parameter("gain", 1.0) * x + parameter("offset", 0.0);
  }
  if (!link.Noise.empty()) {
    bool found = false;
    y += NoiseSample(link.Noise, found);
  }
  return y;
}

// Resolves one template field. An unknown field gives propertyValue, which is the current value
// inside a getter reply and empty elsewhere. A counter returns its value before stepping, so Start
// 5 and Step 2 yield 5, 7, 9. Numbers print with %.17g so doubles round-trip.
std::string TInstrument::Field(const std::string& field, const std::string& propertyValue) {
  if (field.rfind("counter:", 0) == 0) {
    auto it = Def.Counters.find(field.substr(8));
    if (it == Def.Counters.end())
      return "";
    auto& value = ACounters[static_cast<std::size_t>(std::distance(Def.Counters.begin(), it))];
    const long long now = value;
    value += it->second.Step;
    return std::to_string(now);
  }
  const auto number = [](double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return std::string(buffer);
  };
  if (field.rfind("noise:", 0) == 0) {
    bool found = false;
    const double v = NoiseSample(field.substr(6), found);
    return found ? number(v) : "";
  }
  if (field.rfind("link:", 0) == 0)
    return number(LinkValue(field.substr(5)));
  // StateLocked is used because the caller already holds the lock.
  if (field == "state")
    return StateLocked();
  return propertyValue;
}

// The first dialogue whose query equals the message exactly wins, then a getter, then the first
// setter whose template matches. Anything else gets QueryError for text ending in '?' when one is
// defined, and CommandError otherwise. A dialogue's status bits and remote mode take effect even
// when it hangs up.
TInstrument::TReply TInstrument::Reply(const std::string& message) {
  TReply out;
  out.DelayMs = Def.DelayMs;
  for (const auto& d : Def.Dialogues) {
    if (d.Q != message)
      continue;
    AStatus |= d.SetStatus;
    if (d.DelayMs >= 0)
      out.DelayMs = d.DelayMs;
    switch (d.Mode) {
    case TRemoteMode::None:
      break;
    case TRemoteMode::Remote:
      ARemote = true;
      break;
    case TRemoteMode::Local:
      ARemote = false;
      ALockout = false;
      break;
    case TRemoteMode::Lockout:
      ARemote = true;
      ALockout = true;
      break;
    }
    if (d.HangUp) {
      AHungUp = true;
      Notify();
      return out;
    }
    out.Repeat = d.Repeat;
    // A block reply skips template expansion and Binary. Raw binary replies get no reply
    // terminator.
    if (d.Block) {
      out.Bytes = Block(*d.Block, d.R);
    } else {
      out.Bytes = ExpandTemplate(d.R, [&](const std::string& f) { return Field(f, ""); });
      if (d.Binary) {
        out.Bytes = Binary(*d.Binary, out.Bytes);
        out.Terminate = false;
      }
    }
    // Cut applies to the reply together with its terminator: "1.5" with "\n" and Cut 2 sends "1."
    // without terminator or EOI.
    if (d.Cut >= 0) {
      out.Bytes = (out.Bytes + (out.Terminate ? Def.ReplyTerm : std::string())).substr(0, static_cast<std::size_t>(d.Cut));
      out.Terminate = false;
      out.Eoi = false;
    }
    return out;
  }
  for (std::size_t i = 0; i < Def.Properties.size(); ++i) {
    const auto& p = Def.Properties[i];
    if (!p.GetterQ.empty() && p.GetterQ == message) {
      out.Bytes = ExpandTemplate(p.GetterR, [&](const std::string& f) { return Field(f, AValues[i]); });
      return out;
    }
  }
  for (std::size_t i = 0; i < Def.Properties.size(); ++i) {
    const auto& p = Def.Properties[i];
    if (p.SetterQ.empty())
      continue;
    auto value = MatchTemplate(p.SetterQ, message);
    if (!value)
      continue;
    // Numeric types need the whole text to parse and must lie within Min/Max, and a Valid list
    // then requires an exact text match. A rejected value keeps the old one and answers SetterE,
    // or CommandError when SetterE is empty.
    bool ok = true;
    if (p.Type == "float" || p.Type == "int") {
      char* end = nullptr;
      const double v = std::strtod(value->c_str(), &end);
      ok = end && *end == '\0' && (!p.Min || v >= *p.Min) && (!p.Max || v <= *p.Max);
    }
    if (ok && !p.Valid.empty()) {
      ok = false;
      for (const auto& valid : p.Valid)
        ok = ok || valid == *value;
    }
    out.Bytes = !ok ? (p.SetterE.empty() ? Def.CommandError : p.SetterE) : p.SetterR;
    if (ok)
      AValues[i] = *value;
    return out;
  }
  const bool query = !message.empty() && message.back() == '?';
  out.Bytes = query && !Def.QueryError.empty() ? Def.QueryError : Def.CommandError;
  return out;
}

std::optional<TTalkedByte> TInstrument::NextByte() {
  std::lock_guard lock(Mutex);
  if (ASilent || AHungUp)
    return std::nullopt;
  if (!Def.Unsolicited.empty())
    Tick(std::chrono::steady_clock::now());
  Refill();
  if (AOutput.empty())
    return std::nullopt;
  if (!AReady) {
    if (std::chrono::steady_clock::now() < AReadyAt)
      return std::nullopt;
    AReady = true; // the clock is not read again for the rest of this reply
  }
  // EOI goes only with the last byte of the last copy, so an endless reply (ARepeatLeft -1) never
  // asserts it.
  TTalkedByte b{AOutput.front(), AOutput.size() == 1 && ARepeatLeft == 0 && AEoiAtEnd};
  AOutput.pop_front();
  UpdateMav();
  return b;
}

// The stream-link counterpart of NextByte. It returns up to maxBytes and refills repeat copies
// inside the loop, so an endless reply fills the whole request. wakeAt is the next unsolicited due
// time, made earlier by the ready time of a reply still waiting on its delay.
std::string TInstrument::TakeOutput(std::size_t maxBytes,
                                    std::optional<std::chrono::steady_clock::time_point>& wakeAt) {
  std::lock_guard lock(Mutex);
  wakeAt.reset();
  if (ASilent || AHungUp)
    return {};
  const auto now = std::chrono::steady_clock::now();
  if (!Def.Unsolicited.empty())
    Tick(now);
  wakeAt = NextUnsolicited();
  Refill();
  if (AOutput.empty())
    return {};
  if (!AReady) {
    if (now < AReadyAt) {
      if (!wakeAt || AReadyAt < *wakeAt)
        wakeAt = AReadyAt;
      return {};
    }
    AReady = true;
  }
  std::string out;
  while (out.size() < maxBytes) {
    Refill();
    if (AOutput.empty())
      break;
    const std::size_t n = std::min(maxBytes - out.size(), AOutput.size());
    out.append(AOutput.begin(), AOutput.begin() + static_cast<std::ptrdiff_t>(n));
    AOutput.erase(AOutput.begin(), AOutput.begin() + static_cast<std::ptrdiff_t>(n));
  }
  UpdateMav();
  return out;
}

void TInstrument::SetNotifier(std::function<void()> notifier) {
  std::lock_guard lock(Mutex);
  ANotifier = std::move(notifier);
}

bool TInstrument::HungUp() const {
  std::lock_guard lock(Mutex);
  return AHungUp;
}

void TInstrument::HangUp() {
  std::lock_guard lock(Mutex);
  AHungUp = true;
  Notify();
}

// Drops any half-received message and unread output, so nothing from before the hang-up is
// delivered afterwards; status and property values are kept.
void TInstrument::Reconnect() {
  std::lock_guard lock(Mutex);
  AHungUp = false;
  AInput.clear();
  AOutput.clear();
  ARepeatLeft = 0;
  UpdateMav();
}

// ALinks[name] creates the entry under any name, but only names also in Def.Links take effect in
// LinkValue.
void TInstrument::Link(const std::string& name, std::shared_ptr<TInstrument> source) {
  std::lock_guard lock(Mutex);
  ALinks[name].Source = std::move(source);
}

// Status 0x10 with mask 0xBF answers 0x50. The PollClears bits are then cleared, so a second poll
// with nothing new answers 0x00 under the default masks. UpdateMav raises MAV again if output
// still waits.
std::uint8_t TInstrument::SerialPoll() {
  std::lock_guard lock(Mutex);
  const bool requesting = (AStatus & Def.SrqMask & ~kRsv) != 0;
  const std::uint8_t answer = static_cast<std::uint8_t>((AStatus & ~kRsv) | (requesting ? kRsv : 0));
  AStatus &= static_cast<std::uint8_t>(~Def.PollClears);
  UpdateMav();
  return answer;
}

bool TInstrument::RequestsService() const {
  std::lock_guard lock(Mutex);
  return (AStatus & Def.SrqMask & ~kRsv) != 0;
}

std::uint8_t TInstrument::ParallelPollResponse() const {
  std::lock_guard lock(Mutex);
  if (Def.ParallelPollLine < 1 || Def.ParallelPollLine > 8 || (AStatus & Def.SrqMask & ~kRsv) == 0)
    return 0;
  return static_cast<std::uint8_t>(1u << (Def.ParallelPollLine - 1));
}

// Also cancels pending repeat copies, and counts the clear for Clears.
void TInstrument::DeviceClear() {
  std::lock_guard lock(Mutex);
  ++AClears;
  AInput.clear();
  AOutput.clear();
  ARepeatLeft = 0;
  if (Def.ClearResetsStatus)
    AStatus = Def.Status;
  UpdateMav();
}

// OnTrigger goes through Handle as if received, so it is logged and its reply is queued.
void TInstrument::Trigger() {
  std::lock_guard lock(Mutex);
  ++ATriggers;
  if (!Def.OnTrigger.empty())
    Handle(Def.OnTrigger);
}

void TInstrument::SetRemote(bool remote) {
  std::lock_guard lock(Mutex);
  ARemote = remote;
}

void TInstrument::LocalLockout(bool on) {
  std::lock_guard lock(Mutex);
  ALockout = on;
}

bool TInstrument::LocalLockout() const {
  std::lock_guard lock(Mutex);
  return ALockout;
}

std::string TInstrument::State() const {
  std::lock_guard lock(Mutex);
  return StateLocked();
}

std::string TInstrument::StateLocked() const {
  if (ALockout)
    return ARemote ? "RWLS" : "LWLS";
  return ARemote ? "REMS" : "LOCS";
}

void TInstrument::RaiseStatus(std::uint8_t bits) {
  std::lock_guard lock(Mutex);
  AStatus |= bits;
}

std::uint8_t TInstrument::StatusByte() const {
  std::lock_guard lock(Mutex);
  return AStatus;
}

void TInstrument::SetSilent(bool silent) {
  std::lock_guard lock(Mutex);
  ASilent = silent;
}

bool TInstrument::Silent() const {
  std::lock_guard lock(Mutex);
  return ASilent;
}

// Affects replies queued from now on; a reply already waiting keeps its AReadyAt.
void TInstrument::SetDelayMs(int ms) {
  std::lock_guard lock(Mutex);
  Def.DelayMs = ms;
}

// Sends the bytes as given, without ReplyTerm, after the device delay, and replaces unread output
// as any reply does.
void TInstrument::QueueReply(const std::string& bytes, bool eoi) {
  std::lock_guard lock(Mutex);
  TReply reply;
  reply.Bytes = bytes;
  reply.DelayMs = Def.DelayMs;
  reply.Terminate = false;
  reply.Eoi = eoi;
  Queue(reply);
}

// Appends to waiting output rather than replacing it. Readiness is forced only when nothing is
// pending, so a delayed reply still waits.
void TInstrument::Inject(const std::string& bytes) {
  std::lock_guard lock(Mutex);
  if (AOutput.empty() && ARepeatLeft == 0)
    AReady = true;
  AOutput.insert(AOutput.end(), bytes.begin(), bytes.end());
  UpdateMav();
  Notify();
}

std::vector<std::string> TInstrument::Messages() const {
  std::lock_guard lock(Mutex);
  return AMessages;
}

std::string TInstrument::Pending() const {
  std::lock_guard lock(Mutex);
  return AInput;
}

bool TInstrument::Remote() const {
  std::lock_guard lock(Mutex);
  return ARemote;
}

int TInstrument::Clears() const {
  std::lock_guard lock(Mutex);
  return AClears;
}

int TInstrument::Triggers() const {
  std::lock_guard lock(Mutex);
  return ATriggers;
}

// Takes the first property with that name; an unknown name gives empty text, which LinkValue reads
// as 0.
std::string TInstrument::Property(const std::string& name) const {
  std::lock_guard lock(Mutex);
  for (std::size_t i = 0; i < Def.Properties.size(); ++i)
    if (Def.Properties[i].Name == name)
      return AValues[i];
  return "";
}

} // namespace vork::sim
