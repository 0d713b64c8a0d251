// A stand-in for NI-488.2, loaded with dlopen in place of the real library by the tests of
// gpiblink's NI back end and of the program's National channel: the board-level traditional
// and 488.2 calls gpiblink uses and the device-level calls the program uses, exported under
// their Linux names, on the same simulated bus and instruments as the emulated board.
//
// Boards "gpib0" and "gpib1" (any case) exist, handles 0 and 1; each has its own bus with the
// GPIB<n> resources of the file named by GPIB_STANDIN_YAML (read again when it changes).
// ibdev hands out device handles from 32 on. Status is kept per thread (ThreadIbsta,
// ThreadIberr, ThreadIbcnt, ThreadIbcntl) and also in the ibsta/iberr/ibcnt/ibcntl variables
// for readers that look there. Time-out codes are NI's (T10us 1 ... T1000s 17, TNONE 0); a
// transfer that runs out of time ends with ERR|TIMO and EABO, one ended by ibstop with ERR and
// EABO. Device transfers on one board take turns, as on one real board, and release the
// library between bus polls so that other threads' calls (ibstop among them) go on.
// The standin_* calls let the tests look at the buses.

#include "GpibBus.h"
#include "Instrument.h"
#include "InstrumentSet.h"

#include <atomic>
#include <cctype>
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

constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, SRQI = 0x1000, CMPL = 0x100,
              CIC = 0x20, ATN = 0x10, TACS = 0x08, LACS = 0x04;
constexpr int EDVR = 0, ECIC = 1, ENOL = 2, EADR = 3, EARG = 4, EABO = 6;
constexpr int kBoards = 2;
constexpr int kFirstDevice = 32, kDevices = 64;
// ibdev's eos argument: the character in the low byte, and what it does.
constexpr int REOS = 0x400, XEOS = 0x800, BIN = 0x1000;

struct TBoardState {
  std::unique_ptr<TGpibBus> Bus;
  int Pad = 0;
  bool SystemController = false;
  bool Cic = false;
  bool Atn = false;
  bool Talker = false;
  bool Listener = false;
  int TimeoutCode = 13;
  int Rsv = 0;
};

// One ibdev handle.
struct TDeviceState {
  bool Open = false;
  int Board = 0;
  int Pad = 0;
  int Sad = 0;           // 0 none, else 0x60..0x7E
  int TimeoutCode = 13;
  bool Eot = true;
  int Eos = 0;
  std::atomic<bool> Stop{false}; // ibstop or ibonl 0 from another thread
};

std::mutex gMutex;
TBoardState gBoards[kBoards];
TDeviceState gDevices[kDevices];
std::mutex gBoardIo[kBoards]; // device transfers of one board take turns
std::string gLoadedFrom = "-"; // the instrument file the buses were made from

thread_local int tSta = 0, tErr = 0;
thread_local long tCnt = 0;

const unsigned kTimeoutMs[] = {0,    0,     0,     1,     1,      1,      3,      10,     30,
                               100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};

TBoardState* Board(int ud) {
  // A new instrument file (the next test) starts the boards afresh.
  const char* env = std::getenv("GPIB_STANDIN_YAML");
  const std::string file = env ? env : "";
  if (file != gLoadedFrom) {
    gLoadedFrom = file;
    vork::sim::TInstrumentSet set;
    if (!file.empty())
      set = vork::sim::TInstrumentSet::FromFile(file);
    const vork::sim::TInstruments instruments = set.Instantiate(); // links work across boards
    for (int b = 0; b < kBoards; ++b) {
      gBoards[b] = TBoardState{};
      gBoards[b].Bus = std::make_unique<TGpibBus>();
      set.AttachTo(*gBoards[b].Bus, b, instruments);
    }
    for (auto& d : gDevices)
      d.Open = false;
  }
  return ud >= 0 && ud < kBoards ? &gBoards[ud] : nullptr;
}

