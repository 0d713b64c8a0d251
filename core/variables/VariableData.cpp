/*
 * Implements the single, array and array-index references through which commands read and write
 * variables. Every binding change goes through Rebind, which keeps the reference listed among its
 * variable's users; destructors unlist it unless DetachAttribute has already cleared the pointer.
 * Loading reads only an object id into PendingID, and ResolveReference binds later when that id
 * matches, clearing it. An array reference selects its element on each access through a lazily
 * made TVariableArrayIndex. Questions about type changes go to the owning command when it is a
 * TAttributeScript.
 */
#include "variables/VariableData.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "scripts/AttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/CopyVariableData.h"
#include "variables/Data.h"

#include <string>

namespace vork {

namespace {

// Only attribute scripts take part in type decisions; other owners come back null.
TAttributeScript* AttributeOwner(const TVariable& ref) { return dynamic_cast<TAttributeScript*>(ref.GetScriptOwner()); }

// The owning command decides whether a change of type leaves the reference usable.
bool CommandAcceptsType(TVariable& ref, TExpAttType type) {
  TAttributeScript* owner = AttributeOwner(ref);
  // Without such an owner, any type is accepted.
  return !owner || owner->CanAcceptType(&ref, type);
}

bool CommandMustGo(TVariable& ref) {
  TAttributeScript* owner = AttributeOwner(ref);
  // Without such an owner, the reference is never dropped.
  return owner && owner->TypeChanged(&ref);
}

// The contents of a variable are always made for its current type, so the type tells the
// class: no dynamic_cast on the run's hot path.
TValueNum* NumberOf(TDataSingle& data) {
  TValue& value = data.Value();
  VORK_ASSERT(value.GetDataType() == data.DataType);
  // Text variables give null, which the numeric getters turn into 0.
  return data.DataType == eatSTRING ? nullptr : static_cast<TValueNum*>(&value);
}

TValueNumberArray* NumbersOf(TDataArray& data) {
  TValueArray& values = data.ValueArray();
  VORK_ASSERT(values.GetDataType() == data.DataType);
  return data.DataType == eatSTRING ? nullptr : static_cast<TValueNumberArray*>(&values);
}

} // namespace

TExpAttType TVariableData::GetDataType() const {
  TData* data = GetData();
  return data ? data->DataType : eatNOTDEFINED;
}

std::unique_ptr<TVariableData> MakeVariableReference(TScript* scriptOwner, TData* data) {
  // Arrays are tested first; a single variable or null gets a single reference, so a reference
  // made from null is a single one.
  if (auto* array = dynamic_cast<TDataArray*>(data)) return std::make_unique<TVariableDataArray>(scriptOwner, array);
  auto* single = dynamic_cast<TDataSingle*>(data);
  VORK_ASSERT(single || !data);
  return std::make_unique<TVariableDataSingle>(scriptOwner, single);
}

// ---------------------------------------------------------------------------------------
// TVariableDataSingle

TVariableDataSingle::TVariableDataSingle(TScript* scriptOwner, TDataSingle* data) : TVariableData(scriptOwner) {
  if (data) SetData(data);
}

TVariableDataSingle::~TVariableDataSingle() {
  // A detached reference has a null FData, so it skips unlisting from a variable that is gone.
  if (FData) FData->RemoveVariable(this);
}

TData* TVariableDataSingle::GetData() const { return Single(); }

void TVariableDataSingle::SetData(TData* data) {
  VORK_ASSERT(!data || dynamic_cast<TDataSingle*>(data));
  Rebind(FData, data);
  // A real binding supersedes any id still waiting from a file; unbinding leaves PendingID as it
  // was.
  if (data) PendingID = -1;
}

bool TVariableDataSingle::AttributeTypeChanged() {
  // When the command keeps the reference, the binding stays under the new type.
  if (!CommandMustGo(*this)) return false;
  SetData(nullptr);
  return true;
}

bool TVariableDataSingle::ResolveReference(TObject* attribute, std::int32_t id) {
  // Refuses when no id is pending or a different one is; an object that is not a single variable
  // is also refused, and PendingID stays set.
  if (PendingID < 0 || PendingID != id) return false;
  auto* data = dynamic_cast<TDataSingle*>(attribute);
  if (!data) return false;
  SetData(data);
  // SetData does not refresh the text, so resolution does it here.
  RefreshOwnerText();
  return true;
}

bool TVariableDataSingle::CanAcceptType(TExpAttType type) { return CommandAcceptsType(*this, type); }

void TVariableDataSingle::Write(TWriteFile& writer) {
  VORK_ASSERT(FData);
  // The record is the variable's id, so only a bound reference can be written. NoteWritten then
  // counts it among the users the file holds.
  writer.WriteInt32(writer.ObjectId(FData));
  NoteWritten(writer);
}

void TVariableDataSingle::Read(TReadFile& reader) { ReadPendingID(reader); }

std::unique_ptr<TVariableData> TVariableDataSingle::Clone() const {
  // The copy is bound to the same variable and registers as one more of its users.
  return std::make_unique<TVariableDataSingle>(ScriptOwner, Single());
}

void TVariableDataSingle::SetAsString(const std::string& text) {
  VORK_ASSERT(FData);
  Single()->Value().SetAsString(text);
}

void TVariableDataSingle::SetAsBinary(std::uint32_t word) {
  VORK_ASSERT(FData);
  Single()->Value().SetAsBinary(word);
}

std::string TVariableDataSingle::GetAsString() {
  VORK_ASSERT(FData);
  return Single()->Value().GetAsString();
}

std::string TVariableDataSingle::GetFormattedString(TNotationType notationtype, std::int32_t decimals) {
  VORK_ASSERT(FData);
  return Single()->Value().GetFormattedString(notationtype, decimals);
}

std::int32_t TVariableDataSingle::GetAsInteger() {
  VORK_ASSERT(FData);
  TValueNum* num = NumberOf(*Single());
  return num ? num->GetAsInteger() : 0;
}

double TVariableDataSingle::GetAsFloat() {
  VORK_ASSERT(FData);
  TValueNum* num = NumberOf(*Single());
  return num ? num->GetAsFloat() : 0.0;
}

std::unique_ptr<TCopyVariableData> TVariableDataSingle::MakeCopyData(TCopyScript* copyscript) {
  // A single reference has neither an index variable nor a constant index.
  return std::make_unique<TCopyVariableData>(copyscript, Single(), nullptr, -1);
}

std::string TVariableDataSingle::GetName() const { return FData ? Single()->Name : std::string(); }

// ---------------------------------------------------------------------------------------
// TVariableArrayIndex

TVariableArrayIndex::TVariableArrayIndex(TVariableDataArray& owner)
    : TVariable(owner.ScriptOwner), FOwner(&owner) {}

TVariableArrayIndex::~TVariableArrayIndex() {
  if (FIndexVariable) FIndexVariable->RemoveVariable(this);
}

// Asks the owning array reference each time rather than using the ScriptOwner copied at
// construction.
TScript* TVariableArrayIndex::GetScriptOwner() const { return FOwner->GetScriptOwner(); }

bool TVariableArrayIndex::AttributeTypeChanged() {
  // Any other type drops the variable. Index is already -1 while a variable is bound, so the state
  // then reads as the entire array.
  if (FIndexVariable && IndexVariable()->DataType == eatINTEGER) return false;
  Rebind(FIndexVariable, nullptr);
  return true;
}

bool TVariableArrayIndex::ResolveReference(TObject* attribute, std::int32_t id) {
  if (PendingID < 0 || PendingID != id) return false;
  auto* data = dynamic_cast<TDataSingle*>(attribute);
  if (!data) return false;
  // SetIndexVariable clears PendingID and refreshes the owner's text itself.
  SetIndexVariable(data);
  return true;
}

void TVariableArrayIndex::SetIndexVariable(TDataSingle* variable) {
  VORK_ASSERT(variable);
  Rebind(FIndexVariable, variable);
  // Each setter leaves one state only: a variable with Index -1, a constant without a variable, or
  // the entire array with neither.
  Index = -1;
  PendingID = -1;
  RefreshOwnerText();
}

void TVariableArrayIndex::SetIndex(std::int32_t index) {
  VORK_ASSERT(index >= 0);
  Rebind(FIndexVariable, nullptr);
  Index = index;
  PendingID = -1;
  RefreshOwnerText();
}

void TVariableArrayIndex::SetEntireArray() {
  Rebind(FIndexVariable, nullptr);
  Index = -1;
  PendingID = -1;
  RefreshOwnerText();
}

void TVariableArrayIndex::Assign(const TVariableArrayIndex& other) {
  // Tested in the order GetIndex uses, so the copy selects the same element.
  if (other.FIndexVariable)
    SetIndexVariable(other.IndexVariable());
  else if (other.Index >= 0)
    SetIndex(other.Index);
  else
    SetEntireArray();
}

std::int32_t TVariableArrayIndex::GetIndex() const {
  // If the index variable holds 4, this call gives 4, and later calls follow its value.
  if (!FIndexVariable) return Index;
  TValueNum* num = NumberOf(*IndexVariable());
  return num ? num->GetAsInteger() : 0;
}

std::string TVariableArrayIndex::GetIndexText() const {
  if (FIndexVariable) return "[" + IndexVariable()->Name + "]";
  if (Index >= 0) return "[" + std::to_string(Index) + "]";
  return "[...]";
}

void TVariableArrayIndex::Write(TWriteFile& writer) {
  // A constant 3 writes 0, 1, 3; a variable writes 1, id, 0; the entire array writes 0, 0.
  writer.WriteByte(FIndexVariable ? 1 : 0);
  if (FIndexVariable) {
    writer.WriteInt32(writer.ObjectId(FIndexVariable));
    NoteWritten(writer);
  }
  const bool constant = !FIndexVariable && Index >= 0;
  writer.WriteByte(constant ? 1 : 0);
  if (constant) writer.WriteInt32(Index);
}

void TVariableArrayIndex::Read(TReadFile& reader) {
  const bool hasVariable = reader.ReadByte() != 0;
  // The id waits in PendingID until the variable's record is read.
  if (hasVariable) ReadPendingID(reader);
  if (reader.ReadByte() != 0) {
    const std::int32_t index = reader.ReadInt32();
    // An index is a variable, a constant or neither, never both; constants are not negative.
    if (hasVariable || index < 0) throw EReadError("Error reading data");
    Index = index;
  }
}

// ---------------------------------------------------------------------------------------
// TVariableDataArray

TVariableDataArray::TVariableDataArray(TScript* scriptOwner, TDataArray* data) : TVariableData(scriptOwner) {
  if (data) SetData(data);
}

TVariableDataArray::~TVariableDataArray() {
  // The index goes first, while the array reference it reaches through FOwner is still whole.
  FArrayIndex.reset();
  if (FData) FData->RemoveVariable(this);
}

TData* TVariableDataArray::GetData() const { return Array(); }

void TVariableDataArray::SetData(TData* data) {
  VORK_ASSERT(!data || dynamic_cast<TDataArray*>(data));
  Rebind(FData, data);
  if (data) PendingID = -1;
}

TVariableArrayIndex& TVariableDataArray::ArrayIndex() {
  // A fresh index holds neither a variable nor a constant, so it stands for the entire array.
  if (!FArrayIndex) FArrayIndex = std::make_unique<TVariableArrayIndex>(*this);
  return *FArrayIndex;
}

std::int32_t TVariableDataArray::ElementIndex() {
  VORK_ASSERT(FData);
  TVariableArrayIndex& index = ArrayIndex();
  // The entire-array state has no element number.
  VORK_ASSERT(!index.PlotEntireArray());
  return index.GetIndex();
}

bool TVariableDataArray::AttributeTypeChanged() {
  if (!CommandMustGo(*this)) return false;
  SetData(nullptr);
  return true;
}

bool TVariableDataArray::ResolveReference(TObject* attribute, std::int32_t id) {
  if (PendingID < 0 || PendingID != id) return false;
  auto* data = dynamic_cast<TDataArray*>(attribute);
  if (!data) return false;
  SetData(data);
  RefreshOwnerText();
  return true;
}

bool TVariableDataArray::CanAcceptType(TExpAttType type) { return CommandAcceptsType(*this, type); }

void TVariableDataArray::Write(TWriteFile& writer) {
  VORK_ASSERT(FData);
  writer.WriteInt32(writer.ObjectId(FData));
  NoteWritten(writer);
  // ArrayIndex makes an index if needed, so every array record carries an index record, which Read
  // always expects.
  ArrayIndex().Write(writer);
}

void TVariableDataArray::Read(TReadFile& reader) {
  ReadPendingID(reader);
  ArrayIndex().Read(reader);
}

std::unique_ptr<TVariableData> TVariableDataArray::Clone() const {
  auto copy = std::make_unique<TVariableDataArray>(ScriptOwner, Array());
  // Without an index, the copy gets none either, which reads the same as the entire array.
  if (FArrayIndex) copy->ArrayIndex().Assign(*FArrayIndex);
  return copy;
}

void TVariableDataArray::SetAsString(const std::string& text) {
  // ElementIndex asserts a bound reference and a single element before the array is touched.
  const std::int32_t index = ElementIndex();
  Array()->ValueArray().SetAsString(text, index);
}

void TVariableDataArray::SetAsBinary(std::uint32_t word) {
  const std::int32_t index = ElementIndex();
  Array()->ValueArray().SetAsBinary(word, index);
}

std::string TVariableDataArray::GetAsString() {
  const std::int32_t index = ElementIndex();
  return Array()->ValueArray().GetAsString(index);
}

std::string TVariableDataArray::GetFormattedString(TNotationType notationtype, std::int32_t decimals) {
  const std::int32_t index = ElementIndex();
  return Array()->ValueArray().GetFormattedString(notationtype, decimals, index);
}

std::int32_t TVariableDataArray::GetAsInteger() {
  const std::int32_t index = ElementIndex();
  TValueNumberArray* num = NumbersOf(*Array());
  return num ? num->GetAsInteger(index) : 0;
}

double TVariableDataArray::GetAsFloat() {
  const std::int32_t index = ElementIndex();
  TValueNumberArray* num = NumbersOf(*Array());
  return num ? num->GetAsFloat(index) : 0.0;
}

std::unique_ptr<TCopyVariableData> TVariableDataArray::MakeCopyData(TCopyScript* copyscript) {
  const TVariableArrayIndex* index = FArrayIndex.get();
  // Passes either the index variable or the constant, never both; with no index at all, both are
  // empty.
  return std::make_unique<TCopyVariableData>(copyscript, Array(), index ? index->IndexVariable() : nullptr,
                                             index && !index->IndexVariable() ? index->Index : -1);
}

std::string TVariableDataArray::GetName() const {
  if (!FData) return std::string();
  // An array named A with no index yet shows as A[...].
  return Array()->Name + (FArrayIndex ? FArrayIndex->GetIndexText() : std::string("[...]"));
}

std::string TVariableDataArray::GetDisplayName() const { return GetName(); }

// 0 while unbound.
std::int32_t TVariableDataArray::GetSize() const { return FData ? Array()->GetSize() : 0; }

} // namespace vork
