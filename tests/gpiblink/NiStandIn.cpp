// A stand-in for NI-488.2, built only for the tests: the traditional and 488.2 calls the board
// library uses, exported under their Linux names, working on the same simulated bus and
// instruments as the emulated board. Boards "gpib0" and "gpib1" exist; each has its own bus
// with the GPIB<n> resources of the file named by GPIB_STANDIN_YAML. The standin_* calls let
// the tests look at the buses.

#include "GpibBus.h"
#include "Instrument.h"
#include "InstrumentSet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using vork::sim::TGpibBus;

// Status bits, combined by Status() and Done() into the value each call returns and stores in
// ibsta.
constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, SRQI = 0x1000, CMPL = 0x100,
              CIC = 0x20, ATN = 0x10, TACS = 0x08, LACS = 0x04;
// Error codes left in iberr when ERR is set; Done() only writes iberr when it is given one of
// these.
constexpr int ECIC = 1, ENOL = 2, EADR = 3, EARG = 4, EABO = 6;
constexpr int kBoards = 2;

// State of one board on its own simulated bus: its own primary address, whether it may clear the
// interface, and its current controller, ATN and addressing state, which Commands() keeps in step
// with the command bytes it sends.
struct TBoardState {
  std::unique_ptr<TGpibBus> Bus;
  int Pad = 0;
  bool SystemController = false;
  bool Cic = false;
  bool Atn = false;
  bool Talker = false;
  bool Listener = false;
  // Index into kTimeoutMs; the default 13 gives 10000 ms.
  int TimeoutCode = 13;
  // Last value given to ibrsv; only read back through standin_rsv.
  int Rsv = 0;
};

// Every exported call takes this lock before touching gBoards, so calls from several threads act
// on the buses one at a time.
std::mutex gMutex;
TBoardState gBoards[kBoards];
// Starts as "-" rather than empty, so the first Board() call builds the buses even when
// GPIB_STANDIN_YAML is unset.
std::string gLoadedFrom = "-"; // the instrument file the buses were made from

// Milliseconds for each time-out code 0 to 17; DataIn treats code 0 as no limit at all, while
// codes 1 and 2 give a zero limit that expires on the first empty poll.
const unsigned kTimeoutMs[] = {0,    0,     0,     1,     1,      1,      3,      10,     30,
                               100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};

// Called on every exported call: when the file named by the variable has changed since the last
// call, every board is reset and given a fresh bus with the instruments of that file (none when
// unset). Returns null for any handle outside 0 and 1.
TBoardState* Board(int ud) {
  // A new instrument file (the next test) starts the boards afresh.
  const char* env = std::getenv("GPIB_STANDIN_YAML");
  const std::string file = env ? env : "";
  if (file != gLoadedFrom) {
    gLoadedFrom = file;
    vork::sim::TInstrumentSet set;
    if (!file.empty())
      set = vork::sim::TInstrumentSet::FromFile(file);
    for (int b = 0; b < kBoards; ++b) {
      gBoards[b] = TBoardState{};
      gBoards[b].Bus = std::make_unique<TGpibBus>();
      set.AttachTo(*gBoards[b].Bus, b);
    }
  }
  return ud >= 0 && ud < kBoards ? &gBoards[ud] : nullptr;
}

int Status(const TBoardState& b, int extra) {
  return CMPL | extra | (b.Cic ? CIC : 0) | (b.Atn ? ATN : 0) | (b.Talker ? TACS : 0) |
         (b.Listener ? LACS : 0);
}

} // namespace

