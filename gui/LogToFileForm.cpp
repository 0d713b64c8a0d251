/*
 * Edits the log-file settings of a TLogToFilePresenter. Fill copies the presenter's fields into
 * the widgets, and Edit runs the dialog. Only OK copies the widgets back and lets the presenter's
 * OkClicked decide whether to close, so Cancel leaves the presenter unchanged.
 */
#include "LogToFileForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

TLogToFileForm::TLogToFileForm(TUserInterface& ui, QWidget* parent) : QDialog(parent), FPresenter(ui) {
  // No help button is passed, and the presenter supplies the help context.
  BindHelp(this, nullptr, FPresenter.HelpContext());
  setWindowTitle(QString::fromStdString(FPresenter.Caption()));
  setObjectName(QStringLiteral("LogToFileForm"));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* fileRow = new QHBoxLayout;
  FFileName = new QLineEdit(this);
  FFileName->setObjectName(QStringLiteral("FileNameEdit"));
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QStringLiteral("Browse"));
  fileRow->addWidget(FFileName, 1);
  fileRow->addWidget(browse);
  form->addRow(QStringLiteral("Filename"), fileRow);
  outer->addLayout(form);
  FDate = new QCheckBox(QStringLiteral("Date Stamp?"), this);
  FDate->setObjectName(QStringLiteral("DateStamp"));
  FTime = new QCheckBox(QStringLiteral("Time Stamp?"), this);
  FTime->setObjectName(QStringLiteral("TimeStamp"));
  FClose = new QCheckBox(QStringLiteral("Close File Between Writes?"), this);
  FClose->setObjectName(QStringLiteral("CloseFileBox"));
  for (QCheckBox* c : {FDate, FTime, FClose}) outer->addWidget(c);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);

  connect(browse, &QPushButton::clicked, this, [this] {
    // Reads AskFileName when clicked, so a replacement assigned after construction takes effect.
    // An empty answer keeps the current text.
    const std::string name = AskFileName ? AskFileName() : std::string();
    if (!name.empty()) FFileName->setText(PathToQ(name));
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    FPresenter.FileNameEdit = PathFromQ(FFileName->text());
    FPresenter.DateStamp = FDate->isChecked();
    FPresenter.TimeStamp = FTime->isChecked();
    FPresenter.CloseFileBox = FClose->isChecked();
    // A refused entry keeps the dialog open and puts focus back on the file name.
    if (FPresenter.OkClicked()) {
      accept();
    } else {
      FFileName->setFocus();
    }
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The default question is a file dialog for text files that adds the "txt" suffix when none is
  // typed. Cancelling, or selecting nothing, returns an empty string.
  AskFileName = [this] {
    QFileDialog d(this);
    d.setNameFilter(QStringLiteral("Text (*.txt);;All Files (*)"));
    d.setDefaultSuffix(QStringLiteral("txt"));
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? PathFromQ(d.selectedFiles().front())
                                                                       : std::string();
  };
}

void TLogToFileForm::Fill() {
  FFileName->setText(PathToQ(FPresenter.FileNameEdit));
  FDate->setChecked(FPresenter.DateStamp);
  FTime->setChecked(FPresenter.TimeStamp);
  FClose->setChecked(FPresenter.CloseFileBox);
}

// Fill runs first, so the dialog always opens on the presenter's current values.
bool TLogToFileForm::Edit() {
  Fill();
  return exec() == QDialog::Accepted;
}

} // namespace vork::gui
