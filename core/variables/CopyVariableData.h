#pragma once
// The clipboard form of a variable reference: which variable, and for an array which index
// (an index variable, a constant, or neither for the entire array). The copy registers with
// the variable and the index variable through their copy slot, so that deleting either
// disables the command copy that owns it (ForgetReferences); pasting rebuilds a reference.

#include <cstdint>
#include <memory>

namespace vork {

class TCopyScript;
class TData;
class TDataSingle;
class TScript;
class TVariableData;

class TCopyVariableData {
public:
  // Registers with data and counter (when given) on behalf of owner.
  TCopyVariableData(TCopyScript* owner, TData* data, TDataSingle* counter, std::int32_t index);
  TCopyVariableData(const TCopyVariableData&) = delete;
  TCopyVariableData& operator=(const TCopyVariableData&) = delete;
  ~TCopyVariableData();

  TCopyScript* Powner;
  TData* Data;
  TDataSingle* ACounter;
  std::int32_t AIndex;

  // Registers again with the variables it still names.
  void Enable();
  // Unregisters and forgets the variables (one of them is being deleted).
  void Disable();
  bool IsUsable() const { return Data != nullptr; }
  // A reference for a pasted command, bound like the copied one; null once disabled.
  std::unique_ptr<TVariableData> MakeReference(TScript* scriptOwner) const;
};

} // namespace vork
