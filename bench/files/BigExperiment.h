#pragma once
// Builds experiments of realistic shape at any size, with the program's own model: several
// blocks chained by links, the first ending in a Decision; per block a counter, a float, a sum,
// an index and an array that many commands use, and one TOTAL that every block increments;
// Calculate and Increment commands, loops nested two deep and If/Else branches.

#include <string>

namespace vork {

class TExperiment;

// Commands in one group of a block (the loop nest and the branch below).
constexpr int kBigGroupCommands = 20;

// Adds `blocks` blocks of `groups` groups each: blocks x groups x kBigGroupCommands commands,
// plus the Decision of the first block. A run of it ends with Experiment Complete, every group
// running its inner loop body four times.
void BuildBigExperiment(TExperiment& x, int blocks, int groups);

} // namespace vork
