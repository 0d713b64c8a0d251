#pragma once
// The start-up steps of the program that do not need the main window: the program's
// identity for the window system and the regional-settings check.

#include <QLocale>
#include <QString>

namespace vork::gui {

// Organisation, program name and icon. No display name: the window system would append it
// to every caption, and the main window's caption already begins with "VORK".
void SetProgramIdentity();

// What the user should know about the regional settings of locale: the core reads and
// writes numbers with a period whatever the settings say, so only what the user types
// differs. Empty when the decimal symbol is a period.
QString RegionalSettingsNote(const QLocale& locale);

} // namespace vork::gui
