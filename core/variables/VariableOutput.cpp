/*
 * Passes type questions for output references to an owning TAttributeScript, unbinds the output
 * when that command says it must go, and accepts only attributes of the OUTPUT kind.
 */
#include "variables/VariableOutput.h"

#include "experiment/ExpAttribute.h"
#include "scripts/AttributeScript.h"

namespace vork {

bool TVariableOutput::AttributeTypeChanged() {
  auto* owner = dynamic_cast<TAttributeScript*>(GetScriptOwner());
  if (!owner || !owner->TypeChanged(this)) return false;
  SetAttribute(nullptr);
  return true;
}

bool TVariableOutput::CanAcceptType(TExpAttType type) {
  auto* owner = dynamic_cast<TAttributeScript*>(GetScriptOwner());
  return !owner || owner->CanAcceptType(this, type);
}

bool TVariableOutput::Accepts(const TExpAttribute& attribute) const {
  return attribute.AttributeType() == OUTPUT;
}

} // namespace vork
