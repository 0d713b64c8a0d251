/*
 * Drives the Calculator dialog that adds or edits a Calculate command, with no widgets of its own.
 * ExecuteAdd or ExecuteEdit record the experiment and the command, then Fill loads the numeric
 * variables and the block's writable numeric variables. Show then hands the presenter to the view
 * until a button sets FModalResult. Keypad and list clicks edit CalculateEdit at Caret.
 * NewVariableClicked may create a variable that holddata keeps until OK adopts it as the result or
 * Hide destroys it when it is unused. OkClicked checks the text, the result and the index in that
 * order, parses once, and only then stores into the command, creating the command first when
 * adding.
 */
#include "dialogs/CalculatorPresenter.h"

#include "base/Assert.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "scripts/CalculateScript.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

// Only integer and float variables can appear in the list or take the result; strings and the
// other types are left out of both.
bool IsNumeric(const TData& variable) { return variable.DataType == eatINTEGER || variable.DataType == eatFLOAT; }

// The object a combo item carries for a variable.
TObject* ItemObject(TData* variable) { return variable; }
// Yields null for an empty pick or an object that is not a TData, so ChosenVariable is null when
// nothing is picked.
TData* ItemData(TObject* object) { return dynamic_cast<TData*>(object); }

} // namespace

// The index combo starts hidden and appears only once an array is picked as the result.
TCalculatorPresenter::TCalculatorPresenter(TExperimentHost& host) : FHost(&host) { ArrayComboBox.Visible = false; }

TCalculatorPresenter::~TCalculatorPresenter() = default;

bool TCalculatorPresenter::OkEnabled() const { return !FHost->ExperimentRunning; }

TData* TCalculatorPresenter::ChosenVariable() const { return ItemData(VarComboBox.SelectedObject()); }

void TCalculatorPresenter::AddResultItem(TData* variable) {
  // Callers pass only numeric variables, so anything that is not an integer gets the "F: " prefix.
  VarComboBox.AddItem((variable->DataType == eatINTEGER ? "I: " : "F: ") + variable->Name, ItemObject(variable));
}

void TCalculatorPresenter::Fill(TBlock* block) {
  VORK_ASSERT(FExperiment && block);
  FBlock = block;
  // Both lists are rebuilt from scratch, so a second Fill drops every earlier entry and the pick.
  VarListView.clear();
  VarComboBox.Clear();
  std::vector<TData*> singles, arrays;
  FExperiment->DataSingleList->GetAllVariables(singles);
  FExperiment->DataArrayList->GetAllVariables(arrays);
  // Singles come before arrays. The icon adds 2 for an array and 1 for a float, so a float array
  // gets 3 and an integer single gets 0.
  for (const auto* list : {&singles, &arrays})
    for (TData* v : *list)
      if (IsNumeric(*v))
        VarListView.push_back({v->DisplayText(), (v->IsArray() ? 2 : 0) + (v->DataType == eatFLOAT ? 1 : 0), v});
  // The block's own singles and then its arrays are appended to one vector; only those that are
  // numeric and not read-only become result choices.
  std::vector<TData*> own;
  FExperiment->DataSingleList->GetBlockVariables(block, own);
  FExperiment->DataArrayList->GetBlockVariables(block, own);
  for (TData* v : own)
    if (IsNumeric(*v) && !v->ReadOnly) AddResultItem(v);
  // The index may be any integer single variable of the experiment.
  Pcomboselection.Fill(singles, false);
  ArrayComboBox.Visible = false;
}

int TCalculatorPresenter::ExecuteAdd(TExperiment& experiment, TCalculatorView* view) {
  // Adding is only reached while no run is going on, the same state that OkEnabled requires.
  VORK_ASSERT(!FHost->ExperimentRunning);
  FExperiment = &experiment;
  TBlock* block = experiment.SelectedBlock();
  if (!block) {
    FHost->UI().Message(kMsgNoBlockForScript);
    // With no selected block the message is shown and mrNone is returned without opening the
    // dialog.
    return mrNone;
  }
  // A null command tells OkClicked to create a new Calculate in the block.
  Pcalculatescript = nullptr;
  Fill(block);
  // The block's first writable numeric variable is preselected. With none, -1 leaves the result
  // empty and the index combo hidden.
  SelectResult(VarComboBox.Count() > 0 ? 0 : -1);
  // The text starts empty, while Radians keeps the choice from the last use.
  ClearText();
  return Show(view);
}

