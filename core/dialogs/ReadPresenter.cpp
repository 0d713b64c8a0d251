/*
 * Backs the Read dialog, which reads a device's response into a variable. A response object is the
 * working copy: ShowResponse copies it into the editable fields, and ApplyPoints, ApplyFields and
 * SetReadBinary copy fields back before any change that reshapes it, so typed values survive
 * switching variable or mode. BeginAdd or ExecuteEdit fill the lists and prime the response, Show
 * runs the view modally and then Hide clears it, and OK runs CheckOk, which caches the checked
 * values, before CommitOk writes them into the command.
 */
#include "dialogs/ReadPresenter.h"

#include "base/Assert.h"
#include "base/UserInterface.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "dialogs/CalculatorPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "response/ReadData.h"
#include "scripts/ReadScript.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

// Largest and default byte count of a binary point.
constexpr int kMaxBinaryBytes = 4;

TData* DataOf(TObject* object) { return dynamic_cast<TData*>(object); }

// Arrays show as "Name[...]" without their size.
std::string VariableText(TData* v) { return v->IsArray() ? v->Name + "[...]" : v->Name; }

} // namespace

TReadPresenter::TReadPresenter(TExperimentHost& host) : FHost(&host) {}

TReadPresenter::~TReadPresenter() = default;

TData* TReadPresenter::ChosenVariable() const { return DataOf(VariableBox.SelectedObject()); }

bool TReadPresenter::PointsVisible() const { return PropertiesVisible() && Response.GetIsArray(); }

// The points field exists only for an array response; the delimiter only when that array is read
// as text.
bool TReadPresenter::DelimiterVisible() const { return PropertiesVisible() && Response.GetIsArray() && !ReadBinary; }

// The D-to-E option is for float variables read as text; the whitespace option for string
// variables with a delimiter shown.
bool TReadPresenter::CleanVisible() const {
  TData* v = ChosenVariable();
  return v && !ReadBinary && v->DataType == eatFLOAT;
}

bool TReadPresenter::WhitespaceVisible() const {
  TData* v = ChosenVariable();
  return v && DelimiterVisible() && v->DataType == eatSTRING;
}

void TReadPresenter::Fill(TBlock* block) {
  // FExperiment must be set before filling; FBlock is set here for the make-variable buttons.
  VORK_ASSERT(FExperiment && block);
  FBlock = block;
  DeviceBox.Clear();
  if (TDeviceList* devices = FHost->DeviceList())
    for (TDevice* d : devices->GetDevices()) DeviceBox.AddItem(d->GetDisplayName(), d);
  VariableBox.Clear();
  ByteCountBox.Clear();
  PointsBox.Clear();
  std::vector<TData*> own;
  FExperiment->DataSingleList->GetBlockVariables(block, own);
  FExperiment->DataArrayList->GetBlockVariables(block, own);
  // Writable variables of the block, singles first, are offered as destinations; the integer
  // singles among them can also take the byte count.
  for (TData* v : own) {
    if (v->ReadOnly) continue;
    VariableBox.AddItem(VariableText(v), v);
    if (!v->IsArray() && v->DataType == eatINTEGER) ByteCountBox.AddItem(v->Name, v);
  }
  // The count may come from any integer single variable, in any block, read-only or not.
  std::vector<TData*> singles;
  FExperiment->DataSingleList->GetAllVariables(singles);
  for (TData* v : singles)
    if (v->DataType == eatINTEGER) PointsBox.AddItem(v->Name, v);
}

bool TReadPresenter::BeginAdd(TExperiment& experiment, TReadView* view, TDevice* preselected) {
  FExperiment = &experiment;
  TBlock* block = experiment.SelectedBlock();
  if (!block) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return false;
  }
  // With no device list, or an empty one, there is nothing to read from.
  if (!FHost->DeviceList() || FHost->DeviceList()->IsEmpty()) {
    FHost->UI().Message(kMsgNoDevicesToRead);
    return false;
  }
  Pscript = nullptr;
  Fill(block);
  const int at = preselected ? DeviceBox.IndexOfObject(preselected) : -1;
  // A missing or unlisted preselected device falls back to the first.
  DeviceBox.Select(at >= 0 ? at : 0);
  // New reads start as a single value with whitespace splitting and no D-to-E change; a first
  // array variable resizes the defaults.
  DoCleanString = false;
  WSDelimiter = true;
  Response.SetSingleDefaults();
  VariableBox.Select(VariableBox.Count() > 0 ? 0 : -1);
  if (TData* v = ChosenVariable()) {
    if (v->IsArray()) Response.SetArrayDefaults(v->GetSize());
    Response.AValueType = static_cast<std::uint8_t>(v->DataType);
  }
  // false: the defaults just set are shown without forcing the options.
  ShowResponse(false);
  // The view learns of this presenter when it is shown: not before.
  FModalResult = mrNone;
  FView = view;
  return true;
}

