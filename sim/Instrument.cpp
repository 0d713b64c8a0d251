#include "Instrument.h"

#include "GpibBus.h"
#include "ReplyFormat.h"

#include <cstdlib>
#include <iterator>

namespace vork::sim {

namespace {

constexpr std::uint8_t kRsv = 0x40;
// Keep the message log of a long-running demo or a benchmark bounded: the latest messages,
// each cut to a length no test or trace needs more of.
constexpr std::size_t kMessageLogLimit = 1000;
constexpr std::size_t kMessageLogBytes = 65536;

bool EndsWith(const std::string& s, const std::string& tail) {
  return !tail.empty() && s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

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

TInstrument::TInstrument(TDeviceDef definition)
    : Def(std::move(definition)), AStatus(Def.Status), ASilent(Def.Silent), ARandom(Def.Seed) {
  for (const auto& p : Def.Properties)
    AValues.push_back(p.Default);
  for (const auto& c : Def.Counters)
    ACounters.push_back(c.second.Start);
}

void TInstrument::Receive(std::uint8_t byte, bool eoi) {
  std::lock_guard lock(Mutex);
  AInput += static_cast<char>(byte);
  const bool byTerm = EndsWith(AInput, Def.QueryTerm);
  if (!eoi && !byTerm)
    return;
  std::string message = std::move(AInput);
  AInput.clear();
  if (EndsWith(message, Def.QueryTerm))
    message.resize(message.size() - Def.QueryTerm.size());
  Handle(message);
}

void TInstrument::Handle(const std::string& message) {
  if (AMessages.size() >= kMessageLogLimit)
    AMessages.erase(AMessages.begin());
  AMessages.push_back(message.substr(0, kMessageLogBytes));
  int delayMs = Def.DelayMs;
  const std::string reply = Reply(message, delayMs);
  if (!reply.empty())
    Queue(reply + Def.ReplyTerm, delayMs);
}

void TInstrument::Queue(const std::string& bytes, int delayMs) {
  // A new reply replaces an unread one, as an instrument's output buffer does on a new query.
  AOutput.assign(bytes.begin(), bytes.end());
  AReadyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
  AReady = delayMs <= 0;
  AEoiAtEnd = true;
  UpdateMav();
}

void TInstrument::UpdateMav() {
  if (!Def.MessageAvailable)
    return;
  if (AOutput.empty())
    AStatus &= static_cast<std::uint8_t>(~Def.MessageAvailable);
  else
    AStatus |= Def.MessageAvailable;
}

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
  if (field.rfind("noise:", 0) == 0) {
    auto it = Def.Noise.find(field.substr(6));
    if (it == Def.Noise.end())
      return "";
    std::normal_distribution<double> dist(it->second.Mean, it->second.Sd > 0 ? it->second.Sd : 1e-300);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", dist(ARandom));
    return buffer;
  }
  return propertyValue;
}

std::string TInstrument::Reply(const std::string& message, int& delayMs) {
  for (const auto& d : Def.Dialogues) {
    if (d.Q != message)
      continue;
    AStatus |= d.SetStatus;
    if (d.DelayMs >= 0)
      delayMs = d.DelayMs;
    if (d.Block)
      return Block(*d.Block, d.R);
    return ExpandTemplate(d.R, [&](const std::string& f) { return Field(f, ""); });
  }
  for (std::size_t i = 0; i < Def.Properties.size(); ++i) {
    const auto& p = Def.Properties[i];
    if (!p.GetterQ.empty() && p.GetterQ == message)
      return ExpandTemplate(p.GetterR, [&](const std::string& f) { return Field(f, AValues[i]); });
  }
  for (std::size_t i = 0; i < Def.Properties.size(); ++i) {
    const auto& p = Def.Properties[i];
    if (p.SetterQ.empty())
      continue;
    auto value = MatchTemplate(p.SetterQ, message);
    if (!value)
      continue;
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
    if (!ok)
      return p.SetterE.empty() ? Def.CommandError : p.SetterE;
    AValues[i] = *value;
    return p.SetterR;
  }
  const bool query = !message.empty() && message.back() == '?';
  return query && !Def.QueryError.empty() ? Def.QueryError : Def.CommandError;
}

std::optional<TTalkedByte> TInstrument::NextByte() {
  std::lock_guard lock(Mutex);
  if (ASilent || AOutput.empty())
    return std::nullopt;
  if (!AReady) {
    if (std::chrono::steady_clock::now() < AReadyAt)
      return std::nullopt;
    AReady = true; // the clock is not read again for the rest of this reply
  }
  TTalkedByte b{AOutput.front(), AOutput.size() == 1 && AEoiAtEnd};
  AOutput.pop_front();
  UpdateMav();
  return b;
}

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

void TInstrument::DeviceClear() {
  std::lock_guard lock(Mutex);
  ++AClears;
  AInput.clear();
  AOutput.clear();
  if (Def.ClearResetsStatus)
    AStatus = Def.Status;
  UpdateMav();
}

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

void TInstrument::SetDelayMs(int ms) {
  std::lock_guard lock(Mutex);
  Def.DelayMs = ms;
}

void TInstrument::QueueReply(const std::string& bytes, bool eoi) {
  std::lock_guard lock(Mutex);
  Queue(bytes, Def.DelayMs);
  AEoiAtEnd = eoi;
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

std::string TInstrument::Property(const std::string& name) const {
  std::lock_guard lock(Mutex);
  for (std::size_t i = 0; i < Def.Properties.size(); ++i)
    if (Def.Properties[i].Name == name)
      return AValues[i];
  return "";
}

} // namespace vork::sim
