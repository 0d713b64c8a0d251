/*
 * Drives the Concatenate dialog, which builds a template with {name} placeholders and stores it
 * into a Concatenate command with a string result. ExecuteAdd or ExecuteEdit set the experiment,
 * command and options. Fill lists every variable, plus the block's writable string variables as
 * result choices, and Show hands the presenter to the view until a button sets FModalResult.
 * NewVariableClicked may create a string variable that holddata keeps until OK adopts it or Hide
 * destroys it when unused. OkClicked checks the text, the result and the index, parses the
 * template, and only after that creates or updates the command.
 */
#include "dialogs/ConcatenatePresenter.h"

#include "base/Assert.h"
#include "base/UserInterface.h"
#include "dialogs/CalculatorPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/ConcatenateParse.h"
#include "scripts/ConcatenateScript.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

TObject* ItemObject(TData* variable) { return variable; }
TData* ItemData(TObject* object) { return dynamic_cast<TData*>(object); }

// Types other than string, integer and float are marked "? ".
const char* TypeMark(TExpAttType type) {
  switch (type) {
  case eatSTRING: return "S ";
  case eatINTEGER: return "I ";
  case eatFLOAT: return "F ";
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: break;
  }
  return "? ";
}

} // namespace

// The index combo starts hidden and appears only for an array result.
TConcatenatePresenter::TConcatenatePresenter(TExperimentHost& host) : FHost(&host) { ArrayComboBox.Visible = false; }

TConcatenatePresenter::~TConcatenatePresenter() = default;

bool TConcatenatePresenter::OkEnabled() const { return !FHost->ExperimentRunning; }

TData* TConcatenatePresenter::ChosenVariable() const { return ItemData(VarComboBox.SelectedObject()); }

std::string TConcatenatePresenter::FormatLabel() const {
  std::string text = "Float number format: ";
  // Standard shows no decimal count. Fixed with 2 decimals gives "Float number format: Fixed 2
  // places after the decimal".
  switch (Notation) {
  case ntSTANDARD: return text + "Standard";
  case ntFIXED: text += "Fixed "; break;
  case ntSCIENTIFIC: text += "Scientific "; break;
  }
  return text + Int32ToText(Decimals) + " places after the decimal";
}

std::string TConcatenatePresenter::AsciiCharacter() const {
  // Codes 0 to 254 give a one-character string; any other code gives empty text, so AddCharacter
  // inserts nothing.
  return AsciiCode >= 0 && AsciiCode <= 254 ? std::string(1, static_cast<char>(AsciiCode)) : std::string();
}

void TConcatenatePresenter::AddResultItem(TData* variable) {
  // Arrays appear as "name[...]" in the result combo.
  VarComboBox.AddItem(variable->IsArray() ? variable->Name + "[...]" : variable->Name, ItemObject(variable));
}

void TConcatenatePresenter::Fill(TBlock* block) {
  VORK_ASSERT(FExperiment && block);
  FBlock = block;
  VariableList.clear();
  VarComboBox.Clear();
  std::vector<TData*> singles, arrays;
  FExperiment->DataSingleList->GetAllVariables(singles);
  FExperiment->DataArrayList->GetAllVariables(arrays);
  // Every variable of any type is listed, singles before arrays, each with its type mark; arrays
  // end in "[...]".
  for (TData* v : singles) VariableList.push_back({TypeMark(v->DataType) + v->Name, v});
  for (TData* v : arrays) VariableList.push_back({TypeMark(v->DataType) + v->Name + "[...]", v});
  std::vector<TData*> own;
  FExperiment->DataSingleList->GetBlockVariables(block, own);
  FExperiment->DataArrayList->GetBlockVariables(block, own);
  // Only the block's own string variables that are not read-only can take the result.
  for (TData* v : own)
    if (v->DataType == eatSTRING && !v->ReadOnly) AddResultItem(v);
  Pcomboselection.Fill(singles, false);
  ArrayComboBox.Visible = false;
}

