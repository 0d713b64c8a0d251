/*
 * Builds three modal file-command dialogs (Output To File, Create a New File and Read From File),
 * each a view over a presenter passed to ShowModal. ShowModal stores the presenter pointer, copies
 * its state into the widgets with Load, runs the dialog and clears the pointer afterwards, so the
 * handlers check the pointer before using it. Buttons copy typed text into the presenter, call its
 * handler, and accept the dialog once the presenter's ModalResult is no longer mrNone. Closing the
 * dialog any other way calls CancelClicked. Load sets the checkboxes with their signals blocked so
 * it does not write back into the presenter.
 */
#include "FileCommandForms.h"

#include "ConditionPart.h"
#include "QtText.h"
#include "experiment/ExperimentHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// Sets the object name and returns the same widget, so a widget can be created and named in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QPushButton* Button(QWidget* parent, const char* caption, const char* name) {
  return Named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

// OK (the default button), Cancel, and a Help button with no help to show yet.
QHBoxLayout* OkCancel(QDialog* dialog, QPushButton*& ok) {
  // ok is an out parameter that hands the OK button to the caller's member, so each dialog
  // connects and enables it itself; only Cancel is wired here.
  ok = Button(dialog, "OK", "OK");
  ok->setDefault(true);
  QPushButton* cancel = Button(dialog, "Cancel", "Cancel");
  QPushButton* help = Button(dialog, "Help", "Help");
  // Help stays disabled, and nothing is connected to it.
  help->setEnabled(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

// Runs the dialog; closing it any other way than OK is Cancel.
template <class Presenter>
void RunModal(QDialog* dialog, Presenter& presenter) {
  // CancelClicked runs only when the dialog was not accepted and the presenter has no result yet,
  // so a result the presenter already set is kept.
  if (dialog->exec() != QDialog::Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
}

} // namespace

// --- Output To File --------------------------------------------------------------------------

TOutputToFileForm::TOutputToFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OutputToFileForm"));
  FFile = Named(new QComboBox(this), "FileBox");
  FFile->setMinimumWidth(220);
  FLongNames = Named(new QCheckBox(QStringLiteral("Show Long Filenames?"), this), "ShowLongFileCheck");
  FTimeStamp = Named(new QCheckBox(QStringLiteral("Timestamp?"), this), "TimeStampCheck");
  FDateStamp = Named(new QCheckBox(QStringLiteral("Date Stamp?"), this), "DateStampCheck");
  FDelimiter = Named(new QLineEdit(this), "DelEdit");
  FNotation = Named(new QComboBox(this), "NoteTypeBox");
  // The item order must match TNotationType, because the activated index is cast straight to it
  // and Load casts Notation back to an index.
  FNotation->addItems({QStringLiteral("Standard"), QStringLiteral("Fixed"), QStringLiteral("Scientific")});
  FDecimalsLabel = new QLabel(QStringLiteral("Number of Dec Places"), this);
  FDecimals = Named(new QLineEdit(this), "NumEdit");
  FVariable = Named(new QComboBox(this), "VariableCombo");
  FVariable->setMinimumWidth(160);
  FIndex = Named(new QComboBox(this), "ArrayCombo");
  // The index combo is editable. Typed text reaches the presenter only through StoreTyped, which
  // runs before a button's handler.
  FIndex->setEditable(true);
  QPushButton* add = Button(this, "Add", "AddBtn");
  FList = Named(new QListWidget(this), "OutputList");
  QPushButton* up = Button(this, "Up", "UpBtn");
  QPushButton* down = Button(this, "Down", "DownBtn");
  QPushButton* remove = Button(this, "Remove", "RemoveBtn");
  QPushButton* removeAll = Button(this, "Remove All", "RemoveAllBtn");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("File"), this), 0, 0);
  grid->addWidget(FFile, 0, 1, 1, 2);
  grid->addWidget(FLongNames, 1, 1, 1, 2);
  grid->addWidget(FTimeStamp, 2, 0);
  grid->addWidget(FDateStamp, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Delimiter"), this), 3, 0);
  grid->addWidget(FDelimiter, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Number Format"), this), 4, 0);
  grid->addWidget(FNotation, 4, 1);
  grid->addWidget(FDecimalsLabel, 5, 0);
  grid->addWidget(FDecimals, 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Variable to Output:"), this), 6, 0);
  grid->addWidget(FVariable, 6, 1);
  grid->addWidget(FIndex, 6, 2);
  grid->addWidget(add, 6, 3);
  auto* listButtons = new QVBoxLayout;
  for (QPushButton* b : {up, down, remove, removeAll}) listButtons->addWidget(b);
  listButtons->addStretch();
  grid->addWidget(FList, 7, 0, 1, 3);
  grid->addLayout(listButtons, 7, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(OkCancel(this, FOk));
  // FEdits holds the widgets that Load enables or disables together from EditsEnabled; FLongNames
  // is not among them, so it stays usable.
  FEdits = {FFile, FTimeStamp, FDateStamp, FDelimiter, FVariable, FIndex, add, FNotation, FDecimals, up, down, remove,
            removeAll, FOk};

  // activated fires only on a user's choice, not when Load sets the index, so these handlers never
  // loop back into the presenter.
  connect(FFile, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (FPresenter) FPresenter->FileBox.Select(i);
  });
  // Toggling long names reloads only the file combo, from the presenter's FileBox.
  connect(FLongNames, &QCheckBox::toggled, this, [this](bool on) {
    if (!FPresenter) return;
    FPresenter->SetShowLongNames(on);
    LoadCombo(FFile, FPresenter->FileBox);
  });
  connect(FTimeStamp, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->TimeStamp = on;
  });
  connect(FDateStamp, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->DateStamp = on;
  });
  // textEdited, unlike textChanged, does not fire on Load's setText, so reloading does not write
  // back into the presenter.
  connect(FDelimiter, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (FPresenter) FPresenter->Delimiter = FromQ(t);
  });
  connect(FDecimals, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (FPresenter) FPresenter->DecimalPlaces = FromQ(t);
  });
  // A new notation or variable can change which fields are visible, so the whole form is loaded
  // again.
  connect(FNotation, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (!FPresenter) return;
    FPresenter->SelectNotation(static_cast<TNotationType>(i));
    Load();
  });
  connect(FVariable, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (!FPresenter) return;
    FPresenter->SelectVariable(i);
    Load();
  });
  connect(FIndex, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (FPresenter) FPresenter->ArrayBox.Select(i);
  });
  // Follows the list's current row. Load sets the row from OutputIndex with signals blocked.
  connect(FList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FPresenter) FPresenter->OutputIndex = row;
  });
  // Each list button and OK goes through this. Typed fields are stored first so the presenter sees
  // edits not yet confirmed, then the presenter's handler runs, and the dialog closes if the
  // handler set a result.
  auto forward = [this](QPushButton* button, void (TOutputToFilePresenter::*click)()) {
    connect(button, &QPushButton::clicked, this, [this, click] {
      if (!FPresenter) return;
      StoreTyped();
      (FPresenter->*click)();
      if (FPresenter->ModalResult() != mrNone) accept();
    });
  };
  forward(add, &TOutputToFilePresenter::AddClicked);
  forward(up, &TOutputToFilePresenter::UpClicked);
  forward(down, &TOutputToFilePresenter::DownClicked);
  forward(remove, &TOutputToFilePresenter::RemoveClicked);
  forward(removeAll, &TOutputToFilePresenter::RemoveAllClicked);
  forward(FOk, &TOutputToFilePresenter::OkClicked);
}

