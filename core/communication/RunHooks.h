#pragma once
// What a run does to the channels, for the runner to call: at Start, Stop is cleared and every
// own GPIB board is initialised again at its first use in the run; Stop raises the signal that
// every blocking transfer waits on, so the worker leaves its wait within half a second (with
// ETransferStopped, which the runner reports as an aborted run, not as an error).

namespace vork {

void StartChannelRun();
void StopChannelTransfers();

} // namespace vork
