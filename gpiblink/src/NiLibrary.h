#pragma once
// NI-488.2 loaded at run time. Linux installations spell some names differently from the
// Windows library the board library was first written for; the library names and the status
// spellings come from the loader the program's National channel shares
// (core/communication/NiLoader.h); the entry names are mapped here:
//   - `ibfindA` (ANSI form) is `ibfind`;
//   - the status variables `user_ibsta`, `user_iberr`, `user_ibcnt` are per-thread functions
//     (`ThreadIbsta`... in linux-gpib, `Ibsta`... in NI-488.2 for Linux) or plain variables
//     (`ibsta`, `iberr`, `ibcnt`); the first name found wins.
// A missing library or entry point leaves the NI back end unavailable, with one line saying
// why in Diagnostic(); it never stops the library.

#include <cstdint>
#include <string>
#include <vector>

namespace vork::gpib {

using TAddr4882 = unsigned short;

// ibsta bits and iberr values the library looks at.
constexpr int kNiErr = 0x8000, kNiTimo = 0x4000, kNiEnd = 0x2000, kNiCic = 0x20, kNiAtn = 0x10,
              kNiTacs = 0x08, kNiLacs = 0x04;
constexpr int kNiEadr = 3;
// End modes and the "stop on EOI only" termination.
constexpr int kNiNullEnd = 0, kNiNlEnd = 1, kNiDabEnd = 2, kNiStopEnd = 0x100;

struct TNiEntryPoints {
  int (*ibfind)(const char*) = nullptr;
  int (*ibpad)(int, int) = nullptr;
  int (*ibrsc)(int, int) = nullptr;
  int (*ibsic)(int) = nullptr;
  int (*ibcmd)(int, const void*, long) = nullptr;
  int (*ibln)(int, int, int, short*) = nullptr;
  int (*ibtmo)(int, int) = nullptr;
  void (*Send)(int, TAddr4882, const void*, long, int) = nullptr;
  void (*Receive)(int, TAddr4882, void*, long, int) = nullptr;
  void (*ReadStatusByte)(int, TAddr4882, short*) = nullptr;
  void (*PPoll)(int, short*) = nullptr;
  void (*RcvRespMsg)(int, void*, long, int) = nullptr;
  void (*SendDataBytes)(int, const void*, long, int) = nullptr;
  void (*TestSRQ)(int, short*) = nullptr;
  int (*ibcac)(int, int) = nullptr;
  int (*ibgts)(int, int) = nullptr;
  int (*ibsre)(int, int) = nullptr;
  int (*ibask)(int, int, int*) = nullptr;
  int (*ibrsv)(int, int) = nullptr;
  int (*ibwait)(int, int) = nullptr;
};

class TNiLibrary {
public:
  // Tries `explicitPath` when given, else the usual Linux library names.
  explicit TNiLibrary(const std::string& explicitPath);
  ~TNiLibrary();
  TNiLibrary(const TNiLibrary&) = delete;
  TNiLibrary& operator=(const TNiLibrary&) = delete;

  bool Loaded() const { return AHandle != nullptr; }
  const std::string& Diagnostic() const { return ADiagnostic; }
  const TNiEntryPoints& Call() const { return AEntry; }

  // The status of the calling thread's last NI call.
  int Ibsta() const;
  int Iberr() const;
  long Ibcnt() const;

  // The names tried when no path is configured.
  static const std::vector<std::string>& LibraryNames();

private:
  struct TStatusSource {
    int (*Function)() = nullptr;
    const int* Variable = nullptr;
    int Read() const;
  };
  bool Resolve();

  void* AHandle = nullptr;
  TNiEntryPoints AEntry;
  TStatusSource AStatus, AError, ACount;
  std::string ADiagnostic;
};

// NI time-out code for a limit in ms: the first entry of the code table not below it.
int NiTimeoutCode(std::uint32_t milliseconds);
// NI address: a primary below 100 as is; else primary in the low byte, 0x60 + secondary high.
TAddr4882 NiAddress(int address);

} // namespace vork::gpib
