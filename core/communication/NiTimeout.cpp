/*
 * Converts NI-488.2 time-out codes to microseconds and to text, and back, through two 18-entry
 * tables indexed by the code, so a code is simply a position in both tables.
 */
#include "communication/NiTimeout.h"

#include "base/Assert.h"

#include <array>

namespace vork {

namespace {

// Rises strictly with the code, so the first entry at or above a request is the smallest code that
// still covers it.
constexpr std::array<std::int64_t, 18> kMicroseconds{
    0,      10,      30,       100,       300,       1000,       3000,       10000,      30000,
    100000, 300000, 1000000, 3000000, 10000000, 30000000, 100000000, 300000000, 1000000000};

constexpr std::array<const char*, 18> kTexts{
    "None",           "10 microseconds", "30 microseconds", "100 microseconds",
    "300 microseconds", "1 millisecond",  "3 milliseconds",  "10 milliseconds",
    "30 milliseconds",  "100 milliseconds", "300 milliseconds", "1 second",
    "3 seconds",        "10 seconds",     "30 seconds",      "100 seconds",
    "300 seconds",      "1000 seconds"};

} // namespace

bool IsNiTimeoutCode(int code) { return code >= NGNONE && code <= NG1000S; }

std::int64_t NiCodeToMicroseconds(int code) {
  VORK_ASSERT(IsNiTimeoutCode(code));
  return kMicroseconds[static_cast<std::size_t>(code)];
}

int MicrosecondsToNiCode(std::int64_t microseconds) {
  if (microseconds <= 0)
    return NGNONE;
  // Example: 2000 microseconds passes codes 1 to 5 (10 to 1000) and stops at code 6 (3000). The
  // loop ends before 17, so anything above code 16's 300 s falls through to NG1000S.
  for (int code = 1; code < NG1000S; ++code)
    if (kMicroseconds[static_cast<std::size_t>(code)] >= microseconds)
      return code;
  return NG1000S;
}

std::string NiCodeText(int code) {
  VORK_ASSERT(IsNiTimeoutCode(code));
  return kTexts[static_cast<std::size_t>(code)];
}

} // namespace vork
