/*
 * Holds at most one command copy for an experiment and pastes it at the experiment view's
 * selection. Copy drops the old copy before making a new one, binds it to this experiment and
 * enables it. CanPaste checks that the copy is still enabled, discarding a disabled one. Paste
 * expects CanPaste to have passed; it creates a command of the copy's script type and hands the
 * copy to the new command's SetUp. BlockDeleted disables the copy when it names the block.
 */
#include "clipboard/ExpObjClipboard.h"

#include "base/Assert.h"
#include "clipboard/CopyScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"

namespace vork {

TExpObjClipboard::TExpObjClipboard(TExperiment& experiment) : Pexperiment(&experiment) {}

TExpObjClipboard::~TExpObjClipboard() = default;

bool TExpObjClipboard::CanCopy(const TObject* object) {
  auto* script = dynamic_cast<const TScript*>(object);
  return script && const_cast<TScript*>(script)->CanMakeCopyScript();
}

void TExpObjClipboard::Copy(TScript& command) {
  VORK_ASSERT(command.CanMakeCopyScript());
  // The old copy lets go of its items before the new one takes them (a device takes one
  // copy at a time).
  Pcopyscript.reset();
  Pcopyscript = command.MakeCopyScript();
  VORK_ASSERT(Pcopyscript && Pcopyscript->Disabled);
  VORK_ASSERT(!Pcopyscript->Pexperiment);
  Pcopyscript->Pexperiment = Pexperiment;
  Pcopyscript->Enable();
  VORK_ASSERT(!Pcopyscript->Disabled);
}

void TExpObjClipboard::Cut(TScript& command) {
  Copy(command);
  // The copy is made and enabled while the command still exists; only then is the command removed
  // from its block.
  command.Pblock->DeleteScript(&command);
}

bool TExpObjClipboard::CanPaste() {
  if (!Pcopyscript) return false;
  if (Pcopyscript->Disabled) {
    Pcopyscript.reset();
    return false;
  }
  TTreeNode* selected = Pexperiment->ExperimentView().Selected();
  // A node whose data is not an experiment object never takes a paste.
  if (!selected || !dynamic_cast<TExperimentObject*>(selected->Data())) return false;
  // A Decision stands for the block's two links: overwriting it would leave a block with
  // two outgoing lines and nothing to choose between them.
  if (const TScript* script = TScript::FromNode(selected); script && script->GetScriptType() == DECISION)
    return false;
  return Pcopyscript->CanPaste(selected);
}

bool TExpObjClipboard::Paste() {
  VORK_ASSERT(Pcopyscript && !Pcopyscript->Disabled);
  TTreeNode* selected = Pexperiment->ExperimentView().Selected();
  VORK_ASSERT(selected && selected->Data());
  auto* object = dynamic_cast<TExperimentObject*>(selected->Data());
  VORK_ASSERT(object);
  TScript* made = nullptr;
  switch (object->ExperimentType()) {
  case aiSCRIPT:
  case aiBLANK: {
    auto* old = TScript::FromNode(selected);
    VORK_ASSERT(old);
    if (old->GetScriptType() != BLANK &&
        !Pexperiment->Owner().UI().YesNo(kTitleMessage, "This will overwrite the old script.\r\n"
                                                        "Do you still wish to do this?"))
      return false;
    VORK_ASSERT(old->Pblock && old->Pblock->IsCurrentBlock());
    VORK_ASSERT(old->GetScriptType() != DECISION);
    // Only a replaced command moves the selection to the new command. A paste at the blank line
    // leaves the selection where it was.
    const bool replacing = old->GetScriptType() != BLANK;
    made = old->Pblock->ReplaceScript(old, Pcopyscript->ScriptType());
    VORK_ASSERT(made);
    if (replacing) Pexperiment->ExperimentView().Select(made->AExpNode);
    break;
  }
  case aiBLOCK: {
    auto* block = TBlock::FromNode(selected);
    VORK_ASSERT(block && block->IsCurrentBlock());
    made = block->AddScript(Pcopyscript->ScriptType());
    break;
  }
  }
  VORK_ASSERT(made);
  // The new command takes its settings from the copy, which stays on the clipboard for further
  // pastes.
  made->SetUp(*Pcopyscript);
  return true;
}

void TExpObjClipboard::BlockDeleted(const TBlock& block) {
  if (Pcopyscript && !Pcopyscript->Disabled && Pcopyscript->NamesBlock(&block)) Pcopyscript->Disable();
}

} // namespace vork
