/*
 * Backs the Output To File and Create New File dialogs. Each ExecuteAdd or ExecuteEdit picks the
 * block and fills the combo boxes from the experiment's variables and data files, then calls Show,
 * which passes the presenter to the view modally. OkClicked checks the fields in order. Only after
 * every check passes does it add a new script to the block (on the first OK of an add) or update
 * the edited one, mark the experiment changed and set mrOk. Output To File keeps its own list of
 * entries, which Add, Up, Down and Remove edit with OutputIndex as the selected row, and Show
 * empties that list when the dialog closes.
 */
#include "dialogs/FileCommandPresenters.h"

#include "base/Assert.h"
#include "base/UserInterface.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "dialogs/CalculatorPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/OutputToFileScript.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/VarListObject.h"
#include "variables/VariableData.h"

#include <algorithm>

namespace vork {

namespace {

// The single files, then the multiple files (or the multiple files alone).
std::vector<TExperimentFile*> DataFiles(TExperiment& experiment, bool multipleOnly) {
  std::vector<TExperimentFile*> files, part;
  if (!multipleOnly) SingleFilesOf(experiment).GetAllFiles(files);
  MultiFilesOf(experiment).GetAllFiles(part);
  files.insert(files.end(), part.begin(), part.end());
  return files;
}

// The file names as the "Show Long File Names" box says, keeping the pick.
void FillNames(TComboBoxModel& box, const std::vector<TExperimentFile*>& files, bool longNames) {
  // The pick is taken before Clear and found again by object, so switching between long and short
  // names keeps the same file although every caption changes.
  const TObject* picked = box.SelectedObject();
  box.Clear();
  for (TExperimentFile* file : files) box.AddItem(longNames ? file->GetLongName() : file->GetShortName(), file);
  box.Select(box.IndexOfObject(picked));
}

} // namespace

// --- Output To File --------------------------------------------------------------------------

TOutputToFilePresenter::TOutputToFilePresenter(TExperimentHost& host) : FHost(&host) {}

TOutputToFilePresenter::~TOutputToFilePresenter() = default;

bool TOutputToFilePresenter::ArrayVisible() const {
  // The array index box appears only for an array variable. Nothing selected, or a non-array,
  // hides it.
  const auto* data = dynamic_cast<const TData*>(VariableBox.SelectedObject());
  return data && data->IsArray();
}

std::vector<std::string> TOutputToFilePresenter::OutputTexts() const {
  std::vector<std::string> texts;
  for (const auto& entry : FEntries) texts.push_back(entry->GetText());
  return texts;
}

bool TOutputToFilePresenter::Fill(TExperiment& experiment) {
  // Variables are checked before files, so an experiment with neither shows only the variable
  // message.
  experiment.AllVariables(FVariables);
  if (FVariables.empty()) {
    FHost->UI().Message(kMsgNoVariablesToOutput);
    return false;
  }
  FFiles = DataFiles(experiment, false);
  if (FFiles.empty()) {
    FHost->UI().Message(kMsgNoFilesToWrite);
    return false;
  }
  FileBox.Clear();
  FillNames(FileBox, FFiles, ShowLongNames);
  VariableBox.Clear();
  for (TData* data : FVariables) VariableBox.AddItem(data->DisplayText(), data);
  ArrayBox.Clear();
  return true;
}

void TOutputToFilePresenter::Reset() {
  ShowLongNames = false;
  TimeStamp = false;
  DateStamp = false;
  Delimiter = ",";
  Notation = ntSTANDARD;
  DecimalPlaces.clear();
  FEntries.clear();
  OutputIndex = -1;
}

// attribute preselects the dialog's content. A TData selects that variable, and a TExperimentFile
// selects that file. Anything else, including null, leaves the first file chosen and no variable.
int TOutputToFilePresenter::ExecuteAdd(TExperiment& experiment, TOutputToFileView* view, TExpAttribute* attribute) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  // A null script marks a new command. OkClicked adds it to the block only when every check
  // passes.
  Pouttofile = nullptr;
  Reset();
  if (!Fill(experiment)) return mrNone;
  FileBox.Select(0);
  if (auto* data = dynamic_cast<TData*>(attribute)) {
    SelectVariable(VariableBox.IndexOfObject(data));
    // A single variable goes in at once; an array waits for its index.
    if (!data->IsArray()) AddClicked();
  } else if (auto* file = dynamic_cast<TExperimentFile*>(attribute)) {
    FileBox.Select(FileBox.IndexOfObject(file));
  }
  return Show(view);
}

