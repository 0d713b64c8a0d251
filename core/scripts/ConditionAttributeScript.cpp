/*
 * Keeps the one condition of a decision command: the setters make a condition of the wanted kind
 * or reuse the one already held, the attribute questions and the verdict are passed to it, and the
 * file record tags it with its kind. Every change of the condition refreshes the node text, and
 * reading always starts from no condition.
 */
#include "scripts/ConditionAttributeScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Data.h"

namespace vork {

TConditionAttributeScript::~TConditionAttributeScript() = default;

bool TConditionAttributeScript::CanAcceptType(TVariable* ref, TExpAttType type) {
  return !ACondition || ACondition->CanAcceptType(ref, type);
}

bool TConditionAttributeScript::TypeChanged(TVariable*) { return ACondition && ACondition->TypeChanged(); }

void TConditionAttributeScript::SetVariableCondition(TData* data1, TData* data2, TComparisonType type) {
  VORK_ASSERT(data1 && data2);
  // A condition of the other kind is replaced, and so destroyed; one of the same kind is only
  // given new operands, so the object stays the same.
  if (!ACondition || ACondition->ConditionType() != ectCONDVARIABLE)
    ACondition = std::make_unique<TConditionVariable>(this);
  static_cast<TConditionVariable&>(*ACondition).Set(data1, data2, type);
  RefreshNodeText();
}

void TConditionAttributeScript::SetConstantCondition(TData* data1, const std::string& constant, TComparisonType type) {
  VORK_ASSERT(data1 && !constant.empty());
  if (!ACondition || ACondition->ConditionType() != ectCONDCONSTANT)
    ACondition = std::make_unique<TConditionConstant>(this);
  static_cast<TConditionConstant&>(*ACondition).Set(data1, constant, type);
  RefreshNodeText();
}

void TConditionAttributeScript::ClearCondition() {
  ACondition.reset();
  RefreshNodeText();
}

std::string TConditionAttributeScript::ConditionText() const { return ACondition ? ACondition->GetText() : std::string(); }

bool TConditionAttributeScript::EvaluateCondition() { return ACondition && ACondition->Evaluate(); }

void TConditionAttributeScript::WriteConditionPart(TWriteFile& writer) {
  // The flag comes first so that the reader knows whether a type and a condition record follow.
  writer.WriteByte(ACondition ? 1 : 0);
  if (!ACondition) return;
  writer.WriteInt32(ACondition->ConditionType());
  ACondition->WriteCondition(writer);
}

void TConditionAttributeScript::ReadConditionPart(TReadFile& reader) {
  // Reset first: a command record without a condition, or one whose type is rejected below, leaves
  // the command with no condition rather than the previous one.
  ACondition.reset();
  if (reader.ReadByte() == 0) return;
  const std::int32_t type = reader.ReadInt32();
  // The stored type picks the class before any field of the condition is read, so an unknown type
  // fails before reading on.
  if (type == ectCONDCONSTANT)
    ACondition = std::make_unique<TConditionConstant>(this);
  else if (type == ectCONDVARIABLE)
    ACondition = std::make_unique<TConditionVariable>(this);
  else
    throw EReadError("Error reading condition");
  ACondition->ReadCondition(reader);
}

} // namespace vork
