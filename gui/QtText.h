#pragma once
// The core speaks Windows-1252 bytes; Qt speaks UTF-16. Every text crosses here.
// File names are not text: they stay the file system's bytes (UTF-8 here) from the file
// dialog or the command line to the call that opens the file, and cross with PathToQ and
// PathFromQ, never with ToQ and FromQ.

#include <QString>
#include <string>

namespace vork::gui {

QString ToQ(const std::string& cp1252);
std::string FromQ(const QString& text);

QString PathToQ(const std::string& fileSystemBytes);
std::string PathFromQ(const QString& path);

} // namespace vork::gui
