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

// Commands can take partners with them when they die, so each command of a list to destroy
// is checked before its turn: its node must still exist and still carry it (during its own
// destruction a node carries nothing). The watch answers that without walking the tree.
void DestroyScripts(TExperiment& experiment, const std::vector<TScript*>& doomed,
                    void (*action)(TAttributeScript&)) {
  TTreeNodeWatch watch(experiment.ExperimentView());
  struct TTurn {
    TScript* Script;
    const TTreeNode* Node;
    const TObject* Object;
  };
  std::vector<TTurn> turns;
  turns.reserve(doomed.size());
  for (TScript* s : doomed) {
    if (!s->AExpNode || &s->AExpNode->Owner() != &experiment.ExperimentView()) continue;
    watch.Watch(s->AExpNode);
    turns.push_back({s, s->AExpNode, s});
  }
  for (const auto& [s, node, object] : turns) {
    // A dead command is never touched: its node died with it, or carries another object.
    if (watch.Alive(node) && node->Data() == object) {
      if (auto* a = dynamic_cast<TAttributeScript*>(s))
        action(*a);
      else
        s->Destroy();
    }
  }
}

// The distinct owners of references, in the order first met.
class TDistinctScripts {
public:
  void Add(TScript* s) {
    if (s && FSeen.insert(s).second) List.push_back(s);
  }
  std::vector<TScript*> List;

private:
  std::unordered_set<const TScript*> FSeen;
};

} // namespace

TExpAttribute::TExpAttribute(TTreeNode* node, TExperiment& experiment)
    : TExpAttViewData(node), FExperiment(&experiment) {}

TExpAttribute::~TExpAttribute() { DetachUsers(); }

void TExpAttribute::DetachUsers() {
  if (FUsersDetached) return;
  FUsersDetached = true;
  if (TCopyScript* copy = Pcopyscript) {
    Pcopyscript = nullptr;
    copy->Disable();
  }
  Compact();
  std::vector<TVariable*> users;
  users.swap(Pvariablelist);
  if (FExperiment->Destroying) {
    // The whole experiment is going and its commands go with their blocks next: the users
    // only let go, without the questions and the watch over deletions that a single
    // attribute's deletion needs (they cost a hash set entry per user).
    for (TVariable* ref : users) {
      ref->DetachAttribute();
      ref->FUserIndex = -1;
    }
    return;
  }
  // Every reference lets go first. Then each command is asked once, with its first
  // reference: a command that keeps itself (a Decision losing its condition) may destroy
  // its other references to this attribute while answering.
  std::vector<std::pair<TScript*, TVariable*>> asked;
  std::unordered_set<const TScript*> seen;
  for (TVariable* ref : users) {
    ref->DetachAttribute();
    ref->FUserIndex = -1;
    TScript* owner = ref->GetScriptOwner();
    if (seen.insert(owner).second) asked.emplace_back(owner, ref);
  }
  TDistinctScripts doomed;
  for (const auto& [owner, ref] : asked) {
    auto* script = dynamic_cast<TAttributeScript*>(owner);
    if (script && script->AttributeDeleted(ref)) doomed.Add(owner);
  }
  DestroyScripts(*FExperiment, doomed.List, [](TAttributeScript& s) { s.Destroy(); });
}

// A reference is the user of one attribute at a time (its binding), so it carries its index
// among that attribute's users and is found without a search.
int TExpAttribute::AddVariable(TVariable* ref) {
  if (IsReferencedBy(ref)) {
    Compact();
    return ref->FUserIndex;
  }
  ref->FUserIndex = static_cast<int>(Pvariablelist.size());
  Pvariablelist.push_back(ref);
  return UseCount() - 1;
}

void TExpAttribute::RemoveVariable(TVariable* ref) {
  if (!IsReferencedBy(ref)) return;
  Pvariablelist[static_cast<std::size_t>(ref->FUserIndex)] = nullptr;
  ref->FUserIndex = -1;
  ++FHoles;
  while (!Pvariablelist.empty() && !Pvariablelist.back()) {
    Pvariablelist.pop_back();
    --FHoles;
  }
  if (2 * FHoles > static_cast<int>(Pvariablelist.size())) Compact();
  if (Pvariablelist.empty()) Pvariablelist.shrink_to_fit();
}

void TExpAttribute::Compact() const {
  if (FHoles == 0) return;
  std::size_t kept = 0;
  for (TVariable* ref : Pvariablelist) {
    if (!ref) continue;
    ref->FUserIndex = static_cast<int>(kept);
    Pvariablelist[kept++] = ref;
  }
  Pvariablelist.resize(kept);
  FHoles = 0;
}

void TExpAttribute::SetName(const std::string& text) {
  AttributeName = text;
  AExpAttNode->SetText(text);
  RefreshUserTexts();
}

void TExpAttribute::RefreshUserTexts() {
  TDistinctScripts done;
  for (TVariable* ref : Users()) done.Add(ref->GetScriptOwner());
  for (TScript* s : done.List) s->RefreshNodeText();
}

bool TExpAttribute::ConfirmDelete() {
  if (!HasReferences()) return true;
  return FExperiment->Owner().UI().YesNo(kTitleMessage, "Deleting this may delete one or more scripts.  Do"
                                                        " you really want to do this?");
}

bool TExpAttribute::CheckTypeChange(TExpAttType type) {
  return std::all_of(Users().begin(), Users().end(),
                     [type](TVariable* ref) { return ref->CanAcceptType(type); });
}

void TExpAttribute::ApplyTypeChange() {
  TDistinctScripts concerned;
  for (TVariable* ref : std::vector<TVariable*>(Users())) {
    TScript* owner = ref->GetScriptOwner();
    if (ref->AttributeTypeChanged()) {
      // The reference has let go of this attribute.
      RemoveVariable(ref);
      concerned.Add(owner);
    }
  }
  DestroyScripts(*FExperiment, concerned.List, [](TAttributeScript& s) { s.DropAfterTypeChange(); });
  RefreshUserTexts();
}

void TExpAttribute::WriteAttributeRecord(TWriteFile& writer) {
  std::int32_t count = UseCount();
  if (const std::vector<TVariable*>* saved = writer.BlockVariableList())
    count = static_cast<std::int32_t>(
        std::count_if(saved->begin(), saved->end(), [this](const TVariable* ref) { return IsReferencedBy(ref); }));
  writer.WriteInt32(count);
  if (count > 0) writer.WriteInt32(writer.ObjectId(this));
}

void TExpAttribute::ReadAttributeRecord(TReadFile& reader) {
  AExpAttNode->SetText(AttributeName);
  const std::int32_t count = reader.ReadInt32();
  if (count < 0) throw EReadError("Error reading attribute");
  if (count == 0) return;
  const std::int32_t id = reader.ReadInt32();
  if (auto* deferred = reader.DeferredAttributes()) {
    deferred->push_back({this, id, count});
    return;
  }
  const std::int32_t bound = TVariable::BindWaiting(reader, this, id);
  if (bound != count) throw EReadError("Error reading attribute");
}

bool TExpAttribute::IsReferencedBy(const TVariable* ref) const {
  const int at = ref->FUserIndex;
  return at >= 0 && static_cast<std::size_t>(at) < Pvariablelist.size() && Pvariablelist[static_cast<std::size_t>(at)] == ref;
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