// Needs a presenter to be set; it is reached only from handlers that have already checked
// FPresenter.
void TOutputToFileForm::StoreTyped() {
  StoreComboText(FIndex, FPresenter->ArrayBox);
  FPresenter->Delimiter = FromQ(FDelimiter->text());
  FPresenter->DecimalPlaces = FromQ(FDecimals->text());
}

// Overwrites every widget from the presenter, so typed text that StoreTyped has not stored is
// lost; a presenter must be set.
void TOutputToFileForm::Load() {
  TOutputToFilePresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  LoadCombo(FFile, p.FileBox);
  for (QCheckBox* box : {FLongNames, FTimeStamp, FDateStamp}) {
    const QSignalBlocker block(box);
    // Picks the presenter field according to which box is being set.
    box->setChecked(box == FLongNames ? p.ShowLongNames : box == FTimeStamp ? p.TimeStamp : p.DateStamp);
  }
  FDelimiter->setText(ToQ(p.Delimiter));
  FNotation->setCurrentIndex(static_cast<int>(p.Notation));
  FDecimalsLabel->setVisible(p.DecimalsVisible());
  FDecimals->setVisible(p.DecimalsVisible());
  FDecimals->setText(ToQ(p.DecimalPlaces));
  LoadCombo(FVariable, p.VariableBox);
  LoadCombo(FIndex, p.ArrayBox);
  FIndex->setVisible(p.ArrayVisible());
  {
    // Blocking FList keeps clear and setCurrentRow from overwriting OutputIndex through
    // currentRowChanged.
    const QSignalBlocker block(FList);
    FList->clear();
    for (const std::string& text : p.OutputTexts()) FList->addItem(ToQ(text));
    FList->setCurrentRow(p.OutputIndex);
  }
  // Every editable widget follows EditsEnabled together.
  for (QWidget* w : FEdits) w->setEnabled(p.EditsEnabled());
}

