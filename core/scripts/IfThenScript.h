#pragma once
// If: runs its children (the first branch) when its condition holds, else continues at its
// Else (whose children are the second branch) or its End If. The Else and the End If
// follow the If as its next siblings.

#include "scripts/ConditionAttributeScript.h"
#include "scripts/LabelScript.h"

namespace vork {

class TEndPointScript;
class TElseScript;
class TEndIfScript;

class TIfThenScript : public TConditionAttributeScript, public TChildKeeper {
public:
  using TConditionAttributeScript::TConditionAttributeScript;
  ~TIfThenScript() override;

  TEndPointScript* Pendpointscript = nullptr; // its Else, or its End If without an Else

  TEndIfScript* EndIf() const;
  TElseScript* Else() const;
  // The If dialog's OK on a new If: an End If after it (and an Else before that when asked)
  // at the blank line; the blank line then goes into the first branch.
  void CreateClosing(bool withElse);
  // Editing: the box newly checked adds an Else before the End If; unchecked, the Else's
  // branch joins the first branch and the Else goes.
  void SetHasElse(bool withElse);

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return false; }
  bool SetUpForRun() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void MoveToNode(TTreeNode* node) override;
  TTreeNode* GetNextNode() override;
  void VerifyRead() override;
  TTreeNode* GetSelectAfterDelete() override;
  bool AcceptsChildren() override { return true; }
  bool IsNested() override { return true; }
  bool OpensStructure() override { return true; }
  TColor GetNestColor() override { return NestColorAt(AExpNode->Level() + 1); }
  std::string GetText() override;
  TScriptType GetScriptType() const override { return IFTHEN; }
  void SetCommentedOut(bool flag) override;
  // The branches survive when the condition's variable goes and takes the If with it.
  bool AttributeDeleted(TVariable* ref) override;
  void DropAfterTypeChange() override;

  // Both branches move out to stand where the If stood.
  void MoveChildrenOutBeforeDelete() override;
};

} // namespace vork
