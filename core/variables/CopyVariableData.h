#pragma once
// The clipboard form of a variable reference: which variable, and for an array which index
// (an index variable, a constant, or neither for the entire array). A new one is not
// registered yet (the command copy that owns it is made disabled); Enable registers it with
// the variable and the index variable through their copy slot, so that deleting either
// disables the owning command copy (ForgetReferences), and Disable lets go of them again.
// Pasting rebuilds a reference.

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
  // Names data and counter (when given) on behalf of owner; not registered until Enable.
  TCopyVariableData(TCopyScript* owner, TData* data, TDataSingle* counter, std::int32_t index);
  TCopyVariableData(const TCopyVariableData&) = delete;
  TCopyVariableData& operator=(const TCopyVariableData&) = delete;
  ~TCopyVariableData();

  TCopyScript* Powner;
  TData* Data;
  TDataSingle* ACounter;
  std::int32_t AIndex;

  // Registers with the variables it names.
  void Enable();
  // Unregisters and forgets the variables (one of them may be going away).
  void Disable();
  bool IsRegistered() const { return FRegistered; }
  bool IsUsable() const { return Data != nullptr; }
  // A reference for a pasted command, bound like the copied one; null once disabled.
  std::unique_ptr<TVariableData> MakeReference(TScript* scriptOwner) const;

private:
  void Unregister();
  bool FRegistered = false;
};

} // namespace vork
