#pragma once
// Files handed to the main window from outside, by a later start of the program or by a
// drop, wait here until the window can take them. Routing one may replace the experiment,
// so it must not happen under a dialog, a pop-up menu or a drag that still holds parts of
// the experiment, nor inside the handling of another request.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace vork::gui {

class TFileRequests : public QObject {
public:
  // ready says whether the window can take a request now; route takes one (a list of
  // files, handled as one drop).
  TFileRequests(std::function<bool()> ready, std::function<void(const QStringList&)> route, QObject* parent);

  void Add(const QStringList& paths);
  std::size_t Pending() const { return FQueue.size(); }

private:
  void Try();

  std::function<bool()> FReady;
  std::function<void(const QStringList&)> FRoute;
  std::deque<QStringList> FQueue;
  // Looks again while requests wait: the dialog that holds them up gives no sign of closing.
  QTimer FRetry;
  bool FRouting = false;
};

} // namespace vork::gui
