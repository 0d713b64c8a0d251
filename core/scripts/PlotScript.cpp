/*
 * Plot hands a variable's current value, or a whole array, to one channel of an output's form, and
 * Clear Plot erases that form. TPlotScript holds references to Y, an optional X, the output and a
 * TPlotIndex. Execute checks the output and channel through CheckedOutput, then passes the script
 * itself to the form. PlotValues and PlotText supply the numbers and text, with Counter standing
 * in for X. SetUpForRun resets Counter, and WriteScript and ReadScript must keep the same field
 * order. MakeCopyScript and SetUp carry the same fields through a TCopyPlot.
 */
#include "scripts/PlotScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "outputs/Output.h"
#include "outputs/OutputForm.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/VariableData.h"
#include "variables/VariableOutput.h"

namespace vork {

namespace {

// Streams of this version number or lower carry an unused Int32 and two Strings where the
// plot index now stands; the channel then follows from the output's list of Plot commands.
constexpr int kVersionOldPlots = 4;

inline constexpr const char* kMsgNoY = "Y variable in Plot script is not set...aborting read";
inline constexpr const char* kMsgNoX = "X variable in Plot script is not set...aborting read";
inline constexpr const char* kMsgNoOutput = "Output in Plot script is not set...aborting read";
inline constexpr const char* kMsgClearNoOutput = "Output in Clear Plot script is not set...aborting read";

// A flag byte must be 0 or 1. Any other value raises the given message as a read error, so a
// corrupt byte stops the read instead of counting as true.
bool ReadBool(TReadFile& reader, const char* message) {
  const std::uint8_t flag = reader.ReadByte();
  if (flag > 1) throw EReadError(message);
  return flag == 1;
}

// The array flag read just before chooses the reference class, so it must match what WriteScript
// stored.
std::unique_ptr<TVariableData> ReadReference(TReadFile& reader, TScript* owner, bool isArray) {
  std::unique_ptr<TVariableData> ref;
  if (isArray)
    ref = std::make_unique<TVariableDataArray>(owner);
  else
    ref = std::make_unique<TVariableDataSingle>(owner);
  // The reference waits on the reader's list for its variable's record.
  ref->Read(reader);
  return ref;
}

// Only integer and float count here; CanAcceptType handles strings separately.
bool IsNumeric(TExpAttType type) { return type == eatINTEGER || type == eatFLOAT; }

} // namespace

// --- TPlotIndex ---------------------------------------------------------------------------

TPlotIndex::TPlotIndex(TPlotScript& owner) : FOwner(&owner) {}
TPlotIndex::~TPlotIndex() = default;

// A bound variable's current value wins over iIndex and may be negative or too large.
// CheckedOutput rejects such values when the command runs.
std::int32_t TPlotIndex::GetIndex() const { return PvIndex ? PvIndex->GetAsInteger() : iIndex; }

// Dropping the variable reference keeps exactly one of the two channel forms in use.
void TPlotIndex::SetFixedIndex(std::int32_t index) {
  VORK_ASSERT(index >= 0);
  PvIndex.reset();
  iIndex = index;
}

// An existing reference is rebound rather than rebuilt, and iIndex -1 marks the variable form.
void TPlotIndex::SetVariable(TDataSingle* variable) {
  VORK_ASSERT(variable);
  if (!PvIndex) PvIndex = std::make_unique<TVariableDataSingle>(FOwner);
  PvIndex->SetData(variable);
  iIndex = -1;
}

std::string TPlotIndex::GetText() const {
  return "(" + (PvIndex ? PvIndex->GetDisplayName() : std::to_string(iIndex)) + ")";
}

// For example, fixed channel 2 is written as byte 0, then Int32 2. Read expects the same layout.
void TPlotIndex::Write(TWriteFile& writer) {
  writer.WriteByte(PvIndex ? 1 : 0);
  if (PvIndex)
    PvIndex->Write(writer);
  else
    writer.WriteInt32(iIndex);
}

void TPlotIndex::Read(TReadFile& reader) {
  if (ReadBool(reader, kMsgNoOutput)) {
    PvIndex = std::make_unique<TVariableDataSingle>(FOwner);
    PvIndex->Read(reader);
    iIndex = -1;
  } else {
    const std::int32_t index = reader.ReadInt32();
    // A fixed channel below 0 names no channel; no dialog writes one.
    if (index < 0) throw EReadError(kMsgNoOutput);
    PvIndex.reset();
    iIndex = index;
  }
}

// --- TPlotScript --------------------------------------------------------------------------

TPlotScript::TPlotScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}

