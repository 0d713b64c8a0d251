#pragma once
// The base of the reference objects through which commands use attributes (variables,
// outputs, data files). A reference registers with its attribute, so that the attribute
// always knows its users and can refuse or propagate changes of type and deletion.

#include "base/Object.h"
#include "values/ExpAttType.h"

#include <cstdint>

namespace vork {

class TExpAttribute;
class TScript;
class TWriteFile;
class TReadFile;

class TVariable : public TObject {
public:
  explicit TVariable(TScript* scriptOwner) : ScriptOwner(scriptOwner) {}

  // The referenced attribute is being destroyed: forget it without telling it.
  virtual void DetachAttribute() = 0;
  // The attribute changed its type: true when the reference dropped it and the owning
  // command must be deleted.
  virtual bool AttributeTypeChanged() = 0;
  // While loading: bind to attribute when the pending id equals id.
  virtual bool ResolveReference(TObject* attribute, std::int32_t id) = 0;
  virtual bool CanAcceptType(TExpAttType type) = 0;
  virtual void Write(TWriteFile& writer) = 0;
  virtual void Read(TReadFile& reader) = 0;
  virtual TScript* GetScriptOwner() const { return ScriptOwner; }

  TScript* ScriptOwner;
  std::int32_t PendingID = -1; // object id read from a file, -1 when none
};

} // namespace vork
