/*
 * Converts between the core's Windows-1252 strings and QString by way of UTF-8, and between path
 * bytes and QString with QFile's file-name coding.
 */
#include "QtText.h"

#include "base/Cp1252.h"

#include <QFile>

namespace vork::gui {

QString ToQ(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string FromQ(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

QString PathToQ(const std::string& fileSystemBytes) {
  return QFile::decodeName(QByteArray::fromStdString(fileSystemBytes));
}

std::string PathFromQ(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace vork::gui
