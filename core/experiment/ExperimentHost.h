#pragma once
// What the experiment needs from the window that owns it: the user, the main thread, the
// "experiment changed" notification, the caption and status fields, and the object dialogs.
// The desktop program's main window, the headless runner and the tests each provide one.

#include "base/MainThread.h"
#include "base/UserInterface.h"

#include <atomic>
#include <functional>
#include <string>

namespace vork {

class TExperimentObject;
class TExpAttribute;
class TDataFormView;
class TChangeVarView;
class TDeviceList;
class TDeadOutputList;

// Results of a dialog, as Edit() returns them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TExperimentHost {
public:
  TExperimentHost(TUserInterface& ui, TMainThread& mainThread) : FUI(&ui), FMainThread(&mainThread) {}
  TExperimentHost(const TExperimentHost&) = delete;
  TExperimentHost& operator=(const TExperimentHost&) = delete;
  virtual ~TExperimentHost() = default;

  TUserInterface& UI() const { return *FUI; }
  TMainThread& MainThread() const { return *FMainThread; }

  // Set while a run is in progress; dialogs and editing refuse changes while it is set.
  std::atomic<bool> ExperimentRunning{false};

  // The experiment-changed notification: sets or clears the "Modified" indicator.
  virtual void ExperimentChanged(bool /*modified*/) {}
  virtual void SetCaption(const std::string& /*caption*/) {}
  // Status bar fields: 0 run state, 1 current block, further fields as the window has.
  virtual void SetStatusText(int /*field*/, const std::string& /*text*/) {}
  virtual void BringOutputsToFront() {}
  // The offline output windows of the window; null where there is no such list.
  virtual TDeadOutputList* DeadOutputs() { return nullptr; }
  // Enables and disables Start, Stop, Debug and the device buttons.
  virtual void SetRunControls(bool /*stopped*/) {}
  // Calls reap on the main thread once the worker has ended (a 500 ms timer in the window).
  virtual void StartReapTimer(std::function<void()> reap) { MainThread().Post(std::move(reap)); }
  // Opens the dialog of an object on it; returns the dialog's result.
  virtual int EditObject(TExperimentObject& /*object*/) { return mrCancel; }
  virtual int EditAttribute(TExpAttribute& /*attribute*/) { return mrCancel; }
  // The views of the variable dialog and of the rename-or-reassign dialog; null where the
  // program shows none (the dialogs then count as cancelled).
  virtual TDataFormView* DataFormView() { return nullptr; }
  virtual TChangeVarView* ChangeVarView() { return nullptr; }

  // Whether the "Modified" indicator is set (the save prompt asks only then).
  virtual bool ExperimentModified() const { return false; }
  // The file dialogs of the file procedures: false when the user cancels. `filter`,
  // `defaultExt`, `proposedName` and `initialFolder` describe the dialog.
  virtual bool AskSaveFileName(const std::string& /*filter*/, const std::string& /*defaultExt*/,
                               const std::string& /*proposedName*/, const std::string& /*initialFolder*/,
                               std::string& /*path*/) {
    return false;
  }
  virtual bool AskOpenFileName(const std::string& /*filter*/, const std::string& /*defaultExt*/,
                               const std::string& /*initialFolder*/, std::string& /*path*/) {
    return false;
  }
  // The experiments and blocks folders of the preferences (empty when not set).
  virtual std::string ExperimentsFolder() const { return {}; }
  virtual std::string BlocksFolder() const { return {}; }
  // The block editor redraws after files were read.
  virtual void RedrawDiagram() {}
  // The device list of the window (kept across experiments); null where there is none, and
  // then the experiment files hold no devices.
  virtual TDeviceList* DeviceList() { return nullptr; }
  virtual bool HasDevices() const { return false; }
  virtual void ClearDevices() {}

private:
  TUserInterface* FUI;
  TMainThread* FMainThread;
};

} // namespace vork
