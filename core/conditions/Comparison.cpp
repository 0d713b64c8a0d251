/*
 * Maps type codes to the five operator classes. All numeric Compare overloads go through the
 * virtual Holds on doubles, and texts compare only for equality.
 */
#include "conditions/Comparison.h"

#include "base/Assert.h"

namespace vork {

bool TComparison::Compare(const std::string& value1, const std::string& value2) const {
  // Texts give false under every operator except EQUAL. For example, "abc" < "abd" is false.
  return Type() == EQUAL && value1 == value2;
}

// Every int32 and every single is exact in a double, so these compare the true values.
bool TComparison::Compare(std::int32_t value1, std::int32_t value2) const { return Holds(value1, value2); }
// An int32 of 7 against a float of 7.5 becomes Holds(7.0, 7.5), so LESSTHAN gives true.
bool TComparison::Compare(std::int32_t value1, float value2) const { return Holds(value1, value2); }
bool TComparison::Compare(float value1, float value2) const { return Holds(value1, value2); }
bool TComparison::Compare(float value1, std::int32_t value2) const { return Holds(value1, value2); }

std::unique_ptr<TComparison> TComparison::Create(std::int32_t type) {
  VORK_ASSERT(type >= 0 && type < kComparisonTypeCount);
  switch (static_cast<TComparisonType>(type)) {
  case EQUAL: return std::make_unique<TEqual>();
  case GREATERTHAN: return std::make_unique<TGreaterThan>();
  case GREATEREQUAL: return std::make_unique<TGreaterEqual>();
  case LESSTHAN: return std::make_unique<TLessThan>();
  case LESSEQUAL: return std::make_unique<TLessEqual>();
  }
  return nullptr;
}

// Builds a temporary comparison only to read its Text.
std::string TComparison::TextOf(TComparisonType type) { return Create(type)->Text(); }

} // namespace vork