extern "C" {

int ibsta = 0;
int iberr = 0;
int ibcnt = 0;
long ibcntl = 0;

namespace {
// Sets ibsta from the board state plus extra bits, adding ERR when an error code is given (error
// -1 means none). A count of -1 leaves ibcnt and ibcntl unchanged; otherwise both get it.
int Done(const TBoardState& b, int extra = 0, int error = -1, long count = -1) {
  ibsta = Status(b, extra | (error >= 0 ? ERR : 0));
  if (error >= 0)
    iberr = error;
  if (count >= 0)
    ibcnt = static_cast<int>(ibcntl = count);
  return ibsta;
}
// Used both for handles that name no board and for unsupported arguments, such as a time-out code
// out of range.
int BadHandle() {
  ibsta = ERR;
  iberr = EARG;
  return ibsta;
}

// Sends command bytes and follows its own addressing as a device on the bus would.
int Commands(TBoardState& b, const unsigned char* bytes, long count) {
  // Only the controller in charge may send commands; nothing goes on the bus and the count becomes
  // 0.
  if (!b.Cic)
    return Done(b, 0, ECIC, 0);
  b.Atn = true;
  for (long i = 0; i < count; ++i) {
    // Matching uses the low seven bits, while the bus still gets the byte as given.
    const unsigned char c = bytes[i] & 0x7F;
    b.Bus->Command(bytes[i]);
    // The code accepts a listen address as one of 0x20 to 0x3E and a talk address as one of 0x40
    // to 0x5E, the same ranges Listen() and Talk() build. A listen address other than its own
    // leaves Listener as it was, but any talk address replaces Talker, since the board is talker
    // only while its own talk address was the last one sent.
    if (c == 0x3F)
      b.Listener = false;
    else if (c == 0x5F)
      b.Talker = false;
    else if (c >= 0x20 && c < 0x3F && (c & 0x1F) == b.Pad)
      b.Listener = true;
    else if (c >= 0x40 && c < 0x5F)
      b.Talker = (c & 0x1F) == b.Pad;
  }
  return Done(b, 0, -1, count);
}

// endMode 2 puts EOI on the last data byte, endMode 1 sends an extra LF with EOI after the data,
// and any other value sends no EOI. A byte nobody takes stops the write with ENOL and a count of
// the bytes already sent.
int DataOut(TBoardState& b, const unsigned char* bytes, long count, int endMode) {
  if (!b.Talker)
    return Done(b, 0, EADR, 0);
  b.Atn = false;
  for (long i = 0; i < count; ++i) {
    // With count 0 no byte is sent, so endMode 2 sends nothing at all.
    const bool eoi = endMode == 2 && i + 1 == count && count > 0;
    if (b.Bus->Data(bytes[i], eoi) == 0)
      return Done(b, 0, ENOL, i);
  }
  if (endMode == 1 && b.Bus->Data('\n', true) == 0)
    return Done(b, 0, ENOL, count);
  return Done(b, 0, -1, count);
}

// Polls the bus until count bytes arrive, a byte with EOI arrives, or a byte equals the low byte
// of termination; a termination of 0x100 disables that byte match. Both kinds of end report END.
// Filling the buffer without an end returns without END.
int DataIn(TBoardState& b, unsigned char* buffer, long count, int termination) {
  if (!b.Listener)
    return Done(b, 0, EADR, 0);
  b.Atn = false;
  // The limit runs from the start of the whole read, not from the last byte; for example code 9
  // allows 100 ms in total.
  const auto limit = std::chrono::milliseconds(kTimeoutMs[b.TimeoutCode]);
  const auto start = std::chrono::steady_clock::now();
  long n = 0;
  while (n < count) {
    const auto byte = b.Bus->Talk();
    if (!byte) {
      if (b.TimeoutCode != 0 && std::chrono::steady_clock::now() - start >= limit)
        return Done(b, TIMO, EABO, n);
      std::this_thread::yield();
      continue;
    }
    buffer[n++] = byte->Value;
    if (byte->Eoi || (termination != 0x100 && byte->Value == (termination & 0xFF)))
      return Done(b, END, -1, n);
  }
  return Done(b, 0, -1, n);
}

unsigned char Listen(int pad) { return static_cast<unsigned char>(0x20 | (pad & 0x1F)); }
unsigned char Talk(int pad) { return static_cast<unsigned char>(0x40 | (pad & 0x1F)); }
} // namespace

int ibfind(const char* name) {
  std::lock_guard lock(gMutex);
  // Only "gpib0" and "gpib1" are accepted; the returned handle is the board number itself.
  if (!name || std::strncmp(name, "gpib", 4) != 0 || name[4] < '0' || name[4] >= '0' + kBoards ||
      name[5] != '\0')
    return -1;
  // Makes sure the buses exist before any other call uses the handle.
  Board(0);
  return name[4] - '0';
}

int ibpad(int ud, int pad) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  b->Pad = pad & 0x1F;
  return Done(*b);
}

