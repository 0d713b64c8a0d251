#include "base/TaskQueue.h"

#include <exception>

namespace vork {

TTaskQueue::TTaskQueue() : FMainId(std::this_thread::get_id()) {}

bool TTaskQueue::IsMainThread() const { return std::this_thread::get_id() == FMainId; }

void TTaskQueue::Post(std::function<void()> task) {
  {
    std::lock_guard lock(FMutex);
    FTasks.push_back(std::move(task));
  }
  FChanged.notify_all();
}

void TTaskQueue::RunAndWait(const std::function<void()>& task) {
  if (IsMainThread()) {
    task();
    return;
  }
  // The waiter lives on this stack: the main thread signals while holding its mutex, so
  // this call cannot return (and the waiter go) before the main thread has let go of it.
  // The task captures one pointer, which std::function keeps without allocating.
  struct TWaiter {
    const std::function<void()>* Task;
    std::mutex M;
    std::condition_variable Done;
    bool Finished = false;
    std::exception_ptr Error;
  } waiter{&task, {}, {}, false, {}};
  TWaiter* w = &waiter;
  Post([w] {
    try {
      (*w->Task)();
    } catch (...) {
      w->Error = std::current_exception();
    }
    std::lock_guard lock(w->M);
    w->Finished = true;
    w->Done.notify_all();
  });
  std::unique_lock lock(waiter.M);
  waiter.Done.wait(lock, [&] { return waiter.Finished; });
  if (waiter.Error) std::rethrow_exception(waiter.Error);
}

void TTaskQueue::ProcessPending() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard lock(FMutex);
    now.swap(FTasks);
  }
  for (auto& task : now) task();
}

void TTaskQueue::ProcessUntil(const std::function<bool()>& done) {
  ProcessUntilFor(done, std::chrono::hours(24 * 365));
}

bool TTaskQueue::ProcessUntilFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(FMutex);
      if (!FChanged.wait_until(lock, deadline, [&] { return !FTasks.empty(); })) return done();
      task = std::move(FTasks.front());
      FTasks.pop_front();
    }
    task();
  }
  return true;
}

} // namespace vork
