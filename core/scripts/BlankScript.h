#pragma once
// The blank line: the last line of the current block, where new commands go in.

#include "experiment/ExperimentHost.h"
#include "scripts/Script.h"

namespace vork {

class TBlankScript : public TScript {
public:
  TBlankScript(TTreeNode* node, TBlock* block, TExperiment& experiment);
  ~TBlankScript() override;

  TExperiment* Pexperiment;

  int Edit() override { return mrCancel; }
  TExperimentItem ExperimentType() const override { return aiBLANK; }
  TScript* Execute() override { return nullptr; }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return nullptr; }
  bool CanMakeCopyScript() override { return false; }
  void WriteScript(TWriteFile&) override {}
  void ReadScript(TReadFile&) override {}
  void SetBlock() override;
  std::string GetText() override { return std::string(10, ' '); }
  TScriptType GetScriptType() const override { return BLANK; }
  bool CanCommentOut() override { return false; }
  // The caller clears the experiment's pointer itself.
  void DetachFromExperiment() { Pexperiment = nullptr; }
};

} // namespace vork
