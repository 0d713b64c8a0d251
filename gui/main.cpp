// The desktop program: one instance per user, an optional experiment file to open.

#include "AboutBox.h"
#include "NodeImages.h"
#include "Screenshots.h"
#include "SingleInstance.h"
#include "VORKForm.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Tarnwell Systems"));
  QApplication::setApplicationName(QStringLiteral("VORK"));
  QApplication::setApplicationDisplayName(QStringLiteral("VORK"));
  QApplication::setWindowIcon(QIcon(vork::gui::ProgramIcon(64)));
  const QStringList args = QApplication::arguments();
  // "--screenshots FOLDER [FILE]": pictures of the window and the dialogs, then exit.
  if (args.size() > 2 && args.at(1) == QStringLiteral("--screenshots"))
    return vork::gui::TakeScreenshots(args.at(2), args.size() > 3 ? args.at(3) : QString()) == 0 ? 0 : 1;
  const QString file = args.size() > 1 ? args.at(1) : QString();

  vork::gui::TSingleInstance instance(vork::gui::TSingleInstance::DefaultKey());
  if (!instance.TryBecomeFirst()) {
    // A second start hands its file to the first window; without a file it says so.
    const bool delivered = instance.HandOver(file);
    if (file.isEmpty() || !delivered) QMessageBox::information(nullptr, QStringLiteral("VORK"), QStringLiteral("VORK already running"));
    return 0;
  }

  // The core converts numbers without the locale; a locale whose decimal symbol is not a
  // period only affects what the user types into the toolkit's own number fields.
  if (QLocale().decimalPoint() != QLatin1Char('.')) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("BadKeyboardForm"),
                    QStringLiteral("Your Regional Options are incompatible with VORK.\n"
                                   "VORK will run, but you will not be able to read any\n"
                                   "files saved by VORK.  You must change your settings\n"
                                   "such that the decimal symbol is a period and the\n"
                                   "Digit Grouping symbol is a comma."));
    box.exec();
  }

  QWidget* splash = vork::gui::ShowSplash();
  QApplication::processEvents();
  vork::gui::TVORKForm form;
  QObject::connect(&instance, &vork::gui::TSingleInstance::StartedAgain, &form, &vork::gui::TVORKForm::StartedAgain);
  form.Initialise(file);
  form.show();
  QTimer::singleShot(800, splash, &QWidget::close);
  return QApplication::exec();
}
