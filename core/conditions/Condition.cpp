/*
 * TCondition holds the first variable reference and the operator. TConditionVariable adds a second
 * reference, and TConditionConstant adds a typed constant. References are created or repointed
 * through SetReference according to whether the variable is a single value or an array. The base
 * record is the first reference, written as an array flag byte followed by the reference record,
 * and then the operator code; each subclass appends its second operand after it, and reading
 * follows the same order. Evaluate works from the operands' current data types and returns false
 * for any pair of types it does not compare.
 */
#include "conditions/Condition.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Experiment.h"
#include "scripts/Script.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

// Only eatSTRING counts as text here.
bool IsText(TExpAttType type) { return type == eatSTRING; }

void CheckStoredComparison(std::int32_t type) {
  // A bad stored operator code becomes a read error instead of reaching SetComparison's assertion.
  if (type < 0 || type >= kComparisonTypeCount) throw EReadError("Error reading condition");
}

} // namespace

// ---------------------------------------------------------------------------------------
// TCondition

TCondition::TCondition(TScript* owner) : AScriptOwner(owner) {}

TCondition::~TCondition() = default;

// Reaches the user through the owning command's host, so the owner must be set.
TUserInterface& TCondition::UI() const { return AScriptOwner->Host().UI(); }

void TCondition::SetComparison(std::int32_t type) {
  VORK_ASSERT(type >= 0 && type < kComparisonTypeCount);
  // An operator of the same type is kept rather than rebuilt.
  if (AComparison && AComparison->Type() == type) return;
  AComparison = TComparison::Create(type);
}

TComparisonType TCondition::Comparison() const {
  VORK_ASSERT(AComparison);
  return AComparison->Type();
}

void TCondition::SetReference(std::unique_ptr<TVariableData>& slot, TData* variable, TScript* owner) {
  VORK_ASSERT(variable);
  // A reference of the wrong kind, single or array, is dropped so that one of the right kind is
  // made. A reference of the right kind is only repointed and keeps its state.
  if (slot && slot->IsArray() != variable->IsArray()) slot.reset();
  if (!slot)
    slot = MakeVariableReference(owner, variable);
  else
    slot->SetData(variable);
}

void TCondition::SetVariable1(TData* variable) { SetReference(AVariable1, variable, AScriptOwner); }

void TCondition::WriteReference(TWriteFile& writer, TVariableData& ref) {
  // The flag byte is 1 for an array reference and 0 for a single one; ReadReference reads it back
  // to pick the class.
  writer.WriteByte(ref.IsArray() ? 1 : 0);
  ref.Write(writer);
}

std::unique_ptr<TVariableData> TCondition::ReadReference(TReadFile& reader) {
  std::unique_ptr<TVariableData> ref;
  if (reader.ReadByte() != 0)
    ref = std::make_unique<TVariableDataArray>(AScriptOwner);
  else
    ref = std::make_unique<TVariableDataSingle>(AScriptOwner);
  ref->Read(reader);
  return ref;
}

void TCondition::WriteCondition(TWriteFile& writer) {
  VORK_ASSERT(AVariable1 && AComparison);
  WriteReference(writer, *AVariable1);
  writer.WriteInt32(AComparison->Type());
}

void TCondition::ReadCondition(TReadFile& reader) {
  AVariable1 = ReadReference(reader);
  const std::int32_t type = reader.ReadInt32();
  // The code is checked before SetComparison, whose assertion would otherwise catch file data.
  CheckStoredComparison(type);
  SetComparison(type);
}

// ---------------------------------------------------------------------------------------
// TConditionVariable

TConditionVariable::~TConditionVariable() = default;

void TConditionVariable::Set(TData* variable1, TData* variable2, std::int32_t type) {
  VORK_ASSERT(variable1 && variable2);
  SetVariable1(variable1);
  SetReference(AVariable2, variable2, AScriptOwner);
  SetComparison(type);
}

