#include "variables/Variable.h"

#include "base/Assert.h"
#include "experiment/ExpAttribute.h"
#include "scripts/Script.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <algorithm>

namespace vork {

void TVariable::Rebind(TExpAttribute*& slot, TExpAttribute* attribute) {
  if (slot == attribute) {
    if (attribute) attribute->AddVariable(this);
    return;
  }
  if (slot) slot->RemoveVariable(this);
  slot = attribute;
  if (attribute) attribute->AddVariable(this);
}

void TVariable::NoteWritten(TWriteFile& writer) {
  if (std::vector<TVariable*>* list = writer.BlockVariableList())
    if (std::find(list->begin(), list->end(), this) == list->end()) list->push_back(this);
}

void TVariable::ReadPendingID(TReadFile& reader) {
  PendingID = reader.ReadInt32();
  std::vector<TVariable*>& waiting = reader.VariableList();
  if (std::find(waiting.begin(), waiting.end(), this) == waiting.end()) waiting.push_back(this);
}

void TVariable::RefreshOwnerText() {
  if (TScript* owner = GetScriptOwner(); owner && owner->AExpNode) owner->RefreshNodeText();
}

TVariableAttribute::~TVariableAttribute() {
  if (FAttribute) FAttribute->RemoveVariable(this);
}

void TVariableAttribute::SetAttribute(TExpAttribute* attribute) {
  VORK_ASSERT(!attribute || Accepts(*attribute));
  Rebind(FAttribute, attribute);
  if (attribute) PendingID = -1;
}

bool TVariableAttribute::ResolveReference(TObject* attribute, std::int32_t id) {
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
  NoteWritten(writer);
}

void TVariableAttribute::Read(TReadFile& reader) { ReadPendingID(reader); }

} // namespace vork
