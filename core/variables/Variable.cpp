/*
 * Manages references from commands to attributes and how reading binds them. On read, a reference
 * stores its PendingID, joins the reader's waiting list (VariableList) and is bucketed by id in
 * WaitingById. FWaitingIndex is its slot in the waiting list, so removal takes one step.
 * BindWaiting binds the bucket for one attribute id. TDeferBinding instead collects attribute
 * records and binds all waiting references in one pass, checking each record's expected count.
 * Rebind keeps an attribute's variable list in step with the slot.
 */
#include "variables/Variable.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <algorithm>
#include <unordered_map>

namespace vork {

void TVariable::Rebind(TExpAttribute*& slot, TExpAttribute* attribute) {
  if (slot == attribute) {
    if (attribute) attribute->AddVariable(this);
    return;
  }
  // The old attribute forgets the reference before the new one adds it.
  if (slot) slot->RemoveVariable(this);
  slot = attribute;
  if (attribute) attribute->AddVariable(this);
}

void TVariable::NoteWritten(TWriteFile& writer) { writer.NoteBlockVariable(this); }

namespace {

bool Waits(const std::vector<TVariable*>& waiting, const TVariable* ref, int at) {
  // Rejects a stale index (-1, out of range, or a slot now holding another reference), so a
  // reference counts as waiting only at its own slot.
  return at >= 0 && static_cast<std::size_t>(at) < waiting.size() && waiting[static_cast<std::size_t>(at)] == ref;
}

void Unindex(std::vector<TVariable*>& bucket, const TVariable* ref) {
  bucket.erase(std::remove(bucket.begin(), bucket.end(), ref), bucket.end());
}

} // namespace

void TVariable::ReadPendingID(TReadFile& reader) {
  const std::int32_t previous = PendingID;
  PendingID = reader.ReadInt32();
  std::vector<TVariable*>& waiting = reader.VariableList();
  auto& byId = reader.WaitingById();
  // For example, read with id 7 and then with id 9, the reference leaves bucket 7, joins bucket 9
  // and keeps its waiting slot.
  if (Waits(waiting, this, FWaitingIndex)) {
    // Read again while waiting: it now waits for the new id.
    if (previous == PendingID) return;
    if (auto it = byId.find(previous); it != byId.end()) Unindex(it->second, this);
  } else {
    FWaitingIndex = static_cast<int>(waiting.size());
    waiting.push_back(this);
  }
  byId[PendingID].push_back(this);
}

std::int32_t TVariable::BindWaiting(TReadFile& reader, TObject* attribute, std::int32_t id) {
  auto& byId = reader.WaitingById();
  const auto it = byId.find(id);
  if (it == byId.end()) return 0;
  std::vector<TVariable*> candidates;
  // Swapping empties the bucket first, so only the references that fail to resolve are put back
  // into it.
  candidates.swap(it->second);
  std::vector<TVariable*>& waiting = reader.VariableList();
  std::int32_t bound = 0;
  for (TVariable* ref : candidates) {
    if (!ref->ResolveReference(attribute, id)) {
      it->second.push_back(ref); // waits on, for another attribute with this id
      continue;
    }
    ++bound;
    // Off the list in one step: the last entry takes its place.
    if (Waits(waiting, ref, ref->FWaitingIndex)) {
      TVariable* last = waiting.back();
      waiting[static_cast<std::size_t>(ref->FWaitingIndex)] = last;
      last->FWaitingIndex = ref->FWaitingIndex;
      waiting.pop_back();
    }
    ref->FWaitingIndex = -1;
  }
  if (it->second.empty()) byId.erase(it);
  return bound;
}

TVariable::TDeferBinding::TDeferBinding(TReadFile& reader) : FReader(reader) {
  // The destructor switches deferring off and drops the records, so an exception before Bind
  // leaves the reader in normal mode.
  FReader.FDeferring = true;
  FReader.FDeferred.clear();
}

TVariable::TDeferBinding::~TDeferBinding() {
  FReader.FDeferring = false;
  FReader.FDeferred.clear();
}

void TVariable::TDeferBinding::Bind() {
  FReader.FDeferring = false;
  std::vector<TReadFile::TDeferredAttribute>& records = FReader.FDeferred;
  std::unordered_map<std::int32_t, std::size_t> recordById;
  recordById.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    if (!recordById.emplace(records[i].Id, i).second) throw EReadError("Error reading attribute");
  std::vector<std::int32_t> bound(records.size(), 0);
  std::vector<TVariable*>& waiting = FReader.VariableList();
  std::vector<TVariable*> still;
  for (TVariable* ref : waiting) {
    const auto it = recordById.find(ref->PendingID);
    // A reference binds only if its id has a record and that record's attribute is accepted;
    // otherwise it keeps waiting.
    if (it != recordById.end() && ref->ResolveReference(records[it->second].Attribute, ref->PendingID)) {
      ++bound[it->second];
      ref->FWaitingIndex = -1;
      continue;
    }
    ref->FWaitingIndex = static_cast<int>(still.size());
    still.push_back(ref);
  }
  // The references left wait on, in their order, for records read later.
  waiting.swap(still);
  auto& byId = FReader.WaitingById();
  byId.clear();
  // The id buckets are rebuilt from the remaining waiting list so they match the new slots.
  for (TVariable* ref : waiting) byId[ref->PendingID].push_back(ref);
  for (std::size_t i = 0; i < records.size(); ++i)
    if (bound[i] != records[i].Count) throw EReadError("Error reading attribute");
  records.clear();
}

void TVariable::RefreshOwnerText() {
  TScript* owner = GetScriptOwner();
  if (!owner || !owner->AExpNode) return;
  // Text refreshes are skipped while the owning block's owner has DeferCommandTexts set.
  if (owner->Pblock && owner->Pblock->Powner && owner->Pblock->Powner->DeferCommandTexts) return;
  owner->RefreshNodeText();
}

TVariableAttribute::~TVariableAttribute() {
  if (FAttribute) FAttribute->RemoveVariable(this);
}

void TVariableAttribute::SetAttribute(TExpAttribute* attribute) {
  VORK_ASSERT(!attribute || Accepts(*attribute));
  Rebind(FAttribute, attribute);
  // PendingID is cleared only when an attribute is actually bound; clearing to null keeps it.
  if (attribute) PendingID = -1;
}

bool TVariableAttribute::ResolveReference(TObject* attribute, std::int32_t id) {
  // A negative PendingID means the reference is not waiting, so no id can match it.
  if (PendingID < 0 || PendingID != id) return false;
  auto* a = dynamic_cast<TExpAttribute*>(attribute);
  if (!a || !Accepts(*a)) return false;
  SetAttribute(a);
  RefreshOwnerText();
  return true;
}

void TVariableAttribute::Write(TWriteFile& writer) {
  VORK_ASSERT(FAttribute);
  writer.WriteInt32(writer.ObjectId(FAttribute));
  // The reference is also recorded with the writer through NoteBlockVariable.
  NoteWritten(writer);
}

void TVariableAttribute::Read(TReadFile& reader) { ReadPendingID(reader); }

} // namespace vork
