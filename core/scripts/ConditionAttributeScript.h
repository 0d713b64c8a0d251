#pragma once
// The base of the commands that decide something at run time (If, Repeat Until, Decision):
// each holds at most one condition (owned). The condition answers the attribute questions
// for its references; conditions only read variables.
//
// A Decision keeps itself when a variable of its condition is deleted or changes type: it
// overrides AttributeDeleted (ClearCondition, answer false) and DropAfterTypeChange
// (ClearCondition) - see AttributeScript.h. The others go with the variable.

#include "conditions/Condition.h"
#include "scripts/AttributeScript.h"

#include <memory>
#include <string>

namespace vork {

class TData;

class TConditionAttributeScript : public TAttributeScript {
public:
  using TAttributeScript::TAttributeScript;
  ~TConditionAttributeScript() override;

  std::unique_ptr<TCondition> ACondition;

  // Asks the condition; true without one.
  bool CanAcceptType(TVariable* ref, TExpAttType type) override;
  // Asks the condition whether it must go; false without one.
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable*) override { return false; }

  // Makes (or reuses) a condition comparing data1 with data2, then refreshes the node text.
  void SetVariableCondition(TData* data1, TData* data2, TComparisonType type);
  // Makes (or reuses) a condition comparing data1 with a non-empty constant valid for
  // data1's type, then refreshes the node text.
  void SetConstantCondition(TData* data1, const std::string& constant, TComparisonType type);
  // Destroys the condition and refreshes the node text.
  void ClearCondition();

  bool HasCondition() const { return ACondition != nullptr; }
  // The condition's GetText, empty without one.
  std::string ConditionText() const;
  // The condition's verdict; a command without a condition must not run (false).
  bool EvaluateCondition();

  // The condition part of the command record: Byte has-condition, then Int32 condition type
  // and the condition record. A stored type other than 0 or 1 is a read error.
  void WriteConditionPart(TWriteFile& writer);
  void ReadConditionPart(TReadFile& reader);
};

} // namespace vork
