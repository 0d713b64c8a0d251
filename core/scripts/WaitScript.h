#pragma once
// Wait: pauses the run for a number of milliseconds. Long waits sleep in slices so that
// Stop ends them quickly.

#include "clipboard/CopyScript.h"
#include "scripts/Script.h"

#include <cstdint>
#include <vector>

namespace vork {

class TWaitScript : public TScript {
public:
  using TScript::TScript;

  std::int32_t ATime = 0; // milliseconds, > 0 once set

  void SetTime(std::int32_t milliseconds);
  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return WAIT; }

  // The slices a wait of `milliseconds` sleeps: short waits in one piece, long ones in
  // slices of 500 ms with a final remainder of at most 600 ms.
  static std::vector<long> Slices(std::int32_t milliseconds);
};

// The clipboard copy of a Wait: the time. It names nothing and pastes anywhere.
class TCopyWait : public TCopyScript {
public:
  explicit TCopyWait(std::int32_t time) : ATime(time) {}
  std::int32_t ATime;
  bool CanPaste(const TTreeNode* /*node*/) const override { return true; }
  void Enable() override { Disabled = false; }
  TScriptType ScriptType() const override { return WAIT; }
};

} // namespace vork