int TReadPresenter::ExecuteAdd(TExperiment& experiment, TReadView* view, TDevice* preselected) {
  return BeginAdd(experiment, view, preselected) ? Show(view) : mrNone;
}

// Clears what BeginAdd set up, as Show does once its modal loop returns.
void TReadPresenter::EndAdd() {
  Hide();
  FView = nullptr;
}

int TReadPresenter::ExecuteEdit(TReadScript& script, TReadView* view) {
  FExperiment = &script.Experiment();
  Pscript = &script;
  Fill(script.Pblock);
  DeviceBox.Select(DeviceBox.IndexOfObject(script.Device));
  VariableBox.Select(VariableBox.IndexOfObject(script.GetResultData()));
  script.GetResponse(Response);
  DoCleanString = script.DoCleanString;
  WSDelimiter = script.WSDelimiter;
  // The stored response and options are shown as they are: ShowResponse is told not to force them.
  ShowResponse(false);
  return Show(view);
}

int TReadPresenter::Show(TReadView* view) {
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  // Hide runs for every outcome, so variables made and not used go.
  Hide();
  FView = nullptr;
  return FModalResult;
}

void TReadPresenter::Hide() {
  Response.ClearVariables();
  DestroyUnused();
  DeviceBox.Clear();
  VariableBox.Clear();
  ByteCountBox.Clear();
  PointsBox.Clear();
}

void TReadPresenter::DestroyUnused() {
  // A variable made here that no command uses after all goes again.
  for (TData** held : {&FHeldData, &FHeldCount, &FHeldPoints}) {
    // The pointer is dropped even when the variable is kept.
    if (*held && !(*held)->HasReferences()) (*held)->Destroy();
    *held = nullptr;
  }
}

void TReadPresenter::ShowResponse(bool checkShown) {
  // Every field is rewritten from the response, so anything not yet applied back is lost.
  ReadBinary = Response.AReadType == rtBINARY;
  BytesPerPoint = Int32ToText(Response.ABytesPerPoint);
  LeftToRight = Response.ALeftToRight != 0;
  BlockHeader = Response.ABlockHeader;
  Delimiter = Response.ADelimiter;
  StoreByteCount = Response.AStoreByteCount != 0;
  // The stored byte-count variable is reselected; without one the first candidate, or nothing when
  // the list is empty.
  ByteCountBox.Select(Response.ADataStoreByteCount ? ByteCountBox.IndexOfObject(Response.ADataStoreByteCount)
                                                   : (ByteCountBox.Count() > 0 ? 0 : -1));
  // A points counter is shown as a list pick; a constant count as text with no item selected, e.g.
  // "10".
  if (Response.AVariableNumPoints && Response.ADataNumPoints) {
    PointsBox.Select(PointsBox.IndexOfObject(Response.ADataNumPoints));
  }
  else {
    PointsBox.ItemIndex = -1;
    PointsBox.Text = Int32ToText(Response.ANumPoints);
  }
  // Calls from BeginAdd and ExecuteEdit pass false and leave the options as set; calls with true
  // force visible options on.
  if (checkShown) {
    if (CleanVisible()) DoCleanString = true;
    if (WhitespaceVisible()) WSDelimiter = true;
  }
  if (FView) FView->Refresh();
}

void TReadPresenter::ApplyPoints() {
  TData* v = ChosenVariable();
  if (auto* counter = dynamic_cast<TDataSingle*>(PointsBox.SelectedObject())) {
    Response.SetDataNumPoints(counter);
    if (v && v->IsArray()) Response.AArraySize = v->GetSize();
    return;
  }
  // Text that is not a number or is below 1 becomes 10: "abc" and "0" give 10, "25" gives 25.
  const std::optional<std::int32_t> n = TextToInt32(PointsBox.Text);
  Response.SetNumPoints(n && *n >= 1 ? *n : 10);
}

void TReadPresenter::ApplyFields() {
  const std::optional<std::int32_t> bytes = TextToInt32(BytesPerPoint);
  // A missing or non-positive byte count falls back by mode: 4 for binary, 10 for a text array,
  // 100 for a single text value.
  if (bytes && *bytes > 0)
    Response.ABytesPerPoint = *bytes;
  else
    Response.ABytesPerPoint = Response.AReadType == rtBINARY ? kMaxBinaryBytes : (Response.GetIsArray() ? 10 : 100);
  // An empty delimiter is stored as ";".
  Response.ADelimiter = Delimiter.empty() ? ";" : Delimiter;
  Response.ALeftToRight = LeftToRight ? 1 : 0;
  Response.ABlockHeader = BlockHeader;
}

