/*
 * Shared steps for the flow-command dialogs. BeginAdd or BeginEdit binds the experiment, block and
 * command and resets the result. CommandFor creates a command only when none is bound, which is
 * the adding case. Finish marks the experiment changed and closes with OK. StrToIntDef converts
 * text to an integer and gives -1 for any failure.
 */
#include "dialogs/FlowDialogBase.h"

#include "base/Assert.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"

#include <charconv>

namespace vork {

std::int32_t StrToIntDef(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // Text that is blank or holds only a sign, such as " +", gives -1.
  if (first == last) return -1;
  std::int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // Trailing characters or overflow give -1: both "12a" and "99999999999" fail, while " +42" gives
  // 42.
  if (ec != std::errc() || ptr != last) return -1;
  return value;
}

bool TFlowDialogBase::BeginAdd(TExperiment& experiment) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FExperiment = &experiment;
  FScript = nullptr;
  FModalResult = mrNone;
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message("You must select a block before you can add a script.");
    return false;
  }
  return true;
}

void TFlowDialogBase::BeginEdit(TScript& script) {
  FScript = &script;
  FBlock = script.Pblock;
  FExperiment = &script.Experiment();
  FModalResult = mrNone;
}

TScript* TFlowDialogBase::CommandFor(int type) {
  if (!FScript) FScript = FBlock->AddScript(static_cast<TScriptType>(type));
  return FScript;
}

void TFlowDialogBase::Finish() {
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

} // namespace vork