// The presenter must outlive the call, because the pointer is held only while the dialog runs.
void TOutputToFileForm::ShowModal(TOutputToFilePresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FVariable->setFocus();
  RunModal(this, presenter);
  // The list is cleared while the presenter is still set, so currentRowChanged can pass -1 to
  // OutputIndex before the pointer is dropped.
  FList->clear();
  FPresenter = nullptr;
}

// These let outside code move focus to one particular field.
void TOutputToFileForm::FocusFile() { FFile->setFocus(); }
void TOutputToFileForm::FocusDecimals() { FDecimals->setFocus(); }
void TOutputToFileForm::FocusVariable() { FVariable->setFocus(); }

// --- Create a New File -----------------------------------------------------------------------

TCreateNewFileForm::TCreateNewFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CreateNewFileForm"));
  FLongNames = Named(new QCheckBox(QStringLiteral("Show Long File Names"), this), "ShowLongFileCheck");
  FFile = Named(new QComboBox(this), "FileBox");
  FFile->setMinimumWidth(220);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FLongNames);
  layout->addWidget(FFile);
  layout->addLayout(OkCancel(this, FOk));
  connect(FFile, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (FPresenter) FPresenter->FileBox.Select(i);
  });
  connect(FLongNames, &QCheckBox::toggled, this, [this](bool on) {
    if (!FPresenter) return;
    FPresenter->SetShowLongNames(on);
    LoadCombo(FFile, FPresenter->FileBox);
  });
  // OK accepts only when the presenter has set a result; otherwise the dialog stays open without
  // reloading.
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) accept();
  });
}

// Needs a set presenter and is called from ShowModal.
void TCreateNewFileForm::Load() {
  setWindowTitle(ToQ(FPresenter->Caption()));
  // With the checkbox blocked, setChecked does not call SetShowLongNames or reload the combo a
  // second time.
  const QSignalBlocker block(FLongNames);
  FLongNames->setChecked(FPresenter->ShowLongNames);
  LoadCombo(FFile, FPresenter->FileBox);
  // Only OK follows EditsEnabled here; the checkbox and the combo stay usable.
  FOk->setEnabled(FPresenter->EditsEnabled());
}

void TCreateNewFileForm::ShowModal(TCreateNewFilePresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FFile->setFocus();
  RunModal(this, presenter);
  FPresenter = nullptr;
}

void TCreateNewFileForm::FocusFile() { FFile->setFocus(); }

// --- Read From File --------------------------------------------------------------------------

