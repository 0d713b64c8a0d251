#pragma once
// The program's binding to NI-488.2: the library is loaded on the first call and kept only
// when it has its three status values; each entry point is looked up on its first use. A
// missing library or entry point makes the call fail as the library would (ibsta = ERR,
// iberr = 0, ibcntl = errno; -1 for the calls that return a handle), and a missing library is
// looked for again on the next call: without NI-488.2 there are no National boards, never a
// crash. The status after each call is kept per calling thread.

#include "communication/NiLoader.h"

#include <map>
#include <mutex>
#include <string>

namespace vork {

class TNiBinding {
public:
  static TNiBinding& Instance();

  // Loads this file instead of the usual names (the tests' stand-in); clears what was loaded.
  void SetLibraryPath(const std::string& path);
  bool Loaded();

  int ibfind(const std::string& name);
  int ibdev(int board, int pad, int sad, int tmo, int eot, int eos);
  int ibonl(int handle, int v);
  int ibwrt(int handle, const void* buffer, long count);
  int ibrd(int handle, void* buffer, long count);
  int ibeot(int handle, int v);
  int ibtmo(int handle, int code);
  int ibrsp(int handle, char* poll);
  int ibsic(int handle);
  int ibln(int handle, int pad, int sad, short* listen);

  // The calling thread's status of its last call through this binding.
  static int ibsta();
  static int iberr();
  static long ibcntl();

  ~TNiBinding();

private:
  TNiBinding() = default;
  TNiBinding(const TNiBinding&) = delete;
  TNiBinding& operator=(const TNiBinding&) = delete;
  // The entry point (first name found), or null when the library or the entry is missing.
  void* Entry(std::initializer_list<const char*> names);
  bool LoadLocked();
  // Sets the thread's status for a call that could not be made; returns what the call returns.
  static int Fail(bool returnsHandle);
  void TakeStatus();

  std::mutex FMutex;
  std::string FPath;
  void* FHandle = nullptr;
  ni::TStatusSource FStatus, FError, FCount;
  std::map<std::string, void*> FEntries;
};

} // namespace vork
