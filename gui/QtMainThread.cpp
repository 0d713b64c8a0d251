#include "QtMainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace vork::gui {

TQtMainThread::TQtMainThread() : FReceiver(std::make_unique<QObject>()) {}

TQtMainThread::~TQtMainThread() = default;

bool TQtMainThread::IsMainThread() const { return QThread::currentThread() == FReceiver->thread(); }

void TQtMainThread::RunAndWait(const std::function<void()>& task) {
  if (IsMainThread()) {
    task();
    return;
  }
  // The worker blocks until the GUI thread has run the task; an exception crosses back.
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      FReceiver.get(),
      [&task, &error] {
        try {
          task();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void TQtMainThread::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(FReceiver.get(), std::move(task), Qt::QueuedConnection);
}

void TQtMainThread::ProcessUntil(const std::function<bool()>& done) {
  // Whoever changes what done() watches posts an event (the worker posts an empty task
  // when it finishes), so waiting for more events cannot sleep past the change.
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace vork::gui
