#pragma once
// The core speaks Windows-1252 bytes; Qt speaks UTF-16. Every text crosses here.

#include <QString>
#include <string>

namespace vork::gui {

QString ToQ(const std::string& cp1252);
std::string FromQ(const QString& text);

} // namespace vork::gui
