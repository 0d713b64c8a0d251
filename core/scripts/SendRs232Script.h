#pragma once
// Send RS232: clears the transmit and/or receive buffer of a serial device's port.

#include "clipboard/CopyScript.h"
#include "scripts/DeviceAttributeScript.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

inline constexpr const char* kMsgSendRs232DeviceNotDefined =
    "Device not defined for SendRS232 script command...aborting read";

class TSendRS232Script : public TDeviceAttributeScript {
public:
  using TDeviceAttributeScript::TDeviceAttributeScript;

  bool ClearTransmit = false;
  bool ClearReceive = false;

  TScript* Execute() override;
  // device name + ": " + what is cleared, then the clearing itself.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Byte ClearTransmit, Byte ClearReceive, then the common record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return SENDRS232; }

  bool CanAcceptType(TVariable*, TExpAttType) override { return true; }
  bool TypeChanged(TVariable*) override { return false; }
  bool WritesVariable(TVariable*) override { return false; }

  void SetSendRS232(TDevice* device, bool clearTransmit, bool clearReceive);
};

// The clipboard copy of a Send RS232: the device and what it clears. It pastes anywhere.
class TCopySendRS232 : public TCopyScript {
public:
  TCopySendRS232(TDevice* device, bool clearTransmit, bool clearReceive)
      : ClearTransmit(clearTransmit), ClearReceive(clearReceive) {
    Pdevice.Device = device;
  }
  ~TCopySendRS232() override { Disable(); }
  TCopyDeviceLink Pdevice;
  bool ClearTransmit;
  bool ClearReceive;
  bool CanPaste(const TTreeNode* /*node*/) const override { return true; }
  void Disable() override {
    Pdevice.Release(*this);
    TCopyScript::Disable();
  }
  void Enable() override {
    Pdevice.Register(*this);
    Disabled = false;
  }
  TScriptType ScriptType() const override { return SENDRS232; }
};

} // namespace vork
