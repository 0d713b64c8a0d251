#pragma once
// What the live graph and table benchmarks share: a host whose main thread is Qt's event
// loop and whose user answers nothing, and a window wrapper that times each plot on the GUI
// thread.

#include "QtMainThread.h"
#include "base/UserInterface.h"
#include "experiment/ExperimentHost.h"
#include "scripts/PlotScript.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace vork::bench {

using TClock = std::chrono::steady_clock;

class TSilentUI : public TUserInterface {
public:
  void Message(const std::string&) override {}
  void Warning(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return true; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Yes; }
};

class TBenchHost : public TExperimentHost {
public:
  TBenchHost() : TExperimentHost(User, Main) {}
  TSilentUI User;
  gui::TQtMainThread Main;
};

// The longest single piece of GUI-thread work: one plot (or one repaint, measured by the
// benchmark itself), in seconds.
inline double GLongest = 0;

template <class Base>
class TTimed : public Base {
public:
  void PlotValue(TPlotScript& script) override {
    const auto start = TClock::now();
    Base::PlotValue(script);
    GLongest = std::max(GLongest, std::chrono::duration<double>(TClock::now() - start).count());
  }
};

} // namespace vork::bench
