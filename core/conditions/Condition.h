#pragma once
// A condition: a first variable compared with a second variable or with a constant by one
// of five operators (no combinations). It owns references to the variables it reads, so it
// takes part in renames, type changes and deletions like any command, and it writes itself
// into experiment and block files.

#include "conditions/Comparison.h"
#include "conditions/Constant.h"
#include "values/ExpAttType.h"
#include "variables/VariableData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

class TData;
class TScript;
class TUserInterface;
class TWriteFile;
class TReadFile;

enum TConditionType : std::int32_t { ectCONDVARIABLE = 0, ectCONDCONSTANT = 1 };

class TCondition {
public:
  // owner: the command that owns the condition; the references are made with it as owner.
  explicit TCondition(TScript* owner);
  TCondition(const TCondition&) = delete;
  TCondition& operator=(const TCondition&) = delete;
  virtual ~TCondition();

  std::unique_ptr<TVariableData> AVariable1;
  TScript* AScriptOwner;
  std::unique_ptr<TComparison> AComparison;

  // May a variable of the condition take type?
  virtual bool CanAcceptType(TExpAttType type) = 0;
  // The same, knowing which reference's variable is about to change.
  virtual bool CanAcceptType(TVariable* ref, TExpAttType type) {
    (void)ref;
    return CanAcceptType(type);
  }
  // A variable changed its type: true when the command must go (may ask the user).
  virtual bool TypeChanged() = 0;
  virtual bool Evaluate() = 0;
  // The condition record (after the condition type, which the command part writes).
  virtual void WriteCondition(TWriteFile& writer);
  virtual void ReadCondition(TReadFile& reader);
  virtual TConditionType ConditionType() const = 0;
  // The operands' current values with the symbol, for the debugger.
  virtual std::string GetValueText() = 0;
  // The operands' names with the symbol (x==y), for the command text.
  virtual std::string GetText() = 0;

  // Replaces the operator by one of type 0..4 (a programming error otherwise).
  void SetComparison(std::int32_t type);
  // Points the first reference at variable, making a single or array reference as needed
  // (an array reference kept from before keeps its index).
  void SetVariable1(TData* variable);
  TComparisonType Comparison() const;

protected:
  static void SetReference(std::unique_ptr<TVariableData>& slot, TData* variable, TScript* owner);
  static void WriteReference(TWriteFile& writer, TVariableData& ref);
  // A reference of the stored kind, read and waiting for its variable's record.
  std::unique_ptr<TVariableData> ReadReference(TReadFile& reader);
  TUserInterface& UI() const;
};

class TConditionVariable : public TCondition {
public:
  using TCondition::TCondition;
  ~TConditionVariable() override;

  std::unique_ptr<TVariableData> AVariable2;

  // Both variables must be given.
  void Set(TData* variable1, TData* variable2, std::int32_t type);
  // False when the first variable is text and type is not (the text comparison could not
  // stay).
  bool CanAcceptType(TExpAttType type) override;
  using TCondition::CanAcceptType;
  // Also false when the change would leave one operand text and the other a number; only a
  // change of both operands (the same array on both sides) keeps them alike.
  bool CanAcceptType(TVariable* ref, TExpAttType type) override;
  // Text against number: the command goes. Integer against float compared for equality:
  // asks, and No lets the command go.
  bool TypeChanged() override;
  bool Evaluate() override;
  void WriteCondition(TWriteFile& writer) override;
  void ReadCondition(TReadFile& reader) override;
  TConditionType ConditionType() const override { return ectCONDVARIABLE; }
  std::string GetValueText() override;
  std::string GetText() override;
};

class TConditionConstant : public TCondition {
public:
  using TCondition::TCondition;

  std::unique_ptr<TConstant> AConstant2;
  using TCondition::CanAcceptType;

  // text must be valid for variable1's type.
  void Set(TData* variable1, const std::string& text, std::int32_t type);
  bool CanAcceptType(TExpAttType type) override;
  bool TypeChanged() override;
  bool Evaluate() override;
  void WriteCondition(TWriteFile& writer) override;
  // A constant whose text does not fit its stored type is a read error.
  void ReadCondition(TReadFile& reader) override;
  TConditionType ConditionType() const override { return ectCONDCONSTANT; }
  std::string GetValueText() override;
  // A text constant is shown in double quotes.
  std::string GetText() override;
};

} // namespace vork
