#pragma once
// The sweep example: a simulated source stepped through set-points while a connected
// simulated meter is read into an array at every point. One experiment per bus, so that the
// same sweep runs over GPIB on the emulated board and over serial pseudo-terminals.

#include <string>

namespace vork {

enum class TSweepBus { Gpib, Serial };

// Writes the experiment to path with the program's own file code; false when it could not
// be written.
bool WriteSweepExample(TSweepBus bus, const std::string& path);

} // namespace vork
