/*
 * Implements variables. TData keeps the name, type, initial value, read-only flag and file record,
 * while TDataSingle and TDataArray make their current contents lazily and reset them from the
 * initial value. Type and initial value changes reach the contents through the virtual
 * DataTypeChanged and ResetToInitialValue. A record is the name, the data part and the attribute
 * record, and reading follows the same order; an array writes its size ahead of the base data
 * part.
 */
#include "variables/Data.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "dialogs/DataFormPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/AttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/DataList.h"
#include "variables/DataNameList.h"
#include "variables/VariableData.h"

namespace vork {

// ---------------------------------------------------------------------------------------
// TData

TData::TData(TTreeNode* node, TDataList& list, TBlock* block, TExpAttType type)
    : TExpAttribute(node, *list.Pexpowner), Name("nothing"), DataType(type), Pdatalist(&list), BlockOwner(block) {
  VORK_ASSERT(IsVariableType(type));
  AttributeName = Name;
  // The tree icon index is the type's enumeration value; TDataArray's constructor replaces it with
  // an index 3 higher.
  node->ImageIndex = node->SelectedIndex = static_cast<int>(type);
}

TData::~TData() {
  // The commands that use the variable go while it is still whole.
  DetachUsers();
  // The name list is touched only when the list has one.
  if (Pdatalist->HasDataNameList()) Pdatalist->DataNameList().RemoveData(this);
}

TExperimentHost& TData::Host() const { return Experiment().Owner(); }

std::string TData::TypeName(TExpAttType type) {
  switch (type) {
  case eatSTRING: return "String";
  case eatINTEGER: return "Integer";
  case eatFLOAT: return "Float";
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: break;
  }
  return "";
}

int TData::Edit() { return EditVariableDialog(*this); }

std::string TData::DisplayText() const { return BlockOwner ? BlockOwner->BlockName + ": " + Name : Name; }

void TData::RefreshDisplayName() { SetName(DisplayText()); }

void TData::Rename(const std::string& name) {
  Name = name;
  Pdatalist->DataNameList().SetDataName(name, this);
  SetName(DisplayText());
}

bool TData::SetDataType(TExpAttType type) {
  // The same type succeeds without a prompt and keeps the initial value.
  if (type == DataType) return true;
  VORK_ASSERT(IsVariableType(type));
  // The question is asked only when CheckTypeChange reports users that cannot follow; a refusal
  // returns before anything changes.
  if (!CheckTypeChange(type) &&
      !Host().UI().YesNo(kTitleWarning, "This variable is used by commands which cannot accept this variable type.\r"
                                        "Continuing will result in the deletion of those scripts.  Do you wish to continue?"))
    return false;
  // The initial value belongs to the old type, so it goes before DataTypeChanged rebuilds the
  // contents.
  Pinitialvalue.reset();
  DataType = type;
  DataTypeChanged();
  AExpAttNode->Owner().Repaint();
  ApplyTypeChange();
  return true;
}

void TData::SetInitialValue(const std::string& text) {
  if (text.empty()) {
    Pinitialvalue.reset();
  } else {
    // An existing initial value object is reused; a new one is made with the current type.
    if (!Pinitialvalue) Pinitialvalue = TValue::Create(DataType);
    try {
      Pinitialvalue->SetAsString(text);
    } catch (const EExperimentError& e) {
      Host().UI().Message(e.Message);
      // Bad text is reported, not thrown, and the variable is left without an initial value.
      Pinitialvalue.reset();
    }
  }
  // This runs in all three cases, so the current value always follows: after bad text it becomes
  // zero or empty text.
  ResetToInitialValue();
}

std::string TData::GetInitialValueText() const {
  if (Pinitialvalue) return Pinitialvalue->GetAsString();
  switch (DataType) {
  case eatINTEGER: return "0";
  case eatFLOAT: return "0.0";
  case eatSTRING:
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: break;
  }
  return "";
}

bool TData::CanSetAsReadOnly() const {
  for (TVariable* ref : Users()) {
    auto* data = dynamic_cast<TVariableData*>(ref);
    if (!data) continue;
    auto* script = dynamic_cast<TAttributeScript*>(data->GetScriptOwner());
    // Only references whose owner is an attribute script that writes through them block read-only;
    // other users are skipped.
    if (script && script->WritesVariable(data)) return false;
  }
  return true;
}

bool TData::SetReadOnly(bool flag) {
  // Clearing the flag always succeeds.
  if (flag && !CanSetAsReadOnly()) return false;
  ReadOnly = flag;
  return true;
}

void TData::WriteData(TWriteFile& writer) {
  writer.WriteByte(Pinitialvalue ? 1 : 0);
  // The initial value is written in standard notation with 0 decimals and read back through
  // SetInitialValue.
  if (Pinitialvalue) writer.WriteString(Pinitialvalue->GetFormattedString(ntSTANDARD, 0));
  writer.WriteByte(ReadOnly ? 1 : 0);
}

void TData::ReadData(TReadFile& reader) {
  // SetInitialValue also resets the current value, and reports bad text instead of throwing.
  if (reader.ReadByte() != 0) SetInitialValue(reader.ReadString());
  ReadOnly = reader.ReadByte() != 0;
}

void TData::WriteRecord(TWriteFile& writer) {
  writer.WriteString(Name);
  WriteData(writer);
  WriteAttributeRecord(writer);
}

void TData::ReadRecord(TReadFile& reader) {
  const std::string name = reader.ReadString();
  // An empty or taken name aborts before Rename, so the name list is not changed.
  if (name.empty() || Pdatalist->DataNameList().HasDataName(name)) throw EReadError("Error reading data");
  Rename(name);
  ReadData(reader);
  ReadAttributeRecord(reader);
}

std::string TData::ReadRecordUnnamed(TReadFile& reader) {
  std::string name = reader.ReadString();
  ReadData(reader);
  ReadAttributeRecord(reader);
  return name;
}

// ---------------------------------------------------------------------------------------
// TDataSingle

TDataSingle::TDataSingle(TTreeNode* node, TDataList& list, TBlock* block, TExpAttType type)
    : TData(node, list, block, type) {}

TDataSingle::~TDataSingle() { DetachUsers(); }

TValue& TDataSingle::MakeValue() {
  Pvalue = TValue::Create(DataType);
  return *Pvalue;
}

// Value() makes the value first if needed, so a reset always leaves a current value.
void TDataSingle::ResetToInitialValue() { Value().Assign(Pinitialvalue.get()); }

void TDataSingle::DataTypeChanged() {
  Pvalue.reset();
  AExpAttNode->ImageIndex = AExpAttNode->SelectedIndex = static_cast<int>(DataType);
}

std::string TDataSingle::GetValueString() const { return Pvalue ? Pvalue->GetAsString() : "No current value"; }

// ---------------------------------------------------------------------------------------
// TDataArray

TDataArray::TDataArray(TTreeNode* node, TDataList& list, TBlock* block, TExpAttType type)
    : TData(node, list, block, type) {
  // An array's icon index is 3 above a single variable's of the same type.
  node->ImageIndex = node->SelectedIndex = 3 + static_cast<int>(type);
}

TDataArray::~TDataArray() { DetachUsers(); }

TValueArray& TDataArray::MakeValueArray() {
  PValueArray = TValueArray::Create(DataType);
  return *PValueArray;
}

std::int32_t TDataArray::GetSize() const { return PValueArray ? PValueArray->GetSize() : 0; }

void TDataArray::SetArraySize(std::int32_t size) {
  VORK_ASSERT(size >= 1);
  // The comparison comes before SetSize, which discards the elements on a change: 10 to 5 with
  // initial value 7 gives five 7s, while the same size keeps the elements as they were.
  const bool resized = ValueArray().GetSize() != size;
  ValueArray().SetSize(size);
  // A new size discards the elements; the current value follows the initial value, so a
  // sized array holds it again rather than zeros.
  if (resized && Pinitialvalue) ResetToInitialValue();
}

void TDataArray::ResetToInitialValue() { ValueArray().SetAllValues(Pinitialvalue.get()); }

void TDataArray::DataTypeChanged() {
  // The contents cannot follow the type, but the size is the user's choice and stays.
  const std::int32_t size = GetSize();
  // The size is read first; 0 means the array was never made, and then it stays unmade.
  PValueArray.reset();
  if (size > 0) ValueArray().SetSize(size);
  AExpAttNode->ImageIndex = AExpAttNode->SelectedIndex = 3 + static_cast<int>(DataType);
}

std::string TDataArray::GetValueString() const {
  const std::string list = PValueArray ? PValueArray->GetListString() : std::string();
  return list.empty() ? "No current value" : list;
}

void TDataArray::WriteData(TWriteFile& writer) {
  // ValueArray() makes the array when absent, so a never-made array is written with size 10; the
  // size precedes the base data part to match ReadData.
  writer.WriteInt32(ValueArray().GetSize());
  TData::WriteData(writer);
}

void TDataArray::ReadData(TReadFile& reader) {
  const std::int32_t size = reader.ReadInt32();
  if (size < 1) throw EReadError("Error reading data");
  TData::ReadData(reader);
  // The size comes after the initial value, so a resize refills from it; with an unchanged size,
  // SetInitialValue's own reset has already filled the elements.
  SetArraySize(size);
}

} // namespace vork
