#include "base/Assert.h"

namespace vork {

void AssertionFailed(const char* expression, const char* file, int line) {
  throw EAssertionFailed(std::string("Assertion failed: ") + expression + " (" + file + ", line " +
                         std::to_string(line) + ")");
}

} // namespace vork