void TReadPresenter::SelectVariable(int index) {
  VariableBox.Select(index);
  // Typed points go into the response before FitToVariable reshapes it for the new variable.
  ApplyPoints();
  TData* v = ChosenVariable();
  Response.FitToVariable(v);
  if (v) {
    Response.AValueType = static_cast<std::uint8_t>(v->DataType);
    // With a points counter the array's size is recorded alongside it.
    if (v->IsArray() && Response.AVariableNumPoints) Response.AArraySize = v->GetSize();
  }
  // Re-applying the current mode refreshes the fields and forces on the options the new variable
  // shows.
  SetReadBinary(ReadBinary);
}

void TReadPresenter::SetReadBinary(bool binary) {
  // Fields are saved first because ShowResponse rewrites them from the response.
  ApplyFields();
  Response.SetReadType(binary ? rtBINARY : rtASCII, Response.GetIsArray());
  ShowResponse(true);
}

TData* TReadPresenter::MakeVariable(bool array, bool allowReadOnly, bool integerOnly) {
  VORK_ASSERT(FExperiment && FBlock);
  TDataList& list = array ? static_cast<TDataList&>(*FExperiment->DataArrayList)
                          : static_cast<TDataList&>(*FExperiment->DataSingleList);
  TDataFormSetup setup;
  // Integer-only limits the variable form to integers.
  if (integerOnly) {
    setup.StringEnabled = false;
    setup.FloatEnabled = false;
    setup.Type = eatINTEGER;
  }
  return list.AddForCommand(FBlock, allowReadOnly, &setup);
}

void TReadPresenter::AddVariableClicked() {
  if (!EditsEnabled()) return;
  // SingleButton picks a single variable; otherwise an array.
  const bool array = !SingleButton;
  if (FHeldData && FHeldData->IsArray() == array) {
    // The variable made before is edited again rather than a second one made.
    FHeldData->Edit();
  } else {
    TData* made = MakeVariable(array, false, false);
    if (!made) return;
    // A held variable of the other kind is replaced: its list entry goes and it is destroyed
    // unless referenced.
    if (FHeldData) {
      const int at = VariableBox.IndexOfObject(FHeldData);
      if (at >= 0) VariableBox.Items.erase(VariableBox.Items.begin() + at);
      VariableBox.ItemIndex = -1;
      if (!FHeldData->HasReferences()) FHeldData->Destroy();
    }
    FHeldData = made;
    VariableBox.AddItem(VariableText(made), made);
    // A new integer single can also take the byte count or the points.
    if (!made->IsArray() && made->DataType == eatINTEGER) ByteCountBox.AddItem(made->Name, made);
    if (!made->IsArray() && made->DataType == eatINTEGER) PointsBox.AddItem(made->Name, made);
  }
  SelectVariable(VariableBox.IndexOfObject(FHeldData));
}

void TReadPresenter::NewByteCountClicked() {
  if (!EditsEnabled()) return;
  TData* made = MakeVariable(false, false, true);
  // If no variable was made, storing the byte count is switched off.
  if (!made) {
    StoreByteCount = false;
    if (FView) FView->Refresh();
    return;
  }
  // A previously made count still unreferenced loses its list entry before the new one is added.
  if (FHeldCount && !FHeldCount->HasReferences()) {
    const int at = ByteCountBox.IndexOfObject(FHeldCount);
    if (at >= 0) ByteCountBox.Items.erase(ByteCountBox.Items.begin() + at);
  }
  FHeldCount = made;
  ByteCountBox.Select(ByteCountBox.AddItem(made->Name, made));
  // The new count is also offered as a points counter.
  PointsBox.AddItem(made->Name, made);
  StoreByteCount = true;
  if (FView) FView->Refresh();
}

void TReadPresenter::NewPointsClicked() {
  if (!EditsEnabled()) return;
  // Read-only is allowed for a points counter, as in Fill; only a writable one is also offered for
  // the byte count.
  TData* made = MakeVariable(false, true, true);
  if (!made) return;
  FHeldPoints = made;
  PointsBox.Select(PointsBox.AddItem(made->Name, made));
  if (!made->ReadOnly) ByteCountBox.AddItem(made->Name, made);
  if (FView) FView->Refresh();
}

void TReadPresenter::OkClicked() {
  // Nothing is written unless every check passes.
  if (!EditsEnabled() || !CheckOk()) return;
  CommitOk();
}

