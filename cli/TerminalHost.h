#pragma once
// What the headless runner puts where a window would be: messages on the terminal, the
// main thread as a task queue, and run controls that only print.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "devices/DeviceList.h"
#include "experiment/ExperimentHost.h"
#include "run/RunController.h"

#include <cstdio>

namespace vork {

// Messages go to the error stream (they report what went wrong); questions cannot be
// answered by anyone and are answered No (Cancel for three-way questions).
class TTerminalUI : public TUserInterface {
public:
  explicit TTerminalUI(std::FILE* out = stderr) : FOut(out) {}
  void Message(const std::string& text) override;
  void Warning(const std::string& title, const std::string& text) override;
  bool YesNo(const std::string& title, const std::string& text) override;
  TAnswer YesNoCancel(const std::string& title, const std::string& text) override;

private:
  std::FILE* FOut;
};

// The runner's device list has no communication tree: nobody could answer the placement
// questions, so every device keeps the address its file gives it.
class TTerminalHost : public TExperimentHost {
public:
  TTerminalHost() : TExperimentHost(User, Queue), Devices(*this) {}
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TTerminalUI User;
  TTaskQueue Queue;
  TDeviceList Devices;
};

// The end of a run: "Experiment Complete" and "Aborted" on standard output, an error or a
// refusal on standard error.
class TTerminalRunController : public TRunController {
public:
  using TRunController::TRunController;
  void ShowRunMessage(const std::string& message, TRunOutcome outcome) override;
};

// The text of the terminal: core text is Windows-1252, the terminal speaks UTF-8; line
// breaks inside messages ("\r") become new lines.
std::string TerminalText(const std::string& text);

} // namespace vork
