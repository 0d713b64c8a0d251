#pragma once
// Pictures of graphs: PNG, SVG, PDF and BMP files written beside their target and put in
// place when complete, and the pictures vork-run writes for every graph output.

#include <string>
#include <vector>

class QCustomPlot;
class QMimeData;

namespace vork {
class TGraphOutput;
class TOutputList;
} // namespace vork

namespace vork::gui {

// The kind a file name asks for by its extension (".png", ".svg", ".pdf", ".bmp", in that
// order of looking), or "" when it names none.
std::string PictureKind(const std::string& path);

// Writes the plot as the picture its name asks for, width × height pixels (0: as shown).
// False with the reason in error; a failed write leaves any earlier file untouched.
bool SaveGraphPicture(QCustomPlot& plot, const std::string& path, std::string& error, int width = 0, int height = 0);

// The plot as clipboard data: an image and its SVG form.
QMimeData* GraphPictureMime(QCustomPlot& plot);

// Draws a graph model offscreen and writes it (the same drawing the window shows).
bool SaveGraphModelPicture(const TGraphOutput& graph, const std::string& path, std::string& error);

// Writes every graph output of the list as folder/<name>.png and folder/<name>.svg, named
// as the text files of the outputs are. Makes an offscreen application when none runs.
// Returns the paths written; throws std::runtime_error when a picture cannot be written.
std::vector<std::string> SaveGraphPictures(TOutputList& outputs, const std::string& folder);

} // namespace vork::gui
