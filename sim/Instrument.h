#pragma once
// A simulated instrument: takes messages as a listener, queues replies that it hands out as a
// talker, keeps a status byte that can request service, and can be told to go silent. The
// same object serves the GPIB bus (byte by byte, with EOI) and a stream link such as a serial
// port or a socket (TInstrumentServer: bytes in, ready bytes out). Built from a TDeviceDef
// (usually read from a definition file).

#include "DeviceDefinition.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vork::sim {

struct TTalkedByte;

class TInstrument {
public:
  explicit TInstrument(TDeviceDef definition);

  // Bus side.
  void Receive(std::uint8_t byte, bool eoi);
  std::optional<TTalkedByte> NextByte();
  std::uint8_t SerialPoll();           // status byte with rsv (0x40); clears the poll bits
  bool RequestsService() const;
  std::uint8_t ParallelPollResponse() const;
  void DeviceClear();
  void Trigger();
  void SetRemote(bool remote);
  void LocalLockout(bool on);          // LLO (on) and REN going false (off)

  // Stream side (serial port, socket): no EOI, messages end with the query terminator.
  void Receive(std::string_view bytes);
  // Takes up to maxBytes of the reply that are ready now. When nothing is ready but output is
  // waiting (a reply delay, unsolicited output to come), wakeAt says when to ask again.
  std::string TakeOutput(std::size_t maxBytes,
                         std::optional<std::chrono::steady_clock::time_point>& wakeAt);
  // Called (under the instrument's lock, so it must not call back) whenever output is queued
  // or the line is dropped; a server uses it to wake its thread.
  void SetNotifier(std::function<void()> notifier);
  bool HungUp() const;                 // the instrument has dropped the line
  void HangUp();
  void Reconnect();                    // back on the line (a new connection)
  // The value a linked field takes from another instrument (see TLinkDef).
  void Link(const std::string& name, std::shared_ptr<TInstrument> source);

  // Test and demo side.
  void RaiseStatus(std::uint8_t bits);  // ORs bits into the status byte
  std::uint8_t StatusByte() const;
  void SetSilent(bool silent);
  void SetDelayMs(int ms);
  // As if a query had produced it (no terminator added); eoi false: the last byte goes without
  // EOI, so a reader that wants more waits for it in vain.
  void QueueReply(const std::string& bytes, bool eoi = true);
  void Inject(const std::string& bytes); // unsolicited bytes, after any output still waiting
  std::vector<std::string> Messages() const; // the latest complete messages received, in order
  std::string Pending() const;          // bytes received that do not yet end a message
  bool Remote() const;
  bool LocalLockout() const;
  std::string State() const;            // LOCS, REMS, LWLS or RWLS
  bool Silent() const;
  int Clears() const;
  int Triggers() const;
  std::string Property(const std::string& name) const;
  const TDeviceDef& Definition() const { return Def; }

private:
  struct TReply {
    std::string Bytes;
    int DelayMs = 0;
    bool Terminate = true;  // append the reply terminator
    bool Eoi = true;        // EOI with the last byte
    int Repeat = 1;         // 0: endless
  };
  void ReceiveLocked(char byte, bool eoi);
  void Handle(const std::string& message);
  TReply Reply(const std::string& message);
  std::string Field(const std::string& field, const std::string& propertyValue);
  double NoiseSample(const std::string& name, bool& found);
  double LinkValue(const std::string& name);
  void Queue(const TReply& reply);
  void Refill();
  void Tick(std::chrono::steady_clock::time_point now);
  std::optional<std::chrono::steady_clock::time_point> NextUnsolicited() const;
  std::string StateLocked() const;
  void Notify();
  void UpdateMav();

  TDeviceDef Def;
  mutable std::mutex Mutex;
  std::string AInput;
  std::deque<std::uint8_t> AOutput;
  std::chrono::steady_clock::time_point AReadyAt{};
  bool AReady = true;
  bool AEoiAtEnd = true;
  std::string ARepeatUnit;                       // what a repeating reply sends again
  int ARepeatLeft = 0;                           // further copies; -1: endless
  bool ALockout = false;
  bool AHungUp = false;
  std::function<void()> ANotifier;
  struct TUnsolicitedState {
    std::chrono::steady_clock::time_point Next;
    int Sent = 0;
  };
  std::vector<TUnsolicitedState> AUnsolicited;   // by index in Def.Unsolicited
  struct TLinkState {
    std::shared_ptr<TInstrument> Source;         // links form no cycle, so this owns safely
  };
  std::map<std::string, TLinkState> ALinks;
  std::uint8_t AStatus = 0;
  bool ASilent = false;
  bool ARemote = false;
  int AClears = 0;
  int ATriggers = 0;
  std::vector<std::string> AMessages;
  std::vector<std::string> AValues;              // property values, by index in Def.Properties
  std::vector<long long> ACounters;              // by order of Def.Counters
  std::mt19937 ARandom;
};

} // namespace vork::sim
