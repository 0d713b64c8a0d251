#pragma once
// The NI-488.2 time-out codes: 0 (none) to 17 (1000 s), as the National channel stores them
// and the device dialog converts them.

#include <cstdint>
#include <string>

namespace vork {

inline constexpr int NGNONE = 0;
inline constexpr int NG1MLS = 5;
inline constexpr int NG1000S = 17;
inline constexpr int kNiDefaultTimeoutCode = 11; // 1 s

bool IsNiTimeoutCode(int code);
// The code's time-out in microseconds (0 for code 0); the code must be 0..17.
std::int64_t NiCodeToMicroseconds(int code);
// The smallest code whose time-out is not below microseconds: 0 for 0 or less, 17 above
// 300 s.
int MicrosecondsToNiCode(std::int64_t microseconds);
// "None", "10 microseconds" ... "1000 seconds".
std::string NiCodeText(int code);

} // namespace vork
