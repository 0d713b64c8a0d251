#pragma once
// A simulated instrument on the bus: takes messages as a listener, queues replies that it
// hands out as a talker, keeps a status byte that can request service, and can be told to go
// silent. Built from a TDeviceDef (usually read from a definition file).

#include "DeviceDefinition.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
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

  // Test and demo side.
  void RaiseStatus(std::uint8_t bits);  // ORs bits into the status byte
  std::uint8_t StatusByte() const;
  void SetSilent(bool silent);
  void SetDelayMs(int ms);
  // As if a query had produced it (no terminator added); eoi false: the last byte goes without
  // EOI, so a reader that wants more waits for it in vain.
  void QueueReply(const std::string& bytes, bool eoi = true);
  std::vector<std::string> Messages() const; // the latest complete messages received, in order
  std::string Pending() const;          // bytes received that do not yet end a message
  bool Remote() const;
  bool Silent() const;
  int Clears() const;
  int Triggers() const;
  std::string Property(const std::string& name) const;
  const TDeviceDef& Definition() const { return Def; }

private:
  void Handle(const std::string& message);
  std::string Reply(const std::string& message, int& delayMs);
  std::string Field(const std::string& field, const std::string& propertyValue);
  void Queue(const std::string& bytes, int delayMs);
  void UpdateMav();

  TDeviceDef Def;
  mutable std::mutex Mutex;
  std::string AInput;
  std::deque<std::uint8_t> AOutput;
  std::chrono::steady_clock::time_point AReadyAt{};
  bool AReady = true;
  bool AEoiAtEnd = true;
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
