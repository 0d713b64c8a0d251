#pragma once
// Send: writes a command text to an instrument, optionally followed by the current value of a
// variable (a single variable or one array element) in the notation chosen for the command.
// Without a variable the bytes are prepared once before the run; with one they are rebuilt
// from the value on every execution.

#include "clipboard/CopyScript.h"
#include "scripts/DeviceAttributeScript.h"
#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyVariableData;
class TData;
class TVariableData;

inline constexpr const char* kMsgSendDeviceNotDefined = "Device not defined for Send script...aborting read";
inline constexpr const char* kMsgSendVariableNotDefined = "Variable not defined for Send script...aborting read";

class TSendScript : public TDeviceAttributeScript {
public:
  TSendScript(TTreeNode* node, TBlock* block);
  ~TSendScript() override;

  std::string SendText;
  std::unique_ptr<TVariableData> Pvariable; // the value sent after the text, or none
  bool SendEndChars = true;                 // the device's send terminators and EOI
  TNotationType ANotation = ntSTANDARD;
  std::int32_t ADecimals = -1;
  bool ForceSpace = false;
  std::string PsendBuffer; // the bytes for the channel, prepared by SetUpForRun

  TScript* Execute() override;
  // "Sending to " + device name, then the channel's own trace of the transfer.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // The text, the optional variable reference and the options, then the common record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return SEND; }

  // Any value can be sent as text: no type change removes the command.
  bool CanAcceptType(TVariable*, TExpAttType) override { return true; }
  bool TypeChanged(TVariable*) override { return false; }
  bool WritesVariable(TVariable*) override { return false; }

  // Sets every field. A null variable drops the reference (notation standard, one decimal);
  // a variable that is not a float also resets the format to standard with one decimal.
  void SetSend(TDevice* device, const std::string& text, bool sendEndChars, TData* variable,
               TNotationType notation, std::int32_t decimals, bool forceSpace);
  // The text that goes to the channel now, before the channel adds its ending.
  std::string GetCommandText();

private:
  std::string MakeBuffer(const std::string& text);
  void PrepareForSend();
};

// The clipboard copy of a Send: the device, the text, the options and the variable (with its
// index), if any. It pastes anywhere.
class TCopySend : public TBlockCopyScript {
public:
  explicit TCopySend(TBlock* block);
  ~TCopySend() override;

  TCopyDeviceLink ADevice;
  std::unique_ptr<TCopyVariableData> ACopyVariable;
  std::string SendText;
  bool SendEndChars = true;
  TNotationType ANotation = ntSTANDARD;
  std::int32_t ADecimals = -1;
  bool ForceSpace = false;

  TScriptType ScriptType() const override { return SEND; }
  void Disable() override;
  void Enable() override;
};

} // namespace vork
