#pragma once
// The emulated board: a uPD7210-model GPIB controller chip attached to a simulated bus, and the
// port space in which such chips answer. Only the registers, auxiliary commands and status bits
// that the library uses are modelled; transfers on the bus complete at once, so "ready" bits are
// levels computed from the chip's state, while ERR (no listener) is latched until read.
//
// A chip may carry the FIFO register block (fifoDepthWords > 0). The board's documentation
// leaves some of its bits open; this emulation and the library (Controller.cpp) use these:
//   0x1000  FIFO data, 16 bits, low byte first. Written words go to the bus as data while the
//           board control has bit 13 set, the chip is talker with ATN released and a listener
//           is there; otherwise they stay in the FIFO. Read words come from the bus (below).
//   0x1004  FIFO level register (words) for the level flag.
//   0x1006  write: 7 resets the FIFO, 0x701 holds it (test mode: writes fill it, nothing
//           moves), anything else ends the hold. read: bit 12 full, bit 13 half full, bit 4
//           empty, bit 5 level flag (words held >= the level register).
//   0x2000  board control (`fifo_control`); bit 13: the FIFO drives the chip's data out.
//   0x2002  receive byte counter: loaded with the complement of the bytes wanted, counts up
//           as bytes come from the talker into the FIFO; 0 = done. Readable.
//   0x2004  board status: bit 3 END came with a byte of this transfer, bit 0 counter done.
//   0x2006  board status 2: bits 7..6 = 01 (the block is there), bit 1 a listener answers.
//   0x3000, 0x3004  strobes: empty the FIFO, end a hold-off; 0x3007: clear the board status.
//
// A chip may instead be a paged-register chip (pagedRegisters; registers one port apart).
// Auxiliary 0x53 (through register 5 or 10) switches the pages in, 0x52 out; while in,
// register 6 reads the serial poll mode register (what the fast-mode probe looks for) and
// register 10 takes auxiliary commands. Always there at base+8..31:
//   9, 11, 20, 22  transfer counter bits 16-23, 24-31, 0-7, 8-15: loaded with the two's
//                  complement of the byte count, counting up to 0 as bytes move.
//   13  mode (kept); 16 configuration: bit 5 receive (else send), bit 3 EOI with the last
//       byte of a send; 26 write: kept; 26 read: bit 0 done (counter 0, nothing left to
//       send), bit 1 error (no listener took a byte), bit 3 END came (receive).
//   24, 25  the FIFO data port ((base AND 0xFFE0) OR 0x18), 32 bytes deep.
//   28  write: 4 go, 8 stop, 16 empty the FIFO; read: bytes held in the FIFO.
//   31  bit 5: a listener answers.

#include "PortAccess.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vork::sim {
class TGpibBus;
}

namespace vork::gpib {

class TEmulatedChip {
public:
  explicit TEmulatedChip(std::shared_ptr<sim::TGpibBus> bus, int fifoDepthWords = 0,
                         bool pagedRegisters = false);
  unsigned Registers() const { return APagedChip ? 32 : 8; }

  std::uint8_t Read(unsigned reg);
  void Write(unsigned reg, std::uint8_t value);
  bool HasFifo() const { return AFifoDepth > 0; }
  std::uint16_t FifoRead(unsigned offset);
  void FifoWrite(unsigned offset, std::uint16_t value);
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
  void PumpOut();
  void PumpIn();
  void PumpFast();
  std::uint8_t PagedRead(unsigned reg);
  void PagedWrite(unsigned reg, std::uint8_t value);
  std::size_t FifoBytes() const { return AFifoOut.size() + AFifoIn.size(); }

  std::shared_ptr<sim::TGpibBus> ABus;
  std::uint8_t AAdr0 = 0, AAdr1 = 0, AEos = 0, AAdmr = 0, ASpmr = 0, AAuxA = 0, AImr1 = 0,
               AImr2 = 0, ACptr = 0;
  bool ACic = false, AAtn = false, ATalker = false, AListener = false;
  bool AEoiNext = false, AHoldoff = false, ATcsOnEnd = false;
  bool AOutHeld = false; // the last data byte is still waiting for a listener to take it
  bool ADataFull = false, ADataEnd = false;
  std::uint8_t AData = 0;
  std::uint8_t AIsr1Latch = 0;
  // FIFO block.
  std::size_t AFifoDepth = 0; // words
  std::vector<std::uint8_t> AFifoOut;
  std::vector<std::uint8_t> AFifoIn;
  std::size_t AFifoInRead = 0; // bytes of AFifoIn already taken
  bool AFifoHold = false;
  std::uint16_t AFifoLevel = 0, ABoardControl = 0, AByteCounter = 0;
  bool ACounting = false, AFifoEnd = false;
  // Paged-register chip.
  bool APagedChip = false, APagedIn = false;
  bool AFastRunning = false, AFastError = false, AFastEnd = false;
  std::uint32_t AFastCounter = 0;
  std::uint8_t AFastConfig = 0, AFastMode = 0, AFastReg26 = 0;
  std::vector<std::uint8_t> AFastFifo;
};

class TEmulatedPorts final : public TPortAccess {
public:
  // Puts a chip at base with registers `step` ports apart; answers it.
  TEmulatedChip& AddChip(std::uint16_t base, std::uint16_t step, std::shared_ptr<sim::TGpibBus> bus,
                         int fifoDepthWords = 0, bool pagedRegisters = false);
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
  TMapped* FindFifo(std::uint16_t port, unsigned& offset);
  std::vector<TMapped> AChips;
  std::size_t ALast = 0; // index of the chip the last register access went to
};

} // namespace vork::gpib
