/*
 * Runs the single-file and the multiple-file data file dialogs as Qt views over their presenters,
 * and holds the main window's entry points AddDataFile and EditDataFile. Each entry point builds a
 * presenter on the stack for one call and hands it a form from DialogOf, which reuses an existing
 * form with the same name under the parent. A form's ShowModal binds the presenter, Load copies
 * its fields into the widgets, user edits write presenter fields directly, and ConnectOkAndAdd
 * handles OK and Add. After exec returns, CancelClicked runs if no result was set, and the
 * presenter is unbound.
 */
#include "DataFileForms.h"

#include "DialogButtons.h"
#include "QtText.h"
#include "datafiles/ExperimentFile.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Experiment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// Looks only at direct children with the given name, so repeated calls reuse one dialog per
// parent. A new form is parented, so Qt deletes it with the parent.
template <class Form>
Form* DialogOf(QWidget* parent, const char* name) {
  if (auto* existing = parent->findChild<Form*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) return existing;
  auto* form = new Form(parent);
  form->setObjectName(QString::fromLatin1(name));
  return form;
}

} // namespace

// --- Single File --------------------------------------------------------------------------

TSingleExpFileForm::TSingleExpFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SingleExpFileForm"));
  FFileName = NamedEdit(this, "FileName");
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QStringLiteral("Browse"));
  FOverwrite = NamedCheck(this, "Overwrite file if exists?", "OverwriteCheck");
  FClose = NamedCheck(this, "Close file between writes?", "CloseCheck");
  FWriteName = NamedCheck(this, "Write filename at start?", "WriteFileNameCheck");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Filename"), this), 0, 0);
  grid->addWidget(FFileName, 0, 1);
  grid->addWidget(browse, 0, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(FOverwrite);
  layout->addWidget(FClose);
  layout->addWidget(FWriteName);
  layout->addLayout(DialogButtonRow(this, FOk, &FAdd, 73));
  resize(460, sizeHint().height());

  // textEdited fires only for typing, so Load's setText does not write back into the presenter.
  connect(FFileName, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (FPresenter) FPresenter->FileName = PathFromQ(t);
  });
  connect(FOverwrite, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->Overwrite = on;
  });
  connect(FClose, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->CloseBetweenWrites = on;
  });
  connect(FWriteName, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->WriteFileName = on;
  });
  connect(browse, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    // The file may not exist yet: a save dialog that does not ask about overwriting.
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Filename"), FFileName->text(), QString(),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return;
    FPresenter->FileName = PathFromQ(name);
    // Load shows the chosen name in the edit.
    Load();
  });
  // The presenter is passed as a getter because FPresenter is set only during ShowModal; Load is
  // passed as the redraw.
  ConnectOkAndAdd(this, FOk, FAdd, [this] { return FPresenter; }, [this] { Load(); });
}

void TSingleExpFileForm::Load() {
  // Dereferences FPresenter, so it may only run while a presenter is bound.
  TSingleExpFilePresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  FFileName->setText(PathToQ(p.FileName));
  for (auto [box, value] : {std::pair{FOverwrite, p.Overwrite}, std::pair{FClose, p.CloseBetweenWrites},
                            std::pair{FWriteName, p.WriteFileName}}) {
    // Blocking toggled keeps the loading of the check boxes from echoing back into the presenter.
    const QSignalBlocker block(box);
    box->setChecked(value);
  }
  FAdd->setVisible(p.AddVisible());
}

