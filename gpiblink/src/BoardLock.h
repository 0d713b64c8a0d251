#pragma once
// The lock of one board slot, shared by every thread of every process that loads the library.
// Inside a process a timed mutex orders the threads; across processes the holder also keeps an
// exclusive flock on a lock file named after the slot ("MBX488MUTEX0.lock" and so on), which
// the kernel releases when a holder dies, so a crashed program never leaves a board locked.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace vork::gpib {

class TBoardLock {
public:
  // dir: where the lock file lives; name: the slot's lock name.
  TBoardLock(const std::string& dir, const std::string& name);
  ~TBoardLock();
  TBoardLock(const TBoardLock&) = delete;
  TBoardLock& operator=(const TBoardLock&) = delete;

  // Waits at most timeoutMs (0xFFFFFFFF and other huge values: as good as forever).
  bool Acquire(std::uint32_t timeoutMs);
  void Release();
  // False when the lock file could not be opened: then only threads of this process are
  // kept apart.
  bool SharedAcrossProcesses() const { return AFd >= 0; }
  const std::string& Path() const { return APath; }

private:
  bool LockInProcess(std::chrono::steady_clock::time_point deadline);
  void UnlockInProcess();

  // The in-process part: a flag under a mutex with a condition variable, which every
  // sanitizer understands (timed mutexes lock through calls some of them do not see).
  std::mutex AStateMutex;
  std::condition_variable AFree;
  bool AHeld = false;
  std::string APath;
  int AFd = -1;
};

// The directory for lock files: $MBX488_LOCKDIR, else /dev/shm when present, else /tmp.
std::string DefaultLockDirectory();

} // namespace vork::gpib
