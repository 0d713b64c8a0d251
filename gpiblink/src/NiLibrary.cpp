#include "NiLibrary.h"

#include <dlfcn.h>

namespace vork::gpib {

namespace {

template <typename Fn>
bool Take(void* handle, Fn& slot, std::initializer_list<const char*> names, std::string& missing) {
  for (const char* name : names)
    if (void* p = ::dlsym(handle, name)) {
      slot = reinterpret_cast<Fn>(p);
      return true;
    }
  if (!missing.empty())
    missing += ", ";
  missing += *names.begin();
  return false;
}

} // namespace

int TNiLibrary::TStatusSource::Read() const {
  if (Function)
    return Function();
  return Variable ? *Variable : 0;
}

const std::vector<std::string>& TNiLibrary::LibraryNames() {
  static const std::vector<std::string> names = {"libgpibapi.so", "libgpibapi.so.1", "libgpib.so.0"};
  return names;
}

TNiLibrary::TNiLibrary(const std::string& explicitPath) {
  std::vector<std::string> names;
  if (!explicitPath.empty())
    names.push_back(explicitPath);
  else
    names = LibraryNames();
  std::string tried;
  for (const auto& name : names) {
    AHandle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (AHandle)
      break;
    tried += (tried.empty() ? "" : ", ") + name;
  }
  if (!AHandle) {
    ADiagnostic = "NI-488.2 not loaded: no library (" + tried + ")";
    return;
  }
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

TNiLibrary::TStatusSource TNiLibrary::ResolveStatus(const char* const* functions,
                                                    const char* const* variables) {
  TStatusSource s;
  for (; *functions; ++functions)
    if (void* p = ::dlsym(AHandle, *functions)) {
      s.Function = reinterpret_cast<int (*)()>(p);
      return s;
    }
  for (; *variables; ++variables)
    if (void* p = ::dlsym(AHandle, *variables)) {
      s.Variable = static_cast<const int*>(p);
      return s;
    }
  return s;
}

bool TNiLibrary::Resolve() {
  std::string missing;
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
  static const char* const staFns[] = {"ThreadIbsta", "Ibsta", nullptr};
  static const char* const staVars[] = {"user_ibsta", "ibsta", nullptr};
  static const char* const errFns[] = {"ThreadIberr", "Iberr", nullptr};
  static const char* const errVars[] = {"user_iberr", "iberr", nullptr};
  static const char* const cntFns[] = {"ThreadIbcnt", "Ibcnt", nullptr};
  static const char* const cntVars[] = {"user_ibcnt", "ibcnt", nullptr};
  AStatus = ResolveStatus(staFns, staVars);
  AError = ResolveStatus(errFns, errVars);
  ACount = ResolveStatus(cntFns, cntVars);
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

int NiTimeoutCode(std::uint32_t milliseconds) {
  static constexpr std::uint32_t kLimits[] = {0,   0,    0,    0,     0,     1,      3,     10,   30,
                                              100, 300, 1000, 3000, 10000, 30000, 100000, 300000};
  for (int code = 0; code < 17; ++code)
    if (kLimits[code] >= milliseconds)
      return code;
  return 17;
}

TAddr4882 NiAddress(int address) {
  if (address < 100)
    return static_cast<TAddr4882>(address);
  return static_cast<TAddr4882>((address / 100) | ((0x60 + address % 100) << 8));
}

} // namespace vork::gpib
