/*
 * Classifies a file name by its last four characters, upper-cased, against five fixed extensions;
 * any other ending, or a name shorter than four characters, gives Other.
 */
#include "DroppedFiles.h"

#include <algorithm>
#include <cctype>

namespace vork::gui {

TDroppedFileKind DroppedFileKind(const std::string& name) {
  if (name.size() < 4) return TDroppedFileKind::Other;
  std::string tail = name.substr(name.size() - 4);
  // Upper-casing makes the match case-insensitive: "run.vke" and "RUN.VKE" both give Experiment.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (tail == ".VKE") return TDroppedFileKind::Experiment;
  if (tail == ".BLK") return TDroppedFileKind::Block;
  if (tail == ".OPT") return TDroppedFileKind::Output;
  if (tail == ".DEV") return TDroppedFileKind::Device;
  if (tail == ".DCG") return TDroppedFileKind::DeviceConfiguration;
  return TDroppedFileKind::Other;
}

} // namespace vork::gui
