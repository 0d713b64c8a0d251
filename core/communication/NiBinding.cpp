/*
 * Loads the NI-488.2 library with dlopen on first use and finds its three status variables. Then
 * it looks up each call's entry by name and keeps it in a cache. FMutex guards the handle, the
 * cache and the path; one instance serves the process. Each wrapper calls the entry and then
 * copies status, error and count into thread-local variables. A caller therefore reads the result
 * of its own thread's last call.
 */
#include "communication/NiBinding.h"

#include <cerrno>

namespace vork {

namespace {
// These are per thread, so a status read after a call is never that of a call on another thread.
thread_local int tIbsta = 0;
thread_local int tIberr = 0;
thread_local long tIbcntl = 0;
} // namespace

TNiBinding& TNiBinding::Instance() {
  static TNiBinding binding;
  return binding;
}

TNiBinding::~TNiBinding() {
  if (FHandle)
    ::dlclose(FHandle);
}

void TNiBinding::SetLibraryPath(const std::string& path) {
  std::lock_guard lock(FMutex);
  // Cached entries point into the old library and go with it. The next call loads from the new
  // path.
  if (FHandle)
    ::dlclose(FHandle);
  FHandle = nullptr;
  FEntries.clear();
  FPath = path;
}

bool TNiBinding::LoadLocked() {
  if (FHandle)
    return true;
  std::string tried;
  void* handle = ni::OpenLibrary(FPath, tried);
  if (!handle)
    return false;
  FStatus = ni::ResolveStatus(handle, ni::TStatusKind::Status);
  FError = ni::ResolveStatus(handle, ni::TStatusKind::Error);
  FCount = ni::ResolveStatus(handle, ni::TStatusKind::Count);
  // A library without all three status variables is closed and refused, because no call result
  // could be read.
  if (!FStatus.Found() || !FError.Found() || !FCount.Found()) {
    ::dlclose(handle);
    return false;
  }
  FHandle = handle;
  return true;
}

bool TNiBinding::Loaded() {
  std::lock_guard lock(FMutex);
  return LoadLocked();
}

void* TNiBinding::Entry(std::initializer_list<const char*> names) {
  std::lock_guard lock(FMutex);
  if (!LoadLocked())
    return nullptr;
  // The cache key is the first name in the list, so ibfind is kept under "ibfindA" whichever name
  // resolved. A failed lookup is not cached and is tried again on the next call.
  const std::string key = *names.begin();
  if (auto it = FEntries.find(key); it != FEntries.end())
    return it->second;
  void* p = nullptr;
  ni::Lookup(FHandle, p, names);
  if (p)
    FEntries[key] = p;
  return p;
}

// When the library or entry is missing, errno goes into the count, the status gets the error bit
// and the error is 0. Calls that return a handle get -1 instead of the status.
int TNiBinding::Fail(bool returnsHandle) {
  const int error = errno;
  tIbsta = ni::kErr;
  tIberr = 0;
  tIbcntl = error;
  return returnsHandle ? -1 : tIbsta;
}

void TNiBinding::TakeStatus() {
  // The status variables are read right after the entry returns, with no other NI call in between
  // on this path.
  tIbsta = FStatus.Read();
  tIberr = FError.Read();
  tIbcntl = FCount.Read();
}

int TNiBinding::ibsta() { return tIbsta; }
int TNiBinding::iberr() { return tIberr; }
long TNiBinding::ibcntl() { return tIbcntl; }

// Every call: find the entry, call it, copy the thread's status.
#define VORK_NI_CALL(returnsHandle, type, names, ...)                                            \
  void* entry = Entry(names);                                                                    \
  if (!entry)                                                                                    \
    return Fail(returnsHandle);                                                                  \
  const int result = reinterpret_cast<type>(entry)(__VA_ARGS__);                                 \
  TakeStatus();                                                                                  \
  return result

// "ibfindA" is tried before "ibfind", and both are passed to ni::Lookup in that order.
int TNiBinding::ibfind(const std::string& name) {
  VORK_NI_CALL(true, int (*)(const char*), (std::initializer_list<const char*>{"ibfindA", "ibfind"}),
               name.c_str());
}
int TNiBinding::ibdev(int board, int pad, int sad, int tmo, int eot, int eos) {
  VORK_NI_CALL(true, int (*)(int, int, int, int, int, int), {"ibdev"}, board, pad, sad, tmo, eot, eos);
}
int TNiBinding::ibonl(int handle, int v) { VORK_NI_CALL(false, int (*)(int, int), {"ibonl"}, handle, v); }
int TNiBinding::ibwrt(int handle, const void* buffer, long count) {
  VORK_NI_CALL(false, int (*)(int, const void*, long), {"ibwrt"}, handle, buffer, count);
}
int TNiBinding::ibrd(int handle, void* buffer, long count) {
  VORK_NI_CALL(false, int (*)(int, void*, long), {"ibrd"}, handle, buffer, count);
}
int TNiBinding::ibeot(int handle, int v) { VORK_NI_CALL(false, int (*)(int, int), {"ibeot"}, handle, v); }
int TNiBinding::ibtmo(int handle, int code) { VORK_NI_CALL(false, int (*)(int, int), {"ibtmo"}, handle, code); }
int TNiBinding::ibrsp(int handle, char* poll) {
  VORK_NI_CALL(false, int (*)(int, char*), {"ibrsp"}, handle, poll);
}
int TNiBinding::ibsic(int handle) { VORK_NI_CALL(false, int (*)(int), {"ibsic"}, handle); }
int TNiBinding::ibln(int handle, int pad, int sad, short* listen) {
  VORK_NI_CALL(false, int (*)(int, int, int, short*), {"ibln"}, handle, pad, sad, listen);
}

#undef VORK_NI_CALL

} // namespace vork
