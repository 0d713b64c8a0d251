#pragma once
// Clear Device Buffer: reads and drops whatever a device still has to say, 100 bytes at a
// time, until a read brings nothing. Every 1000 bytes the user is asked (on the main thread,
// the worker waiting for the answer) whether to go on reading, go on with the experiment,
// or abort it.

#include "clipboard/CopyScript.h"
#include "scripts/DeviceAttributeScript.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

inline constexpr const char* kMsgClearDeviceNotDefined = "Clear Device Buffer has no device to clear.";
inline constexpr const char* kMsgUserAbortedClearDevice = "User aborted Clear Device.";

class TClearDeviceBufferScript : public TDeviceAttributeScript {
public:
  using TDeviceAttributeScript::TDeviceAttributeScript;

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Only the common record.
  std::string GetText() override;
  TScriptType GetScriptType() const override { return CLEARDEVICEBUFFER; }

  bool CanAcceptType(TVariable*, TExpAttType) override { return true; }
  bool TypeChanged(TVariable*) override { return false; }
  bool WritesVariable(TVariable*) override { return false; }

  // The question asked when `total` bytes have been read.
  static std::string ContinueQuestion(int total);

private:
  // Both Execute forms read with the plain Read; log gets the trace lines when set.
  void Clear(std::vector<std::string>* log);
};

// The clipboard copy of a Clear Device Buffer: the device. It pastes anywhere.
class TCopyClearDeviceBuffer : public TCopyScript {
public:
  explicit TCopyClearDeviceBuffer(TDevice* device) { PDevice.Device = device; }
  ~TCopyClearDeviceBuffer() override { Disable(); }
  TCopyDeviceLink PDevice;
  bool CanPaste(const TTreeNode* /*node*/) const override { return true; }
  void Disable() override {
    PDevice.Release(*this);
    TCopyScript::Disable();
  }
  void Enable() override {
    PDevice.Register(*this);
    Disabled = false;
  }
  TScriptType ScriptType() const override { return CLEARDEVICEBUFFER; }
};

} // namespace vork