void TSingleExpFileForm::ShowModal(TSingleExpFilePresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FFileName->setFocus();
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

void TSingleExpFileForm::FocusFileName() { FFileName->setFocus(); }

// --- Multiple File ------------------------------------------------------------------------

TMultiExpFileForm::TMultiExpFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MultiExpFileForm"));
  FDirectory = NamedEdit(this, "Directory");
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QStringLiteral("Browse"));
  FBase = NamedEdit(this, "BaseEdit");
  FExtension = NamedEdit(this, "ExtEdit");
  // Accepts zero to three ASCII letters, so an empty extension is allowed.
  FExtension->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,3}")), FExtension));
  FStart = NamedEdit(this, "StartFileNumber");
  // Limits typing to whole numbers from 0 to 99999; the text still reaches the presenter as a
  // string.
  FStart->setValidator(new QIntValidator(0, 99999, FStart));
  auto* actionBox = new QGroupBox(QStringLiteral("If the file exists...."), this);
  auto* actionLayout = new QVBoxLayout(actionBox);
  auto* actions = new QButtonGroup(this);
  const char* captions[] = {"Make a new file", "Append to the file", "Overwrite the file"};
  for (int i = 0; i < 3; ++i) {
    FActions[i] = new QRadioButton(QString::fromLatin1(captions[i]), actionBox);
    // The button ids 0, 1 and 2 are the FileAction values that the idClicked handler stores and
    // that Load compares against.
    actions->addButton(FActions[i], i);
    actionLayout->addWidget(FActions[i]);
  }
  FClose = NamedCheck(this, "Close file between writes?", "CloseCheck");
  FWriteName = NamedCheck(this, "Write filename at start?", "WriteFileNameCheck");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Directory"), this), 0, 0);
  grid->addWidget(FDirectory, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Base file name:"), this), 1, 0);
  grid->addWidget(FBase, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Extension:"), this), 2, 0);
  grid->addWidget(FExtension, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Starting File Number:"), this), 3, 0);
  grid->addWidget(FStart, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(actionBox);
  layout->addWidget(FClose);
  layout->addWidget(FWriteName);
  layout->addLayout(DialogButtonRow(this, FOk, &FAdd, 74));
  resize(460, sizeHint().height());

  // One helper wires an edit to a string field through a member pointer. Path selects the path
  // conversion over the plain text conversion.
  auto text = [this](QLineEdit* edit, std::string TMultiExpFilePresenter::*field, bool path) {
    connect(edit, &QLineEdit::textEdited, this, [this, field, path](const QString& t) {
      if (FPresenter) FPresenter->*field = path ? PathFromQ(t) : FromQ(t);
    });
  };
  text(FDirectory, &TMultiExpFilePresenter::Directory, true);
  text(FBase, &TMultiExpFilePresenter::BaseName, true);
  // The extension goes through the path conversion as well.
  text(FExtension, &TMultiExpFilePresenter::Extension, true);
  text(FStart, &TMultiExpFilePresenter::StartFileNumber, false);
  connect(actions, &QButtonGroup::idClicked, this, [this](int id) {
    if (FPresenter) FPresenter->FileAction = id;
  });
  connect(FClose, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->CloseBetweenWrites = on;
  });
  connect(FWriteName, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->WriteFileName = on;
  });
  connect(browse, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Find Directory"), FDirectory->text());
    if (dir.isEmpty()) return;
    FPresenter->Directory = PathFromQ(dir);
    Load();
  });
  ConnectOkAndAdd(this, FOk, FAdd, [this] { return FPresenter; }, [this] { Load(); });
}

void TMultiExpFileForm::Load() {
  TMultiExpFilePresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  FDirectory->setText(PathToQ(p.Directory));
  FBase->setText(PathToQ(p.BaseName));
  FExtension->setText(PathToQ(p.Extension));
  FStart->setText(ToQ(p.StartFileNumber));
  // idClicked fires only on user clicks, so these setChecked calls need no blocker.
  for (int i = 0; i < 3; ++i) FActions[i]->setChecked(i == p.FileAction);
  for (auto [box, value] : {std::pair{FClose, p.CloseBetweenWrites}, std::pair{FWriteName, p.WriteFileName}}) {
    const QSignalBlocker block(box);
    box->setChecked(value);
  }
  FAdd->setVisible(p.AddVisible());
}

// Redraws only if the given presenter is the one currently bound; otherwise it does nothing.
void TMultiExpFileForm::Refresh(TMultiExpFilePresenter& presenter) {
  if (FPresenter == &presenter) Load();
}

void TMultiExpFileForm::ShowModal(TMultiExpFilePresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FDirectory->setFocus();
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

void TMultiExpFileForm::FocusDirectory() { FDirectory->setFocus(); }
void TMultiExpFileForm::FocusBaseName() { FBase->setFocus(); }
void TMultiExpFileForm::FocusExtension() { FExtension->setFocus(); }

// --- the main window's calls --------------------------------------------------------------

int AddDataFile(QWidget* parent, TExperiment& experiment, int list, bool many) {
  // Any list value other than SINGLEEXPFILE opens the multiple-file dialog.
  if (list == SINGLEEXPFILE) {
    TSingleExpFilePresenter presenter(experiment.Owner());
    // The presenter lives only for this call; its ExecuteAdd result is returned unchanged.
    return presenter.ExecuteAdd(experiment, DialogOf<TSingleExpFileForm>(parent, "SingleExpFileForm"), many);
  }
  TMultiExpFilePresenter presenter(experiment.Owner());
  return presenter.ExecuteAdd(experiment, DialogOf<TMultiExpFileForm>(parent, "MultiExpFileForm"), many);
}

int EditDataFile(QWidget* parent, TExperimentFile& file) {
  // A file that is not a TSingleExpFile is handled as a TMultiExpFile.
  if (auto* single = dynamic_cast<TSingleExpFile*>(&file)) {
    TSingleExpFilePresenter presenter(file.Experiment().Owner());
    return presenter.ExecuteEdit(*single, DialogOf<TSingleExpFileForm>(parent, "SingleExpFileForm"));
  }
  TMultiExpFilePresenter presenter(file.Experiment().Owner());
  return presenter.ExecuteEdit(static_cast<TMultiExpFile&>(file), DialogOf<TMultiExpFileForm>(parent, "MultiExpFileForm"));
}

} // namespace vork::gui
