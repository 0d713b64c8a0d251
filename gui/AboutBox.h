#pragma once
// The About box and the splash window: the program's name and "Version 1.5.2".

#include <QDialog>

namespace vork::gui {

QString VersionLabel();

class TAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

// The splash window shown while the program starts; it deletes itself when closed.
QWidget* ShowSplash();

} // namespace vork::gui
