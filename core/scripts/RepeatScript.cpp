/*
 * Runs the fixed-count Repeat command that closes a loop begun by a Label. It also holds the
 * helpers that Repeat Until shares: linking to the Label when a file is read, writing the Label's
 * id, and letting go of the Label on destruction. The link runs both ways. The Label's
 * AttachRepeat and DetachRepeat set or clear Plabelscript through SetLoopLabel, so the closer
 * never assigns its own Label field on the dialog path. At run time RepeatCounter counts the
 * passes between SetUpForRun and the end of the loop.
 */
#include "scripts/RepeatScript.h"

#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/StructureDrop.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

// The search first finds any read command with the id. The dynamic_cast then rejects commands that
// are not Labels. A Label at sibling index 2 may close at a Repeat at index 5, but not the other
// way round.
bool AttachLoopFromFile(TLoopCloser& closer, std::int32_t labelID) {
  TScript& self = closer.CloserScript();
  TTreeNode* parent = self.AExpNode->Parent();
  TScript* found = FindReadScript(parent, labelID, self.AExpNode->Owner(), self.AExpNode);
  auto* label = dynamic_cast<TLabelScript*>(found);
  // The Label must come before its closer among the same siblings and close no other loop.
  if (!label || label->HasRepeat() || label->AExpNode->Index() >= self.AExpNode->Index()) return false;
  label->AttachRepeat(closer);
  return true;
}

std::int32_t LabelObjectId(TWriteFile& writer, const TLabelScript* label) {
  return label ? writer.ObjectId(label) : -1;
}

// `label` is the closer's own Plabelscript, and DetachRepeat clears it through SetLoopLabel. The
// pointer is therefore copied into `l` before the call.
void ReleaseLoopLabel(TScript& closer, TLabelScript*& label) {
  if (!label) return;
  TLabelScript* l = label;
  // While the container or the Label's node is being deleted, ForgetRepeat is used, so the Label
  // does not try to keep a body that is going away.
  if (ContainerDeleting(closer.AExpNode) || l->AExpNode->Deleting())
    l->ForgetRepeat();
  else
    l->DetachRepeat(); // clears `label` through SetLoopLabel
  // The ForgetRepeat branch does not clear the field, so it is cleared here for both branches.
  label = nullptr;
}

TRepeatScript::~TRepeatScript() { ReleaseLoopLabel(*this, Plabelscript); }

// Called back by the Label, with null when it detaches. Nested stays true even then.
void TRepeatScript::SetLoopLabel(TLabelScript* label) {
  Plabelscript = label;
  Nested = true;
  RefreshNodeText();
}

// The Label is re-linked only when it changes. The count is always taken, and the counter goes
// back to 1 so the next pass starts a fresh loop.
void TRepeatScript::SetLabelAndCount(TLabelScript* label, std::int32_t count) {
  if (label != Plabelscript) {
    if (Plabelscript) Plabelscript->DetachRepeat();
    if (label) label->AttachRepeat(*this);
  }
  RepeatCount = count;
  RepeatCounter = 1;
  RefreshNodeText();
}

std::string TRepeatScript::GetText() {
  const std::string label = Plabelscript ? Plabelscript->GetText() : std::string();
  // With Label text L1 and count 3 this gives "Repeat L1 3 times".
  return "Repeat " + label + " " + std::to_string(RepeatCount) + " times";
}

TScript* TRepeatScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  // Counter starts at 1. With RepeatCount 3: the first arrival goes to 2 and jumps back, the
  // second goes to 3 and jumps back, and the third falls through. The body runs three times in
  // all. A count of 0 or 1 runs it once.
  if (RepeatCounter < RepeatCount) {
    ++RepeatCounter;
    return Plabelscript;
  }
  // Reset so that a later arrival, such as an outer loop's next pass, counts from the start again.
  RepeatCounter = 1;
  return Pnextscript;
}

TScript* TRepeatScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  // The counter is logged before Execute advances it.
  lines.push_back("Counter at " + std::to_string(RepeatCounter) + " :");
  TScript* next = Execute();
  // The null test keeps a missing Label from being dereferenced when both `next` and the Label are
  // null.
  if (next == Plabelscript && Plabelscript)
    lines.push_back("Go to " + Plabelscript->GetText());
  else
    lines.push_back("Finished repeat");
  return next;
}

bool TRepeatScript::SetUpForRun() {
  TScript::SetUpForRun();
  // A run stopped in the middle of a loop must not carry its count into the next run.
  RepeatCounter = 1;
  return true;
}

void TRepeatScript::VerifyRead() {
  // ReadScript leaves the Label null when no command has the stored id; this is where that is
  // reported.
  if (!Plabelscript) throw EReadError("Label not defined for repeatscript..aborting read");
}

void TRepeatScript::SetCommentedOut(bool flag) {
  TScript::SetCommentedOut(flag);
  // The qualified call reaches the base implementation directly, bypassing any override the Label
  // has.
  if (Plabelscript) Plabelscript->TScript::SetCommentedOut(flag);
}

void TRepeatScript::WriteScript(TWriteFile& writer) {
  // Order: Label id (-1 when none), count, then the base record. ReadScript reads in the same
  // order.
  writer.WriteInt32(LabelObjectId(writer, Plabelscript));
  writer.WriteInt32(RepeatCount);
  TScript::WriteScript(writer);
}

void TRepeatScript::ReadScript(TReadFile& reader) {
  const std::int32_t labelID = reader.ReadInt32();
  reader.ReadInt32(RepeatCount);
  TScript::ReadScript(reader);
  // A missing Label is reported by VerifyRead; a command that is not a Label, or a Label
  // that already closes another loop, is a broken file.
  TScript* found = FindReadScript(AExpNode->Parent(), labelID, AExpNode->Owner(), AExpNode);
  // Nothing with that id: the Label stays null and VerifyRead reports it.
  if (!found) return;
  // The helper searches again and fails for a non-Label, a Label that already has a closer, or a
  // Label placed after this command.
  if (!AttachLoopFromFile(*this, labelID)) throw EReadError("Label not defined for repeatscript..aborting read");
}

// The Repeat moves the end of its Label's body.
bool TRepeatScript::CanDropAt(TBlock* block, TTreeNode* node) {
  // Without a Label there is no body end to move, so the drop is refused.
  return Plabelscript && structure_drop::CanMoveEnd(*this, Plabelscript->AExpNode, block, node);
}

void TRepeatScript::MoveToNode(TTreeNode* node) {
  if (CanDropAt(Pblock, node)) structure_drop::MoveEnd(*this, Plabelscript->AExpNode, node);
}

} // namespace vork
