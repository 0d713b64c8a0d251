/*
 * Builds the About dialog and the startup splash window, which both show the program icon, the
 * name and the same version line from VersionLabel. The dialog closes through its OK button. The
 * splash has no parent and frees itself once closed. The caller gets a pointer to it so it can
 * close it.
 */
#include "AboutBox.h"

#include "NodeImages.h"
#include "stream/VORKVersion.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

// Drops the first five characters of the version text and appends ".2" to what is left.
// std::string::substr throws std::out_of_range if the text is shorter than five characters.
QString VersionLabel() { return QStringLiteral("Version ") + QString::fromStdString(VORKVersion.CurrentVersionText().substr(5)) + QStringLiteral(".2"); }

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About VORK"));
  setObjectName(QStringLiteral("AboutBox"));
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon(64));
  auto* name = new QLabel(QStringLiteral("<b><big>VORK</big></b><br>Laboratory instrument automation"), this);
  auto* version = new QLabel(VersionLabel(), this);
  version->setAlignment(Qt::AlignRight);
  version->setContentsMargins(0, 0, 10, 0);
  auto* support = new QLabel(QStringLiteral("Support: see the README of your VORK installation"), this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(name, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(version);
  layout->addWidget(support);
  layout->addStretch();
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  const int h = ok->sizeHint().height();
  // Sizes the dialog from the OK button's height h, but never below its own size hint. For
  // example, h = 30 gives at least 540 by 210 pixels, because 14 * 30 / 2 = 210.
  resize(std::max(18 * h, sizeHint().width()), std::max(14 * h / 2, sizeHint().height()));
}

QWidget* ShowSplash() {
  auto* splash = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
  // WA_DeleteOnClose lets close() destroy the window. After that, the returned pointer must not be
  // used.
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->setObjectName(QStringLiteral("Splash"));
  splash->setStyleSheet(QStringLiteral("background:#1f4e79; color:white;"));
  auto* icon = new QLabel(splash);
  icon->setPixmap(ProgramIcon(96));
  auto* name = new QLabel(QStringLiteral("<span style='font-size:28pt;font-weight:bold'>VORK</span>"), splash);
  auto* version = new QLabel(VersionLabel(), splash);
  version->setAlignment(Qt::AlignRight);
  version->setContentsMargins(0, 0, 10, 0);
  auto* layout = new QVBoxLayout(splash);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(name, 1);
  layout->addLayout(top);
  layout->addWidget(version);
  // Fixed size, since a frameless splash screen cannot be resized by the user.
  splash->resize(380, 180);
  splash->show();
  return splash;
}

} // namespace vork::gui
