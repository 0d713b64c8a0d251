#include "CommandDialogs.h"

namespace vork::gui {

TDialogOutcome OpenCommandDialog(QWidget*, TExperiment&, int, TScript*) { return TDialogOutcome::NoDialog; }

} // namespace vork::gui