TReadFromFileForm::TReadFromFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReadFromFileForm"));
  FFileName = Named(new QLineEdit(this), "FileName");
  FFileName->setMinimumWidth(240);
  FBrowse = Button(this, "...", "BrowseButton");
  FVariable = Named(new QComboBox(this), "VariableComboBox");
  FVariable->setMinimumWidth(140);
  FNewArray = Button(this, "New", "NewVariable");
  FSize = Named(new QComboBox(this), "SizeComboBox");
  FNewCount = Button(this, "New", "CountBtn");
  FIgnore1 = Named(new QLineEdit(this), "Ignore1Edit");
  FIgnore2 = Named(new QLineEdit(this), "Ignore2Edit");
  for (QLineEdit* e : {FIgnore1, FIgnore2}) e->setMaximumWidth(40);
  FWhiteLabel = Named(new QLabel(this), "WhiteLabel");
  FClean = Named(new QCheckBox(QStringLiteral("Change exponent symbol D to E?"), this), "DoCleanString");
  FWhitespace = Named(new QCheckBox(QStringLiteral("Consider whitespace a delimiter."), this), "WSDelimiter");

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Read from file"), this), 0, 0);
  grid->addWidget(FFileName, 0, 1, 1, 2);
  grid->addWidget(FBrowse, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("into"), this), 1, 0);
  grid->addWidget(FVariable, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("or add a new array"), this), 1, 2);
  grid->addWidget(FNewArray, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Store the size of the file in "), this), 2, 0);
  grid->addWidget(FSize, 2, 1);
  grid->addWidget(FNewCount, 2, 3);
  auto* delimiters = new QHBoxLayout;
  delimiters->addWidget(new QLabel(QStringLiteral("Consider"), this));
  delimiters->addWidget(FIgnore1);
  delimiters->addWidget(new QLabel(QStringLiteral("and"), this));
  delimiters->addWidget(FIgnore2);
  delimiters->addWidget(new QLabel(QStringLiteral("as delimiters."), this));
  delimiters->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(delimiters);
  layout->addWidget(FWhiteLabel);
  layout->addWidget(FClean);
  layout->addWidget(FWhitespace);
  layout->addLayout(OkCancel(this, FOk));

  // Typed text is stored before the variable changes, because the Load that follows rewrites every
  // edit from the presenter and would lose it otherwise.
  connect(FVariable, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (!FPresenter) return;
    StoreTyped();
    FPresenter->SelectVariable(i);
    Load();
  });
  connect(FSize, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (FPresenter) FPresenter->SizeBox.Select(i);
  });
  connect(FClean, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->DoCleanString = on;
  });
  connect(FWhitespace, &QCheckBox::toggled, this, [this](bool on) {
    if (FPresenter) FPresenter->WSDelimiter = on;
  });
  // Unlike the Output To File buttons, these load the form again when the dialog stays open, so
  // the results of Browse and New show up.
  auto forward = [this](QPushButton* button, void (TReadFilePresenter::*click)()) {
    connect(button, &QPushButton::clicked, this, [this, click] {
      if (!FPresenter) return;
      StoreTyped();
      (FPresenter->*click)();
      if (FPresenter->ModalResult() != mrNone) accept();
      else Load();
    });
  };
  forward(FBrowse, &TReadFilePresenter::BrowseClicked);
  forward(FNewArray, &TReadFilePresenter::NewArrayClicked);
  forward(FNewCount, &TReadFilePresenter::NewCountClicked);
  forward(FOk, &TReadFilePresenter::OkClicked);
}

// The file name and the delimiters reach the presenter only here, which runs on a variable change
// and on button clicks; typing alone does not store them.
void TReadFromFileForm::StoreTyped() {
  FPresenter->FileName = PathFromQ(FFileName->text());
  FPresenter->Ignore1 = FromQ(FIgnore1->text());
  FPresenter->Ignore2 = FromQ(FIgnore2->text());
}

// Needs a set presenter, and rewrites every field from it.
void TReadFromFileForm::Load() {
  TReadFilePresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  FFileName->setText(PathToQ(p.FileName));
  LoadCombo(FVariable, p.VariableBox);
  LoadCombo(FSize, p.SizeBox);
  FIgnore1->setText(ToQ(p.Ignore1));
  FIgnore2->setText(ToQ(p.Ignore2));
  FWhiteLabel->setText(ToQ(p.WhiteLabel()));
  // The boxes are set with signals blocked so Load does not echo the values back through toggled.
  for (QCheckBox* box : {FClean, FWhitespace}) {
    const QSignalBlocker block(box);
    box->setChecked(box == FClean ? p.DoCleanString : p.WSDelimiter);
  }
  FClean->setVisible(p.CleanVisible());
  FWhitespace->setVisible(p.WhitespaceVisible());
  // The variable, size and ignore fields are not in this list, so they stay enabled.
  for (QWidget* w : {static_cast<QWidget*>(FFileName), static_cast<QWidget*>(FBrowse), static_cast<QWidget*>(FNewArray),
                     static_cast<QWidget*>(FNewCount), static_cast<QWidget*>(FOk)})
    w->setEnabled(p.EditsEnabled());
}

void TReadFromFileForm::ShowModal(TReadFilePresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FFileName->setFocus();
  // Blocks until the dialog closes; a close other than OK leads to CancelClicked.
  RunModal(this, presenter);
  FPresenter = nullptr;
}

void TReadFromFileForm::FocusFileName() { FFileName->setFocus(); }
// 1 picks the first ignore field, and any other value picks the second.
void TReadFromFileForm::FocusDelimiter(int which) { (which == 1 ? FIgnore1 : FIgnore2)->setFocus(); }

// Asks the parent window, when it is a TExperimentHost, to show the open-file dialog. Without such
// a parent, or when the question is cancelled, it returns empty.
std::string TReadFromFileForm::AskFileName() {
  // The window answers file dialogs (and lets tests answer them).
  auto* host = dynamic_cast<TExperimentHost*>(parentWidget());
  std::string path;
  if (host && host->AskOpenFileName("Text File (*.txt)|*.txt|All Files (*.*)|*.*", "txt", std::string(), path)) return path;
  return {};
}

} // namespace vork::gui
