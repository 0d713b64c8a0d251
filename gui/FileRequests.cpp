#include "FileRequests.h"

namespace vork::gui {

TFileRequests::TFileRequests(std::function<bool()> ready, std::function<void(const QStringList&)> route,
                             QObject* parent)
    : QObject(parent), FReady(std::move(ready)), FRoute(std::move(route)) {
  FRetry.setInterval(100);
  connect(&FRetry, &QTimer::timeout, this, &TFileRequests::Try);
}

void TFileRequests::Add(const QStringList& paths) {
  if (paths.isEmpty()) return;
  FQueue.push_back(paths);
  // Never from the caller's stack (a socket's or a drop's handler): from the event loop.
  QTimer::singleShot(0, this, &TFileRequests::Try);
  FRetry.start();
}

void TFileRequests::Try() {
  // A message box of the request being routed runs an event loop that comes back here.
  if (FRouting) return;
  while (!FQueue.empty() && FReady()) {
    const QStringList paths = FQueue.front();
    FQueue.pop_front();
    FRouting = true;
    FRoute(paths);
    FRouting = false;
  }
  if (FQueue.empty()) FRetry.stop();
}

} // namespace vork::gui