bool TConditionVariable::CanAcceptType(TExpAttType type) {
  // For example, if the first variable is eatSTRING, a change to eatINTEGER is refused.
  return !(AVariable1 && IsText(AVariable1->GetDataType()) && !IsText(type));
}

bool TConditionVariable::CanAcceptType(TVariable* ref, TExpAttType type) {
  if (!CanAcceptType(type)) return false;
  if (!AVariable1 || !AVariable2) return true;
  // other is the reference that is not changing. If ref is neither operand, there is nothing to
  // keep alike.
  TVariableData* other = ref == AVariable1.get() ? AVariable2.get() : ref == AVariable2.get() ? AVariable1.get() : nullptr;
  if (!other) return true;
  auto* changing = dynamic_cast<TVariableData*>(ref);
  // Both operands read the same data, so they change type together and stay alike.
  if (changing && changing->GetData() == other->GetData()) return true;
  return IsText(type) == IsText(other->GetDataType());
}

bool TConditionVariable::TypeChanged() {
  // If either operand is missing or unbound, the command goes.
  if (!AVariable1 || !AVariable2 || !AVariable1->IsBound() || !AVariable2->IsBound()) return true;
  const TExpAttType t1 = AVariable1->GetDataType();
  const TExpAttType t2 = AVariable2->GetDataType();
  if (t1 == t2) return false;
  if (IsText(t1) || IsText(t2)) return true;
  // An integer and a float compare exactly under the ordering operators, so only equality is in
  // doubt.
  if (Comparison() != EQUAL) return false;
  const std::string& name1 = AVariable1->GetData()->Name;
  const std::string& name2 = AVariable2->GetData()->Name;
  // The command is kept only if the user answers Yes.
  return !UI().YesNo(kTitleWarning, name1 + " is of type " + TData::TypeName(t1) + " and " + name2 + " is of type " +
                                        TData::TypeName(t2) + ".  These values may never be equal\r." +
                                        "Do you wish to do this?  Selecting No will cause the command to be deleted.");
}

bool TConditionVariable::Evaluate() {
  VORK_ASSERT(AVariable1 && AVariable2 && AComparison);
  const TExpAttType t1 = AVariable1->GetDataType();
  const TExpAttType t2 = AVariable2->GetDataType();
  switch (t1) {
  case eatSTRING:
    // A text compares only with a text, and only for equality.
    return t2 == eatSTRING && Comparison() == EQUAL &&
           AComparison->Compare(AVariable1->GetAsString(), AVariable2->GetAsString());
  case eatINTEGER:
    if (t2 == eatINTEGER) return AComparison->Compare(AVariable1->GetAsInteger(), AVariable2->GetAsInteger());
    // The float operand is narrowed to single precision first. For example, an integer 0 against
    // 0.1 compares with 0.1f, and LESSTHAN gives true.
    if (t2 == eatFLOAT)
      return AComparison->Compare(AVariable1->GetAsInteger(), static_cast<float>(AVariable2->GetAsFloat()));
    return false;
  case eatFLOAT:
    if (t2 == eatINTEGER)
      return AComparison->Compare(static_cast<float>(AVariable1->GetAsFloat()), AVariable2->GetAsInteger());
    if (t2 == eatFLOAT)
      return AComparison->Compare(static_cast<float>(AVariable1->GetAsFloat()),
                                  static_cast<float>(AVariable2->GetAsFloat()));
    return false;
  // These types never compare and fall through to false.
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: break;
  }
  return false;
}

void TConditionVariable::WriteCondition(TWriteFile& writer) {
  TCondition::WriteCondition(writer);
  VORK_ASSERT(AVariable2);
  WriteReference(writer, *AVariable2);
}

void TConditionVariable::ReadCondition(TReadFile& reader) {
  TCondition::ReadCondition(reader);
  AVariable2 = ReadReference(reader);
}

