#pragma once
// Work that must happen on the main (window) thread: the worker hands it over and waits,
// or posts it and goes on. The desktop program runs these in its event loop, the headless
// runner and the tests in a task queue of their own (TTaskQueue).

#include <functional>

namespace vork {

class TMainThread {
public:
  virtual ~TMainThread() = default;
  // Runs task on the main thread and returns when it has finished. An exception thrown by
  // the task is rethrown in the caller. Called on the main thread itself, it runs at once.
  virtual void RunAndWait(const std::function<void()>& task) = 0;
  // Queues task for the main thread and returns at once.
  virtual void Post(std::function<void()> task) = 0;
  virtual bool IsMainThread() const = 0;
  // On the main thread: keeps handling queued work (and, in a window system, events) until
  // done() is true. Used where the main thread must wait for the worker, which may still
  // need the main thread meanwhile.
  virtual void ProcessUntil(const std::function<bool()>& done) = 0;
};

} // namespace vork
