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

// The measurement of the demo, on GPIB: the source is stepped from 0 to 2 V in 125 mV steps
// (exact in binary) across a diode, the meter at address 23 reads the diode's current and voltage at each step,
// every point goes as a line to the data file diode-sweep.csv beside the experiment (after a
// header line), and the current is plotted against the set voltage in the graph DiodeCurve.
bool WriteDiodeSweepExample(const std::string& path);

} // namespace vork
