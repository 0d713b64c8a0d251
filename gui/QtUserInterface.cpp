/*
 * Shows each request from the core as a modal QMessageBox over FParent. The text is converted and
 * its line breaks normalised first, and the button pressed is mapped back to the core's answer.
 */
#include "QtUserInterface.h"

#include "QtText.h"

#include <QApplication>
#include <QMessageBox>

namespace vork::gui {

namespace {

// The core separates lines with "\r" (as the old message boxes did); Qt wants "\n".
QString BoxText(const std::string& text) {
  QString q = ToQ(text);
  // "\r\n" is replaced first; replacing a lone '\r' first would turn "\r\n" into "\n\n", which
  // adds a blank line.
  q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return q;
}

int Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  // An empty title, which Message always passes, falls back to the application's display name.
  QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text, buttons, parent);
  // Both question boxes pass Yes here, so Enter answers Yes.
  box.setDefaultButton(defaultButton);
  box.setObjectName(QStringLiteral("VORKMessageBox"));
  return box.exec();
}

} // namespace

void TQtUserInterface::Message(const std::string& text) {
  Show(FParent, QMessageBox::Information, QString(), BoxText(text), QMessageBox::Ok, QMessageBox::Ok);
}

void TQtUserInterface::Warning(const std::string& title, const std::string& text) {
  Show(FParent, QMessageBox::Warning, ToQ(title), BoxText(text), QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtUserInterface::YesNo(const std::string& title, const std::string& text) {
  return Show(FParent, QMessageBox::Question, ToQ(title), BoxText(text), QMessageBox::Yes | QMessageBox::No,
              QMessageBox::Yes) == QMessageBox::Yes;
}

TAnswer TQtUserInterface::YesNoCancel(const std::string& title, const std::string& text) {
  switch (Show(FParent, QMessageBox::Question, ToQ(title), BoxText(text),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
  case QMessageBox::Yes: return TAnswer::Yes;
  case QMessageBox::No: return TAnswer::No;
  // Cancel, Escape, the box's close button and any other code all become Cancel.
  default: return TAnswer::Cancel; // QMessageBox's codes are Qt's, not ours
  }
}

} // namespace vork::gui
