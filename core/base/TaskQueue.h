#pragma once
// A main-thread task queue for programs without a window system: the thread that
// constructs it is the main thread and drains the queue with ProcessUntil.

#include "base/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vork {

class TTaskQueue : public TMainThread {
public:
  TTaskQueue();

  void RunAndWait(const std::function<void()>& task) override;
  void Post(std::function<void()> task) override;
  bool IsMainThread() const override;

  void ProcessUntil(const std::function<bool()>& done) override;
  // Runs queued tasks on the calling (main) thread until done() is true after a task, or
  // until timeout. Returns done()'s last answer. Whoever changes what done() looks at
  // without queuing work posts an empty task to wake the loop.
  bool ProcessUntilFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Runs whatever is queued now and returns.
  void ProcessPending();

private:
  std::thread::id FMainId;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FTasks;
};

} // namespace vork
