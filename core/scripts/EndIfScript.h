#pragma once
// End If: closes an If structure; the run continues after it.

#include "scripts/EndPointScript.h"
#include "scripts/LabelScript.h"

#include <cstdint>

namespace vork {

class TIfThenScript;
class TElseScript;

class TEndIfScript : public TEndPointScript {
public:
  using TEndPointScript::TEndPointScript;
  // Takes its Else and its If along; the branches stay where the If stood.
  ~TEndIfScript() override;

  TElseScript* Pelsescript = nullptr;
  TIfThenScript* Pifthenscript = nullptr;

  int Edit() override;
  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return false; }
  void WriteScript(TWriteFile& writer) override;
  // Rebuilds the structure: finds its If and Else among the commands read before it.
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  void VerifyRead() override;
  void MoveRelativeTo(TScript* top, bool asChild) override;
  bool IsNested() override { return true; }
  bool ClosesStructure() override { return true; }
  TColor GetNestColor() override { return NestColorAt(AExpNode->Level() + 1); }
  std::string GetText() override { return "End If"; }
  TScriptType GetScriptType() const override { return ENDIF; }
  void SetCommentedOut(bool flag) override;

  void SetCommentedOutFromIf(bool flag) override;
  // The container whose end this End If marks: the Else, or the If without an Else.
  TTreeNode* LastBranch() const;
  bool IsElse() const override { return false; }
  TEndIfScript* EndIfScript() override { return this; }
};

} // namespace vork
