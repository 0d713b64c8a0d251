// The desktop program: one instance per user, an optional experiment file to open.

#include "AboutBox.h"
#include "Screenshots.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "VORKForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vork::gui::SetProgramIdentity();
  const QStringList args = QApplication::arguments();
  // "--screenshots FOLDER [FILE]": pictures of the window and the dialogs, then exit.
  if (args.size() > 2 && args.at(1) == QStringLiteral("--screenshots"))
    return vork::gui::TakeScreenshots(args.at(2), args.size() > 3 ? args.at(3) : QString()) == 0 ? 0 : 1;
  const QString file = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath() : QString();

  vork::gui::TSingleInstance instance(vork::gui::TSingleInstance::DefaultKey());
  if (!instance.TryBecomeFirst()) {
    // A second start hands its file to the first window; without a file it says so.
    const bool delivered = instance.HandOver(file);
    if (file.isEmpty() || !delivered) QMessageBox::information(nullptr, QStringLiteral("VORK"), QStringLiteral("VORK already running"));
    return 0;
  }

  if (const QString note = vork::gui::RegionalSettingsNote(QLocale()); !note.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("BadKeyboardForm"), note);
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
