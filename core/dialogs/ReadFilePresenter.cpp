/*
 * Backs the Read From File dialog: Fill lists the block's writable arrays and integer singles, the
 * Execute methods prime the fields and run the view modally, and OkClicked checks the name, file,
 * array and delimiters before writing a read-file command. Variables made from the dialog are held
 * until Hide, which destroys those no command references, so one made and then abandoned does not
 * stay.
 */
#include "dialogs/ReadFilePresenter.h"

#include "base/UserInterface.h"
#include "datafiles/ExperimentFile.h"
#include "dialogs/CalculatorPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/ReadFileScript.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <filesystem>

namespace vork {

namespace {

// e.g. an array Buf of size 100 shows as "Buf[100]".
std::string ArrayText(const TData* data) { return data->Name + "[" + std::to_string(data->GetSize()) + "]"; }

const TData* Chosen(const TComboBoxModel& box) { return dynamic_cast<const TData*>(box.SelectedObject()); }

} // namespace

// Destruction hides too, so held variables are dealt with even without Show.
TReadFilePresenter::~TReadFilePresenter() { Hide(); }

bool TReadFilePresenter::CleanVisible() const {
  const TData* array = Chosen(VariableBox);
  return array && array->DataType == eatFLOAT;
}

bool TReadFilePresenter::WhitespaceVisible() const {
  const TData* array = Chosen(VariableBox);
  return array && array->DataType == eatSTRING;
}

std::string TReadFilePresenter::WhiteLabel() const {
  const TData* array = Chosen(VariableBox);
  // With no array chosen the text wording is shown.
  return array && array->DataType != eatSTRING ? kMsgNumericWhite : kMsgTextWhite;
}

void TReadFilePresenter::Fill(TBlock* block) {
  VariableBox.Clear();
  SizeBox.Clear();
  std::vector<TData*> arrays, singles;
  FExperiment->DataArrayList->GetBlockVariables(block, arrays);
  FExperiment->DataSingleList->GetBlockVariables(block, singles);
  // Both variables are written by the command: read-only ones are not offered.
  for (TData* array : arrays)
    if (!array->ReadOnly) VariableBox.AddItem(ArrayText(array), array);
  // The box is disabled when the block has no writable array; OK then refuses.
  VariableBox.Enabled = VariableBox.Count() > 0;
  // "None" carries no object, so choosing it leaves the count unset.
  SizeBox.AddItem("None");
  for (TData* single : singles)
    if (single->DataType == eatINTEGER && !single->ReadOnly) SizeBox.AddItem(single->Name, single);
  SizeBox.Select(0);
}

int TReadFilePresenter::ExecuteAdd(TExperiment& experiment, TReadFileView* view) {
  FExperiment = &experiment;
  FBlock = experiment.SelectedBlock();
  if (!FBlock) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  // A null command marks add mode; OkClicked creates the command.
  Pscript = nullptr;
  Fill(FBlock);
  DoCleanString = true;
  WSDelimiter = true;
  SelectVariable(VariableBox.Count() > 0 ? 0 : -1);
  return Show(view);
}

int TReadFilePresenter::ExecuteEdit(TReadFileScript& script, TReadFileView* view) {
  FExperiment = &script.Experiment();
  FBlock = script.Pblock;
  Pscript = &script;
  FileName = script.AFileToRead;
  Ignore1 = script.Delimiter1;
  Ignore2 = script.Delimiter2;
  Fill(FBlock);
  SelectVariable(VariableBox.IndexOfObject(script.GetResultData()));
  // The options are restored after SelectVariable, which would otherwise force them back to true
  // for numeric or float arrays.
  WSDelimiter = script.WSDelimiter;
  DoCleanString = script.DoCleanString;
  if (TData* count = script.GetSecondResultData()) SizeBox.Select(SizeBox.IndexOfObject(count));
  return Show(view);
}

int TReadFilePresenter::Show(TReadFileView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  // Hide runs for every outcome, Cancel included.
  Hide();
  return FModalResult;
}

void TReadFilePresenter::Hide() {
  for (TData** held : {&FHeldArray, &FHeldCount}) {
    // A held variable that something now references is kept; either way the pointer is dropped.
    if (*held && !(*held)->HasReferences()) (*held)->Destroy();
    *held = nullptr;
  }
  VariableBox.Clear();
  SizeBox.Clear();
  FileName.clear();
  Ignore1.clear();
  Ignore2.clear();
}

void TReadFilePresenter::SelectVariable(int index) {
  VariableBox.Select(index);
  const TData* array = Chosen(VariableBox);
  if (!array) return;
  // A numeric array always splits at blanks; only floats may be written with a D exponent.
  if (array->DataType != eatSTRING) WSDelimiter = true;
  if (CleanVisible()) DoCleanString = true;
}

void TReadFilePresenter::BrowseClicked() {
  if (!EditsEnabled() || !FView) return;
  const std::string chosen = FView->AskFileName();
  if (!chosen.empty()) FileName = chosen;
}

void TReadFilePresenter::NewArrayClicked() {
  if (!EditsEnabled()) return;
  // A second press edits the array made before instead of making another, and relabels it since
  // its size may have changed.
  if (FHeldArray) {
    FHeldArray->Edit();
    const int at = VariableBox.IndexOfObject(FHeldArray);
    if (at >= 0) VariableBox.Items[static_cast<std::size_t>(at)].Text = ArrayText(FHeldArray);
  } else {
    TData* made = FExperiment->DataArrayList->AddForCommand(FBlock, false);
    // A null result leaves the lists as they were.
    if (!made) return;
    FHeldArray = made;
    VariableBox.AddItem(ArrayText(made), made);
    VariableBox.Enabled = true;
  }
  SelectVariable(VariableBox.IndexOfObject(FHeldArray));
  if (FView) FView->Refresh();
}

void TReadFilePresenter::NewCountClicked() {
  if (!EditsEnabled()) return;
  if (FHeldCount) {
    FHeldCount->Edit();
    const int at = SizeBox.IndexOfObject(FHeldCount);
    if (at >= 0) SizeBox.Items[static_cast<std::size_t>(at)].Text = FHeldCount->Name;
  } else {
    TDataFormSetup setup;
    // The count variable form allows integers only.
    setup.StringEnabled = false;
    setup.FloatEnabled = false;
    setup.Type = eatINTEGER;
    TData* made = FExperiment->DataSingleList->AddForCommand(FBlock, false, &setup);
    if (!made) return;
    FHeldCount = made;
    SizeBox.AddItem(made->Name, made);
  }
  SizeBox.Select(SizeBox.IndexOfObject(FHeldCount));
  if (FView) FView->Refresh();
}

void TReadFilePresenter::OkClicked() {
  if (!EditsEnabled()) return;
  const std::string name(TrimBlanks(FileName));
  if (name.empty()) {
    FHost->UI().Message(kMsgNameFileToRead);
    if (FView) FView->FocusFileName();
    return;
  }
  // Relative names are taken against the experiment's folder now, so the command reads the
  // same file wherever the program is started later.
  const std::string path = ResolveDataPath(*FExperiment, name);
  std::error_code ec;
  // A missing file is only a warning: Yes keeps the name, No returns to it.
  if (!std::filesystem::exists(std::filesystem::path(path), ec) &&
      !FHost->UI().YesNo(kTitleWarning, "The file " + name + " does not exist.  Do you wish to use it?")) {
    if (FView) FView->FocusFileName();
    return;
  }
  auto* array = dynamic_cast<TDataArray*>(VariableBox.SelectedObject());
  // A disabled list counts as no array.
  if (!array || !VariableBox.Enabled) {
    FHost->UI().Message(kMsgReadFileNoArray);
    return;
  }
  const std::string ignore1(TrimBlanks(Ignore1)), ignore2(TrimBlanks(Ignore2));
  // Each extra delimiter, after trimming, may be empty or one character; focus goes to the first
  // one that is too long.
  for (int which : {1, 2})
    if ((which == 1 ? ignore1 : ignore2).size() > 1) {
      FHost->UI().Message(kMsgOneCharacter);
      if (FView) FView->FocusDelimiter(which);
      return;
    }
  // The command gets a null count when "None" is chosen.
  auto* count = dynamic_cast<TDataSingle*>(SizeBox.SelectedObject());
  // In add mode the command is created only after all checks pass.
  if (!Pscript) Pscript = static_cast<TReadFileScript*>(FBlock->AddScript(READFILE));
  Pscript->SetReadFile(path, array, WSDelimiter, DoCleanString, ignore2, ignore1, count);
  // The variables made here that the command now uses stay.
  if (FHeldArray == array) FHeldArray = nullptr;
  if (FHeldCount == count) FHeldCount = nullptr;
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

} // namespace vork
