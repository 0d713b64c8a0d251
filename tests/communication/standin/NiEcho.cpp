// A minimal NI-488.2 for the National channel's tests, loaded with dlopen like the real one:
// board "GPIB0" exists; the device at primary address 3 answers "*IDN?" with "VORK,NI,1\n";
// every other address is silent, and a read from it waits out its time-out code (EABO with
// TIMO, as NI-488.2 does). Status per thread through ThreadIbsta/ThreadIberr/ThreadIbcnt.

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Status bits are ORed together into the value each call returns and keeps for ThreadIbsta, while
// the error codes are kept separately for ThreadIberr.
constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, CMPL = 0x100;
constexpr int EDVR = 0, EARG = 4, EABO = 6;
// Wait in milliseconds for each time-out code, indexed by the code itself; the 18 entries match
// the 0 to 17 range that ibtmo accepts. The default code 11 gives 1000 ms.
const long kTimeoutMs[] = {0, 1, 1, 1, 1, 1, 3, 10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};

// Status, error and count are kept per thread, so concurrent callers each read back the result of
// their own last call.
thread_local int tSta = 0, tErr = 0, tCnt = 0;

// One open device slot; Code is the time-out code that indexes kTimeoutMs, and Pending holds reply
// bytes not yet read.
struct TDevice {
  int Pad = 0;
  int Code = 11;
  bool Eot = true;
  bool Open = false;
  std::string Pending;
};
std::mutex gMutex;
// Slot 0 is never handed out because descriptor 0 is the board, so device descriptors run from 1
// to 7.
TDevice gDevices[8];

// Every call completes, so CMPL is always ORed in. A negative err leaves the previous iberr in
// place, as success paths do, and the status is returned so callers can write `return Set(...)`.
int Set(int sta, int err = -1, int cnt = 0) {
  tSta = sta | CMPL;
  if (err >= 0) tErr = err;
  tCnt = cnt;
  return tSta;
}

// Yields null for descriptors outside 1..7 and for closed slots, which every device call turns
// into an EARG error.
TDevice* Find(int ud) {
  if (ud < 1 || ud > 7 || !gDevices[ud].Open) return nullptr;
  return &gDevices[ud];
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int ThreadIbsta() { return tSta; }
__attribute__((visibility("default"))) int ThreadIberr() { return tErr; }
__attribute__((visibility("default"))) int ThreadIbcnt() { return tCnt; }

__attribute__((visibility("default"))) int ibfind(const char* name) {
  // Only the board name succeeds and yields descriptor 0; any other name fails with EDVR.
  if (std::strcmp(name, "GPIB0") == 0) { Set(0); return 0; }
  Set(ERR, EDVR);
  return -1;
}

__attribute__((visibility("default"))) int ibdev(int board, int pad, int, int tmo, int eot, int) {
  std::lock_guard lock(gMutex);
  if (board != 0) { Set(ERR, EDVR); return -1; }
  // Takes the lowest closed slot, so a slot freed by ibonl is reused. With all seven open, the
  // eighth ibdev fails with EDVR.
  for (int ud = 1; ud < 8; ++ud)
    if (!gDevices[ud].Open) {
      gDevices[ud] = TDevice{pad, tmo, eot != 0, true, {}};
      Set(0);
      return ud;
    }
  Set(ERR, EDVR);
  return -1;
}

__attribute__((visibility("default"))) int ibonl(int ud, int) {
  std::lock_guard lock(gMutex);
  // Descriptor 0, the board, always succeeds and changes nothing. For a device, ibonl closes the
  // slot whatever the second argument is.
  if (ud == 0) return Set(0);
  TDevice* d = Find(ud);
  if (!d) return Set(ERR, EARG);
  d->Open = false;
  return Set(0);
}

__attribute__((visibility("default"))) int ibtmo(int ud, int code) {
  std::lock_guard lock(gMutex);
  TDevice* d = Find(ud);
  if (!d || code < 0 || code > 17) return Set(ERR, EARG);
  d->Code = code;
  return Set(0);
}

__attribute__((visibility("default"))) int ibeot(int ud, int v) {
  std::lock_guard lock(gMutex);
  TDevice* d = Find(ud);
  if (!d) return Set(ERR, EARG);
  d->Eot = v != 0;
  return Set(0);
}

__attribute__((visibility("default"))) int ibwrt(int ud, const void* buffer, long count) {
  std::lock_guard lock(gMutex);
  TDevice* d = Find(ud);
  if (!d) return Set(ERR, EARG);
  const std::string text(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
  // Only the exact text including its newline, sent to address 3, queues the reply; a second query
  // replaces an unread reply. Other writes still report their full byte count.
  if (d->Pad == 3 && text == "*IDN?\n") d->Pending = "VORK,NI,1\n";
  return Set(0, -1, static_cast<int>(count));
}

__attribute__((visibility("default"))) int ibrd(int ud, void* buffer, long count) {
  long waitMs = 0;
  {
    std::lock_guard lock(gMutex);
    TDevice* d = Find(ud);
    if (!d) return Set(ERR, EARG);
    if (!d->Pending.empty()) {
      // A short buffer takes the reply in pieces: a 10-byte reply read with count 4 gives 4, 4 and
      // 2 bytes, and END is set only on the last piece.
      const long n = std::min<long>(count, static_cast<long>(d->Pending.size()));
      std::memcpy(buffer, d->Pending.data(), static_cast<std::size_t>(n));
      d->Pending.erase(0, static_cast<std::size_t>(n));
      return Set(d->Pending.empty() ? END : 0, -1, static_cast<int>(n));
    }
    // The wait is taken from the table while the lock is held, and the sleep happens after the
    // lock is released, so other threads' calls are not held up by a silent read.
    waitMs = kTimeoutMs[d->Code];
  }
  // Code 0 would wait for ever; the tests never leave it to that.
  std::this_thread::sleep_for(std::chrono::milliseconds(waitMs ? waitMs : 60000));
  return Set(ERR | TIMO, EABO, 0);
}

// Address 3 reports 0x10 in its serial poll byte and every other address reports 0.
__attribute__((visibility("default"))) int ibrsp(int ud, char* poll) {
  std::lock_guard lock(gMutex);
  TDevice* d = Find(ud);
  if (!d) return Set(ERR, EARG);
  *poll = d->Pad == 3 ? 0x10 : 0;
  return Set(0);
}
}
