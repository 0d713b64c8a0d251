#include "scripts/IncrementScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <cstdint>
#include <limits>

namespace vork {

inline constexpr const char* kMsgIncrementNotDefined = "Variable not defined for Increment script...aborting read";

TIncrementScript::TIncrementScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}

TIncrementScript::~TIncrementScript() = default;

std::unique_ptr<TValueNum> TIncrementScript::NewAmount(TExpAttType type) {
  VORK_ASSERT(type == eatINTEGER || type == eatFLOAT);
  if (type == eatINTEGER) return std::make_unique<TValueInt>();
  return std::make_unique<TValueFloat>(0.0f, ntSTANDARD, 1);
}

TValueNum& TIncrementScript::CurrentValue() {
  VORK_ASSERT(Pvariable && Pvariable->Single());
  auto* value = dynamic_cast<TValueNum*>(&Pvariable->Single()->Value());
  VORK_ASSERT(value);
  return *value;
}

TScript* TIncrementScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  // The value object is the variable's own; it is only remade by a type change, which
  // cannot happen during a run, so the one SetUpForRun found is still the one.
  if (!Pvaluevar) Pvaluevar = &CurrentValue();
  AddAmount(*Pvaluevar);
  return Pnextscript;
}

void TIncrementScript::AddAmount(TValueNum& value) {
  // An integer sum beyond 32 bits ends the run, as Calculate refuses the same result; it
  // would otherwise wrap round into a wrong count. A float sum may become an infinity.
  if (value.GetDataType() == eatINTEGER) {
    const std::int64_t sum = std::int64_t{value.GetAsInteger()} + Pvalue->GetAsInteger();
    if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max())
      throw EExperimentError("Integer overflow incrementing " + Pvariable->Single()->Name + ": " +
                             value.GetFormattedString(ntSTANDARD, 0) + " + " + GetIncrementText() +
                             " is out of the integer range.");
  }
  value.Add(Pvalue.get());
}

TScript* TIncrementScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  TValueNum& value = CurrentValue();
  Pvaluevar = &value;
  lines.push_back(Pvariable->Single()->Name + "=" + value.GetFormattedString(ntSTANDARD, 0) + "+" +
                  GetIncrementText());
  AddAmount(value);
  lines.push_back("Current value of " + Pvariable->GetDisplayName() + "=" + value.GetFormattedString(ntSTANDARD, 0));
  return Pnextscript;
}

bool TIncrementScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  Pvaluevar = nullptr;
  if (Pvariable && Pvariable->Single()) {
    Pvariable->Single()->ResetToInitialValue();
    Pvaluevar = &CurrentValue();
  }
  return true;
}

void TIncrementScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(Pvalue && Pvariable);
  writer.WriteInt32(Pvalue->GetDataType());
  writer.WriteString(GetIncrementText());
  // The reference lists itself in a block-mode writer.
  Pvariable->Write(writer);
  TScript::WriteScript(writer);
}

void TIncrementScript::ReadScript(TReadFile& reader) {
  const std::int32_t type = reader.ReadInt32();
  if (type != eatINTEGER && type != eatFLOAT) throw EReadError("Bad increment type in Increment script");
  auto amount = NewAmount(static_cast<TExpAttType>(type));
  const std::string text = reader.ReadString();
  try {
    amount->SetAsString(text);
  } catch (const EExperimentError&) {
    // Text that cannot be read back is a broken file, not a run-time failure.
    throw EReadError("Bad increment in Increment script");
  }
  auto variable = std::make_unique<TVariableDataSingle>(this);
  // The reference waits on the reader's variable list for its variable's record.
  variable->Read(reader);
  Pvalue = std::move(amount);
  Pvariable = std::move(variable);
  TScript::ReadScript(reader);
  RefreshNodeText();
}

void TIncrementScript::VerifyRead() {
  if (!Pvariable || !Pvariable->IsBound()) throw EReadError(kMsgIncrementNotDefined);
  // Only a number can be incremented; a file that binds a text variable here is damaged.
  const TExpAttType bound = Pvariable->GetDataType();
  if (bound != eatINTEGER && bound != eatFLOAT) throw EReadError(kMsgIncrementNotDefined);
  // An amount whose type differs from the variable's (an edited file) follows the variable.
  if (Pvalue && Pvalue->GetDataType() != bound) TypeChanged(Pvariable.get());
}

std::string TIncrementScript::GetText() {
  if (!Pvariable || !Pvariable->IsBound()) return "none";
  return "Increment " + Pvariable->Single()->Name + " by " + GetIncrementText();
}

std::string TIncrementScript::GetIncrementText() const {
  return Pvalue ? Pvalue->GetFormattedString(ntSTANDARD, 0) : std::string();
}

TData* TIncrementScript::GetResultData() { return Pvariable ? Pvariable->GetData() : nullptr; }

bool TIncrementScript::TypeChanged(TVariable* ref) {
  (void)ref;
  const TExpAttType type = Pvariable ? Pvariable->GetDataType() : eatNOTDEFINED;
  Pvaluevar = nullptr; // the variable's value object is remade with the new type
  if ((type == eatINTEGER || type == eatFLOAT) && Pvalue && Pvalue->GetDataType() != type) {
    if (type == eatINTEGER)
      Pvalue = std::make_unique<TValueInt>(Pvalue->GetAsInteger());
    else
      Pvalue = std::make_unique<TValueFloat>(static_cast<float>(Pvalue->GetAsFloat()), ntSTANDARD, 0);
  }
  return type == eatSTRING;
}

void TIncrementScript::SetVariable(TDataSingle* variable) {
  VORK_ASSERT(variable && (variable->DataType == eatINTEGER || variable->DataType == eatFLOAT));
  if (!Pvariable)
    Pvariable = std::make_unique<TVariableDataSingle>(this, variable);
  else
    Pvariable->SetData(variable);
  Pvaluevar = nullptr;
  if (Pvalue && Pvalue->GetDataType() != variable->DataType) Pvalue.reset();
  if (!Pvalue) Pvalue = NewAmount(variable->DataType);
}

void TIncrementScript::SetIncrement(TDataSingle* variable, const std::string& increment) {
  SetVariable(variable);
  Pvalue->SetAsString(increment);
  RefreshNodeText();
}

void TIncrementScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyIncrement&>(copy);
  VORK_ASSERT(from.AVariable);
  SetIncrement(from.AVariable, from.Increment);
}

std::unique_ptr<TCopyScript> TIncrementScript::MakeCopyScript() {
  VORK_ASSERT(Pvariable && Pvariable->Single());
  return std::make_unique<TCopyIncrement>(Pblock, Pvariable->Single(), GetIncrementText());
}

// ---------------------------------------------------------------------------------------

TCopyIncrement::TCopyIncrement(TBlock* block, TDataSingle* variable, std::string increment)
    : TBlockCopyScript(block, true), AVariable(variable), Increment(std::move(increment)) {}

TCopyIncrement::~TCopyIncrement() { Disable(); }

void TCopyIncrement::Disable() {
  if (AVariable && AVariable->Pcopyscript == this) AVariable->ClearCopyScript();
  AVariable = nullptr;
  TBlockCopyScript::Disable();
}

void TCopyIncrement::Enable() {
  VORK_ASSERT(AVariable);
  AVariable->SetCopyScript(this);
  Disabled = false;
}

} // namespace vork