// Reset runs before the script's values are copied in, so the list starts empty and the decimals
// text is filled only for a notation other than standard. The entries are new TVarListObject
// objects, so the script's own list changes only through SetFromDialog at OK.
int TOutputToFilePresenter::ExecuteEdit(TOutputToFileScript& script, TOutputToFileView* view) {
  FBlock = script.Pblock;
  Pouttofile = &script;
  Reset();
  TimeStamp = script.TimeStamp;
  DateStamp = script.DateStamp;
  Delimiter = script.Delimiter;
  Notation = script.NotationType;
  if (Notation != ntSTANDARD) DecimalPlaces = std::to_string(script.DecimalPlaces);
  if (!Fill(script.Experiment())) return mrNone;
  FileBox.Select(FileBox.IndexOfObject(script.ExperimentFile()));
  for (TVariableData* ref : script.Variables()) FEntries.push_back(std::make_unique<TVarListObject>(*ref));
  return Show(view);
}

int TOutputToFilePresenter::Show(TOutputToFileView* view) {
  FModalResult = mrNone;
  FView = view;
  // Without a view, the dialog answers mrCancel at once.
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  // Closing the dialog, either way, empties the list.
  FEntries.clear();
  OutputIndex = -1;
  return FModalResult;
}

void TOutputToFilePresenter::SetShowLongNames(bool show) {
  ShowLongNames = show;
  FillNames(FileBox, FFiles, show);
}

void TOutputToFilePresenter::SelectNotation(TNotationType notation) {
  Notation = notation;
  // Whenever the notation hides the decimals box, its text is cleared, so OK never reads a hidden
  // value.
  if (!DecimalsVisible()) DecimalPlaces.clear();
}

void TOutputToFilePresenter::SelectVariable(int index) {
  VariableBox.Select(index);
  ArrayBox.Clear();
  if (ArrayVisible()) {
    FIndex.Fill(FVariables, true);
    // The array box starts with no pick, so an index must be chosen before an array can be added.
    ArrayBox.Select(-1);
  }
}

void TOutputToFilePresenter::AddClicked() {
  auto* data = dynamic_cast<TData*>(VariableBox.SelectedObject());
  if (!data) {
    FHost->UI().Message(kMsgNothingToAdd);
    return;
  }
  auto entry = std::make_unique<TVarListObject>(data);
  if (data->IsArray()) {
    // An array entry needs an index that FIndex accepts for the array's size. Otherwise nothing is
    // added and the selection stays.
    if (!FIndex.Validate(FHost->UI(), data->GetSize())) return;
    FIndex.Apply(*entry);
  }
  FEntries.push_back(std::move(entry));
  // The new entry becomes the selected row.
  OutputIndex = static_cast<int>(FEntries.size()) - 1;
  if (FView) FView->Refresh();
}

void TOutputToFilePresenter::UpClicked() {
  // The first row and an invalid selection are ignored. Example: with OutputIndex 2, rows 2 and 1
  // swap and the selection follows to 1.
  if (OutputIndex <= 0 || OutputIndex >= static_cast<int>(FEntries.size())) return;
  std::swap(FEntries[static_cast<std::size_t>(OutputIndex)], FEntries[static_cast<std::size_t>(OutputIndex - 1)]);
  --OutputIndex;
  if (FView) FView->Refresh();
}

void TOutputToFilePresenter::DownClicked() {
  // The last row cannot move down, and a selection of -1 does nothing.
  if (OutputIndex < 0 || OutputIndex + 1 >= static_cast<int>(FEntries.size())) return;
  std::swap(FEntries[static_cast<std::size_t>(OutputIndex)], FEntries[static_cast<std::size_t>(OutputIndex + 1)]);
  ++OutputIndex;
  if (FView) FView->Refresh();
}

void TOutputToFilePresenter::RemoveClicked() {
  if (OutputIndex < 0 || OutputIndex >= static_cast<int>(FEntries.size())) return;
  const auto at = FEntries.begin() + OutputIndex;
  if (!FHost->UI().YesNo(kTitleWarning, "Do you really wish to remove " + (*at)->GetText() + "?")) return;
  FEntries.erase(at);
  // The selection keeps its position or falls back to the new last row. Example: removing row 2 of
  // 3 gives min(2, 1) = 1. Removing the only row gives -1.
  OutputIndex = std::min(OutputIndex, static_cast<int>(FEntries.size()) - 1);
  if (FView) FView->Refresh();
}

