/*
 * Binds file references only to attributes that are single or multiple experiment data files.
 */
#include "variables/VariableExpFile.h"

#include "experiment/ExpAttribute.h"

namespace vork {

bool TVariableExpFile::Accepts(const TExpAttribute& attribute) const {
  return attribute.AttributeType() == SINGLEEXPFILE || attribute.AttributeType() == MULTIEXPFILE;
}

} // namespace vork
