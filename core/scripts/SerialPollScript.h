#pragma once
// Serial Poll: stores a GPIB device's status byte in an integer single variable.

#include "clipboard/CopyScript.h"
#include "scripts/DeviceAttributeScript.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TDataSingle;
class TVariableDataSingle;

inline constexpr const char* kMsgSerialPollDeviceNotDefined = "Device not defined for Serial Poll...aborting read";
inline constexpr const char* kMsgSerialPollVariableNotDefined = "Variable not defined for Serial Poll...aborting read";

class TSerialPollScript : public TDeviceAttributeScript {
public:
  TSerialPollScript(TTreeNode* node, TBlock* block);
  ~TSerialPollScript() override;

  std::unique_ptr<TVariableDataSingle> AVariable; // receives the status byte

  TScript* Execute() override;
  // "Serial polling: " + device name, then the channel's trace of the poll.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // The variable's reference record, then the common record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return SERIALPOLL; }
  TData* GetResultData() override;

  // Only an integer holds a status byte: any other type removes the command.
  bool CanAcceptType(TVariable*, TExpAttType type) override { return type == eatINTEGER; }
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable*) override { return true; }

  void SetSerialPoll(TDevice* device, TDataSingle* variable);

private:
  bool VariableFits() const;
};

// The clipboard copy of a Serial Poll: the device and the variable (kept as an attribute).
// It pastes only into the copied command's block.
class TCopySerialPoll : public TBlockCopyScript {
public:
  TCopySerialPoll(TBlock* block, TDevice* device, TDataSingle* variable);
  ~TCopySerialPoll() override { Disable(); }
  TCopyDeviceLink ADevice;
  TCopyAttributeLink ADataSingle;
  void Disable() override;
  void Enable() override;
  TScriptType ScriptType() const override { return SERIALPOLL; }
};

} // namespace vork
