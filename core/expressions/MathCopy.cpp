/*
 * Rebuilds live expression objects for a new owning script from their clipboard copies: operators
 * from their code, constants from the stored value, variables through a fresh reference, and
 * functions through a new argument list built recursively from its own copy. CollectVariables
 * walks the same tree to gather the reference copies.
 */
#include "expressions/MathCopy.h"

#include "base/Assert.h"
#include "expressions/MathList.h"
#include "variables/CopyVariableData.h"
#include "variables/VariableData.h"

namespace vork {

std::unique_ptr<TVORKMath> TVRKOperatorCopy::Create(TScript*) const { return TVORKOperator::Create(Code); }

TVRKOperandCopy::TVRKOperandCopy(TOperandCode code) : Code(code) {}
TVRKOperandCopy::~TVRKOperandCopy() = default;

std::unique_ptr<TVORKMath> TVRKOperandCopy::Create(TScript* owner) const {
  switch (Code) {
  // A binary constant keeps its bits in IntegerValue, as an integer does.
  case ocBINARY: return std::make_unique<TBinaryOperand>(IntegerValue);
  case ocFLOAT: return std::make_unique<TFloatOperand>(FloatValue);
  case ocINTEGER: return std::make_unique<TIntegerOperand>(IntegerValue);
  case ocVARIABLE: {
    // Null both when no reference copy is held and when the copy cannot make a reference for
    // owner.
    if (!Variable) return nullptr;
    auto reference = Variable->MakeReference(owner);
    if (!reference) return nullptr;
    return std::make_unique<TVariableOperand>(std::move(reference), owner);
  }
  // Function codes leave the switch and reach the assert below; constant and variable codes return
  // above.
  case ocFLOATFUNCTION:
  case ocBINARYFUNCTION:
  case ocEXP:
  case ocLN:
  case ocLOG:
  case ocSQRT:
  case ocABS:
  case ocSIN:
  case ocCOS:
  case ocTAN: break;
  }
  VORK_ASSERT(!"a function is copied by TVRKFunctionCopy");
  return nullptr;
}

void TVRKOperandCopy::CollectVariables(std::vector<TCopyVariableData*>& out) const {
  if (Variable) out.push_back(Variable.get());
}

TVRKFunctionCopy::TVRKFunctionCopy(TOperandCode code, std::unique_ptr<TVRKMathListCopy> argument)
    : Code(code), Argument(std::move(argument)) {
  VORK_ASSERT(Argument);
}

TVRKFunctionCopy::~TVRKFunctionCopy() = default;

std::unique_ptr<TVORKMath> TVRKFunctionCopy::Create(TScript* owner) const {
  // The argument gets its own list for owner, rebuilt and sealed from the argument copy, recursing
  // through nested functions.
  auto argument = std::make_unique<TVORKMathList>(owner);
  argument->SetUpFromCopy(*Argument);
  return TVORKFunction::Create(Code, std::move(argument), Radians, owner);
}

void TVRKFunctionCopy::CollectVariables(std::vector<TCopyVariableData*>& out) const {
  Argument->CollectVariables(out);
}

TVRKMathListCopy::~TVRKMathListCopy() = default;

void TVRKMathListCopy::CollectVariables(std::vector<TCopyVariableData*>& out) const {
  // Items are visited in order, so reference copies come out in the order of the postfix list.
  for (const auto& item : Items) item->CollectVariables(out);
}

} // namespace vork
