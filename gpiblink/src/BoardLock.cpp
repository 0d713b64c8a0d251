#include "BoardLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vork::gpib {

std::string DefaultLockDirectory() {
  if (const char* dir = std::getenv("MBX488_LOCKDIR"); dir && *dir)
    return dir;
  struct stat st {};
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode))
    return "/dev/shm";
  return "/tmp";
}

TBoardLock::TBoardLock(const std::string& dir, const std::string& name)
    : APath(dir + "/" + name + ".lock") {
  // Open an existing file first: in a sticky shared directory the kernel may refuse to create
  // over another user's file but allows opening it.
  AFd = ::open(APath.c_str(), O_RDWR | O_CLOEXEC);
  if (AFd < 0 && errno == ENOENT) {
    AFd = ::open(APath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (AFd >= 0)
      ::fchmod(AFd, 0666); // every user's programs share the board
  }
}

TBoardLock::~TBoardLock() {
  if (AFd >= 0)
    ::close(AFd);
}

bool TBoardLock::LockInProcess(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(AStateMutex);
  if (!AFree.wait_until(lock, deadline, [this] { return !AHeld; }))
    return false;
  AHeld = true;
  return true;
}

void TBoardLock::UnlockInProcess() {
  {
    std::lock_guard lock(AStateMutex);
    AHeld = false;
  }
  AFree.notify_one();
}

bool TBoardLock::Acquire(std::uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // Cap the wait where the clock arithmetic stays safe (about 24 days).
  const auto wait = std::chrono::milliseconds(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFFu));
  const auto deadline = Clock::now() + wait;
  if (!LockInProcess(deadline))
    return false;
  if (AFd < 0)
    return true;
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    if (::flock(AFd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // The file cannot be locked at all (odd file system): keep the in-process order.
      return true;
    }
    if (Clock::now() >= deadline) {
      UnlockInProcess();
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

void TBoardLock::Release() {
  if (AFd >= 0)
    ::flock(AFd, LOCK_UN);
  UnlockInProcess();
}

} // namespace vork::gpib
