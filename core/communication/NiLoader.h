#pragma once
// Finding NI-488.2 at run time: the library names tried, how Linux spells the names of the
// Windows library, and the per-thread status. Header-only and free of the rest of the core, so
// that gpiblink's NI back end and the program's National channel load the library alike.
//
// Linux spellings: `ibfindA` (ANSI form) is `ibfind`; the status variables `user_ibsta`,
// `user_iberr`, `user_ibcnt` are per-thread functions (`ThreadIbsta`... in linux-gpib, `Ibsta`...
// in NI-488.2 for Linux) or plain variables (`ibsta`, `iberr`, `ibcnt`); the first
// name found wins.

#include <dlfcn.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vork::ni {

// ibsta bits.
inline constexpr int kErr = 0x8000, kTimo = 0x4000, kEnd = 0x2000;
// iberr: the time-out abort of a transfer.
inline constexpr int kEabo = 6;

// The names tried when no path is configured.
inline const std::vector<std::string>& LibraryNames() {
  static const std::vector<std::string> names = {"libgpibapi.so", "libgpibapi.so.1", "libgpib.so.0"};
  return names;
}

// Opens explicitPath when given, else the first of LibraryNames() that loads. `tried` lists
// the names that failed.
inline void* OpenLibrary(const std::string& explicitPath, std::string& tried) {
  std::vector<std::string> names;
  if (!explicitPath.empty())
    names.push_back(explicitPath);
  else
    names = LibraryNames();
  for (const auto& name : names) {
    if (void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
      return handle;
    tried += (tried.empty() ? "" : ", ") + name;
  }
  return nullptr;
}

// Looks up the first of names; false (and the first name added to missing) when none exists.
template <typename Fn>
bool Lookup(void* handle, Fn& slot, std::initializer_list<const char*> names, std::string* missing = nullptr) {
  for (const char* name : names)
    if (void* p = ::dlsym(handle, name)) {
      slot = reinterpret_cast<Fn>(p);
      return true;
    }
  if (missing) {
    if (!missing->empty())
      *missing += ", ";
    *missing += *names.begin();
  }
  return false;
}

// One of the three status values: a function of the calling thread or a variable.
struct TStatusSource {
  int (*Function)() = nullptr;
  const int* Variable = nullptr;
  bool Found() const { return Function || Variable; }
  int Read() const {
    if (Function)
      return Function();
    return Variable ? *Variable : 0;
  }
};

enum class TStatusKind { Status, Error, Count };

inline TStatusSource ResolveStatus(void* handle, TStatusKind kind) {
  static const char* const functions[3][3] = {
      {"ThreadIbsta", "Ibsta", nullptr}, {"ThreadIberr", "Iberr", nullptr}, {"ThreadIbcnt", "Ibcnt", nullptr}};
  static const char* const variables[3][4] = {{"user_ibsta", "ibsta", nullptr, nullptr},
                                              {"user_iberr", "iberr", nullptr, nullptr},
                                              {"user_ibcnt", "ibcnt", nullptr, nullptr}};
  const auto k = static_cast<int>(kind);
  TStatusSource s;
  for (const char* const* f = functions[k]; *f; ++f)
    if (void* p = ::dlsym(handle, *f)) {
      s.Function = reinterpret_cast<int (*)()>(p);
      return s;
    }
  for (const char* const* v = variables[k]; *v; ++v)
    if (void* p = ::dlsym(handle, *v)) {
      s.Variable = static_cast<const int*>(p);
      return s;
    }
  return s;
}

} // namespace vork::ni
