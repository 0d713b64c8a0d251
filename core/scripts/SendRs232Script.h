#pragma once
// Send RS232: clears the transmit and/or receive buffer of a serial device's port.

#include "scripts/DeviceAttributeScript.h"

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
  bool CanMakeCopyScript() override { return false; }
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

} // namespace vork
