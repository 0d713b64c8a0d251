#pragma once
// The emulated board: a uPD7210-model GPIB controller chip attached to a simulated bus, and the
// port space in which such chips answer. Only the registers, auxiliary commands and status bits
// that the library uses are modelled; transfers on the bus complete at once, so "ready" bits are
// levels computed from the chip's state, while ERR (no listener) is latched until read.

#include "PortAccess.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vork::sim {
class TGpibBus;
}

namespace vork::gpib {

class TEmulatedChip {
public:
  explicit TEmulatedChip(std::shared_ptr<sim::TGpibBus> bus);

  std::uint8_t Read(unsigned reg);
  void Write(unsigned reg, std::uint8_t value);
  sim::TGpibBus& Bus() { return *ABus; }
  const std::shared_ptr<sim::TGpibBus>& SharedBus() const { return ABus; }

  // Chip state, for tests.
  bool ControllerInCharge() const { return ACic; }
  bool AtnAsserted() const { return AAtn; }
  bool TalkerActive() const { return ATalker; }
  bool ListenerActive() const { return AListener; }

private:
  void Auxiliary(std::uint8_t command);
  void CommandOut(std::uint8_t byte);
  void FetchIfListening();
  void Reset();

  std::shared_ptr<sim::TGpibBus> ABus;
  std::uint8_t AAdr0 = 0, AAdr1 = 0, AEos = 0, AAdmr = 0, ASpmr = 0, AAuxA = 0, AImr1 = 0,
               AImr2 = 0, ACptr = 0;
  bool ACic = false, AAtn = false, ATalker = false, AListener = false;
  bool AEoiNext = false, AHoldoff = false, ATcsOnEnd = false;
  bool ADataFull = false, ADataEnd = false;
  std::uint8_t AData = 0;
  std::uint8_t AIsr1Latch = 0;
};

class TEmulatedPorts final : public TPortAccess {
public:
  // Puts a chip at base with registers `step` ports apart; answers it.
  TEmulatedChip& AddChip(std::uint16_t base, std::uint16_t step, std::shared_ptr<sim::TGpibBus> bus);
  TEmulatedChip* ChipAt(std::uint16_t base);

  bool Available() override { return true; }
  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  std::uint16_t In16(std::uint16_t port) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;

private:
  struct TMapped {
    std::uint16_t Base;
    std::uint16_t Step;
    std::unique_ptr<TEmulatedChip> Chip;
  };
  TMapped* Find(std::uint16_t port, unsigned& reg);
  std::vector<TMapped> AChips;
};

} // namespace vork::gpib