int TCalculatorPresenter::ExecuteEdit(TCalculateScript& script, TCalculatorView* view) {
  FExperiment = &script.Experiment();
  Pcalculatescript = &script;
  Fill(script.Pblock);
  CalculateEdit = script.GetExpressionText();
  // The caret goes to the end of the stored expression, so typing appends to it.
  Caret = CalculateEdit.size();
  TData* stored = script.GetResultData();
  // A stored result that is no longer offered (read-only, or not the block's own) gives -1, so
  // nothing is picked.
  SelectResult(VarComboBox.IndexOfObject(ItemObject(stored)));
  // SelectResult has just cleared the index combo, so for an array result the stored index is
  // shown again here.
  if (stored && stored->IsArray())
    if (auto* array = dynamic_cast<TVariableDataArray*>(script.Pstoredvariable.get()))
      Pcomboselection.Show(array->ArrayIndex());
  return Show(view);
}

int TCalculatorPresenter::Show(TCalculatorView* view) {
  FModalResult = mrNone;
  FView = view;
  // Without a view nothing is shown and the result is mrCancel; with one, ShowModal returns once a
  // button has set FModalResult.
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  // Hide runs on every way out, so a held variable that stays unused never outlives the dialog.
  Hide();
  FView = nullptr;
  return FModalResult;
}

void TCalculatorPresenter::Hide() {
  VarComboBox.Clear();
  ArrayComboBox.Clear();
  ArrayComboBox.Visible = false;
  DestroyHeld();
}

void TCalculatorPresenter::DestroyHeld() {
  if (!holddata) return;
  TData* held = holddata;
  // The pointer is cleared before the destroy, so the presenter never keeps a pointer to a
  // destroyed variable.
  holddata = nullptr;
  // A variable made here that a command uses after all (typed into the expression of the
  // command just stored) stays: destroying it would take that command with it.
  if (!held->HasReferences()) held->Destroy();
}

// ---------------------------------------------------------------------------------------
// Editing the expression

void TCalculatorPresenter::InsertText(const std::string& caption) {
  // A caret beyond the text is pulled back to its end. Example: text "ab" with Caret 5 becomes
  // Caret 2; inserting "+" then gives "ab+" with Caret 3.
  if (Caret > CalculateEdit.size()) Caret = CalculateEdit.size();
  CalculateEdit.insert(Caret, caption);
  Caret += caption.size();
}

void TCalculatorPresenter::InsertFunction(const std::string& caption) {
  InsertText(caption + "( )");
  // For "sin" this leaves "sin( )" with the caret between the blank and ")", ready for the
  // argument.
  Caret -= 1;
}

void TCalculatorPresenter::Backspace() {
  if (Caret > CalculateEdit.size()) Caret = CalculateEdit.size();
  // At the start of the text there is nothing before the caret to delete.
  if (Caret == 0) return;
  CalculateEdit.erase(Caret - 1, 1);
  --Caret;
}

void TCalculatorPresenter::ClearText() {
  CalculateEdit.clear();
  Caret = 0;
}

void TCalculatorPresenter::SetRadians(bool radians) {
  Radians = radians;
  ClearText();
}

void TCalculatorPresenter::VariableDoubleClicked(int index) {
  // Out-of-range indices, including -1 for a click on no item, are ignored.
  if (index < 0 || index >= static_cast<int>(VarListView.size())) return;
  TData* variable = VarListView[static_cast<std::size_t>(index)].Data;
  if (variable->IsArray()) {
    InsertText(variable->Name + "[ ]");
    // For "a" this leaves "a[ ]" with the caret before "]", ready for the index.
    Caret -= 1;
  } else {
    InsertText(variable->Name);
  }
}

void TCalculatorPresenter::SelectResult(int index) {
  VarComboBox.Select(index);
  TData* chosen = ChosenVariable();
  // The index combo shows only for an array result and loses its pick whenever the result changes,
  // so one array's index is never carried over to another.
  ArrayComboBox.Visible = chosen && chosen->IsArray();
  if (ArrayComboBox.Visible) ArrayComboBox.Select(-1);
  if (FView) FView->Refresh();
}

