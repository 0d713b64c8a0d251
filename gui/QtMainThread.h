#pragma once
// The main thread of the desktop program is Qt's GUI thread: work handed over by the worker
// runs in its event loop (blocking queued calls), so modal message boxes and windows work.

#include "base/MainThread.h"

#include <QObject>
#include <memory>

namespace vork::gui {

class TQtMainThread : public TMainThread {
public:
  // Must be constructed on the GUI thread.
  TQtMainThread();
  ~TQtMainThread() override;

  void RunAndWait(const std::function<void()>& task) override;
  void Post(std::function<void()> task) override;
  bool IsMainThread() const override;
  void ProcessUntil(const std::function<bool()>& done) override;

private:
  // The receiver whose thread affinity decides where queued calls run.
  std::unique_ptr<QObject> FReceiver;
};

} // namespace vork::gui
