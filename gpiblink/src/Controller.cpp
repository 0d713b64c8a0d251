/*
 * Drives an own board's controller chip register by register, as the TBusOperations of a non-NI
 * slot. Each operation is built from small steps: TakeControl and GoStandby switch between command
 * and data phases, Command/PutCommand and PutData write a byte and wait through WaitOut, and
 * WaitIn polls for an incoming byte. Every wait ORs interrupt status 1 into the low byte of AFlags
 * and status 2 into its high byte, while failures collect as bits in AStatus, which most
 * operations return. Array transfers pick, in order, the paged-register fast path, the FIFO block
 * or plain byte-by-byte register access, going by the board's fast_chip and fifo_enabled flags.
 */
#include "Controller.h"

#include "Board.h"
#include "Library.h"
#include "PortAccess.h"
#include "TransmitScanner.h"
#include "WaitPacer.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace vork::gpib {

namespace {

using Clock = std::chrono::steady_clock;

// Interrupt status 1 and 2.
constexpr std::uint8_t kDI = 0x01, kDO = 0x02, kERR = 0x04, kEND = 0x10;
constexpr std::uint8_t kCO = 0x08, kSRQI = 0x40;
// Status bits.
constexpr std::uint32_t stSYNTAX = 1, stNOTADDRESSED = 2, stMODE = 4, stTIMEOUT = 8,
                        stUNKNOWN = 16, stEND = 32, stNOTCIC = 64;
// Multiline commands.
constexpr std::uint8_t kUNL = 0x3F, kUNT = 0x5F, kSPE = 0x18, kSPD = 0x19;
constexpr std::uint8_t kCR = 0x0D, kLF = 0x0A;

// Takes the primary part of a bus address: 1205 gives 12, while 7 stays 7.
int Primary(int address) { return address >= 100 ? address / 100 : address; }


} // namespace

// The status bits are cleared as the controller is built, so each new controller starts from zero.
TController::TController(TLibrary& lib, int slot)
    : ALib(lib), ASlot(slot), B(lib.Board(slot)), Io(lib.Ports()), AFlags(lib.Flags(slot)),
      AStatus(lib.Board(slot).status_accum) {
  AStatus = 0;
}

// Chip registers lie io_step ports apart: with base 0x2B8 and io_step 2, register 4 is port 0x2C0.
std::uint8_t TController::In(unsigned reg) {
  return Io.In8(static_cast<std::uint16_t>(B.base_port + reg * B.io_step));
}

void TController::Out(unsigned reg, std::uint8_t value) {
  Io.Out8(static_cast<std::uint16_t>(B.base_port + reg * B.io_step), value);
}

// In this file bit 0x40 of this register set is taken as standby and clear as ATN asserted; see
// TakeControl and GoStandby.
std::uint8_t TController::AddressStatus() { return In(4); }

// Fixed offsets from the base (the FIFO block, the paged registers, the PCI bridge): no io_step.
std::uint16_t TController::In16At(unsigned offset) {
  return Io.In16(static_cast<std::uint16_t>(B.base_port + offset));
}
void TController::Out16At(unsigned offset, std::uint16_t value) {
  Io.Out16(static_cast<std::uint16_t>(B.base_port + offset), value);
}
std::uint8_t TController::In8At(unsigned offset) {
  return Io.In8(static_cast<std::uint16_t>(B.base_port + offset));
}
void TController::Out8At(unsigned offset, std::uint8_t value) {
  Io.Out8(static_cast<std::uint16_t>(B.base_port + offset), value);
}

// Ten back-to-back reads of the address status with the values dropped, used before reads that
// follow an addressing or poll step.
void TController::Settle() {
  for (int i = 0; i < 10; ++i)
    (void)AddressStatus();
}

// ---- controller steps ----

bool TController::WaitOut() {
  // Ends on data-out in status 1 or command-out in status 2; an error bit ends it at once with
  // stTIMEOUT, just like an expired time-out, and both status bytes are merged into AFlags on
  // every pass so callers can later see END or SRQ bits that showed up meanwhile.
  TWaitPacer wait(B.transfer_timeout);
  for (;;) {
    const std::uint8_t s1 = In(1);
    AFlags |= s1;
    if (s1 & kERR) {
      AStatus |= stTIMEOUT;
      return false;
    }
    if (s1 & kDO)
      return true;
    const std::uint8_t s2 = In(2);
    AFlags |= static_cast<std::uint16_t>(s2 << 8);
    if (s2 & kCO)
      return true;
    if (wait.Expired()) {
      AStatus |= stTIMEOUT;
      return false;
    }
    wait.Pause();
  }
}

bool TController::WaitIn() {
  TWaitPacer wait(B.transfer_timeout);
  // Clearing DI and END first means a caller testing AFlags & kEND afterwards sees only bits from
  // this wait, not from an earlier byte.
  AFlags &= static_cast<std::uint16_t>(~(kDI | kEND));
  for (;;) {
    const std::uint8_t s1 = In(1);
    AFlags |= s1;
    if (s1 & (kDI | kEND)) {
      // A second read of status 1 merges any further bits into AFlags before the caller tests
      // them.
      AFlags |= In(1);
      return true;
    }
    if (wait.Expired()) {
      AStatus |= stTIMEOUT;
      return false;
    }
    wait.Pause();
  }
}

bool TController::TakeControl() {
  if (!(AddressStatus() & 0x40))
    return true; // ATN is already asserted
  // DI is cleared so that only a byte arriving during this wait leads to the dummy read below.
  Aux(0x11);
  AFlags &= static_cast<std::uint16_t>(~kDI);
  const bool ok = WaitOut();
  if (AFlags & kDI)
    (void)In(0); // a data byte that came in meanwhile is dropped
  return ok;
}

