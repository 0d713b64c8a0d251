#include "experiment/ExpAttribute.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "clipboard/CopyScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/AttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Variable.h"

#include <algorithm>
#include <unordered_set>

namespace vork {

namespace {

// Commands can take partners with them when they die, so a list of commands to destroy is
// checked against the live tree before each destruction.
std::unordered_set<const TScript*> LiveScripts(TExperiment& experiment) {
  std::unordered_set<const TScript*> live;
  for (TTreeNode* n = experiment.ExperimentView().GetFirstNode(); n; n = n->GetNext())
    if (const TScript* s = TScript::FromNode(n)) live.insert(s);
  return live;
}

void DestroyScripts(TExperiment& experiment, const std::vector<TScript*>& doomed,
                    void (*action)(TAttributeScript&)) {
  for (TScript* s : doomed) {
    if (!LiveScripts(experiment).count(s)) continue;
    if (auto* a = dynamic_cast<TAttributeScript*>(s))
      action(*a);
    else
      s->Destroy();
  }
}

void AddOnce(std::vector<TScript*>& list, TScript* s) {
  if (s && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

} // namespace

TExpAttribute::TExpAttribute(TTreeNode* node, TExperiment& experiment)
    : TExpAttViewData(node), FExperiment(&experiment) {}

TExpAttribute::~TExpAttribute() { DetachUsers(); }

void TExpAttribute::DetachUsers() {
  if (FUsersDetached) return;
  FUsersDetached = true;
  if (Pcopyscript) {
    Pcopyscript->ForgetReferences();
    Pcopyscript = nullptr;
  }
  std::vector<TVariable*> users;
  users.swap(Pvariablelist);
  // Every reference lets go first. Then each command is asked once, with its first
  // reference: a command that keeps itself (a Decision losing its condition) may destroy
  // its other references to this attribute while answering.
  std::vector<std::pair<TScript*, TVariable*>> asked;
  for (TVariable* ref : users) {
    ref->DetachAttribute();
    TScript* owner = ref->GetScriptOwner();
    if (std::none_of(asked.begin(), asked.end(), [owner](const auto& a) { return a.first == owner; }))
      asked.emplace_back(owner, ref);
  }
  std::vector<TScript*> doomed;
  for (const auto& [owner, ref] : asked) {
    auto* script = dynamic_cast<TAttributeScript*>(owner);
    if (script && script->AttributeDeleted(ref)) AddOnce(doomed, owner);
  }
  DestroyScripts(*FExperiment, doomed, [](TAttributeScript& s) { s.Destroy(); });
}

int TExpAttribute::AddVariable(TVariable* ref) {
  auto it = std::find(Pvariablelist.begin(), Pvariablelist.end(), ref);
  if (it != Pvariablelist.end()) return static_cast<int>(it - Pvariablelist.begin());
  Pvariablelist.push_back(ref);
  return static_cast<int>(Pvariablelist.size()) - 1;
}

void TExpAttribute::RemoveVariable(TVariable* ref) {
  Pvariablelist.erase(std::remove(Pvariablelist.begin(), Pvariablelist.end(), ref), Pvariablelist.end());
  if (Pvariablelist.empty()) Pvariablelist.shrink_to_fit();
}

void TExpAttribute::SetName(const std::string& text) {
  AttributeName = text;
  AExpAttNode->SetText(text);
  RefreshUserTexts();
}

void TExpAttribute::RefreshUserTexts() {
  std::vector<TScript*> done;
  for (TVariable* ref : Pvariablelist) AddOnce(done, ref->GetScriptOwner());
  for (TScript* s : done) s->RefreshNodeText();
}

bool TExpAttribute::ConfirmDelete() {
  if (Pvariablelist.empty()) return true;
  return FExperiment->Owner().UI().YesNo(kTitleMessage, "Deleting this may delete one or more scripts.  Do"
                                                        " you really want to do this?");
}

bool TExpAttribute::CheckTypeChange(TExpAttType type) {
  return std::all_of(Pvariablelist.begin(), Pvariablelist.end(),
                     [type](TVariable* ref) { return ref->CanAcceptType(type); });
}

void TExpAttribute::ApplyTypeChange() {
  std::vector<TScript*> concerned;
  for (TVariable* ref : std::vector<TVariable*>(Pvariablelist)) {
    TScript* owner = ref->GetScriptOwner();
    if (ref->AttributeTypeChanged()) {
      // The reference has let go of this attribute.
      RemoveVariable(ref);
      AddOnce(concerned, owner);
    }
  }
  DestroyScripts(*FExperiment, concerned, [](TAttributeScript& s) { s.DropAfterTypeChange(); });
  RefreshUserTexts();
}

void TExpAttribute::WriteAttributeRecord(TWriteFile& writer) {
  std::int32_t count = UseCount();
  if (const std::vector<TVariable*>* saved = writer.BlockVariableList())
    count = static_cast<std::int32_t>(std::count_if(Pvariablelist.begin(), Pvariablelist.end(), [saved](TVariable* ref) {
      return std::find(saved->begin(), saved->end(), ref) != saved->end();
    }));
  writer.WriteInt32(count);
  if (count > 0) writer.WriteInt32(writer.ObjectId(this));
}

void TExpAttribute::ReadAttributeRecord(TReadFile& reader) {
  AExpAttNode->SetText(AttributeName);
  const std::int32_t count = reader.ReadInt32();
  if (count < 0) throw EReadError("Error reading attribute");
  if (count == 0) return;
  const std::int32_t id = reader.ReadInt32();
  std::vector<TVariable*>& waiting = reader.VariableList();
  std::int32_t bound = 0;
  for (std::size_t i = 0; i < waiting.size();) {
    TVariable* ref = waiting[i];
    if (ref->ResolveReference(this, id)) {
      ++bound;
      // Drop every entry of it, should it have been listed twice.
      waiting.erase(std::remove(waiting.begin(), waiting.end(), ref), waiting.end());
    } else {
      ++i;
    }
  }
  if (bound != count) throw EReadError("Error reading attribute");
}

bool TExpAttribute::IsReferencedBy(const TVariable* ref) const {
  return std::find(Pvariablelist.begin(), Pvariablelist.end(), ref) != Pvariablelist.end();
}

void TExpAttribute::SetCopyScript(TCopyScript* copy) {
  VORK_ASSERT(!Pcopyscript || Pcopyscript == copy);
  Pcopyscript = copy;
}

TExpAttribute* TExpAttList::Item(int index) const {
  TTreeNode* n = AExpAttNode->Item(index);
  return n ? dynamic_cast<TExpAttribute*>(n->Data()) : nullptr;
}

void TExpAttList::RemoveAll(bool ask) {
  if (ask && !Pexpowner->Owner().UI().YesNo("VORK warning", "You are about to remove everything from " +
                                                                AExpAttNode->Text() + "." +
                                                                "\rDo you really want to do this?"))
    return;
  while (TTreeNode* n = AExpAttNode->GetFirstChild()) n->Delete();
}

void TExpAttList::RemoveUnused() {
  for (int i = Count() - 1; i >= 0; --i)
    if (TExpAttribute* a = Item(i); a && !a->HasReferences()) a->Destroy();
}

void TExpAttList::ListAttributes(TListing& listing) {
  for (int i = 0; i < Count(); ++i)
    if (TExpAttribute* a = Item(i)) listing.AddLine(a->AttributeName);
}

} // namespace vork
