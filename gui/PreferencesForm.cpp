/*
 * Shows four folder rows, each a line edit with a Browse button, and keeps the accepted folders in
 * FFolders, indexed by TFolder. The edits are only scratch: Execute copies FFolders into them
 * before the dialog shows and copies them back only on OK, so Cancel leaves the stored folders as
 * they were.
 */
#include "PreferencesForm.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

TPreferencesForm::TPreferencesForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Preferences"));
  setObjectName(QStringLiteral("PreferencesForm"));
  auto* form = new QFormLayout;
  // The order must match TFolder, because row i edits FFolders[i]; row 0 is therefore the output
  // folder.
  const char* captions[4] = {"Output Directory", "Device Directory", "Experiment Directory", "Block Directory"};
  for (int i = 0; i < 4; ++i) {
    auto* edit = new QLineEdit(this);
    edit->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(browse, &QPushButton::clicked, this, [this, edit] {
      // The directory browser.
      const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), edit->text());
      // A cancelled browse returns an empty string and leaves the edit as it is; a chosen folder
      // is stored with '/' separators.
      if (!dir.isEmpty()) edit->setText(QDir::fromNativeSeparators(dir));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    form->addRow(QString::fromLatin1(captions[i]), row);
    FEdits[static_cast<std::size_t>(i)] = edit;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

QString TPreferencesForm::Folder(TFolder which) const { return FFolders[static_cast<std::size_t>(which)]; }

void TPreferencesForm::SetFolder(TFolder which, const QString& path) {
  FFolders[static_cast<std::size_t>(which)] = path;
  // The edit is written too, so it matches even before Execute refreshes it.
  FEdits[static_cast<std::size_t>(which)]->setText(path);
}

QString TPreferencesForm::UsableFolder(TFolder which) const {
  const QString f = Folder(which);
  // An unset folder, or a path that is missing or is not a directory, gives an empty string.
  return !f.isEmpty() && QDir(f).exists() ? f : QString();
}

int TPreferencesForm::Execute() {
  for (std::size_t i = 0; i < 4; ++i) FEdits[i]->setText(FFolders[i]);
  const int result = exec();
  if (result == QDialog::Accepted)
    for (std::size_t i = 0; i < 4; ++i) FFolders[i] = FEdits[i]->text();
  return result;
}

} // namespace vork::gui
