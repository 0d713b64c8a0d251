#pragma once
// An item of a command dialog's variable list: a variable and, for an array, the index it is
// used with (an index variable, a constant, or the entire array). It is filled from an
// existing reference or set for a variable alone, makes the matching reference for a
// command and gives the item's text.

#include "base/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

class TData;
class TDataSingle;
class TScript;
class TVariableData;

class TVarListObject : public TObject {
public:
  // A variable alone (an array without an index yet).
  explicit TVarListObject(TData* data);
  // The variable and index of an existing reference.
  explicit TVarListObject(const TVariableData& reference);

  TData* Pdata;
  TDataSingle* IndexVariable = nullptr;
  std::int32_t Index = -1;
  bool EntireArray = false;

  void SetIndexVariable(TDataSingle* variable);
  void SetIndex(std::int32_t index);
  void SetEntireArray();

  // A TVariableDataArray with this index state (the entire array without one), or a
  // TVariableDataSingle, owned by scriptOwner.
  std::unique_ptr<TVariableData> MakeReference(TScript* scriptOwner) const;
  // The name, for an array followed by "[" + index variable + "]", "[" + constant + "]" or
  // "[Entire Array]".
  std::string GetText() const;
};

} // namespace vork
