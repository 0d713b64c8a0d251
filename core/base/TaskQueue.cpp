#include "base/TaskQueue.h"

#include <exception>
#include <memory>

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
  struct TShared {
    std::mutex M;
    std::condition_variable Done;
    bool Finished = false;
    std::exception_ptr Error;
  };
  auto shared = std::make_shared<TShared>();
  Post([shared, &task] {
    try {
      task();
    } catch (...) {
      shared->Error = std::current_exception();
    }
    std::lock_guard lock(shared->M);
    shared->Finished = true;
    shared->Done.notify_all();
  });
  std::unique_lock lock(shared->M);
  shared->Done.wait(lock, [&] { return shared->Finished; });
  if (shared->Error) std::rethrow_exception(shared->Error);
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
