#pragma once
// A simulated GPIB: the bus lines, the addressing state of every device on it and a log of
// every byte that crossed it with its ATN and EOI state. The controller side (an emulated
// interface chip) drives it; simulated instruments hang on it as listeners and talkers.
// All calls are safe from several threads: tests poke instruments while a board works.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vork::sim {

class TInstrument;

// One byte as it went over the bus.
struct TBusByte {
  std::uint8_t Value = 0;
  bool Atn = false;        // sent as a command (ATN asserted)
  bool Eoi = false;        // EOI asserted with the byte
  bool FromDevice = false; // sent by an instrument (talker), not by the controller
  bool operator==(const TBusByte&) const = default;
};

// A byte handed from the addressed talker to the listeners.
struct TTalkedByte {
  std::uint8_t Value = 0;
  bool Eoi = false;
};

class TGpibBus {
public:
  TGpibBus();
  ~TGpibBus();
  TGpibBus(const TGpibBus&) = delete;
  TGpibBus& operator=(const TGpibBus&) = delete;

  // Puts an instrument at a primary address (0..30); replaces what was there.
  void Attach(int primary, std::shared_ptr<TInstrument> instrument);
  void Detach(int primary);
  std::shared_ptr<TInstrument> At(int primary) const;

  // Controller side.
  void Command(std::uint8_t byte);                 // a byte with ATN asserted
  // To the listeners; answers how many took it, or kByteHeld while a busy listener holds the
  // handshake (the byte is not taken and the talker keeps waiting).
  int Data(std::uint8_t byte, bool eoi);
  static constexpr int kByteHeld = -1;
  std::optional<TTalkedByte> Talk();               // next byte of the addressed talker, if ready
  void InterfaceClear();
  void SetRemoteEnable(bool on);
  bool RemoteEnable() const;
  bool ServiceRequest() const;                     // the SRQ line
  std::uint8_t ParallelPoll() const;               // the eight DIO lines during a parallel poll

  // Who is addressed (for tests and the chip's view of the bus).
  int Talker() const;                              // primary of the addressed talker, -1 none
  std::vector<int> Listeners() const;
  bool HasListeners() const;

  // The byte log. The limit keeps long benchmarks from growing without bound; bytes past it
  // are counted but not kept.
  std::vector<TBusByte> Log() const;
  void ClearLog();
  void SetLogLimit(std::size_t limit);
  std::size_t BytesSeen() const;

private:
  void Record(std::uint8_t value, bool atn, bool eoi, bool fromDevice);
  void RebuildListeners();

  mutable std::mutex Mutex;
  std::map<int, std::shared_ptr<TInstrument>> Devices;
  std::vector<TBusByte> ALog;
  std::size_t ALogLimit = 1u << 20;
  std::size_t ABytesSeen = 0;
  std::set<int> AListeners;
  std::vector<TInstrument*> AListenerDevices; // the listeners' instruments, owned through Devices
  int ATalker = -1;
  TInstrument* ATalkerDevice = nullptr; // owned through Devices
  bool ASerialPoll = false;
  bool ARen = false;
};

} // namespace vork::sim