void TController::GoStandby() {
  // Returns at once when bit 0x40 already shows standby; the trailing status read's value is
  // dropped.
  if (AddressStatus() & 0x40)
    return;
  Aux(0x10);
  (void)AddressStatus();
}

// Command bytes go through the same data register as data; only the phase (ATN held) differs from
// PutData.
bool TController::PutCommand(std::uint8_t byte) {
  Out(0, byte);
  return WaitOut();
}

bool TController::PutData(std::uint8_t byte) {
  Out(0, byte);
  return WaitOut();
}

void TController::SendEoiWithNext() { Aux(0x06); }
void TController::BoardListen() { Aux(0x13); }
void TController::LocalUnlisten() { Aux(0x1C); }

// Sends the listen address and, for 100 and above, the secondary: 1205 gives 0x2C then 0x65. False
// as soon as a command fails.
bool TController::ListenAddress(int address) {
  if (!Command(static_cast<std::uint8_t>(0x20 | (Primary(address) & 0x1F))))
    return false;
  return address < 100 || Command(static_cast<std::uint8_t>(0x60 | ((address % 100) & 0x1F)));
}

// Same for talking: 1205 gives 0x4C then 0x65.
bool TController::TalkAddress(int address) {
  if (!Command(static_cast<std::uint8_t>(0x40 | (Primary(address) & 0x3F))))
    return false;
  return address < 100 || Command(static_cast<std::uint8_t>(0x60 | ((address % 100) & 0x1F)));
}

// ---- initialisation ----

void TController::Initialize(int ownAddress, int level) {
  // The adapter is selected through port 0x96 with bit 3 set, its option byte at 0x102 edited,
  // then deselected with 0; level 0 sets the bit, any other level clears it.
  if (B.mca_id) {
    // The system-controller bit of the adapter's option byte.
    Io.Out8(0x96, static_cast<std::uint8_t>(B.mca_slot | 8));
    std::uint8_t pos = Io.In8(0x102);
    // The bit is 0x04 for mca_id 0x7D31 and 0x80 for any other adapter id.
    const std::uint8_t bit = B.mca_id == 0x7D31 ? 0x04 : 0x80;
    pos = static_cast<std::uint8_t>(level == 0 ? (pos | bit) : (pos & ~bit));
    Io.Out8(0x102, pos);
    Io.Out8(0x96, 0);
  }
  // A PCI board with a known bridge port gets the same level rule on bit 0x0100 of the register at
  // pci_config_port + 0x50.
  if (B.pci_index != -1 && B.pci_config_port) {
    const auto control = static_cast<std::uint16_t>(B.pci_config_port + 0x50);
    std::uint16_t v = Io.In16(control);
    v = static_cast<std::uint16_t>(level == 0 ? (v | 0x0100) : (v & ~0x0100));
    Io.Out16(control, v);
  }
  // The FIFO register block answers with bits 7..6 = 01 and differs from register 6.
  const std::uint8_t fifoStatus = In8At(0x2006);
  // fifo_present is rewritten on every Initialize, so the FIFO block is detected afresh each time.
  B.fifo_present = (fifoStatus & 0xC0) == 0x40 && fifoStatus != In(6);
  // Register 6 must echo both 0x0A and 0x85 before the paged-register sequence below is written; a
  // board that fails the echo skips it.
  if (B.pci_index != -1) {
    Out(6, 0x0A);
    const std::uint8_t echo = In(6);
    Out(6, 0x85);
    if (echo == 0x0A && In(6) == 0x85) {
      for (std::uint8_t v : {0x02, 0x00, 0x52})
        Out8At(10, v);
      Out8At(5, 0x53);
      for (std::uint8_t v : {0x08, 0x10, 0x20})
        Out8At(28, v);
      Out8At(10, 0x52);
      Out8At(5, 0x02);
      Out8At(5, 0x00);
      Out8At(2, 0x00);
    }
  }
  // FastModeProbe runs after the FIFO probe; with no FIFO found fifo_enabled is forced to 0, so
  // Tarray and Rarray do not take the FIFO path.
  ALib.FastModeProbe(ASlot);
  if (B.fifo_present)
    InitializeFifo(level);
  else
    B.fifo_enabled = 0;
  Aux(0x02);
  Aux(0x00);
  Out(4, 0x31);
  // The clock goes in the low five bits: clock_mhz 8 gives auxiliary 0x28.
  Aux(static_cast<std::uint8_t>(0x20 | (B.clock_mhz & 0x1F)));
  // auxra_bits is zeroed along with the plain 0x80 write, since later code ORs it into writes of
  // 0x80 and 0x81.
  Aux(0x80);
  B.auxra_bits = 0;
  Aux(0xA4);
  Aux(0xC0);
  Out(6, 0x15);
  Out(6, 0xE0);
  Out(1, 0);
  // Micro Channel boards get 0 in register 2, all others 0x30.
  Out(2, B.mca_id ? 0 : 0x30);
  Out(3, 0);
  // A non-zero force_addr replaces the caller's address; either is masked to 0x3F.
  Out(6, static_cast<std::uint8_t>((B.force_addr ? B.force_addr : ownAddress) & 0x3F));
  // Level 0 sends the same 0x1E/0x16 pair as the IFC keyword, with a 2 ms busy wait between; level
  // 1 sends 0x11 as TakeControl does; other levels send neither.
  if (level == 0) {
    Aux(0x1E);
    const auto until = Clock::now() + std::chrono::milliseconds(2);
    while (Clock::now() < until) {
    }
    Aux(0x16);
  } else if (level == 1) {
    Aux(0x11);
  }
}

