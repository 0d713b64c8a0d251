#pragma once
// Pictures of the import and export dialogs for the screenshot tool, filled with a small
// example: text lines, a MAT-file of two matrices, two series for export, a log file name.

#include <functional>

class QWidget;

namespace vork {
class TUserInterface;
}

namespace vork::gui {

// shot(widget, name) takes one picture and returns false when it could not be saved.
// Returns the number of pictures that failed.
int ShootImportExportDialogs(TUserInterface& ui, QWidget* parent,
                             const std::function<bool(QWidget*, const char*)>& shot);

} // namespace vork::gui
