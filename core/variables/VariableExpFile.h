#pragma once
// The reference of Output To File and Create New File to their experiment data file. Data
// files have no type, so a type change never concerns them.

#include "variables/Variable.h"

namespace vork {

class TVariableExpFile : public TVariableAttribute {
public:
  using TVariableAttribute::TVariableAttribute;
  bool AttributeTypeChanged() override { return false; }
  bool CanAcceptType(TExpAttType) override { return true; }

protected:
  bool Accepts(const TExpAttribute& attribute) const override;
};

} // namespace vork