TPlotScript::~TPlotScript() {
  // The output forgets this command through the reference's unregistering.
  AOutput.reset();
}

// The index is made on first use, so PpiPlotIndex may still be null. VerifyRead and CanAcceptType
// check it before use, and a fresh index is fixed channel 0.
TPlotIndex& TPlotScript::PlotIndex() {
  if (!PpiPlotIndex) PpiPlotIndex = std::make_unique<TPlotIndex>(*this);
  return *PpiPlotIndex;
}

TOutput* TPlotScript::Output() const { return AOutput ? static_cast<TOutput*>(AOutput->GetAttribute()) : nullptr; }

void TPlotScript::SetOutput(TOutput* output) {
  if (!AOutput) AOutput = std::make_unique<TVariableOutput>(this);
  AOutput->SetAttribute(output);
  RefreshNodeText();
}

void TPlotScript::SetVariables(TData* y, TData* x, bool useCounter) {
  VORK_ASSERT(y);
  // A slot is kept and rebound when its kind matches. If Y was a single reference and the new data
  // is an array, the slot is reset and MakeVariableReference builds an array reference.
  auto bind = [this](std::unique_ptr<TVariableData>& slot, TData* data) {
    if (slot && slot->IsArray() != data->IsArray()) slot.reset();
    if (!slot)
      slot = MakeVariableReference(this, data);
    else
      slot->SetData(data);
  };
  bind(AVariableY, y);
  if (x)
    bind(AVariableX, x);
  else
    AVariableX.reset();
  // The counter is used only when there is no X. A call with x set and useCounter true leaves
  // UseCounter false.
  UseCounter = !x && useCounter;
  RefreshNodeText();
}

// True only for an array Y that has no index or whose index asks for the entire array. A single Y
// always plots one value.
bool TPlotScript::PlotsWholeArray() const {
  const auto* array = dynamic_cast<const TVariableDataArray*>(AVariableY.get());
  if (!array) return false;
  const TVariableArrayIndex* index = array->ArrayIndexIfAny();
  return !index || index->PlotEntireArray();
}

// For example, with NumberOfChannels 4, channels 0 to 3 pass, while 4 or a variable holding -1
// raises the error. A missing output or form raises it too.
TOutput& TPlotScript::CheckedOutput() {
  TOutput* output = Output();
  const std::int32_t channel = PlotIndex().GetIndex();
  // A channel variable may hold any value; a negative one names no channel either.
  if (!output || !output->OutputForm() || channel < 0 || channel >= output->NumberOfChannels)
    throw EExperimentError("The plot index of " + GetText() + " is invalid.");
  return *output;
}

// Counter goes up after plotting, so the first plot of a run sees Counter 0 as its X.
TScript* TPlotScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  TOutputForm& form = *CheckedOutput().OutputForm();
  if (PlotsWholeArray())
    form.PlotArray(*this, *AVariableY);
  else
    form.PlotValue(*this);
  ++Counter;
  return Pnextscript;
}

TScript* TPlotScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  // Unlike Execute, the logged run takes the whole-array path only when UseCounter is also set.
  TOutputForm& form = *CheckedOutput().OutputForm();
  if (UseCounter && PlotsWholeArray())
    form.PlotArrayLogged(*this, *AVariableY, lines);
  else
    form.PlotValueLogged(*this, lines);
  ++Counter;
  return Pnextscript;
}

// Fresh references owned by this script are made from the copy's data. The channel becomes a
// variable when the copy holds one, otherwise the fixed AIndex.
void TPlotScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyPlot&>(copy);
  VORK_ASSERT(from.AOutput.Attribute && from.AVariableY && from.AVariableY->IsUsable());
  if (!AOutput) AOutput = std::make_unique<TVariableOutput>(this);
  AOutput->SetAttribute(from.AOutput.Attribute);
  AVariableY = from.AVariableY->MakeReference(this);
  AVariableX = from.AVariableX ? from.AVariableX->MakeReference(this) : nullptr;
  UseCounter = from.UseCounter;
  if (from.APlotIndexVariable) {
    VORK_ASSERT(from.APlotIndexVariable->IsUsable());
    PlotIndex().SetVariable(static_cast<TDataSingle*>(from.APlotIndexVariable->Data));
  } else {
    PlotIndex().SetFixedIndex(from.AIndex);
  }
  RefreshNodeText();
}