void TOutputToFilePresenter::RemoveAllClicked() {
  // An empty list asks nothing.
  if (FEntries.empty() || !FHost->UI().YesNo(kTitleWarning, kMsgRemoveAllVariables)) return;
  FEntries.clear();
  OutputIndex = -1;
  if (FView) FView->Refresh();
}

void TOutputToFilePresenter::OkClicked() {
  // Checks run in this order: file, decimals, entries. The first failure shows its message,
  // focuses its field and leaves the result at mrNone, so the dialog stays open.
  if (!EditsEnabled()) return;
  auto* file = dynamic_cast<TExperimentFile*>(FileBox.SelectedObject());
  if (!file) {
    FHost->UI().Message(kMsgSelectFileToOutput);
    if (FView) FView->FocusFile();
    return;
  }
  // This value is used when the decimals box is hidden: the edited script's value, or 1 for a new
  // command.
  std::int32_t decimals = Pouttofile ? Pouttofile->DecimalPlaces : 1;
  if (DecimalsVisible()) {
    const std::string text(TrimBlanks(DecimalPlaces));
    if (text.empty()) {
      FHost->UI().Message(kMsgEnterDecimals);
      if (FView) FView->FocusDecimals();
      return;
    }
    const auto number = TextToInt32(text);
    // Text that does not convert, and any negative number, is refused. 0 is accepted.
    if (!number || *number < 0) {
      FHost->UI().Message(kMsgDecimalsPositive);
      if (FView) FView->FocusDecimals();
      return;
    }
    decimals = *number;
  }
  if (FEntries.empty()) {
    FHost->UI().Message(kMsgSpecifyVariables);
    if (FView) FView->FocusVariable();
    return;
  }
  // Nothing is added to the block before this point, so a failed check or a Cancel leaves the
  // block unchanged.
  if (!Pouttofile) Pouttofile = static_cast<TOutputToFileScript*>(FBlock->AddScript(OUTPUTTOFILE));
  std::vector<const TVarListObject*> entries;
  for (const auto& entry : FEntries) entries.push_back(entry.get());
  Pouttofile->SetFromDialog(file, entries, TimeStamp, DateStamp, Delimiter, Notation, decimals);
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

// --- Create New File -------------------------------------------------------------------------

bool TCreateNewFilePresenter::Fill(TExperiment& experiment) {
  // Only the multiple files are offered, and an experiment without any refuses the dialog.
  FFiles = DataFiles(experiment, true);
  if (FFiles.empty()) {
    FHost->UI().Message(kMsgNoMultipleFiles);
    return false;
  }
  FileBox.Clear();
  FillNames(FileBox, FFiles, ShowLongNames);
  return true;
}

int TCreateNewFilePresenter::ExecuteAdd(TExperiment& experiment, TCreateNewFileView* view, TExperimentFile* file) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  Pscript = nullptr;
  ShowLongNames = false;
  if (!Fill(experiment)) return mrNone;
  FileBox.Select(0);
  // A given file skips the dialog: it is selected and OK runs directly. A result still at mrNone
  // means a check failed, which is reported as mrCancel.
  if (file) {
    FileBox.Select(FileBox.IndexOfObject(file));
    // The result is reset first, so a value left over from an earlier run cannot pass for this OK.
    FModalResult = mrNone;
    OkClicked();
    return FModalResult == mrNone ? mrCancel : FModalResult;
  }
  return Show(view);
}

int TCreateNewFilePresenter::ExecuteEdit(TCreateNewFileScript& script, TCreateNewFileView* view) {
  FBlock = script.Pblock;
  Pscript = &script;
  ShowLongNames = false;
  if (!Fill(script.Experiment())) return mrNone;
  FileBox.Select(FileBox.IndexOfObject(script.ExperimentFile()));
  return Show(view);
}

int TCreateNewFilePresenter::Show(TCreateNewFileView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  return FModalResult;
}

void TCreateNewFilePresenter::SetShowLongNames(bool show) {
  ShowLongNames = show;
  FillNames(FileBox, FFiles, show);
}

void TCreateNewFilePresenter::OkClicked() {
  if (!EditsEnabled()) return;
  // The pick must be a multiple file. In edit mode the existing script is reused and only its file
  // changes.
  auto* file = dynamic_cast<TMultiExpFile*>(FileBox.SelectedObject());
  if (!file) {
    FHost->UI().Message(kMsgSelectExperimentFile);
    if (FView) FView->FocusFile();
    return;
  }
  if (!Pscript) Pscript = static_cast<TCreateNewFileScript*>(FBlock->AddScript(CREATENEWFILE));
  Pscript->SetExperimentFile(file);
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

} // namespace vork
