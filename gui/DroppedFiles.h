#pragma once
// Files dropped on the main window are routed by the last four characters of the
// upper-cased name.

#include <string>

namespace vork::gui {

enum class TDroppedFileKind { Experiment, Block, Output, Device, DeviceConfiguration, Other };

TDroppedFileKind DroppedFileKind(const std::string& name);

} // namespace vork::gui
