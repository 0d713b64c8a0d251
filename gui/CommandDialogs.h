#pragma once
// The command dialogs as thin Qt views over the core presenters: one entry that opens the
// dialog of a command type, to add a new command (existing == null) or edit one.

namespace vork {
class TScript;
class TExperiment;
class TExperimentHost;
class TData;
class TOutput;
} // namespace vork

class QWidget;

namespace vork::gui {

// Result of opening a command dialog.
enum class TDialogOutcome { Ok, Cancelled, NoDialog };

TDialogOutcome OpenCommandDialog(QWidget* parent, TExperiment& experiment, int scriptType, TScript* existing);
// A new Plot command with the variable or output chosen in the attribute tree preselected.
TDialogOutcome OpenPlotDialogFor(QWidget* parent, TExperiment& experiment, TData* variable, TOutput* output);

} // namespace vork::gui
