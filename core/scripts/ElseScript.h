#pragma once
// Else: the start of an If's second branch (its children); the End If follows it.

#include "scripts/EndPointScript.h"
#include "scripts/LabelScript.h"

namespace vork {

class TIfThenScript;

class TElseScript : public TEndPointScript, public TChildKeeper {
public:
  using TEndPointScript::TEndPointScript;
  ~TElseScript() override;

  TEndIfScript* Pendifscript = nullptr;
  TIfThenScript* Pifthenscript = nullptr; // kept so that the If can be told when the Else goes

  int Edit() override;
  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return false; }
  bool SetUpForRun() override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  TTreeNode* GetNextNode() override;
  void VerifyRead() override;
  TTreeNode* GetSelectAfterDelete() override;
  void MoveRelativeTo(TScript* top, bool asChild) override;
  bool AcceptsChildren() override { return true; }
  bool IsNested() override { return true; }
  bool ClosesStructure() override { return true; }
  TColor GetNestColor() override { return NestColorAt(AExpNode->Level() + 1); }
  std::string GetText() override { return "Else"; }
  TScriptType GetScriptType() const override { return ELSE; }
  void SetCommentedOut(bool flag) override;

  void SetCommentedOutFromIf(bool flag) override;
  bool IsElse() const override { return true; }
  TEndIfScript* EndIfScript() override { return Pendifscript; }

  // The second branch joins the end of the first.
  void MoveChildrenOutBeforeDelete() override;
};

} // namespace vork
