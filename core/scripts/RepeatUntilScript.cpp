/*
 * Runs the Repeat Until command, which closes a Label loop and jumps back to the Label until its
 * condition evaluates true. It uses the Repeat helpers for linking, writing and releasing the
 * Label. The condition, its text and its file part come from the condition-attribute base. Because
 * the test sits at the loop's end, the body always runs once before the first test.
 */
#include "scripts/RepeatUntilScript.h"

#include "base/Errors.h"
#include "scripts/RepeatScript.h"
#include "scripts/StructureDrop.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

TRepeatUntilScript::~TRepeatUntilScript() { ReleaseLoopLabel(*this, Plabelscript); }

// Called back by the Label's AttachRepeat, and with null by DetachRepeat. Nested stays true.
void TRepeatUntilScript::SetLoopLabel(TLabelScript* label) {
  Plabelscript = label;
  Nested = true;
  RefreshNodeText();
}

// Picking the same Label does nothing. Otherwise the old Label detaches first, and AttachRepeat
// sets Plabelscript through SetLoopLabel.
void TRepeatUntilScript::SetLabel(TLabelScript* label) {
  if (label == Plabelscript) return;
  if (Plabelscript) Plabelscript->DetachRepeat();
  if (label) label->AttachRepeat(*this);
  RefreshNodeText();
}

std::string TRepeatUntilScript::GetText() {
  if (!Plabelscript) return "none";
  std::string text = "Repeat from " + Plabelscript->GetText();
  // Gives "Repeat from " plus the Label text, followed by " Until " and the condition text when a
  // condition exists.
  if (HasCondition()) text += " Until " + ConditionText();
  return text;
}

TScript* TRepeatUntilScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  // The condition is evaluated first, even with no Label. A missing Label ends the loop instead of
  // returning null, which would end the block.
  if (EvaluateCondition() || !Plabelscript) return Pnextscript;
  return Plabelscript;
}

TScript* TRepeatUntilScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  // The condition's values are taken before Execute evaluates it.
  const std::string values = ACondition ? ACondition->GetValueText() : std::string();
  TScript* next = Execute();
  // Recomputes Execute's choice: anything other than a jump to an existing Label counts as
  // finished.
  const bool finished = next != Plabelscript || !Plabelscript;
  lines.push_back(values + " evaluates to" + (finished ? " true." : " false."));
  lines.push_back(finished ? std::string("Repeat finished") : "GoTo: " + Plabelscript->GetText());
  return next;
}

void TRepeatUntilScript::VerifyRead() {
  // Only the condition is checked here, because ReadScript already throws for a missing Label.
  if (!HasCondition()) throw EReadError("Condition does not exist for Repeat Until script...aborting read");
}

void TRepeatUntilScript::SetCommentedOut(bool flag) {
  TScript::SetCommentedOut(flag);
  if (Plabelscript) Plabelscript->TScript::SetCommentedOut(flag);
}

void TRepeatUntilScript::WriteScript(TWriteFile& writer) {
  // Order: Label id, condition part, base record, matching ReadScript.
  writer.WriteInt32(LabelObjectId(writer, Plabelscript));
  WriteConditionPart(writer);
  TScript::WriteScript(writer);
}

void TRepeatUntilScript::ReadScript(TReadFile& reader) {
  const std::int32_t labelID = reader.ReadInt32();
  ReadConditionPart(reader);
  TScript::ReadScript(reader);
  // Unlike Repeat, a Label that is not found fails here at once rather than in VerifyRead.
  if (!AttachLoopFromFile(*this, labelID)) throw EReadError("Label not set for Repeat until...aborting read");
}

// The Repeat moves the end of its Label's body.
bool TRepeatUntilScript::CanDropAt(TBlock* block, TTreeNode* node) {
  // Without a Label there is no body end to move.
  return Plabelscript && structure_drop::CanMoveEnd(*this, Plabelscript->AExpNode, block, node);
}

void TRepeatUntilScript::MoveToNode(TTreeNode* node) {
  if (CanDropAt(Pblock, node)) structure_drop::MoveEnd(*this, Plabelscript->AExpNode, node);
}

} // namespace vork
