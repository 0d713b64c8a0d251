// The exported C interface. Each function starts the library on first use, finds the calling
// thread's board, initialises it when needed, takes the board lock and hands the work to the
// controller. Nothing thrown inside ever crosses into the caller: a failure reports status 8.

#include "gpiblink.h"

#include "Board.h"
#include "BusOperations.h"
#include "Controller.h"
#include "Library.h"
#include "NiLibrary.h"
#include "PortAccess.h"
#include "TransmitScanner.h"
#include "WaitPacer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

extern "C" {
std::uint16_t IEEE488_FLAGS[4] = {};
std::uint16_t IEEE488_RARRTCSE[4] = {};
std::uint16_t IEEE488_RARRHOLDOFF[4] = {};
}

namespace {

using vork::gpib::TBoard;
using vork::gpib::TController;
using vork::gpib::TLibrary;

constexpr int kTimeout = GPIBLINK_TIMEOUT;
constexpr int kBadAddress = GPIBLINK_BAD_ADDRESS;

// Writes the status only when a pointer is given, and returns the same value so callers can return
// it directly.
int Store(int* status, int value) {
  if (status)
    *status = value;
  return value;
}

// An own board without a base port is no board: driving ports from 0 upwards would reach
// whatever the machine has there.
// An NI slot needs the NI library (it is only ever made with it loaded).
bool OwnBoardReachable(TLibrary& lib, const TBoard& b) {
  if (b.IsNi())
    return lib.Ni() != nullptr;
  // Requires a nonzero base port and reachable ports, so a board whose base was never set is never
  // driven.
  return b.base_port != 0 && lib.Ports().Available();
}

// Skips silently when the board is unreachable or the lock fails. The board then stays
// uninitialised, so the next call that initialises implicitly tries again.
void InitializeSlot(TLibrary& lib, int slot, int ownAddress, int level) {
  TBoard& b = lib.Board(slot);
  if (!OwnBoardReachable(lib, b))
    return;
  if (!lib.Lock(slot))
    return;
  vork::gpib::MakeOperations(lib, slot)->Initialize(ownAddress, level);
  lib.Flags(slot) = 0;
  // Level 0 makes the board system controller.
  b.system_controller = level == 0;
  b.initialized = 1;
  lib.Unlock(slot);
}

// One locked call on the calling thread's board.
class TBoardCall {
public:
  // implicitInitialize: initialise an uninitialised board first. needPorts: the call touches
  // the board's registers, so it fails when the ports cannot be reached. lockLimitMs: wait for
  // the lock no longer than this, when it is shorter than the lock time-out.
  explicit TBoardCall(bool implicitInitialize, bool needPorts = true,
                      std::uint32_t lockLimitMs = UINT32_MAX)
      : Lib(TLibrary::Get()), Slot(Lib.SelectedSlot()), B(Lib.Board(Slot)) {
    if (implicitInitialize && !B.initialized)
      InitializeSlot(Lib, Slot, 21, 0);
    if (needPorts && !OwnBoardReachable(Lib, B))
      return;
    // Waits for the shorter of the two limits. For example, a lock time-out of 10000 ms with 250
    // ms left in an SRQ wait waits at most 250 ms.
    Locked = Lib.LockFor(Slot, std::min<std::uint32_t>(B.lock_timeout, lockLimitMs));
  }
  ~TBoardCall() {
    if (Locked)
      Lib.Unlock(Slot);
  }
  TBoardCall(const TBoardCall&) = delete;
  TBoardCall& operator=(const TBoardCall&) = delete;

  bool Ok() const { return Locked; }
  // Builds a new operations object on each call, so no state carries over from one operation to
  // the next except what the board record holds.
  std::unique_ptr<vork::gpib::TBusOperations> Ops() { return vork::gpib::MakeOperations(Lib, Slot); }

