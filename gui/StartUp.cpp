/*
 * Sets the program's application-wide identity, and builds a notice for users whose locale uses a
 * decimal symbol other than a period.
 */
#include "StartUp.h"

#include "NodeImages.h"

#include <QApplication>
#include <QIcon>

namespace vork::gui {

void SetProgramIdentity() {
  QApplication::setOrganizationName(QStringLiteral("Tarnwell Systems"));
  QApplication::setApplicationName(QStringLiteral("VORK"));
  QApplication::setWindowIcon(QIcon(ProgramIcon(64)));
}

QString RegionalSettingsNote(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  // A period gives an empty note; a locale using "," gives a note ending "type 1.5, not 1,5".
  if (point == QStringLiteral(".")) return {};
  return QStringLiteral("Your regional settings use \"") + point +
         QStringLiteral("\" as the decimal symbol.\n"
                        "VORK always writes and reads numbers with a period as the decimal\n"
                        "symbol: type 1.5, not 1") +
         point + QStringLiteral("5. Files saved by VORK are not affected.");
}

} // namespace vork::gui