bool TReadPresenter::CheckOk() {
  TUserInterface& ui = FHost->UI();
  TData* variable = ChosenVariable();
  if (!variable) {
    ui.Message(kMsgReadNoVariable);
    if (FView) FView->FocusVariables();
    return false;
  }
  // Points stays 1 for singles or counters; it matters only for a constant array count.
  std::int32_t points = 1;
  TDataSingle* counter = nullptr;
  if (PointsVisible()) {
    counter = dynamic_cast<TDataSingle*>(PointsBox.SelectedObject());
    if (!counter) {
      if (PointsBox.Text.empty()) {
        ui.Message(kMsgReadPointsUndefined);
        if (FView) FView->FocusPoints();
        return false;
      }
      // A typed name of a listed variable chooses that variable.
      const int named = PointsBox.IndexOfText(PointsBox.Text);
      if (named >= 0) {
        PointsBox.Select(named);
        counter = dynamic_cast<TDataSingle*>(PointsBox.SelectedObject());
      } else {
        const std::optional<std::int32_t> n = TextToInt32(PointsBox.Text);
        // A constant count needs at least 2 and at most the array's size: for a 50-element array,
        // "60" is refused.
        if (!n || *n < 2) {
          ui.Message(kMsgReadPointsInvalid);
          if (FView) FView->FocusPoints();
          return false;
        }
        points = *n;
        if (points > variable->GetSize()) {
          ui.Message("The number of points to read cannot be greater than " + variable->Name + " array size of " +
                     Int32ToText(variable->GetSize()) + ".");
          if (FView) FView->FocusPoints();
          return false;
        }
      }
    }
  }
  const std::optional<std::int32_t> bytes = TextToInt32(BytesPerPoint);
  if (!bytes || *bytes <= 0) {
    ui.Message(kMsgReadBytesInvalid);
    if (FView) FView->FocusBytes();
    return false;
  }
  // A binary value is one 32-bit word; and no read may ask for more than a buffer can hold
  // (a constant count is known here, a count variable is checked again at run time).
  if (ReadBinary && *bytes > kMaxBinaryBytes) {
    ui.Message(kMsgReadBinaryBytesTooMany);
    if (FView) FView->FocusBytes();
    return false;
  }
  // The 64-bit product keeps the multiplication from overflowing; a counter counts as one point
  // here and a constant as its value, e.g. 20 points of 8 bytes make 160.
  if (static_cast<std::int64_t>(counter ? 1 : points) * *bytes > kMaxReadBytes) {
    ui.Message(kMsgReadTooManyBytes);
    if (FView) FView->FocusBytes();
    return false;
  }
  // A text array read needs exactly one delimiter character.
  if (DelimiterVisible()) {
    if (Delimiter.empty()) {
      ui.Message(kMsgReadDelimiterEmpty);
      if (FView) FView->FocusDelimiter();
      return false;
    }
    if (Delimiter.size() > 1) {
      ui.Message(kMsgReadDelimiterLong);
      if (FView) FView->FocusDelimiter();
      return false;
    }
  }
  auto* byteCounter = dynamic_cast<TDataSingle*>(ByteCountBox.SelectedObject());
  if (StoreByteCount && !byteCounter) {
    ui.Message(kMsgReadNoByteCountVariable);
    return false;
  }

  // Checked values are kept for CommitOk so it does not parse the fields again.
  FOkPoints = points;
  FOkBytes = *bytes;
  FOkCounter = counter;
  FOkByteCounter = StoreByteCount ? byteCounter : nullptr;
  return true;
}

void TReadPresenter::CommitOk() {
  TData* variable = ChosenVariable();
  const std::int32_t points = FOkPoints;
  TDataSingle* counter = FOkCounter;
  TDataSingle* byteCounter = FOkByteCounter;
  Response.ABytesPerPoint = FOkBytes;
  Response.AReadType = ReadBinary ? rtBINARY : rtASCII;
  Response.ALeftToRight = LeftToRight ? 1 : 0;
  // A block header applies to binary reads only.
  Response.ABlockHeader = ReadBinary && BlockHeader;
  // A hidden, empty delimiter leaves the response's own value.
  if (!Delimiter.empty()) Response.ADelimiter = Delimiter;
  Response.AValueType = static_cast<std::uint8_t>(variable->DataType);
  // Points: a counter with the array size as limit; a constant for an array, or the whole array
  // when the points field is hidden; 1 for a single.
  if (counter) {
    Response.SetDataNumPoints(counter);
    Response.AArraySize = variable->GetSize();
  } else if (variable->IsArray()) {
    Response.SetNumPoints(PointsVisible() ? points : variable->GetSize());
  } else {
    Response.SetNumPoints(1);
  }
  if (StoreByteCount)
    Response.SetDataStoreByteCount(byteCounter);
  else
    Response.SetStoreByteCount(false);
  // In add mode the command is created only now.
  if (!Pscript) Pscript = static_cast<TReadScript*>(FBlock->AddScript(READ));
  Pscript->SetRead(dynamic_cast<TDevice*>(DeviceBox.SelectedObject()), variable, Response, DoCleanString, WSDelimiter);
  FHost->ExperimentChanged(true);
  // The response's variables are cleared once the command is set, as Hide also does.
  Response.ClearVariables();
  FModalResult = mrOk;
}

} // namespace vork