// The copy data objects belong to the copy. AIndex -1 marks a channel taken from a variable.
std::unique_ptr<TCopyScript> TPlotScript::MakeCopyScript() {
  VORK_ASSERT(Output() && AVariableY);
  auto copy = std::make_unique<TCopyPlot>(Pblock);
  copy->AOutput.Attribute = Output();
  copy->AVariableY = AVariableY->MakeCopyData(copy.get());
  if (AVariableX) copy->AVariableX = AVariableX->MakeCopyData(copy.get());
  copy->UseCounter = UseCounter;
  TPlotIndex& index = PlotIndex();
  if (index.PvIndex) {
    copy->APlotIndexVariable = index.PvIndex->MakeCopyData(copy.get());
    copy->AIndex = -1;
  } else {
    copy->AIndex = index.iIndex;
  }
  return copy;
}

// ClearedForRun makes the first Plot command that reaches a shared form clear it. A form already
// marked is left as it is.
bool TPlotScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  if (TOutput* output = Output())
    if (TOutputForm* form = output->OutputForm(); form && !form->ClearedForRun) {
      form->ClearForRun();
      form->ClearedForRun = true;
    }
  Counter = 0;
  return true;
}

// Order: counter flag, output, Y array flag, Y, X present flag, then X array flag and X if
// present, then channel and base data. ReadScript reads in this order.
void TPlotScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(AVariableY && AOutput && AOutput->GetAttribute());
  writer.WriteByte(UseCounter ? 1 : 0);
  AOutput->Write(writer);
  writer.WriteByte(AVariableY->IsArray() ? 1 : 0);
  AVariableY->Write(writer);
  writer.WriteByte(AVariableX ? 1 : 0);
  if (AVariableX) {
    writer.WriteByte(AVariableX->IsArray() ? 1 : 0);
    AVariableX->Write(writer);
  }
  PlotIndex().Write(writer);
  TScript::WriteScript(writer);
}

void TPlotScript::ReadScript(TReadFile& reader) {
  UseCounter = ReadBool(reader, kMsgNoOutput);
  AOutput = std::make_unique<TVariableOutput>(this);
  AOutput->Read(reader);
  const bool yArray = ReadBool(reader, kMsgNoY);
  AVariableY = ReadReference(reader, this, yArray);
  if (ReadBool(reader, kMsgNoX)) {
    const bool xArray = ReadBool(reader, kMsgNoX);
    AVariableX = ReadReference(reader, this, xArray);
  }
  // The three old fields are read and dropped, and PpiPlotIndex is not made here.
  if (reader.Version <= kVersionOldPlots) {
    reader.ReadInt32();
    reader.ReadString();
    reader.ReadString();
  } else {
    PlotIndex().Read(reader);
  }
  TScript::ReadScript(reader);
}

// References are checked only for being bound. An unbound channel variable is reported with the
// output message.
void TPlotScript::VerifyRead() {
  if (!AVariableY || !AVariableY->IsBound()) throw EReadError(kMsgNoY);
  if (AVariableX && !AVariableX->IsBound()) throw EReadError(kMsgNoX);
  if (!Output()) throw EReadError(kMsgNoOutput);
  if (PpiPlotIndex && PpiPlotIndex->PvIndex && !PpiPlotIndex->PvIndex->IsBound()) throw EReadError(kMsgNoOutput);
}

// For example, output "Graph1" on fixed channel 2 with X "Time" and Y "Temp" gives "Graph1(2):
// Plot(Time, Temp)". With no output and a bound Y, the text becomes "none(Temp)".
std::string TPlotScript::GetText() {
  TOutput* output = Output();
  std::string text = output ? output->AttributeName + PlotIndex().GetText() + ": Plot" : std::string("none");
  if (AVariableY && AVariableY->IsBound()) {
    text += "(";
    if (AVariableX && AVariableX->IsBound())
      text += AVariableX->GetDisplayName() + ", ";
    else if (UseCounter)
      text += "Counter, ";
    text += AVariableY->GetDisplayName() + ")";
  }
  return text;
}

// For the output reference with X present, only X's numeric type matters, not the offered type. A
// bignum output with an array Y needs a single plotted element, and graphs and tables need a
// numeric Y. A channel variable must be an integer.
bool TPlotScript::CanAcceptType(TVariable* ref, TExpAttType type) {
  if (ref == AOutput.get()) {
    if (AVariableX) return IsNumeric(AVariableX->GetDataType());
    if (type == eatBIGNUM && AVariableY && AVariableY->IsArray()) return !PlotsWholeArray();
    if (type == eatGRAPH || type == eatTABLE) return AVariableY && IsNumeric(AVariableY->GetDataType());
    return true;
  }
  if (PpiPlotIndex && ref == PpiPlotIndex->PvIndex.get()) return type == eatINTEGER;
  // Variables may be numeric, or strings when the output's type is text or bignum.
  if (IsNumeric(type)) return true;
  if (type != eatSTRING) return false;
  TOutput* output = Output();
  return output && (output->Poutputtype == eatTEXT || output->Poutputtype == eatBIGNUM);
}