void TController::InitializeFifo(int level) {
  Out16At(0x3000, 0);
  Out16At(0x3007, 0);
  // Level 0 gives 0x6D00 and other levels 0x7D00; FifoTarray ORs 0x2000 in for a transfer and
  // writes this plain value back afterwards.
  B.fifo_control = level == 0 ? 0x6D00 : 0x7D00;
  Out16At(0x2000, B.fifo_control);
  // Measure the depth: hold the FIFO and fill it with words until it says full.
  Out16At(0x1006, 7);
  Out16At(0x1006, 0x701);
  int words = 0;
  // Bit 0x1000 of the 0x1006 status ends the fill; the 1024-word cap ends it when that flag never
  // shows.
  while (words < 1024 && !(In16At(0x1006) & 0x1000)) {
    Out16At(0x1000, 0);
    ++words;
  }
  // The depth is kept in words and never below 2: a FIFO full after 512 writes gets 512, one that
  // flags full at once gets 2.
  B.fifo_depth = static_cast<std::uint16_t>(std::max(words, 2));
  Out16At(0x1006, 7);
}

// How many bytes still sit in the FIFO: a binary search on the level flag (bit 5 of the FIFO
// status), which says whether at least "level register" words are held.
int TController::FifoBytesLeft() {
  int low = 0;                 // known: at least `low` words held
  int high = B.fifo_depth + 1; // known: fewer than `high` words held
  // Invariant: at least low and fewer than high words held. With depth 512 the range starts as 0
  // and 513 and takes about ten probes until high is low + 1.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    Out16At(0x1004, static_cast<std::uint16_t>(mid));
    if (In16At(0x1006) & 0x0020)
      low = mid;
    else
      high = mid;
  }
  // The level register goes back to half the depth, the value FifoTarray and FifoRarray set before
  // a transfer.
  Out16At(0x1004, static_cast<std::uint16_t>(B.fifo_depth / 2));
  // Words are doubled into bytes: 37 words left gives 74.
  return low * 2;
}

