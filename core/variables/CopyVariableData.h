#pragma once
// The clipboard form of a variable reference: which variable, and for an array which index
// (an index variable, a constant, or neither for the entire array). It registers with the
// variable and the index variable through their copy slot on behalf of the command copy
// that owns it, from the moment that copy is enabled (the clipboard destroys the copy it held
// before a new one is made), so that deleting either disables the owning command copy;
// Disable lets go of them and forgets them. Pasting rebuilds a reference.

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
  // Names data and counter (when given) on behalf of owner; Enable registers.
  TCopyVariableData(TCopyScript* owner, TData* data, TDataSingle* counter, std::int32_t index);
  TCopyVariableData(const TCopyVariableData&) = delete;
  TCopyVariableData& operator=(const TCopyVariableData&) = delete;
  ~TCopyVariableData();

  TCopyScript* Powner;
  TData* Data;
  TDataSingle* ACounter;
  std::int32_t AIndex;

  // Registers with the variables it names (again); does nothing while registered.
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