  TLibrary& Lib;
  const int Slot;
  TBoard& B;

private:
  bool Locked = false;
};

// Runs fn, turning anything thrown into `onFailure` (no C++ exception may reach a C caller).
template <typename Result, typename Fn>
Result Guarded(Result onFailure, Fn fn) noexcept {
  try {
    return fn();
  } catch (...) {
    return onFailure;
  }
}

template <typename Fn>
void GuardedVoid(Fn fn) noexcept {
  try {
    fn();
  } catch (...) {
  }
}

// A bus operation with a status pointer.
template <typename Fn>
int BusOperation(int* status, Fn fn) noexcept {
  // A lock not obtained and an exception thrown both report kTimeout. Otherwise the operation's
  // own result becomes the status.
  try {
    TBoardCall call(true);
    if (!call.Ok())
      return Store(status, kTimeout);
    return Store(status, fn(call));
  } catch (...) {
    return Store(status, kTimeout);
  }
}

std::uint16_t SourceDelayWord(int ns) {
  struct TStep {
    int Ns;
    std::uint16_t Word;
  };
  static constexpr TStep kSteps[] = {{100, 0x0000}, {150, 0x0400}, {200, 0x0800}, {250, 0x0C00},
                                     {300, 0x4000}, {350, 0x4400}, {500, 0x4C00}};
  // Picks the first step at or above the request. For example, 180 ns gives the 200 ns word,
  // 0x0800. Anything above 500 ns gets the last word.
  for (const TStep& s : kSteps)
    if (s.Ns >= ns)
      return s.Word;
  return 0x4C00;
}

int WaitForSrq(int address, char* pollByte, int* status) {
  using Clock = std::chrono::steady_clock;
  TLibrary& lib = TLibrary::Get();
  // The abort flag is lowered and the limit taken before the first look, so that a
  // settimeout (0) made meanwhile is not lost.
  lib.Abort = false;
  const auto start = Clock::now();
  // The limit comes from the transfer time-out as it stands when the wait begins. A later
  // settimeout shortens this wait only through the abort flag.
  const auto limit = std::chrono::milliseconds(lib.Board(lib.SelectedSlot()).transfer_timeout.load());
  const auto remainingMs = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + limit - Clock::now());
    // Clamped to at least 1 ms, so an exhausted limit still makes one brief try for the lock
    // rather than passing 0.
    return static_cast<std::uint32_t>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 1, UINT32_MAX));
  };
  for (;;) {
    // The board is locked for each look only: between looks other threads and processes use
    // it. A lock not had before the wait's own limit ends the wait as a time-out.
    {
      TBoardCall call(true, true, remainingMs());
      if (!call.Ok())
        return Store(status, kTimeout);
      const auto ops = call.Ops();
      if (ops->Srq()) {
        if (!pollByte)
          return Store(status, 0);
        std::uint8_t byte = 0;
        const int st = ops->Spoll(address, byte);
        *pollByte = static_cast<char>(byte);
        // Ends the wait on a poll failure, or when the reply has bit 6 (0x40), the request-service
        // bit, set. A reply without it means another device raised SRQ, and the wait goes on.
        if (st != 0 || (byte & 0x40))
          return Store(status, st);
      }
    }
    // The flag is consumed here, so an abort ends exactly one wait.
    if (lib.Abort.exchange(false))
      return Store(status, 0);
    const auto now = Clock::now();
    if (now - start >= limit)
      return Store(status, kTimeout);
    // Sleeps the poll interval, but never past the limit.
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::milliseconds(lib.SrqPoll), start + limit - now));
  }
}

} // namespace