int TConcatenatePresenter::ExecuteAdd(TExperiment& experiment, TConcatenateView* view) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  FExperiment = &experiment;
  TBlock* block = experiment.SelectedBlock();
  if (!block) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  Pscript = nullptr;
  Fill(block);
  // Adding starts from fixed options: blanks removed, checking on, standard notation with 0
  // decimals.
  Template.clear();
  Caret = 0;
  RemoveBlanks = true;
  DisableChecking = false;
  Notation = ntSTANDARD;
  Decimals = 0;
  SelectResult(VarComboBox.Count() > 0 ? 0 : -1);
  return Show(view);
}

int TConcatenatePresenter::ExecuteEdit(TConcatenateScript& script, TConcatenateView* view) {
  FExperiment = &script.Experiment();
  Pscript = &script;
  Fill(script.Pblock);
  // A command with no pieces shows an empty template.
  Template = script.PcsString && script.PcsString->HasPieces() ? script.PcsString->GetDisplayText() : std::string();
  Caret = Template.size();
  RemoveBlanks = script.TrimResult;
  DisableChecking = script.DisableVariableChecking;
  Notation = script.ANotation;
  Decimals = script.ADecimals;
  TData* result = script.GetResultData();
  // A stored result that is no longer offered gives -1, so nothing is picked.
  SelectResult(VarComboBox.IndexOfObject(ItemObject(result)));
  if (result && result->IsArray())
    if (auto* array = dynamic_cast<TVariableDataArray*>(script.Pvariable.get())) Pcomboselection.Show(array->ArrayIndex());
  return Show(view);
}

int TConcatenatePresenter::Show(TConcatenateView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  // Hide runs on every way out, so a held variable that stays unused never outlives the dialog.
  Hide();
  FView = nullptr;
  return FModalResult;
}

void TConcatenatePresenter::Hide() {
  VarComboBox.Clear();
  ArrayComboBox.Clear();
  ArrayComboBox.Visible = false;
  DestroyHeld();
}

void TConcatenatePresenter::DestroyHeld() {
  if (!holddata) return;
  TData* held = holddata;
  // The pointer is cleared before the destroy, so the presenter never keeps a pointer to a
  // destroyed variable.
  holddata = nullptr;
  // A variable made here that a command uses after all (named in the template just
  // stored) stays: destroying it would take that command with it.
  if (!held->HasReferences()) held->Destroy();
}

void TConcatenatePresenter::InsertText(const std::string& text) {
  // A caret beyond the text is pulled back to its end, so the insert stays in range.
  if (Caret > Template.size()) Caret = Template.size();
  Template.insert(Caret, text);
  Caret += text.size();
}

void TConcatenatePresenter::VariableDoubleClicked(int index) {
  if (index < 0 || index >= static_cast<int>(VariableList.size())) return;
  TData* variable = VariableList[static_cast<std::size_t>(index)].Data;
  if (variable->IsArray()) {
    InsertText("{" + variable->Name + "[ ]}");
    // For array "a" this inserts "{a[ ]}" and steps back two, so the caret sits before "]}", ready
    // for the index.
    Caret -= 2;
  } else {
    InsertText("{" + variable->Name + "}");
  }
}

void TConcatenatePresenter::AddCharacter() { InsertText(AsciiCharacter()); }

void TConcatenatePresenter::SelectResult(int index) {
  VarComboBox.Select(index);
  TData* chosen = ChosenVariable();
  ArrayComboBox.Visible = chosen && chosen->IsArray();
  // The index pick is cleared on every change of result, so one array's index is never carried to
  // another.
  if (ArrayComboBox.Visible) ArrayComboBox.Select(-1);
  if (FView) FView->Refresh();
}

void TConcatenatePresenter::ChangeFormat() {
  // Without a shown view there is nothing to ask through, so the format stays.
  if (!FView) return;
  TNotationType notation = Notation;
  std::int32_t decimals = Decimals;
  // When the view reports no answer, the old format stays.
  if (!FView->AskNumberFormat(notation, decimals)) return;
  Notation = notation;
  // A negative decimal count is stored as 0.
  Decimals = decimals < 0 ? 0 : decimals;
  FView->Refresh();
}