std::string TConditionVariable::GetValueText() {
  // Assumes that both operands and the operator are set. For example, values 3 and 4 with LESSTHAN
  // give "3<4".
  return AVariable1->GetAsString() + AComparison->Symbol() + AVariable2->GetAsString();
}

std::string TConditionVariable::GetText() {
  // Missing parts contribute empty text, so an unfinished condition can still be shown.
  return (AVariable1 ? AVariable1->GetDisplayName() : std::string()) + (AComparison ? AComparison->Symbol() : std::string()) +
         (AVariable2 ? AVariable2->GetDisplayName() : std::string());
}

// ---------------------------------------------------------------------------------------
// TConditionConstant

void TConditionConstant::Set(TData* variable1, const std::string& text, std::int32_t type) {
  VORK_ASSERT(variable1);
  SetVariable1(variable1);
  if (!AConstant2) AConstant2 = std::make_unique<TConstant>();
  // The constant takes the variable's type, so text must parse as that type.
  AConstant2->Set(text, variable1->DataType);
  SetComparison(type);
}

// With no constant yet, any type is accepted; otherwise the constant decides.
bool TConditionConstant::CanAcceptType(TExpAttType type) { return !AConstant2 || AConstant2->CanAcceptType(type); }

bool TConditionConstant::TypeChanged() {
  if (!AConstant2 || !AVariable1 || !AVariable1->IsBound()) return true;
  return AConstant2->TypeChanged(AVariable1->GetDataType(), UI());
}

bool TConditionConstant::Evaluate() {
  VORK_ASSERT(AVariable1 && AConstant2 && AComparison);
  const TExpAttType t1 = AVariable1->GetDataType();
  // If the variable's current type differs from the constant's, the result is false.
  if (t1 != AConstant2->AExpAttType) return false;
  switch (t1) {
  case eatSTRING: return AComparison->Compare(AVariable1->GetAsString(), AConstant2->AsString());
  case eatINTEGER: return AComparison->Compare(AVariable1->GetAsInteger(), AConstant2->AsInteger());
  case eatFLOAT: return AComparison->Compare(static_cast<float>(AVariable1->GetAsFloat()), AConstant2->AsFloat());
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: break;
  }
  return false;
}

void TConditionConstant::WriteCondition(TWriteFile& writer) {
  TCondition::WriteCondition(writer);
  VORK_ASSERT(AConstant2);
  // The text is written before the type code, the order ReadCondition expects.
  writer.WriteString(AConstant2->AConstant);
  writer.WriteInt32(AConstant2->AExpAttType);
}

void TConditionConstant::ReadCondition(TReadFile& reader) {
  TCondition::ReadCondition(reader);
  std::string text = reader.ReadString();
  const std::int32_t type = reader.ReadInt32();
  // The stored type must lie between eatSTRING and eatFLOAT, and the text must be valid for it.
  if (type < eatSTRING || type > eatFLOAT || !TConstant::IsValid(text, static_cast<TExpAttType>(type)))
    throw EReadError("Error reading condition");
  // A fresh constant replaces any earlier one.
  AConstant2 = std::make_unique<TConstant>();
  AConstant2->Set(text, static_cast<TExpAttType>(type));
}

std::string TConditionConstant::GetValueText() {
  return AVariable1->GetAsString() + AComparison->Symbol() + (AConstant2 ? AConstant2->AConstant : std::string());
}

std::string TConditionConstant::GetText() {
  std::string constant = AConstant2 ? AConstant2->AConstant : std::string();
  // For example, a text constant abc compared with x for equality shows as x=="abc".
  if (AConstant2 && AConstant2->AExpAttType == eatSTRING) constant = "\"" + constant + "\"";
  return (AVariable1 ? AVariable1->GetDisplayName() : std::string()) +
         (AComparison ? AComparison->Symbol() : std::string()) + constant;
}

} // namespace vork
