#pragma once
// A command for tests of the engine: it counts its executions and can fail, wait, or ask
// for the main thread.

#include "experiment/Block.h"
#include "scripts/Script.h"

#include <atomic>
#include <string>
#include <thread>

namespace vork::test {

class TTestScript : public TScript {
public:
  // Transfer blocks the way an instrument transfer does: on the run's stop signal.
  enum class TAction { Count, Throw, Wait, OnMainThread, Transfer };

  TTestScript(TTreeNode* node, TBlock* block, TAction action, std::string text)
      : TScript(node, block), Action(action), Text(std::move(text)) {
    RefreshNodeText();
  }

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override {
    lines.push_back(Text);
    return Execute();
  }
  bool CanMakeCopyScript() override { return false; }
  std::string GetText() override { return Text; }
  TScriptType GetScriptType() const override { return COMMENT; }
  bool NeedsMainThread() override { return Action == TAction::OnMainThread; }

  TAction Action;
  std::string Text;
  long WaitMilliseconds = 10000;
  std::atomic<int> Executions{0};
  std::thread::id LastThread;
};

// Adds a test command at the end of block (before its blank line when it has one).
TTestScript* AddTestScript(TBlock& block, TTestScript::TAction action, const std::string& text);

} // namespace vork::test
