#pragma once
// Gives a Calculate command the calculation a user would type: parsed in the experiment's
// variables, as the calculator dialog does on OK.

#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "scripts/CalculateScript.h"

#include <memory>
#include <string>

namespace vork::test {

inline void SetCalculationText(TCalculateScript& calc, TExperiment& x, const std::string& text, TData* result) {
  auto expression = std::make_unique<TMathExpression>(&calc);
  auto list = std::make_unique<TVORKMathList>(&calc);
  TVORKMathTokenList parser(&x);
  TMathPostfix postfix;
  parser.Parse(false, text, *expression, postfix);
  list->Build(postfix);
  calc.SetCalculation(std::move(list), std::move(expression), result);
}

} // namespace vork::test
