/*
 * Provides a test command: Execute counts each call and records its thread before acting, and
 * AddTestScript places a new command in the experiment tree.
 */
#include "TestScript.h"

#include "base/Errors.h"
#include "communication/StopSignal.h"
#include "experiment/Experiment.h"
#include "scripts/BlankScript.h"

namespace vork::test {

TScript* TTestScript::Execute() {
  ++Executions;
  LastThread = std::this_thread::get_id();
  // A commented-out command is still counted but skips its action.
  if (AbCommentedOut) return Pnextscript;
  switch (Action) {
  case TAction::Count:
  case TAction::OnMainThread: break;
  case TAction::Throw: throw EExperimentError(Text);
  case TAction::Wait: Experiment().SleepUnlessStopped(WaitMilliseconds); break;
  case TAction::Transfer:
    if (TStopSignal::Run().SleepFor(static_cast<int>(WaitMilliseconds))) throw ETransferStopped();
    break;
  }
  return Pnextscript;
}

TTestScript* AddTestScript(TBlock& block, TTestScript::TAction action, const std::string& text) {
  TTreeNodes& view = block.Powner->ExperimentView();
  // Inserting at the blank script's node puts the command before that line; otherwise it becomes
  // the block's last child.
  TTreeNode* node = block.Pblankscript ? view.Insert(block.Pblankscript->AExpNode, "none")
                                       : view.AddChild(block.AExpNode, "none");
  return CreateOnNode<TTestScript>(node, &block, action, text);
}

} // namespace vork::test