void TConcatenatePresenter::NewVariableClicked() {
  if (!VariableButtonEnabled()) return;
  VORK_ASSERT(FExperiment && FBlock);
  TDataList& list = SingleButton ? static_cast<TDataList&>(*FExperiment->DataSingleList)
                                 : static_cast<TDataList&>(*FExperiment->DataArrayList);
  // A held variable of the same kind is reopened in its editor and picked again as the result.
  if (holddata && holddata->IsArray() == !SingleButton) {
    // The variable made before is edited again rather than a second one made.
    holddata->Edit();
    SelectResult(VarComboBox.IndexOfObject(ItemObject(holddata)));
    return;
  }
  TDataFormSetup setup;
  // The editor allows only strings, so the new variable can take the joined text.
  setup.StringEnabled = true;
  setup.IntegerEnabled = false;
  setup.FloatEnabled = false;
  setup.Type = eatSTRING;
  TData* made = list.AddForCommand(FBlock, false, &setup);
  if (!made) return;
  // A held variable of the other kind is replaced: its item goes, the pick is cleared, and it is
  // destroyed unless something references it.
  if (holddata) {
    const int at = VarComboBox.IndexOfObject(ItemObject(holddata));
    if (at >= 0) VarComboBox.Items.erase(VarComboBox.Items.begin() + at);
    VarComboBox.ItemIndex = -1;
    DestroyHeld();
  }
  holddata = made;
  if (made->DataType == eatSTRING) AddResultItem(made);
  // The new variable is also appended to the full list, so it can be put into the template at
  // once.
  VariableList.push_back({TypeMark(made->DataType) + made->Name + (made->IsArray() ? "[...]" : ""), made});
  SelectResult(VarComboBox.IndexOfObject(ItemObject(made)));
}

void TConcatenatePresenter::OkClicked() {
  if (!OkEnabled()) return;
  // With RemoveBlanks the template is trimmed before the empty check and the parse, so a template
  // of only blanks counts as empty.
  const std::string text = RemoveBlanks ? std::string(TrimBlanks(Template)) : Template;
  // An empty template goes on only after the user answers Yes to the warning.
  if (text.empty() && !FHost->UI().YesNo(kTitleWarning, kMsgEmptyConcatenate)) return;
  TData* variable = ChosenVariable();
  if (!variable || variable->DataType != eatSTRING) {
    FHost->UI().Message(kMsgNoResultVariable);
    return;
  }
  if (variable->IsArray() && !Pcomboselection.Validate(FHost->UI(), variable->GetSize())) {
    if (FView) FView->FocusIndex();
    return;
  }
  TParseList list;
  try {
    // Name checking is on unless DisableChecking is set. A parse error leaves the dialog open with
    // the focus on the template.
    list = ParseTemplate(text, *FExperiment, !DisableChecking);
  } catch (const EConcatenateParseError& e) {
    FHost->UI().Message(e.what());
    if (FView) FView->FocusTemplate();
    return;
  }
  // The command is created only after a successful parse, so a refused template never adds one.
  if (!Pscript) Pscript = static_cast<TConcatenateScript*>(FBlock->AddScript(CONCATENATE));
  // Clearing holddata here keeps Hide from destroying the variable that now takes the result.
  if (variable == holddata) holddata = nullptr; // the result goes there, so it stays
  Pscript->SetConcatenate(&list, variable, Notation, Decimals, DisableChecking, RemoveBlanks);
  // The index is applied to the command's stored array variable only after SetConcatenate has
  // stored the chosen variable.
  if (variable->IsArray()) Pcomboselection.Apply(static_cast<TVariableDataArray&>(*Pscript->Pvariable).ArrayIndex());
  FHost->ExperimentChanged(true);
  FModalResult = mrOk;
}

// Cancel stores nothing; Hide then destroys a held variable that nothing references.
void TConcatenatePresenter::CancelClicked() { FModalResult = mrCancel; }

} // namespace vork
