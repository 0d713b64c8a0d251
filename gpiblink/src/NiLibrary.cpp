/*
 * Opens the NI-488.2 shared library through the shared loader, then resolves every entry point and
 * the three per-thread status sources into this object. Call() hands the table to the controllers,
 * and Ibsta, Iberr and Ibcnt read the status after each call. If the library is missing or any
 * name fails to resolve, the handle is closed and the table cleared, so Loaded() is false;
 * Diagnostic() keeps one line saying why. Free helpers turn a millisecond limit into an NI
 * time-out code and a library address into a 488.2 address.
 */
#include "NiLibrary.h"

#include "communication/NiLoader.h"

#include <dlfcn.h>

namespace vork::gpib {

namespace {

// Passes the candidate names and the running list of missing names to the loader's lookup, so that
// each entry point takes one line in Resolve.
template <typename Fn>
bool Take(void* handle, Fn& slot, std::initializer_list<const char*> names, std::string& missing) {
  return ni::Lookup(handle, slot, names, &missing);
}

} // namespace

// A status function is preferred over a variable; with neither, 0 is read, a case Resolve rules
// out for a loaded library.
int TNiLibrary::TStatusSource::Read() const {
  if (Function)
    return Function();
  return Variable ? *Variable : 0;
}

const std::vector<std::string>& TNiLibrary::LibraryNames() { return ni::LibraryNames(); }

TNiLibrary::TNiLibrary(const std::string& explicitPath) {
  std::string tried;
  AHandle = ni::OpenLibrary(explicitPath, tried);
  if (!AHandle) {
    ADiagnostic = "NI-488.2 not loaded: no library (" + tried + ")";
    return;
  }
  // On a partial resolution the library is unloaded and every pointer reset, so a half-filled
  // table is never left behind.
  if (!Resolve()) {
    ::dlclose(AHandle);
    AHandle = nullptr;
    AEntry = {};
  }
}

TNiLibrary::~TNiLibrary() {
  if (AHandle)
    ::dlclose(AHandle);
}

bool TNiLibrary::Resolve() {
  std::string missing;
  // ok is combined with &= instead of returning early, so every lookup runs and the diagnostic
  // names every missing entry at once.
  bool ok = true;
  ok &= Take(AHandle, AEntry.ibfind, {"ibfindA", "ibfind"}, missing);
  ok &= Take(AHandle, AEntry.ibpad, {"ibpad"}, missing);
  ok &= Take(AHandle, AEntry.ibrsc, {"ibrsc"}, missing);
  ok &= Take(AHandle, AEntry.ibsic, {"ibsic"}, missing);
  ok &= Take(AHandle, AEntry.ibcmd, {"ibcmd"}, missing);
  ok &= Take(AHandle, AEntry.ibln, {"ibln"}, missing);
  ok &= Take(AHandle, AEntry.ibtmo, {"ibtmo"}, missing);
  ok &= Take(AHandle, AEntry.Send, {"Send"}, missing);
  ok &= Take(AHandle, AEntry.Receive, {"Receive"}, missing);
  ok &= Take(AHandle, AEntry.ReadStatusByte, {"ReadStatusByte"}, missing);
  ok &= Take(AHandle, AEntry.PPoll, {"PPoll"}, missing);
  ok &= Take(AHandle, AEntry.RcvRespMsg, {"RcvRespMsg"}, missing);
  ok &= Take(AHandle, AEntry.SendDataBytes, {"SendDataBytes"}, missing);
  ok &= Take(AHandle, AEntry.TestSRQ, {"TestSRQ"}, missing);
  ok &= Take(AHandle, AEntry.ibcac, {"ibcac"}, missing);
  ok &= Take(AHandle, AEntry.ibgts, {"ibgts"}, missing);
  ok &= Take(AHandle, AEntry.ibsre, {"ibsre"}, missing);
  ok &= Take(AHandle, AEntry.ibask, {"ibask"}, missing);
  ok &= Take(AHandle, AEntry.ibrsv, {"ibrsv"}, missing);
  ok &= Take(AHandle, AEntry.ibwait, {"ibwait"}, missing);
  // The status names of the Linux libraries are the shared loader's.
  const auto status = [this](ni::TStatusKind kind) {
    const ni::TStatusSource found = ni::ResolveStatus(AHandle, kind);
    TStatusSource s;
    s.Function = found.Function;
    s.Variable = found.Variable;
    return s;
  };
  AStatus = status(ni::TStatusKind::Status);
  AError = status(ni::TStatusKind::Error);
  ACount = status(ni::TStatusKind::Count);
  // The status sources are checked apart from the entries: one found as neither a function nor a
  // variable fails the load and is named, e.g. "missing ibcnt".
  for (const auto& [source, name] : {std::pair{&AStatus, "ibsta"}, {&AError, "iberr"}, {&ACount, "ibcnt"}})
    if (!source->Function && !source->Variable) {
      ok = false;
      missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
  if (!ok)
    ADiagnostic = "NI-488.2 not used: missing " + missing;
  else
    ADiagnostic = "NI-488.2 loaded";
  return ok;
}

int TNiLibrary::Ibsta() const { return AStatus.Read(); }
int TNiLibrary::Iberr() const { return AError.Read(); }
long TNiLibrary::Ibcnt() const { return ACount.Read(); }

// Returns the first code whose limit is at least the value: 0 ms gives 0, 1500 ms gives 12 (limit
// 3000), and anything above 300000 gives 17.
int NiTimeoutCode(std::uint32_t milliseconds) {
  static constexpr std::uint32_t kLimits[] = {0,   0,    0,    0,     0,     1,      3,     10,   30,
                                              100, 300, 1000, 3000, 10000, 30000, 100000, 300000};
  for (int code = 0; code < 17; ++code)
    if (kLimits[code] >= milliseconds)
      return code;
  return 17;
}

// E.g. 5 stays 5, while 512 gives primary 5 in the low byte and 0x60+12 in the high byte, so
// 0x6C05.
TAddr4882 NiAddress(int address) {
  if (address < 100)
    return static_cast<TAddr4882>(address);
  return static_cast<TAddr4882>((address / 100) | ((0x60 + address % 100) << 8));
}

} // namespace vork::gpib
