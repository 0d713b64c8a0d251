#pragma once
// Repeat: closes a loop that runs its Label's body a fixed number of times.

#include "scripts/LabelScript.h"

#include <cstdint>

namespace vork {

class TRepeatScript : public TScript, public TLoopCloser {
public:
  using TScript::TScript;
  ~TRepeatScript() override;

  std::int32_t RepeatCount = 0;
  std::int32_t RepeatCounter = 1;
  TLabelScript* Plabelscript = nullptr;

  // The dialog's OK: a new Label attaches the loop (the old one lets go first).
  void SetLabelAndCount(TLabelScript* label, std::int32_t count);

  TScript& CloserScript() override { return *this; }
  TLabelScript* LoopLabel() const override { return Plabelscript; }
  void SetLoopLabel(TLabelScript* label) override;

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return false; }
  bool SetUpForRun() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  void VerifyRead() override;
  bool IsNested() override { return true; }
  bool ClosesStructure() override { return true; }
  TColor GetNestColor() override { return NestColorAt(AExpNode->Level() + 1); }
  std::string GetText() override;
  TScriptType GetScriptType() const override { return REPEAT; }
  void SetCommentedOut(bool flag) override;
};

// Shared by Repeat and Repeat Until while a file is read: finds the Label whose read id is
// `labelID` among the closer's siblings and closes the loop there. False when there is none.
bool AttachLoopFromFile(TLoopCloser& closer, std::int32_t labelID);
// Both loop closers write their Label as an object id (-1 when there is none).
std::int32_t LabelObjectId(TWriteFile& writer, const TLabelScript* label);
// Both loop closers, destroyed: the Label keeps the body, or simply forgets the loop when
// everything goes.
void ReleaseLoopLabel(TScript& closer, TLabelScript*& label);

} // namespace vork
