#pragma once
// Internal invariants: a failed check is a programming error, never a user error.
// It throws EAssertionFailed naming the expression, the file and the line, so that the
// runner reports it like any other failure instead of taking the process down.

#include <stdexcept>
#include <string>

namespace vork {

class EAssertionFailed : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);

} // namespace vork

#define VORK_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::vork::AssertionFailed(#expr, __FILE__, __LINE__))