TDeviceState* Device(int ud) {
  Board(0); // a new instrument file closes every handle
  if (ud < kFirstDevice || ud >= kFirstDevice + kDevices || !gDevices[ud - kFirstDevice].Open)
    return nullptr;
  return &gDevices[ud - kFirstDevice];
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
int Publish(int sta, int error, long count) {
  ibsta = tSta = sta;
  if (error >= 0)
    iberr = tErr = error;
  if (count >= 0)
    ibcnt = static_cast<int>(ibcntl = tCnt = count);
  return sta;
}
int Done(const TBoardState& b, int extra = 0, int error = -1, long count = -1) {
  return Publish(Status(b, extra | (error >= 0 ? ERR : 0)), error, count);
}
int BadHandle(int error = EARG) { return Publish(ERR, error, -1); }

// Sends command bytes and follows its own addressing as a device on the bus would.
int Commands(TBoardState& b, const unsigned char* bytes, long count) {
  if (!b.Cic)
    return Done(b, 0, ECIC, 0);
  b.Atn = true;
  for (long i = 0; i < count; ++i) {
    const unsigned char c = bytes[i] & 0x7F;
    b.Bus->Command(bytes[i]);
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

int DataOut(TBoardState& b, const unsigned char* bytes, long count, int endMode) {
  if (!b.Talker)
    return Done(b, 0, EADR, 0);
  b.Atn = false;
  for (long i = 0; i < count; ++i) {
    const bool eoi = endMode == 2 && i + 1 == count && count > 0;
    if (const int taken = b.Bus->Data(bytes[i], eoi); taken <= 0)
      return taken == 0 ? Done(b, 0, ENOL, i) : Done(b, TIMO, EABO, i); // a busy listener: time-out
  }
  if (endMode == 1 && b.Bus->Data('\n', true) == 0)
    return Done(b, 0, ENOL, count);
  return Done(b, 0, -1, count);
}

int DataIn(TBoardState& b, unsigned char* buffer, long count, int termination) {
  if (!b.Listener)
    return Done(b, 0, EADR, 0);
  b.Atn = false;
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

int ThreadIbsta() { return tSta; }
int ThreadIberr() { return tErr; }
int ThreadIbcnt() { return static_cast<int>(tCnt); }
long ThreadIbcntl() { return tCnt; }

int ibfind(const char* name) {
  std::lock_guard lock(gMutex);
  if (!name || std::strlen(name) != 5 || strncasecmp(name, "gpib", 4) != 0 || name[4] < '0' ||
      name[4] >= '0' + kBoards) {
    BadHandle(EDVR);
    return -1;
  }
  Board(0);
  Done(gBoards[name[4] - '0']);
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
    return Device(ud) ? Done(*Board(Device(ud)->Board), 0, EARG) : BadHandle();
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

int ibln(int ud, int pad, int sad, short* found) {
  std::lock_guard lock(gMutex);
  TDeviceState* d = Device(ud);
  TBoardState* b = d ? Board(d->Board) : Board(ud);
  if (!b || !found)
    return BadHandle();
  if (pad < 0 || pad > 30 || (sad != 0 && sad != -1 && (sad < 0x60 || sad > 0x7E)))
    return Done(*b, 0, EARG);
  const auto instrument = b->Bus->At(pad);
  *found = instrument != nullptr && !instrument->HungUp();
  return Done(*b);
}

int ibtmo(int ud, int code) {
  std::lock_guard lock(gMutex);
  if (TDeviceState* d = Device(ud)) {
    if (code < 0 || code > 17)
      return BadHandle();
    d->TimeoutCode = code;
    return Done(*Board(d->Board));
  }
  TBoardState* b = Board(ud);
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
  const unsigned char start[] = {0x3F, Listen(b->Pad), 0x18, Talk(address & 0xFF)};
  if (Commands(*b, start, 4) & ERR)
    return;
  unsigned char byte = 0;
  const int sta = DataIn(*b, &byte, 1, 0x100);
  const unsigned char stop[] = {0x19, 0x5F};
  Commands(*b, stop, 2);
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

// ---- device level ----

namespace {

// A board that a device call finds without a controller becomes one, as NI-488.2 brings a
// system-controller board online: IFC, then REN.
void EnsureController(TBoardState& b) {
  if (b.Cic)
    return;
  b.SystemController = true;
  b.Bus->InterfaceClear();
  b.Cic = b.Atn = true;
  b.Talker = b.Listener = false;
  b.Bus->SetRemoteEnable(true);
}

// UNL, the board and the device addressed (the device to talk or to listen), its secondary.
int AddressDevice(TBoardState& b, const TDeviceState& d, bool deviceTalks, std::string extra = "") {
  EnsureController(b);
  std::string cmd = {'\x3F', static_cast<char>(deviceTalks ? Listen(b.Pad) : Talk(b.Pad))};
  cmd += extra;
  cmd += static_cast<char>(deviceTalks ? Talk(d.Pad) : Listen(d.Pad));
  if (d.Sad)
    cmd += static_cast<char>(d.Sad);
  return Commands(b, reinterpret_cast<const unsigned char*>(cmd.data()), static_cast<long>(cmd.size()));
}

bool IsEos(const TDeviceState& d, unsigned char byte) {
  const int mask = (d.Eos & BIN) ? 0xFF : 0x7F;
  return (byte & mask) == (d.Eos & mask);
}

// Reads from the addressed talker until EOI, the EOS character (with REOS), count bytes, the
// device's time-out or a stop; the library is free between polls of the bus.
int ReadFromTalker(TDeviceState& d, unsigned char* buffer, long count, bool useEos) {
  const int code = d.TimeoutCode;
  const auto limit = std::chrono::microseconds(code == 0 ? 0 : code <= 2 ? (code == 1 ? 10 : 30)
                                                                         : kTimeoutMs[code] * 1000LL);
  const auto start = std::chrono::steady_clock::now();
  long n = 0;
  for (;;) {
    {
      std::lock_guard lock(gMutex);
      TBoardState& b = gBoards[d.Board];
      while (n < count) {
        const auto byte = b.Bus->Talk();
        if (!byte)
          break;
        buffer[n++] = byte->Value;
        if (byte->Eoi || (useEos && (d.Eos & REOS) && IsEos(d, byte->Value)))
          return Done(b, END, -1, n);
      }
      if (n >= count)
        return Done(b, 0, -1, n);
      if (d.Stop)
        return Done(b, 0, EABO, n);
      if (code != 0 && std::chrono::steady_clock::now() - start >= limit)
        return Done(b, TIMO, EABO, n);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Looks the handle up and takes its board's turn; answers null (status set) for a bad handle.
TDeviceState* BeginTransfer(int ud, std::unique_lock<std::mutex>& io) {
  int board = -1;
  {
    std::lock_guard lock(gMutex);
    if (TDeviceState* d = Device(ud)) {
      board = d->Board;
      d->Stop = false;
    } else {
      BadHandle(EDVR);
      return nullptr;
    }
  }
  io = std::unique_lock(gBoardIo[board]);
  std::lock_guard lock(gMutex);
  TDeviceState* d = Device(ud); // closed meanwhile?
  if (!d)
    BadHandle(EDVR);
  return d;
}

} // namespace

int ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(board);
  if (!b) {
    BadHandle(EDVR);
    return -1;
  }
  if (pad < 0 || pad > 30 || (sad != 0 && (sad < 0x60 || sad > 0x7E)) || tmo < 0 || tmo > 17) {
    Done(*b, 0, EARG);
    return -1;
  }
  for (int i = 0; i < kDevices; ++i) {
    TDeviceState& d = gDevices[i];
    if (d.Open)
      continue;
    d.Open = true;
    d.Board = board;
    d.Pad = pad;
    d.Sad = sad;
    d.TimeoutCode = tmo;
    d.Eot = eot != 0;
    d.Eos = eos;
    d.Stop = false;
    Done(*b);
    return kFirstDevice + i;
  }
  Done(*b, 0, 10 /*ENEB*/);
  return -1;
}

int ibonl(int ud, int v) {
  std::lock_guard lock(gMutex);
  if (TDeviceState* d = Device(ud)) {
    if (v == 0) {
      d->Stop = true; // a read in progress on another thread ends
      d->Open = false;
    }
    return Done(gBoards[d->Board]);
  }
  TBoardState* b = Board(ud);
  return b ? Done(*b) : BadHandle(EDVR);
}

int ibeot(int ud, int v) {
  std::lock_guard lock(gMutex);
  if (TDeviceState* d = Device(ud)) {
    d->Eot = v != 0;
    return Done(gBoards[d->Board]);
  }
  TBoardState* b = Board(ud);
  return b ? Done(*b) : BadHandle(EDVR);
}

int ibstop(int ud) {
  std::lock_guard lock(gMutex);
  TDeviceState* d = Device(ud);
  if (!d)
    return BadHandle(EDVR);
  d->Stop = true;
  return Done(gBoards[d->Board]);
}

int ibwrt(int ud, const void* buffer, long count) {
  std::unique_lock<std::mutex> io;
  TDeviceState* d = BeginTransfer(ud, io);
  if (!d)
    return tSta;
  std::lock_guard lock(gMutex);
  TBoardState& b = gBoards[d->Board];
  if (AddressDevice(b, *d, false) & ERR)
    return tSta;
  b.Atn = false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  for (long i = 0; i < count; ++i) {
    const bool eoi = (d->Eot && i + 1 == count) || ((d->Eos & XEOS) && IsEos(*d, bytes[i]));
    if (const int taken = b.Bus->Data(bytes[i], eoi); taken <= 0)
      return taken == 0 ? Done(b, 0, ENOL, i) : Done(b, TIMO, EABO, i); // a busy listener: time-out
  }
  return Done(b, 0, -1, count);
}

int ibrd(int ud, void* buffer, long count) {
  std::unique_lock<std::mutex> io;
  TDeviceState* d = BeginTransfer(ud, io);
  if (!d)
    return tSta;
  {
    std::lock_guard lock(gMutex);
    TBoardState& b = gBoards[d->Board];
    if (AddressDevice(b, *d, true) & ERR)
      return tSta;
    b.Atn = false;
  }
  return ReadFromTalker(*d, static_cast<unsigned char*>(buffer), count, true);
}

int ibrsp(int ud, char* poll) {
  std::unique_lock<std::mutex> io;
  TDeviceState* d = BeginTransfer(ud, io);
  if (!d)
    return tSta;
  {
    std::lock_guard lock(gMutex);
    TBoardState& b = gBoards[d->Board];
    if (AddressDevice(b, *d, true, "\x18") & ERR) // SPE before the talk address
      return tSta;
    b.Atn = false;
  }
  unsigned char byte = 0;
  const int sta = ReadFromTalker(*d, &byte, 1, false);
  const long n = tCnt;
  std::lock_guard lock(gMutex);
  TBoardState& b = gBoards[d->Board];
  const unsigned char stop[] = {0x19, 0x5F}; // SPD UNT
  Commands(b, stop, 2);
  if (sta & ERR)
    return Publish(Status(b, (sta & TIMO) | ERR), EABO, 0);
  if (poll)
    *poll = static_cast<char>(byte);
  return Done(b, 0, -1, n);
}

namespace {
// An addressed command (SDC, GTL, GET) to the device alone.
int DeviceCommand(int ud, char command) {
  std::unique_lock<std::mutex> io;
  TDeviceState* d = BeginTransfer(ud, io);
  if (!d)
    return tSta;
  std::lock_guard lock(gMutex);
  TBoardState& b = gBoards[d->Board];
  if (AddressDevice(b, *d, false) & ERR)
    return tSta;
  const unsigned char c = static_cast<unsigned char>(command);
  return Commands(b, &c, 1);
}
} // namespace

int ibclr(int ud) { return DeviceCommand(ud, 0x04); }
int ibloc(int ud) { return DeviceCommand(ud, 0x01); }
int ibtrg(int ud) { return DeviceCommand(ud, 0x08); }

// ---- for the tests ----

int standin_log(int ud, char* buffer, int size) {
  std::lock_guard lock(gMutex);
  TBoardState* b = Board(ud);
  std::string out;
  char item[16];
  for (const auto& x : b->Bus->Log()) {
    std::snprintf(item, sizeof item, "%c:%02X%s", x.Atn ? 'C' : (x.FromDevice ? 'T' : 'D'), x.Value,
                  x.Eoi ? "/E" : "");
    out += (out.empty() ? "" : " ") + std::string(item);
  }
  b->Bus->ClearLog();
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", out.c_str());
  return static_cast<int>(out.size());
}

void standin_queue_reply(int ud, int address, const char* bytes, int count, int eoi) {
  std::lock_guard lock(gMutex);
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
