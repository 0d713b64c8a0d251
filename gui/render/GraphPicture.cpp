/*
 * Turns QCustomPlot drawings into picture files and clipboard data. SaveGraphPicture picks the
 * format from the path and falls back to the widget's size or the defaults. It writes through
 * QSaveFile, so the target changes only when commit succeeds. SaveGraphModelPicture builds a
 * temporary plot from a graph model through TGraphPlotter. SaveGraphPictures calls it for each
 * graph output of a list and makes an offscreen QApplication first when none exists.
 */
#include "GraphPicture.h"

#include "GraphPlotter.h"
#include "outputs/GraphOutput.h"
#include "outputs/Output.h"
#include "outputs/OutputSave.h"

#include <QApplication>
#include <QBuffer>
#include <QMimeData>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include <memory>
#include <stdexcept>

namespace vork::gui {

namespace {

// Used when neither the caller nor the plot widget gives a positive size, and always for offscreen
// model pictures.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 500;

// The view box equals the size, so one SVG unit is one requested pixel. Returns false when the
// painter cannot begin on the generator or cannot finish.
bool WriteSvg(QCustomPlot& plot, QIODevice& device, int width, int height) {
  QSvgGenerator svg;
  svg.setOutputDevice(&device);
  svg.setSize(QSize(width, height));
  svg.setViewBox(QRect(0, 0, width, height));
  svg.setTitle(QStringLiteral("VORK graph"));
  QCPPainter painter;
  if (!painter.begin(&svg)) return false;
  plot.toPainter(&painter, width, height);
  return painter.end();
}

// At 72 dpi a point is one device unit, so a page of width × height points holds the plot at the
// requested size; zero margins let it fill the page.
bool WritePdf(QCustomPlot& plot, QIODevice& device, int width, int height) {
  QPdfWriter pdf(&device);
  pdf.setCreator(QStringLiteral("VORK"));
  pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setResolution(72);
  QCPPainter painter;
  if (!painter.begin(&pdf)) return false;
  plot.toPainter(&painter, width, height);
  return painter.end();
}

} // namespace

// The extensions are searched anywhere in the path in list order, so "a.svg.png" gives "png" and
// "report.pdf.bak" gives "pdf".
std::string PictureKind(const std::string& path) {
  for (const char* kind : {"png", "svg", "pdf", "bmp"})
    if (path.find(std::string(".") + kind) != std::string::npos) return kind;
  return {};
}

bool SaveGraphPicture(QCustomPlot& plot, const std::string& path, std::string& error, int width, int height) {
  const std::string kind = PictureKind(path);
  if (kind.empty()) {
    error = "Invalid Extention";
    return false;
  }
  // For example, width 0 on a 640-pixel-wide widget gives 640, and width 0 on a widget of width 0
  // gives 800.
  if (width <= 0) width = plot.width() > 0 ? plot.width() : kDefaultWidth;
  if (height <= 0) height = plot.height() > 0 ? plot.height() : kDefaultHeight;
  // Written beside the target and put in place only when complete.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString().toStdString();
    return false;
  }
  bool ok = false;
  if (kind == "svg") {
    ok = WriteSvg(plot, file, width, height);
  } else if (kind == "pdf") {
    ok = WritePdf(plot, file, width, height);
  } else {
    const QPixmap pixmap = plot.toPixmap(width, height);
    ok = !pixmap.isNull() && pixmap.save(&file, kind == "png" ? "PNG" : "BMP");
  }
  // cancelWriting discards the temporary file, so a file already at the path is left as it was.
  if (!ok) {
    file.cancelWriting();
    error = "Cannot draw the picture";
    return false;
  }
  if (!file.commit()) {
    error = file.errorString().toStdString();
    return false;
  }
  return true;
}

// A new QMimeData is allocated on each call and returned to the caller. The SVG form is added only
// when it draws without error.
QMimeData* GraphPictureMime(QCustomPlot& plot) {
  auto* mime = new QMimeData;
  mime->setImageData(plot.toPixmap().toImage());
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  if (WriteSvg(plot, svg, plot.width(), plot.height())) mime->setData(QStringLiteral("image/svg+xml"), svg.data());
  return mime;
}

// The plot is sized before Sync so that automatic axis ranges and layout use the final size. Sync
// with whole true builds every series from scratch.
bool SaveGraphModelPicture(const TGraphOutput& graph, const std::string& path, std::string& error) {
  QCustomPlot plot;
  plot.resize(kDefaultWidth, kDefaultHeight);
  TGraphPlotter plotter(plot);
  plotter.Sync(graph, true);
  plot.replot();
  return SaveGraphPicture(plot, path, error, kDefaultWidth, kDefaultHeight);
}

// names is indexed by the same position as outputs. Skipped non-graph outputs still use up their
// index.
std::vector<std::string> SaveGraphPictures(TOutputList& list, const std::string& folder) {
  std::vector<TOutput*> outputs;
  list.Outputs(outputs);
  const std::vector<std::string> names = OutputFileBaseNames(list);
  std::vector<std::string> written;
  std::unique_ptr<QApplication> app;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    auto* graph = dynamic_cast<TGraphOutput*>(outputs[i]->OutputForm());
    if (!graph) continue;
    if (!QApplication::instance()) {
      // A headless run draws offscreen, display or not.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      // Static because QApplication keeps references to argc and argv after construction. The
      // application lives until this function returns.
      static int argc = 1;
      static char name[] = "vork-run";
      static char* argv[] = {name, nullptr};
      app = std::make_unique<QApplication>(argc, argv);
    }
    for (const char* ext : {".png", ".svg"}) {
      // An empty folder writes to the current directory, for example "./name.png".
      const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + names[i] + ext;
      std::string error;
      // The first failure throws. Pictures already written stay on disk, but the list of paths is
      // not returned.
      if (!SaveGraphModelPicture(*graph, path, error)) throw std::runtime_error(path + ": " + error);
      written.push_back(path);
    }
  }
  return written;
}

} // namespace vork::gui
