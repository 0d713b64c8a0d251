#pragma once
// Commands that use experiment attributes (variables, outputs, data files) through
// reference objects.

#include "scripts/Script.h"
#include "values/ExpAttType.h"

namespace vork {

class TVariable;

class TAttributeScript : public TScript {
public:
  using TScript::TScript;
  // The attribute behind ref is about to take type: would the command still work?
  virtual bool CanAcceptType(TVariable* ref, TExpAttType type) = 0;
  // The type has changed: true when the command can no longer use the attribute.
  virtual bool TypeChanged(TVariable* ref) = 0;
  // Does the command store into the variable behind ref?
  virtual bool WritesVariable(TVariable* ref) = 0;
  // The attribute behind ref is being destroyed: true when the command must go with it.
  virtual bool AttributeDeleted(TVariable* ref);
  // A reference of this command dropped its attribute after a change of type: the command
  // goes (the Decision command keeps itself and loses only its condition).
  virtual void DropAfterTypeChange() { Destroy(); }
};

} // namespace vork
