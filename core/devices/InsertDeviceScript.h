#pragma once
// Inserting a device's stored command into the current block: a Send of its text and, when
// it has a response, a Read into a variable the user picks or names. Nothing is sent to the
// instrument here; the commands run with the experiment.

namespace vork {

class TDevice;
class TExperiment;

// Inserts stored command index of device before the blank line of the experiment's current
// block. Returns false when nothing was inserted (no block, a bad index, a variable dialog
// cancelled). A variable the dialogs created is destroyed again when the insertion is
// cancelled later on; one that already existed is left alone, whoever else uses it.
bool InsertDeviceScript(TDevice& device, int index, TExperiment& experiment);

} // namespace vork