int ibrsc(int ud, int v) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  b->SystemController = v != 0;
  return Done(*b);
}

int ibsic(int ud) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  if (!b->SystemController)
    return Done(*b, 0, 5 /*ESAC*/);
  b->Bus->InterfaceClear();
  b->Cic = b->Atn = true;
  b->Talker = b->Listener = false;
  return Done(*b);
}

int ibcmd(int ud, const void* buffer, long count) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  return Commands(*b, static_cast<const unsigned char*>(buffer), count);
}

// Reports whether the bus has an instrument at pad; the secondary address is not looked at.
int ibln(int ud, int pad, int /*sad*/, short* found) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  *found = b->Bus->At(pad) != nullptr;
  return Done(*b);
}

int ibtmo(int ud, int code) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  // Codes outside the table are refused with EARG rather than clamped.
  if (!b || code < 0 || code > 17)
    return BadHandle();
  b->TimeoutCode = code;
  return Done(*b);
}

int ibcac(int ud, int /*synchronous*/) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  // Taking control and releasing ATN both need the board to be controller in charge; they only
  // flip Atn, nothing is sent.
  if (!b->Cic)
    return Done(*b, 0, ECIC);
  b->Atn = true;
  return Done(*b);
}

int ibgts(int ud, int /*shadow*/) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  if (!b->Cic)
    return Done(*b, 0, ECIC);
  b->Atn = false;
  return Done(*b);
}

int ibsre(int ud, int v) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  b->Bus->SetRemoteEnable(v != 0);
  return Done(*b);
}

// Only option 1 is supported, giving the board's primary address; any other option is answered as
// a bad handle.
int ibask(int ud, int option, int* value) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b || option != 1)
    return BadHandle();
  *value = b->Pad;
  return Done(*b);
}

int ibrsv(int ud, int v) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  b->Rsv = v;
  return Done(*b);
}

// Does not wait: it reports SRQI when a service request is pending at the moment of the call.
int ibwait(int ud, int /*mask*/) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b)
    return BadHandle();
  return Done(*b, b->Bus->ServiceRequest() ? SRQI : 0);
}

void SendDataBytes(int ud, const void* buffer, long count, int endMode) {
  std::lock_guard lock(gMutex);
  if (TBoardState* b = Board(ud))
    DataOut(*b, static_cast<const unsigned char*>(buffer), count, endMode);
  else
    BadHandle();
}

// The low byte of address is the device's primary address and a nonzero high byte is sent as a
// secondary address after it; for example with own address 0x15 and address 0x650C the bytes 0x3F,
// 0x55, 0x2C and 0x65 go out before the data.
void Send(int ud, unsigned short address, const void* buffer, long count, int endMode) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b) {
    BadHandle();
    return;
  }
  std::string cmd = {'\x3F', static_cast<char>(Talk(b->Pad)), static_cast<char>(Listen(address & 0xFF))};
  if (address >> 8)
    cmd += static_cast<char>(address >> 8);
  // Data is only sent when addressing succeeded; the failed Commands() call has already set ibsta
  // and iberr.
  if (Commands(*b, reinterpret_cast<const unsigned char*>(cmd.data()), static_cast<long>(cmd.size())) & ERR)
    return;
  DataOut(*b, static_cast<const unsigned char*>(buffer), count, endMode);
}

void RcvRespMsg(int ud, void* buffer, long count, int termination) {
  std::lock_guard lock(gMutex);
  if (TBoardState* b = Board(ud))
    DataIn(*b, static_cast<unsigned char*>(buffer), count, termination);
  else
    BadHandle();
}

