#pragma once
// Send GPIB: puts bus commands (REN, GTL, DCL, IFC, LLO) on a GPIB device's bus. The bytes
// for the channel are prepared once before the run.

#include "clipboard/CopyScript.h"
#include "scripts/DeviceAttributeScript.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

inline constexpr const char* kMsgSendGpibDeviceNotDefined =
    "Device not defined for SendGPIB script command...aborting read";

class TSendGPIBScript : public TDeviceAttributeScript {
public:
  using TDeviceAttributeScript::TDeviceAttributeScript;

  int AFlags = 0;          // TBusCommandFlag bits: REN, GTL, DCL, IFC, LLO
  std::string PsendBuffer; // prepared by SetUpForRun

  TScript* Execute() override;
  // "Sending to " + device name, then the channel's trace of the transfer.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Five bytes, 1 or 0 for REN, GTL, DCL, IFC, LLO, then the common record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return SENDGPIB; }

  bool CanAcceptType(TVariable*, TExpAttType) override { return true; }
  bool TypeChanged(TVariable*) override { return false; }
  bool WritesVariable(TVariable*) override { return false; }

  void SetSendGPIB(TDevice* device, int flags);
  // "REN GTL DCL IFC LLO" for the flags set, in that order.
  static std::string FlagNames(int flags);

private:
  void Prepare();
};

// The clipboard copy of a Send GPIB: the device and the bus commands. It pastes anywhere.
class TCopySendGPIB : public TCopyScript {
public:
  TCopySendGPIB(TDevice* device, int flags) : AFlags(flags) { Pdevice.Device = device; }
  ~TCopySendGPIB() override { Disable(); }
  TCopyDeviceLink Pdevice;
  int AFlags;
  bool CanPaste(const TTreeNode* /*node*/) const override { return true; }
  void Disable() override {
    Pdevice.Release(*this);
    TCopyScript::Disable();
  }
  void Enable() override {
    Pdevice.Register(*this);
    Disabled = false;
  }
  TScriptType ScriptType() const override { return SENDGPIB; }
};

} // namespace vork
