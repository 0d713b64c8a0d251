/*
 * Runs the dialogs that add or edit single output files and numbered multiple output files.
 * ExecuteAdd and ExecuteEdit refuse while an experiment runs (and edit also refuses while the file
 * is open), load the fields, and Show runs the view modally until a button sets the result, then
 * resets the fields. OK and Add both validate through Check, store into the experiment's file list
 * and mark the experiment changed. Add keeps the dialog open for another file, and in add-many
 * mode an OK with nothing entered ends the series.
 */
#include "dialogs/DataFilePresenters.h"

#include "base/UserInterface.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Experiment.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vork {

namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The field's integer, 0 when it is not one.
std::int32_t NumberOrZero(const std::string& text) {
  const std::string t = Trimmed(text);
  // Digits only and at most nine of them, so the value fits in 32 bits; "-5", "12a" or "" all give
  // 0.
  if (t.empty() || t.size() > 9) return 0;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  return static_cast<std::int32_t>(std::stol(t));
}

} // namespace

// --- single file --------------------------------------------------------------------------

void TSingleExpFilePresenter::Reset() {
  FileName.clear();
  Overwrite = true;
  CloseBetweenWrites = true;
  WriteFileName = false;
}

int TSingleExpFilePresenter::ExecuteAdd(TExperiment& experiment, TSingleExpFileView* view, bool many) {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message("Cannot add output while experiment is running");
    // A refusal returns mrNone and nothing opens.
    return mrNone;
  }
  FExperiment = &experiment;
  FFile = nullptr;
  Reset();
  FAddMany = many;
  return Show(view);
}

int TSingleExpFilePresenter::ExecuteEdit(TSingleExpFile& file, TSingleExpFileView* view) {
  if (FHost->ExperimentRunning || file.IsOpen()) {
    FHost->UI().Message(kMsgFileRunning);
    return mrNone;
  }
  FExperiment = &file.Experiment();
  FFile = &file;
  FAddMany = false;
  FileName = file.PsFileName;
  Overwrite = file.Overwrite;
  CloseBetweenWrites = file.CloseBetweenWrites;
  WriteFileName = file.WriteFileName;
  return Show(view);
}

int TSingleExpFilePresenter::Show(TSingleExpFileView* view) {
  FModalResult = mrNone;
  FView = view;
  // Without a view the dialog counts as cancelled.
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  // The fields are reset after the view closes, so nothing carries over to the next opening.
  Reset();
  return FModalResult;
}

// Returns the resolved path, or an empty string after a message and a focus change.
std::string TSingleExpFilePresenter::Check() {
  const std::string name = Trimmed(FileName);
  if (name.empty()) {
    FHost->UI().Message(kMsgFileNameEmpty);
    if (FView) FView->FocusFileName();
    return {};
  }
  // The lookup uses the resolved path, so it is compared with the stored full names.
  const std::string resolved = ResolveDataPath(*FExperiment, name);
  TSingleExpFileList& list = SingleFilesOf(*FExperiment);
  TExperimentFile* existing = list.FindFile(resolved);
  // The file being edited may keep its own name.
  if (existing && existing != FFile) {
    FHost->UI().Message(kMsgFileNameInUse);
    if (FView) FView->FocusFileName();
    return {};
  }
  return resolved;
}

void TSingleExpFilePresenter::OkClicked() {
  // In add-many mode an empty name on OK closes with mrCancel; files already added through Add
  // remain.
  if (FAddMany && !FFile && Trimmed(FileName).empty()) {
    FModalResult = mrCancel;
    return;
  }
  const std::string path = Check();
  if (path.empty()) return;
  if (FFile) {
    // The list is told through RegisterFile only when the path actually changed.
    if (path != FFile->PsFileName) {
      FFile->PsFileName = path;
      SingleFilesOf(*FExperiment).RegisterFile(*FFile);
    }
    FFile->Overwrite = Overwrite;
    FFile->CloseBetweenWrites = CloseBetweenWrites;
    FFile->WriteFileName = WriteFileName;
    FFile->RefreshName();
  } else {
    SingleFilesOf(*FExperiment).AddFile(path, Overwrite, CloseBetweenWrites, WriteFileName);
  }
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

void TSingleExpFilePresenter::AddClicked() {
  const std::string path = Check();
  if (path.empty()) return;
  SingleFilesOf(*FExperiment).AddFile(path, Overwrite, CloseBetweenWrites, WriteFileName);
  // The name and two flags are cleared for the next file, while WriteFileName keeps its value.
  FileName.clear();
  Overwrite = true;
  CloseBetweenWrites = true;
  FHost->ExperimentChanged(true);
}

// --- multiple file ------------------------------------------------------------------------

void TMultiExpFilePresenter::Reset() {
  Directory.clear();
  BaseName.clear();
  Extension.clear();
  StartFileNumber = "0";
  FileAction = 0;
  CloseBetweenWrites = true;
  WriteFileName = false;
}

int TMultiExpFilePresenter::ExecuteAdd(TExperiment& experiment, TMultiExpFileView* view, bool many) {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message("Cannot add a variable while the experiment is running");
    return mrNone;
  }
  FExperiment = &experiment;
  FFile = nullptr;
  Reset();
  FAddMany = many;
  return Show(view);
}

