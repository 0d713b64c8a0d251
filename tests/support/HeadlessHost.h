#pragma once
// A host for tests: a task queue as the main thread, a scripted user, and a record of
// what the window would show.

#include "ScriptedUI.h"
#include "base/TaskQueue.h"
#include "experiment/ExperimentHost.h"

#include <map>
#include <string>

namespace vork::test {

class THeadlessHost : public TExperimentHost {
public:
  THeadlessHost() : TExperimentHost(User, Queue) {}

  void ExperimentChanged(bool modified) override {
    Modified = modified;
    ++ChangeCount;
  }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetStatusText(int field, const std::string& text) override { Status[field] = text; }
  void SetRunControls(bool stopped) override { ControlsStopped = stopped; }

  // The base keeps only the addresses of these two, so handing them over before they are
  // built is safe.
  TScriptedUI User;
  TTaskQueue Queue;
  bool Modified = false;
  int ChangeCount = 0;
  std::string Caption;
  std::map<int, std::string> Status;
  bool ControlsStopped = true;
};

} // namespace vork::test
