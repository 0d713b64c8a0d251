/*
 * Emulates the chip behind the port space. TEmulatedPorts maps each port to a chip register or a
 * FIFO-block offset and forwards the access. TEmulatedChip turns those reads and writes into calls
 * on the shared simulated bus. Nothing moves on its own: bytes are pulled from the talker or
 * pushed to listeners only when a status or data register is touched, through FetchIfListening or
 * the Pump functions. Three data paths share the chip's talker, listener, ATN and holdoff state:
 * the single data register, the FIFO block, and the 32-byte fast FIFO of paged chips.
 */
#include "EmulatedBoard.h"

#include "GpibBus.h"

namespace vork::gpib {

namespace {
// Interrupt status 1 and 2, address status.
constexpr std::uint8_t kDI = 0x01, kDO = 0x02, kERR = 0x04, kEND = 0x10;
constexpr std::uint8_t kCO = 0x08, kSRQI = 0x40;
constexpr std::uint8_t kTA = 0x02, kLA = 0x04, kNATN = 0x40, kCIC = 0x80;
// Auxiliary register A bits.
constexpr std::uint8_t kHoldAll = 0x01, kHoldEnd = 0x02, kEndOnEos = 0x04, kEos8Bit = 0x10;
} // namespace

TEmulatedChip::TEmulatedChip(std::shared_ptr<sim::TGpibBus> bus, int fifoDepthWords, bool pagedRegisters)
    : ABus(std::move(bus)), AFifoDepth(fifoDepthWords > 0 ? static_cast<std::size_t>(fifoDepthWords) : 0),
      APagedChip(pagedRegisters) {}

// Runs a fast transfer as far as it can go right now. Any register access that reads status or
// moves data calls it again. Nothing moves while ATN is asserted or before the go command.
void TEmulatedChip::PumpFast() {
  if (!AFastRunning || AAtn)
    return;
  if (AFastConfig & 0x20) { // receive
    if (!AListener || AHoldoff)
      return;
    // Stops at the end of the count, when 32 bytes are held, after END, or when the talker has
    // nothing more. For example, to receive 3 bytes the counter is loaded with 0xFFFFFFFD, and
    // three increments bring it to 0. Unlike FetchIfListening, the EOS comparison here always uses
    // all 8 bits.
    while (AFastCounter != 0 && AFastFifo.size() < 32 && !AFastEnd) {
      const auto byte = ABus->Talk();
      if (!byte)
        return;
      AFastFifo.push_back(byte->Value);
      ++AFastCounter;
      bool end = byte->Eoi;
      if ((AAuxA & kEndOnEos) && byte->Value == AEos)
        end = true;
      if (end) {
        AFastEnd = true;
        if (AAuxA & (kHoldAll | kHoldEnd))
          AHoldoff = true;
      }
    }
    return;
  }
  if (!ATalker)
    return;
  std::size_t sent = 0;
  // Each byte steps the counter before it is sent, so EOI (config bit 3) goes with the byte that
  // brings the counter to 0. For example, with count 2 the counter goes 0xFFFFFFFE, then
  // 0xFFFFFFFF (no EOI), then 0 (EOI). A missing listener stops the loop and latches the error
  // bit.
  while (sent < AFastFifo.size() && AFastCounter != 0) {
    if (!ABus->HasListeners()) {
      AFastError = true;
      break;
    }
    ++AFastCounter;
    ABus->Data(AFastFifo[sent++], AFastCounter == 0 && (AFastConfig & 0x08));
  }
  // Only bytes actually sent leave the FIFO. The rest wait for the next pump.
  AFastFifo.erase(AFastFifo.begin(), AFastFifo.begin() + static_cast<std::ptrdiff_t>(sent));
}

std::uint8_t TEmulatedChip::PagedRead(unsigned reg) {
  switch (reg) {
  case 9: return static_cast<std::uint8_t>(AFastCounter >> 16);
  case 11: return static_cast<std::uint8_t>(AFastCounter >> 24);
  case 20: return static_cast<std::uint8_t>(AFastCounter);
  case 22: return static_cast<std::uint8_t>(AFastCounter >> 8);
  case 13: return AFastMode;
  case 16: return AFastConfig;
  case 24:
  case 25: {
    // Pumping before the pop fills the FIFO on receive. Pumping after it refills the freed place,
    // or lets a send move on. An empty FIFO reads as 0.
    PumpFast();
    if (AFastFifo.empty())
      return 0;
    const std::uint8_t b = AFastFifo.front();
    AFastFifo.erase(AFastFifo.begin());
    PumpFast();
    return b;
  }
  case 26: {
    PumpFast();
    // A send is done only when the count is used up and the FIFO is drained. A receive is done as
    // soon as the count is used up.
    const bool sendDone = !(AFastConfig & 0x20) && AFastCounter == 0 && AFastFifo.empty();
    const bool receiveDone = (AFastConfig & 0x20) && AFastCounter == 0;
    return static_cast<std::uint8_t>((sendDone || receiveDone ? 0x01 : 0) | (AFastError ? 0x02 : 0) |
                                     (AFastEnd ? 0x08 : 0));
  }
  case 28:
    PumpFast();
    return static_cast<std::uint8_t>(AFastFifo.size());
  case 31:
    return ABus->HasListeners() ? 0x20 : 0;
  default:
    return 0;
  }
}

void TEmulatedChip::PagedWrite(unsigned reg, std::uint8_t value) {
  switch (reg) {
  case 9: AFastCounter = (AFastCounter & 0xFF00FFFFu) | (static_cast<std::uint32_t>(value) << 16); break;
  case 11: AFastCounter = (AFastCounter & 0x00FFFFFFu) | (static_cast<std::uint32_t>(value) << 24); break;
  case 20: AFastCounter = (AFastCounter & 0xFFFFFF00u) | value; break;
  case 22: AFastCounter = (AFastCounter & 0xFFFF00FFu) | (static_cast<std::uint32_t>(value) << 8); break;
  case 10: Auxiliary(value); break;
  case 13: AFastMode = value; break;
  // Writing the configuration starts a new transfer, so the error and END flags of the previous
  // one are cleared.
  case 16:
    AFastConfig = value;
    AFastError = false;
    AFastEnd = false;
    break;
  case 24:
  case 25:
    // Bytes written to a full 32-byte FIFO are dropped, but the pump still runs.
    if (AFastFifo.size() < 32)
      AFastFifo.push_back(value);
    PumpFast();
    break;
  case 26: AFastReg26 = value; break;
  // Bits are taken in a fixed order: empty, then stop, then go. A write of 12 (stop plus go)
  // therefore leaves the transfer running.
  case 28:
    if (value & 16)
      AFastFifo.clear();
    if (value & 8)
      AFastRunning = false;
    if (value & 4) {
      AFastRunning = true;
      PumpFast();
    }
    break;
  default:
    break;
  }
}

void TEmulatedChip::PumpOut() {
  // Words stay queued while the FIFO is held, while bit 13 of board control is clear, while the
  // chip is not talker, or while ATN is asserted. None of these cases latches ERR.
  if (AFifoHold || !(ABoardControl & 0x2000) || !ATalker || AAtn)
    return;
  std::size_t sent = 0;
  // Bytes go out without EOI for as long as a listener is there. Anything still queued afterwards
  // latches ERR in ISR1 until that register is read.
  while (sent < AFifoOut.size() && ABus->HasListeners())
    ABus->Data(AFifoOut[sent++], false);
  AFifoOut.erase(AFifoOut.begin(), AFifoOut.begin() + static_cast<std::ptrdiff_t>(sent));
  if (!AFifoOut.empty())
    AIsr1Latch |= kERR;
}

void TEmulatedChip::PumpIn() {
  if (!ACounting || !AListener || AAtn || AHoldoff)
    return;
  // Buffering stops once the unread bytes reach the FIFO depth in bytes (twice the word depth). It
  // also stops when the counter reaches 0, after END, or when the talker has nothing. The counter
  // is 16 bits: loading 0xFFFE asks for 2 bytes.
  while (AByteCounter != 0 && AFifoIn.size() - AFifoInRead < AFifoDepth * 2 && !AFifoEnd) {
    const auto byte = ABus->Talk();
    if (!byte)
      return;
    AFifoIn.push_back(byte->Value);
    ++AByteCounter;
    bool end = byte->Eoi;
    if ((AAuxA & kEndOnEos) && byte->Value == AEos)
      end = true;
    if (end) {
      AFifoEnd = true;
      if (AAuxA & (kHoldAll | kHoldEnd))
        AHoldoff = true;
    }
  }
  if (AByteCounter == 0)
    ACounting = false;
}

std::uint16_t TEmulatedChip::FifoRead(unsigned offset) {
  switch (offset) {
  case 0x1000: {
    PumpIn();
    std::uint16_t word = 0;
    // Assembles a word low byte first; an odd last byte gives a zero high byte. For example, with
    // {A,B,C} unread, the first read returns A|B<<8 and the next returns C. After that the buffer
    // is emptied and the read index goes back to 0, so the vector does not grow without bound.
    for (int i = 0; i < 2 && AFifoInRead < AFifoIn.size(); ++i)
      word |= static_cast<std::uint16_t>(AFifoIn[AFifoInRead++] << (8 * i));
    if (AFifoInRead == AFifoIn.size()) {
      AFifoIn.clear();
      AFifoInRead = 0;
    }
    return word;
  }
  case 0x1006: {
    PumpIn();
    // Counts bytes in both directions. The level flag compares words rounded up: 3 bytes count as
    // 2 words.
    const std::size_t bytes = AFifoOut.size() + AFifoIn.size() - AFifoInRead;
    std::uint16_t v = 0;
    if (bytes >= AFifoDepth * 2)
      v |= 0x1000;
    if (bytes >= AFifoDepth)
      v |= 0x2000;
    if (bytes == 0)
      v |= 0x0010;
    if ((bytes + 1) / 2 >= AFifoLevel)
      v |= 0x0020;
    return v;
  }
  case 0x2000:
    return ABoardControl;
  case 0x2002:
    PumpIn();
    return AByteCounter;
  case 0x2004:
    PumpIn();
    // Bit 0 reports that the counter is done, which means counting has stopped, whether it ran out
    // or was cleared through 0x3007.
    return static_cast<std::uint16_t>((AFifoEnd ? 0x08 : 0) | (!ACounting ? 0x01 : 0));
  case 0x2006:
    return static_cast<std::uint16_t>(0x40 | (ABus->HasListeners() ? 0x02 : 0));
  default:
    return 0xFFFF;
  }
}

void TEmulatedChip::FifoWrite(unsigned offset, std::uint16_t value) {
  switch (offset) {
  case 0x1000:
    // A word is taken only when both of its bytes fit. Otherwise the whole word is dropped, and
    // the pump still runs.
    if (AFifoOut.size() + 2 <= AFifoDepth * 2) { // a full FIFO takes nothing more
      AFifoOut.push_back(static_cast<std::uint8_t>(value));
      AFifoOut.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    PumpOut();
    break;
  case 0x1004:
    AFifoLevel = value;
    break;
  case 0x1006:
    if (value == 7) {
      AFifoOut.clear();
      AFifoIn.clear();
      AFifoInRead = 0;
      AFifoHold = false;
    } else {
      AFifoHold = value == 0x701;
    }
    PumpOut();
    break;
  case 0x2000:
    ABoardControl = value;
    PumpOut();
    break;
  case 0x2002:
    AByteCounter = value;
    // Loading 0 starts nothing. Any other value starts counting and clears END from the previous
    // transfer.
    ACounting = value != 0;
    AFifoEnd = false;
    break;
  case 0x3000:
  case 0x3004:
    AFifoOut.clear();
    AFifoIn.clear();
    AFifoInRead = 0;
    AHoldoff = false;
    break;
  case 0x3007:
    AFifoEnd = false;
    ACounting = false;
    break;
  default:
    break;
  }
}

// Clears bus roles, held data, holdoff and the fast transfer. Addresses, EOS, the serial poll mode
// register, the FIFO block and the paged-in state are kept.
void TEmulatedChip::Reset() {
  ACic = AAtn = ATalker = AListener = false;
  AFastRunning = false;
  AFastFifo.clear();
  AEoiNext = AHoldoff = ATcsOnEnd = false;
  ADataFull = ADataEnd = false;
  AIsr1Latch = 0;
  AAuxA = 0;
}

// The single-byte path: it fetches a byte only when the data register is empty, the chip is
// listener, ATN is released and no holdoff is in force. Reading register 0 empties the register,
// which lets the next ISR1 read fetch again.
void TEmulatedChip::FetchIfListening() {
  if (!AListener || AAtn || ADataFull || AHoldoff)
    return;
  const auto byte = ABus->Talk();
  if (!byte)
    return;
  AData = byte->Value;
  ADataFull = true;
  bool end = byte->Eoi;
  if (AAuxA & kEndOnEos) {
    // Without the 8-bit EOS bit, the top bit is ignored: with EOS 0x0A, a byte of 0x8A also ends
    // the transfer.
    const std::uint8_t mask = (AAuxA & kEos8Bit) ? 0xFF : 0x7F;
    if ((AData & mask) == (AEos & mask))
      end = true;
  }
  ADataEnd = end;
  // Hold-all stops the handshake after every byte; hold-end stops it only on an END byte.
  if ((AAuxA & kHoldAll) || (end && (AAuxA & kHoldEnd)))
    AHoldoff = true;
  // Take-control-on-END, armed through auxiliary 0x1A, asserts ATN once and disarms itself. It
  // does this only while the chip is controller in charge.
  if (end && ATcsOnEnd && ACic) {
    AAtn = true;
    ATcsOnEnd = false;
  }
}

std::uint8_t TEmulatedChip::Read(unsigned reg) {
  if (reg >= 8)
    return PagedRead(reg);
  if (APagedIn && reg == 6)
    return ASpmr;
  switch (reg) {
  case 0:
    ADataFull = false;
    ADataEnd = false;
    return AData;
  case 1: {
    // Fetches first so that DI and END describe the newest byte. Only the latched bits (ERR) are
    // cleared by the read; DI, END and DO are recomputed on every read.
    FetchIfListening();
    std::uint8_t v = AIsr1Latch;
    AIsr1Latch = 0;
    if (ADataFull)
      v |= kDI | (ADataEnd ? kEND : 0);
    // DO stays off while a listener holds the last byte, so a writer that waits for DO does not
    // overwrite a byte that has not been taken.
    if (ATalker && !AAtn && !AOutHeld)
      v |= kDO;
    return v;
  }
  case 2: {
    std::uint8_t v = 0;
    if (ACic && AAtn)
      v |= kCO;
    // SRQI follows the bus line live; no latch is kept.
    if (ABus->ServiceRequest())
      v |= kSRQI;
    return v;
  }
  case 3:
    return ASpmr;
  case 4: {
    std::uint8_t v = 0;
    if (ATalker)
      v |= kTA;
    if (AListener)
      v |= kLA;
    // NATN is set while ATN is released, so the bit reads inverted against AAtn.
    if (!AAtn)
      v |= kNATN;
    if (ACic)
      v |= kCIC;
    return v;
  }
  case 5:
    return ACptr;
  case 6:
    return AAdr0;
  case 7:
    return AAdr1;
  default:
    return 0xFF;
  }
}

void TEmulatedChip::CommandOut(std::uint8_t byte) {
  AOutHeld = false; // the controller took the bus back: the held byte is abandoned
  ABus->Command(byte);
  // The chip follows the addresses it sends itself, as a device on the bus would.
  const std::uint8_t b = byte & 0x7F;
  const std::uint8_t own = AAdr0 & 0x1F;
  if (b == 0x3F)
    AListener = false;
  else if (b == 0x5F)
    ATalker = false;
  else if (b >= 0x20 && b < 0x3F && (b & 0x1F) == own)
    AListener = true;
  else if (b >= 0x40 && b < 0x5F)
    ATalker = (b & 0x1F) == own;
}

void TEmulatedChip::Write(unsigned reg, std::uint8_t value) {
  if (reg >= 8) {
    PagedWrite(reg, value);
    return;
  }
  if (APagedIn && (reg == 2 || reg == 4))
    return; // paged-in registers the emulation does not need
  switch (reg) {
  case 0:
    // With ATN asserted, the byte is a command, sent only by the controller in charge. With ATN
    // released, it is data, sent only as talker. Otherwise it is dropped. A pending EOI request is
    // used up by the first data byte.
    if (AAtn) {
      if (ACic)
        CommandOut(value);
    } else if (ATalker) {
      const bool eoi = AEoiNext;
      AEoiNext = false;
      const int taken = ABus->Data(value, eoi);
      if (taken == 0)
        AIsr1Latch |= kERR;
      else if (taken == sim::TGpibBus::kByteHeld)
        AOutHeld = true; // a listener holds the handshake: the byte never goes out
    }
    break;
  case 1:
    AImr1 = value;
    break;
  case 2:
    AImr2 = value;
    break;
  case 3:
    ASpmr = value;
    break;
  case 4:
    AAdmr = value;
    break;
  case 5:
    Auxiliary(value);
    break;
  case 6:
    // Bit 7 of the value selects ADR1 over ADR0. The low five bits of ADR0 are the own address
    // that CommandOut compares against.
    if (value & 0x80)
      AAdr1 = value & 0x7F;
    else
      AAdr0 = value & 0x7F;
    break;
  case 7:
    AEos = value;
    break;
  default:
    break;
  }
}

void TEmulatedChip::Auxiliary(std::uint8_t command) {
  // On chips without pages, 0x53 and 0x52 fall through every group below and are ignored by the
  // switch.
  if (APagedChip && (command == 0x53 || command == 0x52)) {
    APagedIn = command == 0x53;
    return;
  }
  // Auxiliary register A writes are commands 0x80 to 0x9F. Clearing both hold bits also releases a
  // holdoff already in force.
  if ((command & 0xE0) == 0x80) {
    AAuxA = command & 0x1F;
    if (!(AAuxA & (kHoldAll | kHoldEnd)))
      AHoldoff = false;
    return;
  }
  if ((command & 0xE0) == 0x20 || (command & 0xE0) == 0xA0 || (command & 0xE0) == 0xC0 ||
      (command & 0xE0) == 0x60 || (command & 0xE0) == 0xE0)
    return; // clock, auxiliary registers B and E, parallel poll and others: no bus effect here
  switch (command) {
  case 0x00: // immediate power-on
    break;
  case 0x02: // chip reset
    Reset();
    break;
  case 0x03: // finish handshake
    AHoldoff = false;
    break;
  case 0x06: // send EOI with the next byte
    AEoiNext = true;
    break;
  case 0x10: // go to standby
    // Going to standby and taking control change ATN only for the controller in charge.
    if (ACic)
      AAtn = false;
    break;
  case 0x11: // take control asynchronously
  case 0x12: // take control synchronously
    if (ACic)
      AAtn = true;
    break;
  case 0x13: // listen
    AListener = true;
    break;
  case 0x16: // clear IFC
    break;
  case 0x17: // clear REN
    ABus->SetRemoteEnable(false);
    break;
  case 0x1A: // take control synchronously on END
    ATcsOnEnd = true;
    break;
  case 0x1C: // local unlisten
    AListener = false;
    break;
  case 0x1D: // execute parallel poll
    ACptr = ABus->ParallelPoll();
    break;
  case 0x1E: // set IFC: the system controller clears the interface and takes charge
    ABus->InterfaceClear();
    ACic = true;
    AAtn = true;
    ATalker = AListener = false;
    break;
  case 0x1F: // set REN
    ABus->SetRemoteEnable(true);
    break;
  default:
    break;
  }
}

TEmulatedChip& TEmulatedPorts::AddChip(std::uint16_t base, std::uint16_t step,
                                      std::shared_ptr<sim::TGpibBus> bus, int fifoDepthWords,
                                      bool pagedRegisters) {
  // A step of 0 is stored as 1. Paged registers are kept only when the registers are one port
  // apart. The unique_ptr keeps each chip at a fixed address as the vector grows, so the returned
  // reference stays valid.
  AChips.push_back({base, step ? step : std::uint16_t{1},
                    std::make_unique<TEmulatedChip>(std::move(bus), fifoDepthWords, pagedRegisters && step <= 1)});
  return *AChips.back().Chip;
}

TEmulatedChip* TEmulatedPorts::ChipAt(std::uint16_t base) {
  for (auto& m : AChips)
    if (m.Base == base)
      return m.Chip.get();
  return nullptr;
}

TEmulatedPorts::TMapped* TEmulatedPorts::Find(std::uint16_t port, unsigned& reg) {
  // Nearly every access goes to the chip of the last one.
  if (ALast < AChips.size()) {
    TMapped& m = AChips[ALast];
    const unsigned offset = static_cast<unsigned>(port - m.Base);
    // The port check comes first because the offset is unsigned and would wrap below the base. For
    // example, with base 0x300 and step 8, port 0x318 gives offset 0x18 and register 3. Port 0x31C
    // fails the step test.
    if (port >= m.Base && offset % m.Step == 0 && offset / m.Step < m.Chip->Registers()) {
      reg = offset / m.Step;
      return &m;
    }
  }
  for (auto& m : AChips) {
    if (port < m.Base)
      continue;
    const unsigned offset = port - m.Base;
    if (offset % m.Step == 0 && offset / m.Step < m.Chip->Registers()) {
      reg = offset / m.Step;
      // Only the slow path updates the cached index, which points the fast path at the chip just
      // found.
      ALast = static_cast<std::size_t>(&m - AChips.data());
      return &m;
    }
  }
  return nullptr;
}

TEmulatedPorts::TMapped* TEmulatedPorts::FindFifo(std::uint16_t port, unsigned& offset) {
  for (auto& m : AChips) {
    // The offset is taken from the chip base, giving 0x1000 to 0x3007, which are the cases
    // FifoRead and FifoWrite handle. In8 and Out8 try this window before the register mapping, so
    // it takes precedence where the two overlap.
    if (!m.Chip->HasFifo() || port < m.Base + 0x1000u || port >= m.Base + 0x3008u)
      continue;
    offset = port - m.Base;
    return &m;
  }
  return nullptr;
}

std::uint8_t TEmulatedPorts::In8(std::uint16_t port) {
  unsigned reg = 0;
  if (TMapped* m = FindFifo(port, reg))
    return static_cast<std::uint8_t>(m->Chip->FifoRead(reg));
  TMapped* m = Find(port, reg);
  return m ? m->Chip->Read(reg) : 0xFF; // nothing answers: the data lines float high
}

void TEmulatedPorts::Out8(std::uint16_t port, std::uint8_t value) {
  unsigned reg = 0;
  if (TMapped* m = FindFifo(port, reg))
    m->Chip->FifoWrite(reg, value);
  else if (TMapped* chip = Find(port, reg))
    chip->Chip->Write(reg, value);
}

std::uint16_t TEmulatedPorts::In16(std::uint16_t port) {
  unsigned offset = 0;
  if (TMapped* m = FindFifo(port, offset))
    return m->Chip->FifoRead(offset);
  // Outside the FIFO window, a 16-bit access is two byte accesses, low byte at port and high byte
  // at port+1. The same split applies to Out16 below.
  return static_cast<std::uint16_t>(In8(port) | (In8(static_cast<std::uint16_t>(port + 1)) << 8));
}

void TEmulatedPorts::Out16(std::uint16_t port, std::uint16_t value) {
  unsigned offset = 0;
  if (TMapped* m = FindFifo(port, offset)) {
    m->Chip->FifoWrite(offset, value);
    return;
  }
  Out8(port, static_cast<std::uint8_t>(value));
  Out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

} // namespace vork::gpib
