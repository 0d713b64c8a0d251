#pragma once
// What a command that reads several values into an array reports, so that the variable
// dialog can refuse an array size smaller than the count (the Read command implements it).

#include <cstdint>

namespace vork {

class TArrayReadCount {
public:
  virtual ~TArrayReadCount() = default;
  // The number of values the command reads into its array; 0 or an exception counts as 2.
  virtual std::int32_t ValuesReadCount() = 0;
};

} // namespace vork