int TMultiExpFilePresenter::ExecuteEdit(TMultiExpFile& file, TMultiExpFileView* view) {
  if (FHost->ExperimentRunning || file.IsOpen()) {
    FHost->UI().Message(kMsgFileRunning);
    return mrNone;
  }
  FExperiment = &file.Experiment();
  FFile = &file;
  FAddMany = false;
  Directory = file.Directory;
  BaseName = file.BaseName;
  Extension = file.Extension;
  StartFileNumber = std::to_string(file.StartFileNumber);
  FileAction = file.FileAction;
  CloseBetweenWrites = file.CloseBetweenWrites;
  WriteFileName = file.WriteFileName;
  return Show(view);
}

int TMultiExpFilePresenter::Show(TMultiExpFileView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  Reset();
  return FModalResult;
}

bool TMultiExpFilePresenter::Check() {
  // The normalised directory is written back and shown before it is checked.
  Directory = NormaliseDirectory(Directory);
  if (FView) FView->Refresh(*this);
  auto refuse = [this](const std::string& message, void (TMultiExpFileView::*focus)()) {
    FHost->UI().Message(message);
    if (FView) (FView->*focus)();
    return false;
  };
  if (Directory.empty()) return refuse(kMsgDirectoryEmpty, &TMultiExpFileView::FocusDirectory);
  Directory = ResolveDataPath(*FExperiment, Directory);
  if (FView) FView->Refresh(*this);
  std::error_code ec;
  // The error_code overload does not throw; an error counts as a missing directory.
  if (!std::filesystem::is_directory(Directory, ec))
    return refuse("The directory " + Directory + " does not exist.", &TMultiExpFileView::FocusDirectory);
  const std::string base = Trimmed(BaseName);
  if (base.empty()) return refuse(kMsgBaseNameBlank, &TMultiExpFileView::FocusBaseName);
  const std::string ext = Trimmed(Extension);
  // The extension must be exactly three letters: "dat" passes, "da1" or "data" is refused.
  const bool letters = ext.size() == 3 && std::all_of(ext.begin(), ext.end(), [](char c) {
                         return std::isalpha(static_cast<unsigned char>(c)) != 0;
                       });
  if (!letters) return refuse(kMsgExtensionLetters, &TMultiExpFileView::FocusExtension);
  // Files are identified by base + "_X." + extension in the directory; base "run" with "dat" gives
  // "run_X.dat".
  const std::string shortName = base + "_X." + ext;
  TExperimentFile* existing = MultiFilesOf(*FExperiment).FindFile(Directory + "/" + shortName);
  if (existing && existing != FFile)
    return refuse("This file name " + shortName + " is already in use.  Please choose another.",
                  &TMultiExpFileView::FocusBaseName);
  return true;
}

void TMultiExpFilePresenter::Apply(TMultiExpFile& file) {
  file.Directory = Directory;
  file.BaseName = Trimmed(BaseName);
  file.Extension = Trimmed(Extension);
  // A FileAction outside 0 to 2 is stored as 0.
  file.FileAction = static_cast<TFileAction>(FileAction < 0 || FileAction > 2 ? 0 : FileAction);
  file.StartFileNumber = NumberOrZero(StartFileNumber);
  // The running number restarts at the start number.
  file.FileNumber = file.StartFileNumber;
  file.WriteFileName = WriteFileName;
  file.CloseBetweenWrites = CloseBetweenWrites;
  MultiFilesOf(*FExperiment).RegisterFile(file);
  file.RefreshName();
}

void TMultiExpFilePresenter::OkClicked() {
  // An empty directory on OK in add-many mode ends the series as a cancel.
  if (FAddMany && !FFile && Trimmed(Directory).empty()) {
    FModalResult = mrCancel;
    return;
  }
  if (!Check()) return;
  if (FFile) {
    Apply(*FFile);
  } else {
    TMultiExpFileList::TFields f;
    f.Directory = Directory;
    f.BaseName = Trimmed(BaseName);
    f.Extension = Trimmed(Extension);
    f.FileAction = FileAction;
    f.StartFileNumber = NumberOrZero(StartFileNumber);
    f.CloseBetweenWrites = CloseBetweenWrites;
    f.WriteFileName = WriteFileName;
    MultiFilesOf(*FExperiment).AddFile(f);
  }
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

void TMultiExpFilePresenter::AddClicked() {
  if (!Check()) return;
  TMultiExpFileList::TFields f;
  f.Directory = Directory;
  f.BaseName = Trimmed(BaseName);
  f.Extension = Trimmed(Extension);
  f.FileAction = FileAction;
  f.StartFileNumber = NumberOrZero(StartFileNumber);
  f.CloseBetweenWrites = CloseBetweenWrites;
  f.WriteFileName = WriteFileName;
  MultiFilesOf(*FExperiment).AddFile(f);
  // Only the name fields and the number are cleared; FileAction and the flags carry over to the
  // next file.
  Directory.clear();
  BaseName.clear();
  Extension.clear();
  StartFileNumber = "0";
  if (FView) FView->Refresh(*this);
  FHost->ExperimentChanged(true);
}

} // namespace vork
