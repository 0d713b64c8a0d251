#pragma once
// Repeat Until: closes a loop that runs its Label's body until the condition holds (at
// least once).

#include "scripts/ConditionAttributeScript.h"
#include "scripts/LabelScript.h"

namespace vork {

class TRepeatUntilScript : public TConditionAttributeScript, public TLoopCloser {
public:
  using TConditionAttributeScript::TConditionAttributeScript;
  ~TRepeatUntilScript() override;

  TLabelScript* Plabelscript = nullptr;

  // The dialog's OK: a new Label attaches the loop (the old one lets go first).
  void SetLabel(TLabelScript* label);

  TScript& CloserScript() override { return *this; }
  TLabelScript* LoopLabel() const override { return Plabelscript; }
  void SetLoopLabel(TLabelScript* label) override;

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return false; }
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  void VerifyRead() override;
  bool IsNested() override { return true; }
  bool ClosesStructure() override { return true; }
  TColor GetNestColor() override { return NestColorAt(AExpNode->Level() + 1); }
  std::string GetText() override;
  TScriptType GetScriptType() const override { return REPUNTIL; }
  void SetCommentedOut(bool flag) override;
};

} // namespace vork
