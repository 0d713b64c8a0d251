/*
 * Holds a variable and, for arrays, one of three index states: an index variable, a constant
 * index, or the entire array. State is taken from an existing reference or set through the
 * setters. MakeReference rebuilds a matching reference for a script, and GetText shows the state.
 */
#include "variables/VarListObject.h"

#include "base/Assert.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

TVarListObject::TVarListObject(TData* data) : Pdata(data) { VORK_ASSERT(data); }

TVarListObject::TVarListObject(const TVariableData& reference) : Pdata(reference.GetData()) {
  VORK_ASSERT(Pdata);
  // For an array reference, an index variable takes precedence over a constant, and with neither
  // the entire array is used. Non-array references leave the defaults.
  if (auto* array = dynamic_cast<const TVariableDataArray*>(&reference)) {
    const TVariableArrayIndex* index = array->ArrayIndexIfAny();
    if (index && index->IndexVariable())
      IndexVariable = index->IndexVariable();
    else if (index && index->Index >= 0)
      Index = index->Index;
    else
      EntireArray = true;
  }
}

// Each setter clears the other two states, so at most one is in effect.
void TVarListObject::SetIndexVariable(TDataSingle* variable) {
  IndexVariable = variable;
  Index = -1;
  EntireArray = false;
}

void TVarListObject::SetIndex(std::int32_t index) {
  IndexVariable = nullptr;
  Index = index;
  EntireArray = false;
}

void TVarListObject::SetEntireArray() {
  IndexVariable = nullptr;
  Index = -1;
  EntireArray = true;
}

std::unique_ptr<TVariableData> TVarListObject::MakeReference(TScript* scriptOwner) const {
  std::unique_ptr<TVariableData> ref = MakeVariableReference(scriptOwner, Pdata);
  // Non-array references get no index. With no index state set, an array reference gets the entire
  // array.
  if (auto* array = dynamic_cast<TVariableDataArray*>(ref.get())) {
    if (IndexVariable)
      array->ArrayIndex().SetIndexVariable(IndexVariable);
    else if (Index >= 0)
      array->ArrayIndex().SetIndex(Index);
    else
      array->ArrayIndex().SetEntireArray();
  }
  return ref;
}

std::string TVarListObject::GetText() const {
  if (!Pdata->IsArray()) return Pdata->Name;
  if (IndexVariable) return Pdata->Name + "[" + IndexVariable->Name + "]";
  if (Index >= 0) return Pdata->Name + "[" + std::to_string(Index) + "]";
  if (EntireArray) return Pdata->Name + "[Entire Array]";
  // An array with none of the three states set, as after the TData constructor, shows only its
  // name.
  return Pdata->Name;
}

} // namespace vork