int TController::FifoTarray(const char* buffer, int count, bool eoi) {
  Out16At(0x3000, 0);
  Out16At(0x1004, static_cast<std::uint16_t>(B.fifo_depth / 2));
  Out16At(0x2000, static_cast<std::uint16_t>(B.fifo_control | 0x2000));
  // With depth 512 a chunk is 512 bytes, written as 256 words after each wait for room.
  const int chunk = std::max(2, B.fifo_depth & ~1); // bytes
  // Words while more than one byte remains; with EOI the last byte always goes by itself.
  const int byWords = eoi ? ((count - 1) & ~1) : (count & ~1);
  int queued = 0;
  bool failed = false;
  while (queued < byWords && !failed) {
    const int n = std::min(chunk, byWords - queued);
    // Wait for room for this chunk; the time-out restarts with every chunk.
    TWaitPacer room(B.transfer_timeout);
    while (!(In16At(0x1006) & 0x0010)) {
      if (room.Expired()) {
        failed = true;
        break;
      }
      room.Pause();
    }
    if (failed)
      break;
    for (int i = 0; i < n; i += 2) {
      // Bytes pair low first: the bytes A then B go out as the word 0x4241.
      const auto lo = static_cast<std::uint8_t>(buffer[queued + i]);
      const auto hi = static_cast<std::uint8_t>(buffer[queued + i + 1]);
      Out16At(0x1000, static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    queued += n;
  }
  // Let the FIFO drain, then find what never left.
  TWaitPacer drain(B.transfer_timeout);
  // Bit 0x0010, which gated each chunk, also ends the drain wait; a drain time-out counts as a
  // failure like a room time-out.
  while (!failed && !(In16At(0x1006) & 0x0010)) {
    failed = drain.Expired();
    if (!failed)
      drain.Pause();
  }
  int sent = queued;
  if (failed) {
    // The bytes still in the FIFO are subtracted from those queued, never below 0, and the FIFO is
    // reset through 0x3000.
    sent = std::max(0, queued - FifoBytesLeft());
    Out16At(0x3000, 0);
    AStatus |= stTIMEOUT;
  }
  Out16At(0x2000, B.fifo_control);
  // The odd byte and the EOI byte go through the chip's own data register.
  for (int i = queued; !failed && i < count; ++i) {
    if (eoi && i == count - 1)
      SendEoiWithNext();
    if (!PutData(static_cast<std::uint8_t>(buffer[i])))
      break;
    ++sent;
  }
  // sent of 0 means not one byte left the board, reported as stNOTADDRESSED on top of any
  // time-out.
  if (sent == 0)
    AStatus |= stNOTADDRESSED;
  return static_cast<int>(AStatus);
}

int TController::FifoRarray(char* buffer, int count, int& received) {
  Out16At(0x3000, 0);
  Out16At(0x1004, static_cast<std::uint16_t>(B.fifo_depth / 2));
  // With depth 512 and count 1000 the first chunk is 511 made even to 510; the second is the
  // remaining 490, which may stay odd as the last piece.
  const int chunkLimit = std::max(1, B.fifo_depth - 1); // bytes
  int n = 0;
  bool end = false;
  while (n < count && !end) {
    int chunk = std::min(chunkLimit, count - n);
    if (chunk > 1 && count - n > chunk)
      chunk &= ~1; // even, unless it is the last byte
    // The counter at 0x2002 is loaded with the negated chunk: 510 is written as 0xFE02.
    Out16At(0x2002, static_cast<std::uint16_t>(-chunk));
    TWaitPacer wait(B.transfer_timeout);
    std::uint16_t status = 0;
    for (;;) {
      status = In16At(0x2004);
      if (status & 0x09)
        break;
      if (wait.Expired()) {
        AStatus |= stTIMEOUT;
        break;
      }
      wait.Pause();
    }
    // The counter tells how many came, a time-out included.
    const int arrived = static_cast<std::uint16_t>(In16At(0x2002) + chunk) & 0xFFFF;
    // Each word holds two bytes, low first; with an odd count the high byte of the last word is
    // not stored.
    for (int i = 0; i < arrived; i += 2) {
      const std::uint16_t word = In16At(0x1000);
      buffer[n + i] = static_cast<char>(word & 0xFF);
      if (i + 1 < arrived)
        buffer[n + i + 1] = static_cast<char>(word >> 8);
    }
    n += arrived;
    // Bit 0x08 of the 0x2004 status is taken as END and stops further chunks; bit 0x01 alone only
    // ends this chunk's wait.
    end = (status & 0x08) != 0;
    if (AStatus & stTIMEOUT)
      break;
  }
  if (end)
    AStatus |= stEND;
  // When the slot's RarrHoldoff setting is 0 the FIFO is reset, through 0x3004 when sd_enabled is
  // set and 0x3000 otherwise.
  if (ALib.RarrHoldoff(ASlot) == 0)
    Out16At(B.sd_enabled ? 0x3004 : 0x3000, 0);
  // With RarrTcse set, the board in charge and no time-out, it ends by sending 0x11 and waiting,
  // as TakeControl does.
  if (ALib.RarrTcse(ASlot) != 0 && Cic() && !(AStatus & stTIMEOUT)) {
    Aux(0x11);
    WaitOut();
  }
  received = n;
  return static_cast<int>(AStatus);
}

// ---- fast transfers of the paged-register chip (register bits: EmulatedBoard.h) ----

void TController::LoadFastCounter(std::uint32_t count) {
  // count 6 becomes 0xFFFFFFFA, written low byte first to offsets 20, 22, 9 and 11.
  const std::uint32_t v = 0u - count; // two's complement: counts up to 0
  Out8At(20, static_cast<std::uint8_t>(v));
  Out8At(22, static_cast<std::uint8_t>(v >> 8));
  Out8At(9, static_cast<std::uint8_t>(v >> 16));
  Out8At(11, static_cast<std::uint8_t>(v >> 24));
}

void TController::LeavePages() {
  Out8At(13, 0);
  Out8At(10, 0x52);
}

int TController::FastTarray(const char* buffer, int count, bool eoi) {
  int done = 0;
  // An odd count sends its first byte through the data register so the chip moves an even number;
  // a single byte takes EOI there and returns without touching the paged registers.
  if (count % 2) {
    if (eoi && count == 1)
      SendEoiWithNext();
    if (!PutData(static_cast<std::uint8_t>(buffer[0])))
      return static_cast<int>(AStatus);
    if (count == 1)
      return static_cast<int>(AStatus);
    done = 1;
  }
  Aux(0x53);
  Out8At(13, 1);
  Out8At(28, 16);
  LoadFastCounter(static_cast<std::uint32_t>(count - done));
  Out8At(2, 0);
  Out8At(4, 0);
  Out8At(16, 0x41);
  Out8At(28, 4);
  // With EOI, offset 26 gets 6 and offset 16 is rewritten as 0x49 instead of 0x41.
  if (eoi) {
    Out8At(26, 6);
    Out8At(16, 0x49);
  }
  // The word data port sits at 0x18 within the 32-port block: base 0x2C0 gives 0x2D8.
  const auto dataPort = static_cast<std::uint16_t>((B.base_port & 0xFFE0) | 0x18);
  TWaitPacer wait(B.transfer_timeout);
  std::uint8_t state = 0;
  // Bits 0x03 of offset 26 end the loop; until all data is pushed each pass writes up to 32 bytes
  // and restarts the time-out, so the time-out counts only the wait after the last push.
  for (;;) {
    state = In8At(26);
    if (state & 0x03)
      break;
    if (done < count) {
      // count - done is even here, so buffer[done + i + 1] stays inside the buffer.
      const int n = std::min(32, count - done);
      Out8At(28, 8);
      for (int i = 0; i < n; i += 2)
        Io.Out16(dataPort, static_cast<std::uint16_t>(static_cast<std::uint8_t>(buffer[done + i]) |
                                                      (static_cast<std::uint8_t>(buffer[done + i + 1]) << 8)));
      Out8At(28, 4);
      done += n;
      wait.Restart();
    } else if (wait.Expired()) {
      AStatus |= stTIMEOUT;
      break;
    } else {
      wait.Pause();
    }
  }
  Out8At(28, 8);
  (void)In8At(22);
  (void)In8At(20);
  Out8At(28, 16);
  if (state & 0x02) { // a byte found no listener
    Out8At(10, 0x57);
    Out8At(13, 0x21);
    Out8At(13, 1);
    AStatus |= stTIMEOUT;
  }
  LeavePages();
  return static_cast<int>(AStatus);
}

int TController::FastRarray(char* buffer, int count, int& received) {
  int n = 0;
  auto finish = [&] {
    received = n;
    return static_cast<int>(AStatus);
  };
  // An odd count takes its first byte the plain way; END on it finishes the read with one byte.
  if (count % 2) {
    if (!WaitIn())
      return finish();
    const bool end = (AFlags & kEND) != 0;
    buffer[n++] = static_cast<char>(In(0));
    if (end) {
      AStatus |= stEND;
      return finish();
    }
  }
  if (!WaitIn())
    return finish();
  Aux(static_cast<std::uint8_t>(0x81 | B.auxra_bits)); // hold off after every byte
  Aux(0x51);
  // When the next byte already carries END it is read alone, the 0x80 | auxra_bits mode is
  // restored and 0x03 sent, without entering the paged registers.
  if (AFlags & kEND) {
    buffer[n++] = static_cast<char>(In(0));
    AStatus |= stEND;
    Aux(static_cast<std::uint8_t>(0x80 | B.auxra_bits));
    Aux(0x03);
    return finish();
  }
  buffer[n++] = static_cast<char>(In(0));
  // The chip moves all but the last byte, which comes by itself so that END is seen on it.
  Aux(0x53);
  Out8At(13, 1);
  Out8At(28, 16);
  Out8At(16, 0x61);
  // Example: count 4 takes one plain byte, the chip moves 2, and the fourth comes by itself after
  // the loop.
  LoadFastCounter(static_cast<std::uint32_t>(count - n - 1));
  Out8At(10, static_cast<std::uint8_t>(0x82 | B.auxra_bits)); // hold off on END
  Out8At(28, 4);
  Out8At(10, 0x03);
  const auto dataPort = static_cast<std::uint16_t>((B.base_port & 0xFFE0) | 0x18);
  TWaitPacer wait(B.transfer_timeout);
  bool end = false;
  bool failed = false;
  for (;;) {
    // Offset 28 is read as the number of bytes waiting; they are drained one at a time, never past
    // count, and the time-out restarts.
    const std::uint8_t level = In8At(28);
    const std::uint8_t state = In8At(26);
    if (level) {
      for (int i = 0; i < level && n < count; ++i)
        buffer[n++] = static_cast<char>(Io.In8(dataPort));
      wait.Restart();
      continue;
    }
    // Bit 0x08 of offset 26 is taken as END; bit 0x01 stops the loop without END.
    if (state & 0x08) {
      end = true;
      break;
    }
    if (state & 0x01)
      break;
    if (wait.Expired()) {
      AStatus |= stTIMEOUT;
      failed = true;
      break;
    }
    wait.Pause();
  }
  Out8At(28, 8);
  Out8At(28, 16);
  if (end) {
    Out8At(10, 0x55);
    AStatus |= stEND;
  }
  LeavePages();
  Aux(static_cast<std::uint8_t>(0x80 | B.auxra_bits));
  // On END or time-out no final byte is read; after a time-out with RarrTcse set and the board in
  // charge, control is taken and the board listens again (0x13, as in BoardListen).
  if (failed || end) {
    if (failed && ALib.RarrTcse(ASlot) != 0 && Cic()) {
      Aux(0x11);
      WaitOut();
      Aux(0x13);
    }
    Aux(0x03);
    return finish();
  }
  Aux(0x03);
  // Otherwise the final byte comes through the data register, so END on it is seen in AFlags.
  if (n < count && WaitIn()) {
    const bool lastEnd = (AFlags & kEND) != 0;
    buffer[n++] = static_cast<char>(In(0));
    if (lastEnd)
      AStatus |= stEND;
  }
  return finish();
}

// ---- transmit ----

namespace {

// The data bytes of one transmit go out one behind: the last is held until the scan knows
// whether more data follows. So an EOI keyword puts EOI on the next data byte of the call, and
// when none follows, on the last one the call sent; it never reaches a command byte or a later
// call (the chip would keep "EOI with the next byte" armed).
class TDataOut {
public:
  explicit TDataOut(TController& controller) : C(controller) {}
  // Writes the byte held before; false when that write failed.
  bool Put(std::uint8_t byte) {
    // Example: arming before bytes A and B holds A with the EOI flag, so Put(B) writes A with EOI;
    // arming after them leaves B held, and Flush writes B with EOI.
    const bool ok = Write(AHeldEoi);
    AHeld = true;
    AHeldByte = byte;
    AHeldEoi = AArmed;
    AArmed = false;
    return ok;
  }
  void ArmEoi() { AArmed = true; }
  // Before anything else touches the bus, and at the end of the call.
  bool Flush() {
    // An armed EOI with no byte held is dropped, since Write returns at once and the flag is
    // cleared.
    const bool ok = Write(AHeldEoi || AArmed);
    AArmed = false;
    return ok;
  }

private:
  bool Write(bool eoi) {
    if (!AHeld)
      return true;
    AHeld = false;
    if (eoi)
      C.SendEoiWithNext();
    return C.PutData(AHeldByte);
  }
  TController& C;
  bool AHeld = false, AHeldEoi = false, AArmed = false;
  std::uint8_t AHeldByte = 0;
};

// Tokens that put nothing on the bus by themselves (data bytes go through TDataOut).
bool QuietToken(const TToken& t, TMode mode) {
  switch (t.Kind) {
  case TTokenKind::tkSEPARATOR:
  case TTokenKind::tkERROR: return true;
  // Numbers are data only in data mode; in other modes they become address or command bytes.
  case TTokenKind::tkNUMBER: return mode == mdDATA;
  case TTokenKind::tkSTRING: return mode != mdCOMMAND; // data, or only a wrong-mode status
  case TTokenKind::tkKEYWORD:
    switch (t.Keyword) {
    case kwLISTEN: case kwTALK: case kwDATA: case kwPPE: case kwCMD: case kwSEC: case kwEOI:
    case kwEND: // its bytes are data
      return true;
    default: return false;
    }
  }
  return false;
}

} // namespace

int TController::Transmit(const char* text, int length) {
  // A negative length is treated as empty.
  TTransmitScanner scanner(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  TMode mode = mdCOMMAND;
  TDataOut data(*this);
  TToken t;
  // Scanning stops at the first time-out; later tokens are never looked at.
  while (!(AStatus & stTIMEOUT) && scanner.Next(t)) {
    if (t.Kind == TTokenKind::tkKEYWORD) mode = ModeAfterKeyword(t.Keyword, mode);
    // Any token that acts on the bus first flushes the held data byte, so data keeps its order
    // ahead of commands.
    if (!QuietToken(t, mode) && !data.Flush())
      break;
    switch (t.Kind) {
    case TTokenKind::tkSEPARATOR:
      break;
    case TTokenKind::tkERROR:
      AStatus |= stSYNTAX;
      break;
    case TTokenKind::tkNUMBER: {
      const std::uint8_t n = t.Number;
      switch (mode) {
      case mdCOMMAND: Command(n); break;
      case mdLISTEN: Command(static_cast<std::uint8_t>(0x20 | (n & 0x1F))); break;
      case mdTALK: {
        // If the board was a listener and another device is made talker, BoardListen keeps it
        // listening.
        const bool wasListener = ListenerActive();
        Command(static_cast<std::uint8_t>(0x40 | (n & 0x3F)));
        if (wasListener && n != OwnAddress())
          BoardListen();
        break;
      }
      case mdDATA:
        // Data needs the board to be talker; otherwise the byte is dropped with stNOTADDRESSED.
        if (TalkerActive()) {
          GoStandby();
          data.Put(n);
        } else {
          AStatus |= stNOTADDRESSED;
        }
        break;
      case mdSECONDARY: Command(static_cast<std::uint8_t>(0x60 | (n & 0x1F))); break;
      }
      break;
    }
    case TTokenKind::tkSTRING: {
      const std::string bytes = StringTokenBytes(t.Text);
      switch (mode) {
      case mdCOMMAND:
        if (TakeControl())
          for (char c : bytes)
            if (!PutCommand(static_cast<std::uint8_t>(c)))
              break;
        break;
      case mdDATA:
        if (TalkerActive()) {
          GoStandby();
          for (char c : bytes)
            if (!data.Put(static_cast<std::uint8_t>(c)))
              break;
        } else {
          AStatus |= stNOTADDRESSED;
        }
        break;
      case mdLISTEN:
      case mdTALK:
      // Strings in listen, talk or secondary mode send nothing and set stMODE.
      case mdSECONDARY:
        AStatus |= stMODE;
        break;
      }
      break;
    }
    case TTokenKind::tkKEYWORD:
      switch (t.Keyword) {
      case kwLISTEN: case kwTALK: case kwDATA: case kwPPE: case kwCMD: case kwSEC:
        break; // mode only
      case kwUNL:
        // UNL also clears the board's own listener state before the command goes out.
        LocalUnlisten();
        Command(kUNL);
        break;
      case kwUNT: Command(kUNT); break;
      case kwEND:
        if (mode != mdDATA) {
          AStatus |= stMODE;
        } else if (!TalkerActive()) {
          AStatus |= stNOTADDRESSED;
        } else {
          GoStandby();
          std::uint8_t last = B.output_eos1;
          bool ok = true;
          // Example with CR then LF as the two EOS bytes: CR is put, EOI armed, LF put, so CR goes
          // out plain and the later Flush sends LF with EOI.
          if (B.two_char_eos) {
            ok = data.Put(B.output_eos1);
            last = B.output_eos2;
          }
          if (ok) {
            data.ArmEoi();
            data.Put(last);
          }
        }
        break;
      case kwIFC:
        Aux(0x1E);
        Aux(0x16);
        break;
      case kwGET: Command(0x08); break;
      case kwDCL: Command(0x14); break;
      case kwGTL:
        Aux(0x17);
        Command(0x01);
        break;
      case kwPPC: Command(0x05); break;
      case kwPPD: Command(0x70); break;
      case kwPPU: Command(0x15); break;
      case kwREN: Aux(0x1F); break;
      case kwSDC: Command(0x04); break;
      case kwSPD: Command(kSPD); break;
      case kwSPE: Command(kSPE); break;
      case kwTCT:
        if (TakeControl())
          Out(0, 0x09); // the board gives up control: nothing answers a wait after this
        break;
      case kwMLA: {
        BoardListen();
        const auto byte = static_cast<std::uint8_t>(0x20 | (OwnAddress() & 0x1F));
        // The command byte is sent again with PutCommand only when the board still does not show
        // as listener; MTA below does the same for talker.
        if (Command(byte) && !ListenerActive())
          PutCommand(byte);
        break;
      }
      case kwMTA: {
        const auto byte = static_cast<std::uint8_t>(0x40 | (OwnAddress() & 0x3F));
        if (Command(byte) && !TalkerActive())
          PutCommand(byte);
        break;
      }
      case kwLLO: Command(0x11); break;
      case kwEOI: data.ArmEoi(); break;
      // Any other keyword sets stUNKNOWN and sends nothing.
      default:
        AStatus |= stUNKNOWN;
        break;
      }
      break;
    }
  }
  // After a time-out the held byte is not flushed; GoStandby runs in every case.
  if (!(AStatus & stTIMEOUT))
    data.Flush();
  GoStandby();
  return static_cast<int>(AStatus);
}

// ---- send, enter, receive ----

int TController::Send(int address, const char* text, int length) {
  // Each failure returns the status so far plus stTIMEOUT; success returns 0, not the accumulated
  // status.
  auto fail = [&] { return static_cast<int>(AStatus | stTIMEOUT); };
  if (!TakeControl())
    return fail();
  // The same auxiliary write as the REN keyword and Ren(true).
  Aux(0x1F);
  // Bus order: UNL, UNT, the device's listen address, then the board's own talk address after its
  // local listener state is cleared.
  if (!PutCommand(kUNL) || !PutCommand(kUNT) || !ListenAddress(address))
    return fail();
  LocalUnlisten();
  if (!Command(static_cast<std::uint8_t>(0x40 | (OwnAddress() & 0x3F))))
    return fail();
  GoStandby();
  // Data ends at length or the first NUL, whichever comes first; a null text sends only the EOS.
  for (int i = 0; text && i < length && text[i] != '\0'; ++i)
    if (!PutData(static_cast<std::uint8_t>(text[i])))
      return fail();
  // With two_char_eos, output_eos1 goes plain and output_eos2 with EOI; otherwise output_eos1
  // alone carries EOI.
  std::uint8_t last = B.output_eos1;
  if (B.two_char_eos) {
    if (!PutData(B.output_eos1))
      return fail();
    last = B.output_eos2;
  }
  SendEoiWithNext();
  if (!PutData(last))
    return fail();
  return 0;
}

int TController::Enter(char* buffer, int maxlen, int& length, int address) {
  length = 0;
  // A non-positive maxlen returns 0 with length 0, touching neither bus nor buffer.
  if (maxlen <= 0)
    return 0;
  int n = 0;
  if (Command(kUNL) && Command(kUNT) && TalkAddress(address)) {
    BoardListen();
    // The input EOS is written to register 7 and kept in eos_register; auxra_bits 0x14 makes the
    // 0x94 write and later 0x80 | auxra_bits writes carry the same bits.
    Out(7, B.input_eos);
    B.eos_register = B.input_eos;
    B.auxra_bits = 0x14; // END on the end-of-string byte, 8-bit compare
    Aux(0x94);
    if (B.atn_mode == 0)
      Aux(0x1A);
    GoStandby();
    while (n < maxlen) {
      if (!WaitIn())
        break;
      const bool end = (AFlags & kEND) != 0;
      // With atn_mode set, control is taken back before reading a byte that has END or fills the
      // last slot.
      if ((end || maxlen - n == 1) && B.atn_mode != 0) {
        Aux(0x11);
        WaitOut();
      }
      const std::uint8_t c = In(0);
      // Example with input_eos LF and a device sending 1.5 CR LF: 1, . and 5 are stored, CR
      // dropped, LF ends the loop unstored; any other EOS byte is stored, and here only END or a
      // full buffer stop the loop.
      if (c == B.input_eos && (c == kCR || c == kLF))
        break;
      if (!(c == kCR && B.input_eos == kLF))
        buffer[n++] = static_cast<char>(c);
      if (end) {
        if ((AddressStatus() & 0x40) || B.atn_mode != 0)
          WaitOut();
        break;
      }
    }
  }
  length = n;
  // The text is NUL-terminated only when there is room; a full buffer is left unterminated with
  // length maxlen.
  if (n < maxlen)
    buffer[n] = '\0';
  // Cleanup runs even when addressing failed: UNT, local unlisten, standby and plain 0x80 again.
  Command(kUNT);
  LocalUnlisten();
  GoStandby();
  Aux(0x80);
  B.auxra_bits = 0;
  return static_cast<int>(AStatus);
}

int TController::Receive(char* buffer, int maxlen, int& length) {
  length = 0;
  if (maxlen <= 0)
    return 0;
  int n = 0;
  // No addressing: the board only listens, so a talker must already be set up.
  BoardListen();
  while (n < maxlen) {
    if (!WaitIn())
      break;
    const bool end = (AFlags & kEND) != 0;
    const std::uint8_t c = In(0);
    // An EOS byte ends the read and is kept unless it is CR or LF: with input_eos ';' the bytes
    // a;b yield a;.
    if (c == B.input_eos) {
      if (c != kCR && c != kLF)
        buffer[n++] = static_cast<char>(c);
      break;
    }
    // CR is dropped when the EOS is LF.
    if (!(c == kCR && B.input_eos == kLF))
      buffer[n++] = static_cast<char>(c);
    if (end)
      break;
  }
  length = n;
  if (n < maxlen)
    buffer[n] = '\0';
  return static_cast<int>(AStatus);
}

// ---- polls ----

int TController::Spoll(int address, std::uint8_t& pollByte) {
  if (!Command(kUNL) || !Command(kUNT))
    return static_cast<int>(AStatus);
  BoardListen();
  // OldSpoll picks the order: talk address before SPE, or SPE before the talk address.
  bool ok = ALib.OldSpoll ? TalkAddress(address) && Command(kSPE)
                          : Command(kSPE) && TalkAddress(address);
  if (!ok)
    return static_cast<int>(AStatus);
  GoStandby();
  // Control is taken back whether or not a byte came; pollByte is written only when one did, so it
  // keeps its old value on a time-out.
  const bool in = WaitIn();
  Aux(0x11);
  WaitOut();
  if (in)
    pollByte = In(0);
  // LocalUnlisten follows only when both SPD and UNT went out.
  if (Command(kSPD) && Command(kUNT))
    LocalUnlisten();
  return static_cast<int>(AStatus);
}

// Returns register 5's response byte, read after auxiliary 0x1D and Settle, not a status.
std::uint8_t TController::Ppoll() {
  TakeControl();
  BoardListen();
  Aux(0x1D);
  Settle();
  const std::uint8_t response = In(5);
  LocalUnlisten();
  GoStandby();
  return response;
}

// ---- arrays ----

int TController::Tarray(const char* buffer, int count, bool eoi) {
  if (count <= 0)
    return 0;
  // A controller in charge goes to standby first, so the talker check and the data phase run
  // without ATN.
  const bool cic = Cic();
  if (cic)
    GoStandby();
  if (!TalkerActive())
    return static_cast<int>(AStatus | stNOTADDRESSED);
  if (B.fast_chip)
    return FastTarray(buffer, count, eoi);
  if (B.fifo_enabled)
    return FifoTarray(buffer, count, eoi);
  for (int i = 0; i < count - 1; ++i)
    if (!PutData(static_cast<std::uint8_t>(buffer[i])))
      return static_cast<int>(AStatus);
  if (eoi)
    SendEoiWithNext();
  // The last byte is written without the usual wait; only the board in charge waits for it with a
  // time-out.
  Out(0, static_cast<std::uint8_t>(buffer[count - 1]));
  if (cic) {
    WaitOut();
  } else {
    // Not in charge: a short look for data-out-ready only, never a time-out.
    for (int i = 0; i < 50; ++i) {
      const std::uint8_t s1 = In(1);
      AFlags |= s1;
      if (s1 & kDO)
        break;
    }
  }
  return static_cast<int>(AStatus);
}

int TController::Rarray(char* buffer, int count, int& received) {
  received = 0;
  if (count <= 0)
    return 0;
  const bool cic = Cic();
  if (cic)
    GoStandby();
  Settle();
  if (!ListenerActive())
    return static_cast<int>(AStatus | stNOTADDRESSED);
  // The fast path takes only reads of more than three bytes; shorter ones use the FIFO or the
  // register loop.
  if (B.fast_chip && count > 3)
    return FastRarray(buffer, count, received);
  if (B.fifo_enabled)
    return FifoRarray(buffer, count, received);
  const bool takeControlAtEnd = ALib.RarrTcse(ASlot) != 0 && cic;
  int n = 0;
  while (n < count) {
    if (!WaitIn())
      break;
    const bool end = (AFlags & kEND) != 0;
    // Control is taken before the last wanted byte or an END byte is read, then the board listens
    // again.
    if (takeControlAtEnd && (n == count - 1 || end)) {
      Aux(0x11);
      WaitOut();
      BoardListen();
    }
    buffer[n++] = static_cast<char>(In(0));
    if (end) {
      AStatus |= stEND;
      break;
    }
  }
  received = n;
  return static_cast<int>(AStatus);
}

// ---- raw commands, lines, service requests ----

int TController::Commands(const unsigned char* bytes, int count) {
  // Without control the result is stNOTCIC alone, not added to earlier status bits.
  if (!Cic())
    return static_cast<int>(stNOTCIC);
  if (!TakeControl())
    return static_cast<int>(AStatus);
  for (int i = 0; i < count; ++i) {
    const bool wasListener = ListenerActive();
    if (!PutCommand(bytes[i]))
      break;
    // After a byte with bit 0x40 naming another device, the board's listener state is restored as
    // in Transmit.
    if (wasListener && (bytes[i] & 0x40) && OwnAddress() != (bytes[i] & 0x1F))
      BoardListen();
  }
  return static_cast<int>(AStatus);
}

int TController::Atn(bool assert) {
  if (!Cic())
    return static_cast<int>(stNOTCIC);
  if (assert)
    TakeControl();
  else
    GoStandby();
  return static_cast<int>(AStatus);
}

void TController::Ren(bool on) { Aux(on ? 0x1F : 0x17); }

int TController::ListenerPresent(int address) {
  // Reports 1 whenever it cannot check: no FIFO and no fast chip, or the board not in charge.
  if ((!B.fifo_enabled && !B.fast_chip) || !Cic())
    return 1;
  Command(kUNL);
  ListenAddress(address);
  GoStandby();
  int present = 1;
  if (B.fifo_enabled) {
    for (int i = 0; i < 10; ++i)
      (void)In16At(0x2006);
    // Ten reads of the 0x2006 status are dropped first; bit 0x02 of the next read is the answer.
    present = (In16At(0x2006) & 0x02) ? 1 : 0;
  } else {
    // The paged-register chip's listener bit.
    Settle();
    Aux(0x53);
    // Offsets 31 and 10 here are scaled by io_step; 0x52 is the value LeavePages writes to offset
    // 10.
    present = (Io.In8(static_cast<std::uint16_t>(B.base_port + 31 * B.io_step)) & 0x20) ? 1 : 0;
    Io.Out8(static_cast<std::uint16_t>(B.base_port + 10 * B.io_step), 0x52);
  }
  Command(kUNL);
  return present;
}

int TController::Srq() {
  if (!Cic())
    return 0;
  // Status 2 is merged before and after bit 0x40 of register 3 is pulsed; the answer is SRQI in
  // the second read.
  AFlags |= static_cast<std::uint16_t>(In(2) << 8);
  Out(3, 0x40);
  Out(3, 0x00);
  const std::uint8_t s2 = In(2);
  AFlags |= static_cast<std::uint16_t>(s2 << 8);
  return (s2 & kSRQI) ? 1 : 0;
}

int TController::SrqEvent() {
  AFlags |= static_cast<std::uint16_t>(In(2) << 8);
  // 0x4000 is kSRQI shifted into AFlags' high byte; it is cleared once reported, so 1 comes again
  // only after a later status 2 read sets it.
  const bool seen = (AFlags & 0x4000) != 0;
  AFlags &= static_cast<std::uint16_t>(~0x4000);
  return seen ? 1 : 0;
}

int TController::BoardPresent() {
  // Result codes: 2 for a Micro Channel board, 3 when the FIFO block answers, 1 when register 6
  // echoes 5 and 10, 0 otherwise.
  if (B.mca_id)
    return 2;
  const std::uint8_t fifoStatus = Io.In8(static_cast<std::uint16_t>(B.base_port + 0x2006));
  const std::uint8_t first = In(6);
  if ((fifoStatus & 0xC0) == 0x40 && fifoStatus != first)
    return 3;
  if (first & 0xC0)
    return 0;
  Out(6, 5);
  const std::uint8_t a = In(6);
  Out(6, 10);
  const std::uint8_t b = In(6);
  // Register 6 is written back with its first value, leaving it as found.
  Out(6, first);
  return a == 5 && b == 10 ? 1 : 0;
}

std::uint8_t TController::RawIn(int reg) { return In(static_cast<unsigned>(reg)); }
void TController::RawOut(int reg, std::uint8_t value) { Out(static_cast<unsigned>(reg), value); }

void TController::WriteFifoControl() {
  // The same register that InitializeFifo and FifoTarray write fifo_control to.
  Io.Out16(static_cast<std::uint16_t>(B.base_port + 0x2000), B.fifo_control);
}

} // namespace vork::gpib
