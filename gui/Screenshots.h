#pragma once
// Pictures of the program for people without a desktop: the main window with an experiment
// and each dialog, saved as PNG files.

#include <QString>

namespace vork {
class TExperiment;
}

namespace vork::gui {

class TVORKForm;

// Fills an empty experiment with a small example: three linked blocks, a few commands (one
// commented out, a loop) and some variables.
void BuildExampleExperiment(TVORKForm& form);

// Opens the main window (with file, or the example when file is empty) and saves the
// pictures into folder. Returns the number of pictures that could not be written.
int TakeScreenshots(const QString& folder, const QString& file);

} // namespace vork::gui