// True means the command no longer accepts its own reference. The output is checked against its
// current type, and a reference that is not variable data never counts as changed.
bool TPlotScript::TypeChanged(TVariable* ref) {
  if (ref == AOutput.get()) {
    TOutput* output = Output();
    return output && !CanAcceptType(ref, output->Poutputtype);
  }
  const auto* data = dynamic_cast<const TVariableData*>(ref);
  return data && !CanAcceptType(ref, data->GetDataType());
}

// With no X, the counter is the X value, converted to double.
void TPlotScript::PlotValues(double& x, double& y) {
  y = AVariableY->GetAsFloat();
  x = AVariableX ? AVariableX->GetAsFloat() : static_cast<double>(Counter);
}

// For example, with no X, UseCounter set, Counter 5 and Y text "3.2", the result is "5, 3.2". With
// neither X nor counter, only Y's text is returned.
std::string TPlotScript::PlotText(TNotationType notation, std::int32_t decimals) {
  std::string text;
  if (AVariableX)
    text = AVariableX->GetFormattedString(notation, decimals) + ", ";
  else if (UseCounter)
    text = std::to_string(Counter) + ", ";
  return text + AVariableY->GetFormattedString(notation, decimals);
}

// --- TClearPlotScript ---------------------------------------------------------------------

TClearPlotScript::TClearPlotScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}
TClearPlotScript::~TClearPlotScript() { AOutput.reset(); }

void TClearPlotScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyClearOutput&>(copy);
  VORK_ASSERT(from.AOutput.Attribute);
  SetOutput(static_cast<TOutput*>(from.AOutput.Attribute));
}

std::unique_ptr<TCopyScript> TClearPlotScript::MakeCopyScript() {
  VORK_ASSERT(Output());
  auto copy = std::make_unique<TCopyClearOutput>(Pblock);
  copy->AOutput.Attribute = Output();
  return copy;
}

TOutput* TClearPlotScript::Output() const {
  return AOutput ? static_cast<TOutput*>(AOutput->GetAttribute()) : nullptr;
}

void TClearPlotScript::SetOutput(TOutput* output) {
  if (!AOutput) AOutput = std::make_unique<TVariableOutput>(this);
  AOutput->SetAttribute(output);
  RefreshNodeText();
}

// A missing output or form makes the clear do nothing, with no error.
TScript* TClearPlotScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  if (TOutput* output = Output())
    if (TOutputForm* form = output->OutputForm()) form->ClearOutput();
  return Pnextscript;
}

TScript* TClearPlotScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  Execute();
  // The name is empty when no output is set.
  lines.push_back("Clearing output " + (Output() ? Output()->AttributeName : std::string()));
  return Pnextscript;
}

void TClearPlotScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(AOutput && AOutput->GetAttribute());
  AOutput->Write(writer);
  TScript::WriteScript(writer);
}

void TClearPlotScript::ReadScript(TReadFile& reader) {
  AOutput = std::make_unique<TVariableOutput>(this);
  AOutput->Read(reader);
  TScript::ReadScript(reader);
}

void TClearPlotScript::VerifyRead() {
  if (!Output()) throw EReadError(kMsgClearNoOutput);
}

std::string TClearPlotScript::GetText() { return Output() ? "Clear " + Output()->AttributeName : std::string("none"); }

// --- TCopyPlot ----------------------------------------------------------------------------

TCopyPlot::TCopyPlot(TBlock* block) : TBlockCopyScript(block, true) {}

TCopyPlot::~TCopyPlot() { Disable(); }

// The output link is released and each variable copy that is present is disabled before the base
// class runs. Enable reverses the same steps and clears Disabled directly.
void TCopyPlot::Disable() {
  AOutput.Release(*this);
  for (TCopyVariableData* v : {AVariableY.get(), AVariableX.get(), APlotIndexVariable.get()})
    if (v) v->Disable();
  TBlockCopyScript::Disable();
}

void TCopyPlot::Enable() {
  AOutput.Register(*this);
  for (TCopyVariableData* v : {AVariableY.get(), AVariableX.get(), APlotIndexVariable.get()})
    if (v) v->Enable();
  Disabled = false;
}

} // namespace vork
