/*
 * Carries out each bus operation of a board slot through the loaded NI-488.2 entry points, on the
 * handle that Initialize gets from ibfind and stores both here and in the slot's TBoard. Most
 * operations make one or two NI calls and then turn the calling thread's ibsta and iberr into the
 * library's status bits through LastStatus. Transmit walks the command text with TTransmitScanner.
 * It sends addressing and command bytes with ibcmd and data bytes with SendDataBytes, and keeps
 * the pending-EOI flag in the shared TBoard. Reads trim the configured input end-of-string byte
 * from what NI received.
 */
#include "NiController.h"

#include "Board.h"
#include "Library.h"
#include "NiLibrary.h"
#include "TransmitScanner.h"

#include <algorithm>
#include <string>

namespace vork::gpib {

namespace {

// Library status bits returned to callers; the value 2 for an addressing error is written as a
// literal where it is used.
constexpr int stSYNTAX = 1, stMODE = 4, stTIMEOUT = 8, stUNKNOWN = 16, stEND = 32, stNOTCIC = 64;
constexpr char kCR = 0x0D, kLF = 0x0A;
constexpr int kIbaPad = 1; // ibask option: primary address


} // namespace

// AHandle starts as the handle already stored in the slot's board, so a controller made after an
// earlier Initialize reuses it; lib.Ni() must be non-null here because it is dereferenced.
TNiController::TNiController(TLibrary& lib, int slot)
    : ALib(lib), ASlot(slot), B(lib.Board(slot)), Ni(*lib.Ni()), AHandle(lib.Board(slot).ni_handle) {}

// Reads ibsta once; on ERR, iberr decides between 2 and stTIMEOUT, so an ERR with any iberr other
// than 3 reports 8. In this file only Rarray asks for END.
int TNiController::LastStatus(bool withEnd) const {
  const int sta = Ni.Ibsta();
  int status = 0;
  if (sta & kNiErr)
    status |= Ni.Iberr() == kNiEadr ? 2 : stTIMEOUT;
  if (withEnd && (sta & kNiEnd))
    status |= stEND;
  return status;
}

int TNiController::Command(const void* bytes, long count) {
  Ni.Call().ibcmd(AHandle, bytes, count);
  return LastStatus(false);
}

int TNiController::Data(const void* bytes, long count, int endMode) {
  Ni.Call().SendDataBytes(AHandle, bytes, count, endMode);
  return LastStatus(false);
}

// The NI board name comes from the slot's board code, e.g. board_code 1 gives "gpib1". A negative
// ibfind result is still stored as the handle, and the rest of the setup is skipped.
void TNiController::Initialize(int ownAddress, int level) {
  const std::string name = "gpib" + std::to_string(B.board_code);
  AHandle = B.ni_handle = Ni.Call().ibfind(name.c_str());
  if (AHandle < 0)
    return;
  // A time-out set before the board was first used applies from the start.
  Ni.Call().ibtmo(AHandle, NiTimeoutCode(B.transfer_timeout));
  Ni.Call().ibpad(AHandle, ownAddress);
  // Level 2 leaves system-controller setup alone; any other level makes the board system
  // controller and then sends IFC.
  if (level != 2) {
    Ni.Call().ibrsc(AHandle, 1);
    Ni.Call().ibsic(AHandle);
  }
}

// Tokens are handled in order until an NI call reports a time-out. Syntax, mode and
// unknown-keyword errors, and addressing errors, are ORed into the status while scanning goes on.
int TNiController::Transmit(const char* text, int length) {
  TTransmitScanner scanner(text, length > 0 ? static_cast<std::size_t>(length) : 0);
  TMode mode = mdCOMMAND;
  int status = 0;
  TToken t;
  auto command = [&](std::uint8_t byte) { status |= Command(&byte, 1); };
  while (!(status & stTIMEOUT) && scanner.Next(t)) {
    // A pending EOI lives until the next meaningful token; blanks between do not drop it.
    const bool keepsEoi = t.Kind == TTokenKind::tkSEPARATOR ||
                          (t.Kind == TTokenKind::tkKEYWORD && t.Keyword == kwEOI);
    // The flag is read before it is cleared, so the token that ends a pending EOI can still use
    // it.
    const bool eoi = B.eoi_pending != 0;
    if (!keepsEoi)
      B.eoi_pending = 0;
    // The mode changes before the switch, so the mode keywords need no action of their own below.
    if (t.Kind == TTokenKind::tkKEYWORD) mode = ModeAfterKeyword(t.Keyword, mode);
    switch (t.Kind) {
    case TTokenKind::tkSEPARATOR:
      break;
    case TTokenKind::tkERROR:
      status |= stSYNTAX;
      break;
    case TTokenKind::tkNUMBER: {
      // Number is the value modulo 256, as set by the scanner; listen and secondary modes keep the
      // low five bits, talk mode the low six.
      const std::uint8_t n = t.Number;
      switch (mode) {
      case mdCOMMAND: command(n); break;
      // E.g. 5 gives 0x25 in listen mode, 0x45 in talk mode and 0x65 as a secondary.
      case mdLISTEN: command(static_cast<std::uint8_t>(0x20 | (n & 0x1F))); break;
      case mdTALK: command(static_cast<std::uint8_t>(0x40 | (n & 0x3F))); break;
      case mdSECONDARY: command(static_cast<std::uint8_t>(0x60 | (n & 0x1F))); break;
      // A single data byte carries EOI only when an EOI keyword came just before it, with
      // separators allowed in between.
      case mdDATA: status |= Data(&n, 1, eoi ? kNiDabEnd : kNiNullEnd); break;
      }
      break;
    }
    case TTokenKind::tkSTRING: {
      const std::string bytes = StringTokenBytes(t.Text);
      // An empty string ('') sends nothing; strings are accepted only in command or data mode.
      if (mode == mdCOMMAND) {
        if (!bytes.empty())
          status |= Command(bytes.data(), static_cast<long>(bytes.size()));
      } else if (mode == mdDATA) {
        if (!bytes.empty())
          status |= Data(bytes.data(), static_cast<long>(bytes.size()), kNiNullEnd);
      } else {
        status |= stMODE;
      }
      break;
    }
    case TTokenKind::tkKEYWORD:
      switch (t.Keyword) {
      case kwLISTEN: case kwTALK: case kwDATA: case kwPPE: case kwCMD: case kwSEC:
        break;
      case kwUNL: command(0x3F); break;
      case kwUNT: command(0x5F); break;
      case kwEND:
        if (mode != mdDATA) {
          status |= stMODE;
        } else if (B.two_char_eos) {
          const int first = Data(&B.output_eos1, 1, kNiNullEnd);
          status |= first;
          if (!(first & stTIMEOUT) && !(first & 2))
            status |= Data(&B.output_eos2, 1, kNiDabEnd);
        } else {
          status |= Data(&B.output_eos1, 1, kNiDabEnd);
        }
        break;
      case kwIFC:
        Ni.Call().ibsic(AHandle);
        status |= LastStatus(false);
        break;
      case kwGET: command(0x08); break;
      case kwDCL: command(0x14); break;
      // GTL drops REN through ibsre before sending command byte 0x01.
      case kwGTL:
        Ni.Call().ibsre(AHandle, 0);
        command(0x01);
        break;
      case kwPPC: command(0x05); break;
      case kwPPD: command(0x70); break;
      case kwPPU: command(0x15); break;
      case kwREN:
        Ni.Call().ibsre(AHandle, 1);
        status |= LastStatus(false);
        break;
      case kwSDC: command(0x04); break;
      case kwSPD: command(0x19); break;
      case kwSPE: command(0x18); break;
      case kwTCT: command(0x09); break;
      // Asks NI for the board's own primary address and sends it as a listen or talk address, e.g.
      // pad 0 gives 0x20 or 0x40.
      case kwMLA:
      case kwMTA: {
        int pad = 0;
        Ni.Call().ibask(AHandle, kIbaPad, &pad);
        command(static_cast<std::uint8_t>(t.Keyword == kwMLA ? 0x20 | (pad & 0x1F) : 0x40 | (pad & 0x3F)));
        break;
      }
      case kwLLO: command(0x11); break;
      // Only arms the flag; the next token that is not a separator uses it or clears it.
      case kwEOI: B.eoi_pending = 1; break;
      default: status |= stUNKNOWN; break;
      }
      break;
    }
  }
  // However the loop ended, a leftover EOI is dropped and ibgts releases ATN.
  B.eoi_pending = 0;
  Ni.Call().ibgts(AHandle, 0);
  return status;
}

// The byte count stops at the first NUL or at length, whichever comes first; a null text sends
// zero bytes.
int TNiController::Send(int address, const char* text, int length) {
  long n = 0;
  while (text && n < length && text[n] != '\0')
    ++n;
  const TAddr4882 addr = NiAddress(address);
  // When the output EOS is just LF, NI's NLend appends it with EOI in a single call. Otherwise the
  // text goes without END, and the EOS bytes follow with EOI in a second Send, only if the first
  // one succeeded.
  if (B.output_eos2 == 0 && B.output_eos1 == kLF) {
    Ni.Call().Send(AHandle, addr, text ? text : "", n, kNiNlEnd);
    return LastStatus(false);
  }
  Ni.Call().Send(AHandle, addr, text ? text : "", n, kNiNullEnd);
  int status = LastStatus(false);
  if (status == 0) {
    const char eos[2] = {static_cast<char>(B.output_eos1), static_cast<char>(B.output_eos2)};
    Ni.Call().Send(AHandle, addr, eos, B.two_char_eos ? 2 : 1, kNiDabEnd);
    status = LastStatus(false);
  }
  return status;
}

// Clamps NI's count to 0..maxlen and removes the input EOS: with LF, "1.5\r\n" gives 3; with CR,
// one trailing CR is removed. A NUL is written only when the trimmed length is below maxlen.
int TNiController::Trimmed(char* buffer, int maxlen, long count) {
  int n = static_cast<int>(std::clamp<long>(count, 0, maxlen));
  if (B.input_eos == kLF && n > 0 && buffer[n - 1] == kLF) {
    --n;
    if (n > 0 && buffer[n - 1] == kCR)
      --n;
  } else if (B.input_eos == kCR && n > 0 && buffer[n - 1] == kCR) {
    --n;
  }
  if (n < maxlen)
    buffer[n] = '\0';
  return n;
}

// Reads up to maxlen bytes from the addressed device, stopping on the input EOS byte; the bus is
// then unaddressed whatever the read status was.
int TNiController::Enter(char* buffer, int maxlen, int& length, int address) {
  length = 0;
  if (maxlen <= 0)
    return 0;
  Ni.Call().Receive(AHandle, NiAddress(address), buffer, maxlen, B.input_eos);
  const int status = LastStatus(false);
  length = Trimmed(buffer, maxlen, Ni.Ibcnt());
  Ni.Call().ibcmd(AHandle, "_?", 2); // UNT UNL
  return status;
}

int TNiController::Receive(char* buffer, int maxlen, int& length) {
  length = 0;
  if (maxlen <= 0)
    return 0;
  Ni.Call().RcvRespMsg(AHandle, buffer, maxlen, B.input_eos);
  const int status = LastStatus(false);
  length = Trimmed(buffer, maxlen, Ni.Ibcnt());
  return status;
}

// On a time-out pollByte is left unchanged; an addressing error (2) still writes it.
int TNiController::Spoll(int address, std::uint8_t& pollByte) {
  short result = 0;
  Ni.Call().ReadStatusByte(AHandle, NiAddress(address), &result);
  const int status = LastStatus(false);
  if (!(status & stTIMEOUT))
    pollByte = static_cast<std::uint8_t>(result & 0xFF);
  return status;
}

// Returns only the poll response; NI errors are not reported.
std::uint8_t TNiController::Ppoll() {
  short result = 0;
  Ni.Call().PPoll(AHandle, &result);
  return static_cast<std::uint8_t>(result & 0xFF);
}

int TNiController::Tarray(const char* buffer, int count, bool eoi) {
  if (count <= 0)
    return 0;
  return Data(buffer, count, eoi ? kNiDabEnd : kNiNullEnd);
}

// When the slot's RarrTcse is nonzero and bit 0x04 of auxra_bits is set, eos_register is the
// termination; otherwise kNiStopEnd is used. received counts the bytes even when the status shows
// a failure.
int TNiController::Rarray(char* buffer, int count, int& received) {
  received = 0;
  if (count <= 0)
    return 0;
  const int termination =
      ALib.RarrTcse(ASlot) != 0 && (B.auxra_bits & 0x04) ? B.eos_register : kNiStopEnd;
  Ni.Call().RcvRespMsg(AHandle, buffer, count, termination);
  const int status = LastStatus(true);
  // The bytes that came before a failure are in the buffer: say how many.
  received = static_cast<int>(std::clamp<long>(Ni.Ibcnt(), 0, count));
  return status;
}

int TNiController::Commands(const unsigned char* bytes, int count) {
  if (count <= 0)
    return 0;
  return Command(bytes, count);
}

// Asserting takes control with ibcac, releasing goes to standby with ibgts; any NI error is
// reported as stNOTCIC.
int TNiController::Atn(bool assert) {
  if (assert)
    Ni.Call().ibcac(AHandle, 0);
  else
    Ni.Call().ibgts(AHandle, 0);
  return (Ni.Ibsta() & kNiErr) ? stNOTCIC : 0;
}

void TNiController::Ren(bool on) { Ni.Call().ibsre(AHandle, on ? 1 : 0); }

// An address of 100 or more carries a secondary in its last two digits: 512 checks primary 5 with
// secondary 0x60+12 = 0x6C.
int TNiController::ListenerPresent(int address) {
  short found = 0;
  const int primary = address >= 100 ? address / 100 : address;
  const int secondary = address >= 100 ? 0x60 + address % 100 : 0;
  Ni.Call().ibln(AHandle, primary, secondary, &found);
  return found ? 1 : 0;
}

int TNiController::Srq() {
  short result = 0;
  Ni.Call().TestSRQ(AHandle, &result);
  return result ? 1 : 0;
}

int TNiController::SrqEvent() { return Srq(); }

// Only register 4 is answered. It is built from the status of ibwait with mask 0, which returns at
// once: CIC sets 0x80, ATN clear sets 0x40, LACS sets 0x04 and TACS sets 0x02. Other registers
// read as 0.
std::uint8_t TNiController::RawIn(int reg) {
  if (reg != 4)
    return 0;
  const int sta = Ni.Call().ibwait(AHandle, 0);
  std::uint8_t v = 0;
  if (sta & kNiCic)
    v |= 0x80;
  if (!(sta & kNiAtn))
    v |= 0x40;
  if (sta & kNiLacs)
    v |= 0x04;
  if (sta & kNiTacs)
    v |= 0x02;
  return v;
}

// Only register 3 has an effect: ibrsv makes the value the board's serial-poll response byte.
void TNiController::RawOut(int reg, std::uint8_t value) {
  if (reg == 3)
    Ni.Call().ibrsv(AHandle, value);
}

} // namespace vork::gpib
