#pragma once
// The reference of a plot command to its output window.

#include "variables/Variable.h"

namespace vork {

class TVariableOutput : public TVariableAttribute {
public:
  using TVariableAttribute::TVariableAttribute;
  // The output changed its kind: the owning command decides (TypeChanged); when it must go,
  // the reference lets go of the output and answers true.
  bool AttributeTypeChanged() override;
  // Asks the owning command.
  bool CanAcceptType(TExpAttType type) override;

protected:
  bool Accepts(const TExpAttribute& attribute) const override;
};

} // namespace vork