extern "C" {

// ---- selection, setters and queries ----

void ieee488_boardselect(int board) {
  GuardedVoid([&] { TLibrary::Get().Select(board); });
}

void ieee488_settimeout(int milliseconds) {
  GuardedVoid([&] {
    TLibrary& lib = TLibrary::Get();
    // The cast makes a negative argument a very large time-out. For example, -1 becomes 4294967295
    // ms.
    auto ms = static_cast<std::uint32_t>(milliseconds);
    if (ms == 0) {
      lib.Abort = true;
      ms = 2;
    } else if (ms < 2) {
      ms = 2;
    }
    TBoard& b = lib.Board(lib.SelectedSlot());
    // One value sets both the transfer and the lock time-out.
    b.transfer_timeout = ms;
    b.lock_timeout = ms;
    // Not under the board lock: an abort must get through while another call waits.
    if (b.IsNi() && lib.Ni() && b.ni_handle >= 0)
      lib.Ni()->Call().ibtmo(b.ni_handle, vork::gpib::NiTimeoutCode(ms));
  });
}

void ieee488_setabortcheck(int (*check)(void* context), void* context) {
  vork::gpib::SetThreadAbortCheck(check, context);
}

void ieee488_setinputEOS(int byte) {
  GuardedVoid([&] {
    TLibrary& lib = TLibrary::Get();
    lib.Board(lib.SelectedSlot()).input_eos = static_cast<std::uint8_t>(byte);
  });
}

void ieee488_setoutputEOS(int byte1, int byte2) {
  GuardedVoid([&] {
    // Takes the lock without initialising the board or checking its ports.
    TBoardCall call(false, false);
    if (!call.Ok())
      return;
    call.B.output_eos1 = static_cast<std::uint8_t>(byte1);
    call.B.output_eos2 = static_cast<std::uint8_t>(byte2);
    // A nonzero second byte turns on the two-byte EOS.
    call.B.two_char_eos = byte2 != 0;
  });
}

void ieee488_setatnmode(int mode) {
  GuardedVoid([&] {
    TLibrary& lib = TLibrary::Get();
    lib.Board(lib.SelectedSlot()).atn_mode = static_cast<std::uint8_t>(mode);
  });
}

void ieee488_setport(int board, int port) {
  GuardedVoid([&] {
    if (board < 0 || board > 3)
      return;
    TBoard& b = TLibrary::Get().Board(board);
    // Only own boards that are not PCI boards take a new port, and only within 256 to 0xFFFF.
    if (b.IsNi() || b.pci_index != -1 || port < 256 || port > 0xFFFF)
      return;
    if (b.io_step >= 3 && b.base_port == 0x2B8)
      return;
    b.base_port = static_cast<std::uint16_t>(port);
  });
}

void ieee488_setportext(int board, int step, int port) {
  GuardedVoid([&] {
    const auto board16 = static_cast<std::int16_t>(board);
    if (board16 < 0 || board16 > 3)
      return;
    TBoard& b = TLibrary::Get().Board(board16);
    if (b.IsNi() || (step == 1 && b.pci_index != -1))
      return;
    b.io_step = static_cast<std::uint16_t>(step);
    b.base_port = static_cast<std::uint16_t>(port);
  });
}

void ieee488_setcrystal(int board, int mhz) {
  GuardedVoid([&] {
    if (board < 0 || board > 3)
      return;
    TLibrary::Get().Board(board).clock_mhz = static_cast<std::uint16_t>(mhz);
  });
}

void ieee488_dmachannel(int /*channel*/) {
  // Transfers never use DMA: the call only takes and gives back the lock, as it always did.
  GuardedVoid([&] { TBoardCall call(false, false); });
}

void ieee488_enable_488ex(int on) {
  GuardedVoid([&] {
    TLibrary& lib = TLibrary::Get();
    TBoard& b = lib.Board(lib.SelectedSlot());
    // Enabling is granted only when the FIFO block was found; otherwise the flag stays 0.
    b.fifo_enabled = on ? b.fifo_present : 0;
  });
}

void ieee488_enable_488sd(int on, int nanoseconds) {
  GuardedVoid([&] {
    TBoardCall call(true);
    // The call has already taken the lock before this test, and its destructor releases it on
    // either early return.
    if (call.B.IsNi() || !call.Ok())
      return;
    TBoard& b = call.B;
    // Starts from the defaults, then overrides them. On with the FIFO enabled sets the computed
    // word and enables the source delay. Off with at most 350 ns sets 0x4400.
    b.sd_enabled = 0;
    b.sd_word = 0x4C00;
    if (on && b.fifo_enabled) {
      b.sd_enabled = 1;
      b.sd_word = SourceDelayWord(nanoseconds);
    } else if (!on && nanoseconds <= 350) {
      b.sd_word = 0x4400;
    }
    // The mask 0xB1FF keeps every bit outside 0x4E00. Within those bits it puts the new word, plus
    // 0x0200 when enabled. It always sets bit 13 (0x2000), the bit that, on the emulated board,
    // makes the FIFO drive the chip's data out.
    b.fifo_control = static_cast<std::uint16_t>((b.fifo_control & 0xB1FF) | b.sd_word | 0x2000 |
                                                (b.sd_enabled ? 0x0200 : 0));
    // Goes straight to the own-board controller rather than through MakeOperations, since NI
    // boards returned above.
    TController(call.Lib, call.Slot).WriteFifoControl();
  });
}

int ieee488_feature(int which) {
  // Reads the board record under the lock without initialising it. Codes not listed return 0.
  return Guarded(0, [&] {
    TBoardCall call(false, false);
    if (!call.Ok())
      return 0;
    const TBoard& b = call.B;
    switch (which) {
    case 0: return b.IsNi() ? 1 : (b.fast_chip | b.fifo_present);
    case 1: return static_cast<int>(b.fifo_present);
    case 2: return b.pci_index == -1 ? 1 : 0;
    case 3: return b.IsNi() ? 1 : static_cast<int>(b.fast_chip);
    case 100: return static_cast<int>(b.base_port);
    case 200: return static_cast<int>(b.transfer_timeout.load());
    case 201: return static_cast<int>(b.input_eos);
    case 202: return static_cast<int>(b.output_eos1);
    case 203: return static_cast<int>(b.output_eos2);
    case 204: return call.Slot;
    case 205: return 0;
    case 10000: return static_cast<int>(b.board_code);
    default: return 0;
    }
  });
}

int ieee488_board_present(void) {
  return Guarded(0, [&] {
    TLibrary& lib = TLibrary::Get();
    // An NI board counts as present without a lock or a look at any register.
    if (lib.Board(lib.SelectedSlot()).IsNi())
      return 1;
    TBoardCall call(true);
    if (!call.Ok())
      return 0;
    if (call.Lib.MicroChannelScan())
      call.Lib.ScanMicroChannel();
    return call.Ops()->BoardPresent();
  });
}

int ieee488_inp(int reg) {
  return Guarded(0, [&] {
    TBoardCall call(false);
    if (!call.Ok())
      return 0;
    return static_cast<int>(call.Ops()->RawIn(reg));
  });
}

void ieee488_outp(int reg, int value) {
  GuardedVoid([&] {
    TBoardCall call(false);
    if (!call.Ok())
      return;
    const auto v = static_cast<std::uint8_t>(value);
    // Keeps copies of an auxiliary A command's bits 2 to 4 and of any EOS register write in the
    // board record before the raw write.
    if (reg == 5 && (v & 0xE0) == 0x80)
      call.B.auxra_bits = v & 0x1C;
    if (reg == 7)
      call.B.eos_register = v;
    call.Ops()->RawOut(reg, v);
  });
}

void debugio488(void* buffer) {
  if (buffer)
    std::memset(buffer, 0, GPIBLINK_DEBUG_BLOCK_SIZE);
}

int ieee488_initialize(int own_address, int level) {
  return Guarded(0, [&] {
    TLibrary& lib = TLibrary::Get();
    InitializeSlot(lib, lib.SelectedSlot(), own_address, level);
    // Returns 0 even when InitializeSlot skipped the board.
    return 0;
  });
}

// ---- bus operations ----

int ieee488_transmit(const char* text, int length, int* status) {
  try {
    // The address check runs before any lock is taken. An exception from the scanner reports a
    // time-out, like a failure inside the operation.
    if (vork::gpib::TransmitNamesBadAddress(text, length))
      return Store(status, kBadAddress);
  } catch (...) {
    return Store(status, kTimeout);
  }
  return BusOperation(status, [&](TBoardCall& call) { return call.Ops()->Transmit(text, length); });
}

int ieee488_send(int address, const char* text, int length, int* status) {
  if (!vork::gpib::ValidBusAddress(address))
    return Store(status, kBadAddress);
  return BusOperation(status,
                      [&](TBoardCall& call) { return call.Ops()->Send(address, text, length); });
}

int ieee488_enter(char* buffer, int maxlen, int* length, int address, int* status) {
  if (!vork::gpib::ValidBusAddress(address)) {
    if (length)
      *length = 0;
    return Store(status, kBadAddress);
  }
  int got = 0;
  const int st = BusOperation(status, [&](TBoardCall& call) {
    // A null buffer is passed on with a length of 0. The received count is written back even after
    // a failure, as 0 when nothing came.
    return call.Ops()->Enter(buffer, buffer ? maxlen : 0, got, address);
  });
  if (length)
    *length = got;
  return st;
}

int ieee488_receive(char* buffer, int maxlen, int* length, int* status) {
  int got = 0;
  const int st = BusOperation(status, [&](TBoardCall& call) {
    return call.Ops()->Receive(buffer, buffer ? maxlen : 0, got);
  });
  if (length)
    *length = got;
  return st;
}

int ieee488_spoll(int address, char* poll_byte, int* status) {
  if (!vork::gpib::ValidBusAddress(address))
    return Store(status, kBadAddress);
  return BusOperation(status, [&](TBoardCall& call) {
    std::uint8_t byte = 0;
    const int st = call.Ops()->Spoll(address, byte);
    // The poll byte is written back only when the status has no time-out bit.
    if (poll_byte && !(st & kTimeout))
      *poll_byte = static_cast<char>(byte);
    return st;
  });
}

void ieee488_ppoll(char* response) {
  GuardedVoid([&] {
    TBoardCall call(true);
    if (!call.Ok())
      return;
    const std::uint8_t r = call.Ops()->Ppoll();
    if (response)
      *response = static_cast<char>(r);
  });
}

int ieee488_tarray(const char* buffer, int count, int eoi, int* status) {
  return BusOperation(status, [&](TBoardCall& call) {
    return call.Ops()->Tarray(buffer, buffer ? count : 0, eoi != 0);
  });
}

int ieee488_rarray(char* buffer, int count, int* received, int* status) {
  int got = 0;
  const int st = BusOperation(status, [&](TBoardCall& call) {
    return call.Ops()->Rarray(buffer, buffer ? count : 0, got);
  });
  if (received)
    *received = got;
  return st;
}

int ieee488_dma2(void* buffer, int count, int flags, int* status) {
  return BusOperation(status, [&](TBoardCall& call) {
    const int n = buffer ? count : 0;
    // Bit 2 of the flags selects a receive, whose count is not returned. A send never adds EOI.
    if (flags & 4) {
      int discarded = 0;
      return call.Ops()->Rarray(static_cast<char*>(buffer), n, discarded);
    }
    return call.Ops()->Tarray(static_cast<const char*>(buffer), n, false);
  });
}

int ieee488_commands(const unsigned char* bytes, int count, int* status) {
  return BusOperation(status, [&](TBoardCall& call) {
    return call.Ops()->Commands(bytes, bytes ? count : 0);
  });
}

int ieee488_atn(int assert_atn, int* status) {
  return BusOperation(status, [&](TBoardCall& call) { return call.Ops()->Atn(assert_atn != 0); });
}

void ieee488_ren(int on) {
  GuardedVoid([&] {
    TBoardCall call(true);
    if (call.Ok())
      call.Ops()->Ren(on != 0);
  });
}

int ieee488_listener_present(int address) {
  if (!vork::gpib::ValidBusAddress(address))
    return 0;
  return Guarded(0, [&] {
    TBoardCall call(true);
    return call.Ok() ? call.Ops()->ListenerPresent(address) : 0;
  });
}

int ieee488_srq(void) {
  return Guarded(0, [&] {
    TBoardCall call(true);
    return call.Ok() ? call.Ops()->Srq() : 0;
  });
}

int ieee488_srqevent(void) {
  return Guarded(0, [&] {
    TBoardCall call(true);
    return call.Ok() ? call.Ops()->SrqEvent() : 0;
  });
}

int ieee488_waitSRQ(int* status) {
  // Without a status pointer the wait does not run at all, and 0 is returned.
  if (!status)
    return 0;
  try {
    return WaitForSrq(0, nullptr, status);
  } catch (...) {
    return Store(status, kTimeout);
  }
}

int ieee488_waitSRQDevice(int address, char* poll_byte, int* status) {
  // Both pointers are required. Status and poll byte are zeroed before the address is checked, so
  // a bad address still leaves the poll byte at 0.
  if (!status || !poll_byte)
    return 0;
  *status = 0;
  *poll_byte = 0;
  if (!vork::gpib::ValidBusAddress(address))
    return Store(status, kBadAddress);
  try {
    return WaitForSrq(address, poll_byte, status);
  } catch (...) {
    return Store(status, kTimeout);
  }
}

// ---- the other names of the same functions ----

#define GPIBLINK_ALIAS(ret, name, upper, params) \
  ret _ieee488_##name params __attribute__((alias("ieee488_" #name))); \
  ret IEEE488_##upper params __attribute__((alias("ieee488_" #name)));
// Each function in the list gets two more exported names, _ieee488_ and IEEE488_ with the
// upper-case name. Both are aliases of the same code, so all three share one body.
GPIBLINK_SHORT_FUNCTIONS(GPIBLINK_ALIAS)
#undef GPIBLINK_ALIAS

} // extern "C"