void TCalculatorPresenter::NewVariableClicked() {
  if (!VariableButtonEnabled()) return;
  VORK_ASSERT(FExperiment && FBlock);
  // The Single/Array choice decides which list the new variable goes into.
  TDataList& list = SingleButton ? static_cast<TDataList&>(*FExperiment->DataSingleList)
                                 : static_cast<TDataList&>(*FExperiment->DataArrayList);
  // A held variable of the same kind is reopened in its editor. Its name or type may have changed
  // there, so its item is removed and added again, and left out if it is no longer numeric.
  if (holddata && holddata->IsArray() == !SingleButton) {
    // The variable made before is edited again rather than a second one made.
    holddata->Edit();
    const int at = VarComboBox.IndexOfObject(ItemObject(holddata));
    if (at >= 0) VarComboBox.Items.erase(VarComboBox.Items.begin() + at);
    if (IsNumeric(*holddata)) AddResultItem(holddata);
    SelectResult(VarComboBox.IndexOfObject(ItemObject(holddata)));
    return;
  }
  // The editor offers only integer or float, with float preselected, so the new variable can take
  // a result.
  TDataFormSetup setup;
  setup.StringEnabled = false;
  setup.IntegerEnabled = true;
  setup.FloatEnabled = true;
  setup.Type = eatFLOAT;
  TData* made = list.AddForCommand(FBlock, false, &setup);
  // A creation that is cancelled or refused leaves everything as it was.
  if (!made) return;
  // A held variable of the other kind is replaced: its item goes, the pick is cleared, and the
  // variable is destroyed unless something references it.
  if (holddata) {
    const int at = VarComboBox.IndexOfObject(ItemObject(holddata));
    if (at >= 0) VarComboBox.Items.erase(VarComboBox.Items.begin() + at);
    VarComboBox.ItemIndex = -1;
    DestroyHeld();
  }
  holddata = made;
  if (IsNumeric(*made)) AddResultItem(made);
  // The index combo lists the integer singles, which may just have grown.
  std::vector<TData*> singles;
  FExperiment->DataSingleList->GetAllVariables(singles);
  Pcomboselection.Fill(singles, false);
  SelectResult(VarComboBox.IndexOfObject(ItemObject(made)));
}

// ---------------------------------------------------------------------------------------
// OK

bool TCalculatorPresenter::Fail(const std::string& message) {
  FHost->UI().Message(message);
  return false;
}

void TCalculatorPresenter::OkClicked() {
  if (!OkEnabled()) return;
  // The checks run in order: text, then result variable, then index. The first failure shows its
  // message and leaves the dialog open with FModalResult unchanged.
  if (TrimBlanks(CalculateEdit).empty()) {
    Fail(kMsgNoExpressionText);
    if (FView) FView->FocusExpression();
    return;
  }
  TData* variable = ChosenVariable();
  if (!variable || !IsNumeric(*variable)) {
    Fail(kMsgNoResultVariable);
    return;
  }
  // Validate is given the array's size and reports its own message; the focus then goes to the
  // index.
  if (variable->IsArray() && !Pcomboselection.Validate(FHost->UI(), variable->GetSize())) {
    if (FView) FView->FocusIndex();
    return;
  }
  // created records whether this OK made the command, so a parse failure removes only a command
  // made here and never one being edited.
  const bool created = Pcalculatescript == nullptr;
  if (created) Pcalculatescript = static_cast<TCalculateScript*>(FBlock->AddScript(CALCULATE));
  TCalculateScript* script = Pcalculatescript;
  // The token list is made on first use and kept between OKs. It is rebound to the current
  // experiment each time and thrown away after a parse error, so the next attempt starts with a
  // fresh one.
  if (!FTokenList) FTokenList = std::make_unique<TVORKMathTokenList>(FExperiment);
  FTokenList->SetExperiment(FExperiment);
  auto expression = std::make_unique<TMathExpression>(script);
  TMathPostfix postfix;
  try {
    FTokenList->Parse(Radians, CalculateEdit, *expression, postfix);
  } catch (const TMathTokenException& e) {
    FHost->UI().Message(e.Text());
    expression.reset();
    FTokenList.reset();
    if (created) {
      // The command made for this OK goes again: a refused expression stores nothing.
      Pcalculatescript = nullptr;
      script->Destroy();
    }
    if (FView) {
      FView->FocusExpression();
      // The span carried by the exception is selected only when there is one.
      if (e.HasSpan()) FView->SelectExpression(e.Start, e.Length);
    }
    return;
  }
  auto mathlist = std::make_unique<TVORKMathList>(script);
  // The postfix form from the parse is built into the list that the command keeps.
  mathlist->Build(postfix);
  if (variable == holddata) holddata = nullptr; // the result goes there, so it stays
  script->SetCalculation(std::move(mathlist), std::move(expression), variable);
  if (variable->IsArray())
    Pcomboselection.Apply(static_cast<TVariableDataArray&>(*script->Pstoredvariable).ArrayIndex());
  FHost->ExperimentChanged(true);
  // Setting mrOk after the experiment is marked changed ends the view's modal loop.
  FModalResult = mrOk;
}

// Cancel stores nothing; Hide then destroys a held variable that nothing references.
void TCalculatorPresenter::CancelClicked() { FModalResult = mrCancel; }

} // namespace vork
