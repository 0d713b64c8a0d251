#pragma once
// The command dialogs as thin Qt views over the core presenters: one entry that opens the
// dialog of a command type, to add a new command (existing == null) or edit one.

namespace vork {
class TScript;
class TExperiment;
class TExperimentHost;
class TData;
class TOutput;
class TDevice;
class TExpAttribute;
class TExperimentFile;
} // namespace vork

class QWidget;

namespace vork::gui {

// Result of opening a command dialog.
enum class TDialogOutcome { Ok, Cancelled, NoDialog };

// device: for a new device command, the device chosen in the device panel (or null).
TDialogOutcome OpenCommandDialog(QWidget* parent, TExperiment& experiment, int scriptType, TScript* existing,
                                 TDevice* device = nullptr);
// A new Output To File with the variable or data file chosen in the attribute tree.
TDialogOutcome OpenOutputToFileFor(QWidget* parent, TExperiment& experiment, TExpAttribute* attribute);
// A new Create New File on the multiple file chosen in the attribute tree, without a dialog.
TDialogOutcome OpenCreateNewFileFor(QWidget* parent, TExperiment& experiment, TExperimentFile* file);
// A new Plot command with the variable or output chosen in the attribute tree preselected.
TDialogOutcome OpenPlotDialogFor(QWidget* parent, TExperiment& experiment, TData* variable, TOutput* output);

} // namespace vork::gui