// Same addressing as Send with the roles swapped: the board becomes listener and the device
// talker, then one DataIn follows.
void Receive(int ud, unsigned short address, void* buffer, long count, int termination) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b) {
    BadHandle();
    return;
  }
  std::string cmd = {'\x3F', static_cast<char>(Listen(b->Pad)), static_cast<char>(Talk(address & 0xFF))};
  if (address >> 8)
    cmd += static_cast<char>(address >> 8);
  if (Commands(*b, reinterpret_cast<const unsigned char*>(cmd.data()), static_cast<long>(cmd.size())) & ERR)
    return;
  DataIn(*b, static_cast<unsigned char*>(buffer), count, termination);
}

void ReadStatusByte(int ud, unsigned short address, short* result) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  if (!b) {
    BadHandle();
    return;
  }
  // Addresses the board to listen and the device to talk, with 0x18 between them; the closing
  // bytes below are sent whether or not the read worked.
  const unsigned char start[] = {0x3F, Listen(b->Pad), 0x18, Talk(address & 0xFF)};
  if (Commands(*b, start, 4) & ERR)
    return;
  unsigned char byte = 0;
  // One byte with termination 0x100, so only the count or EOI can end it.
  const int sta = DataIn(*b, &byte, 1, 0x100);
  const unsigned char stop[] = {0x19, 0x5F};
  Commands(*b, stop, 2);
  // Any failed read, not only a time-out, is reported as TIMO with EABO; result is only written on
  // success.
  if (sta & ERR) {
    Done(*b, TIMO, EABO, 0);
    return;
  }
  *result = byte;
  Done(*b, 0, -1, 1);
}

void PPoll(int ud, short* result) {
  std::lock_guard lock(gMutex);
  if (TBoardState* b = Board(ud)) {
    *result = b->Bus->ParallelPoll();
    Done(*b);
  } else {
    BadHandle();
  }
}

void TestSRQ(int ud, short* result) {
  std::lock_guard lock(gMutex);
  if (TBoardState* b = Board(ud)) {
    *result = b->Bus->ServiceRequest();
    Done(*b);
  } else {
    BadHandle();
  }
}

// ---- for the tests ----

int standin_log(int ud, char* buffer, int size) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  std::string out;
  char item[16];
  // Each entry becomes C for bytes sent with ATN, T for bytes a device talked and D for other
  // data, followed by the hex value and /E for EOI, e.g. "C:3F D:0A/E".
  for (const auto& x : b->Bus->Log()) {
    std::snprintf(item, sizeof item, "%c:%02X%s", x.Atn ? 'C' : (x.FromDevice ? 'T' : 'D'), x.Value,
                  x.Eoi ? "/E" : "");
    out += (out.empty() ? "" : " ") + std::string(item);
  }
  // The log is emptied, so each call returns only the traffic since the previous call.
  b->Bus->ClearLog();
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", out.c_str());
  // Returns the full length even when snprintf cut the text to fit size.
  return static_cast<int>(out.size());
}

void standin_queue_reply(int ud, int address, const char* bytes, int count, int eoi) {
  std::lock_guard lock(gMutex);
  // Queues the bytes as the next reply of the instrument at address; eoi decides whether its last
  // byte carries EOI.
  Board(ud)->Bus->At(address)->QueueReply(std::string(bytes, static_cast<std::size_t>(count)), eoi != 0);
}

void standin_raise_status(int ud, int address, int bits) {
  std::lock_guard lock(gMutex);
  Board(ud)->Bus->At(address)->RaiseStatus(static_cast<unsigned char>(bits));
}

int standin_timeout_code(int ud) {
  std::lock_guard lock(gMutex);
  return Board(ud)->TimeoutCode;
}

int standin_rsv(int ud) {
  std::lock_guard lock(gMutex);
  return Board(ud)->Rsv;
}

} // extern "C"
