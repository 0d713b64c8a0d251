/*
 * Holds a copied variable reference and keeps the copy slots of its variable and index variable
 * pointed at the owning command copy while enabled. Unregister clears only slots that still name
 * this owner. MakeReference rebinds a pasted reference the same way the copied one was indexed.
 */
#include "variables/CopyVariableData.h"

#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

TCopyVariableData::TCopyVariableData(TCopyScript* owner, TData* data, TDataSingle* counter, std::int32_t index)
    : Powner(owner), Data(data), ACounter(counter), AIndex(index) {}

TCopyVariableData::~TCopyVariableData() { Unregister(); }

void TCopyVariableData::Enable() {
  // Without an owner there is nothing to register for; FRegistered makes a repeated Enable
  // harmless.
  if (!Powner || FRegistered) return;
  if (Data) Data->SetCopyScript(Powner);
  if (ACounter) ACounter->SetCopyScript(Powner);
  FRegistered = true;
}

void TCopyVariableData::Unregister() {
  if (!FRegistered) return;
  FRegistered = false;
  // A slot is cleared only while it still names this owner, so a slot taken over by another copy
  // is left alone.
  if (Data && Data->Pcopyscript == Powner) Data->ClearCopyScript();
  if (ACounter && ACounter->Pcopyscript == Powner) ACounter->ClearCopyScript();
}

void TCopyVariableData::Disable() {
  Unregister();
  Data = nullptr;
  ACounter = nullptr;
}

std::unique_ptr<TVariableData> TCopyVariableData::MakeReference(TScript* scriptOwner) const {
  if (!Data) return nullptr;
  std::unique_ptr<TVariableData> ref = MakeVariableReference(scriptOwner, Data);
  if (auto* array = dynamic_cast<TVariableDataArray*>(ref.get())) {
    // The index variable takes precedence over a constant index; with no counter and a negative
    // AIndex the reference covers the entire array, e.g. counter null and AIndex 3 gives
    // SetIndex(3).
    if (ACounter)
      array->ArrayIndex().SetIndexVariable(ACounter);
    else if (AIndex >= 0)
      array->ArrayIndex().SetIndex(AIndex);
    else
      array->ArrayIndex().SetEntireArray();
  }
  return ref;
}

} // namespace vork
