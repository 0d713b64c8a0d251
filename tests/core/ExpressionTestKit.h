/*
 * Builds, for each test, an experiment with one block that owns nine single variables and two
 * arrays, each with a known starting value. Eval parses text through the experiment's token list
 * into a postfix form, builds a math list from it and returns the list's text result without
 * attaching it to any command. AddCalculate and AddIncrement instead append real commands to the
 * block. B must exist before any variable, since every variable is created on it.
 */
#pragma once
// An experiment with one block and a set of variables for the expression, Calculate and
// Increment tests.

#include "HeadlessHost.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <string>

namespace vork::test {

class ExpressionFixture : public ::testing::Test {
protected:
  ExpressionFixture() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    T = Single("T", eatFLOAT, "30");
    I = Single("I", eatINTEGER, "4");
    N = Single("N", eatINTEGER, "0");
    F = Single("F", eatFLOAT, "1.5");
    Z = Single("Z", eatFLOAT, "0");
    AB = Single("AB", eatINTEGER, "5");
    SIN = Single("SIN", eatFLOAT, "0.5");
    STATUS = Single("STATUS", eatINTEGER, "4660"); // 0x1234
    S = Single("S", eatSTRING, "text");
    OFFSET = Array("OFFSET", eatFLOAT, 10);
    // Only element 4 of the ten gets a value here, 2.5.
    OFFSET->ValueArray().SetAsString("2.5", 4);
    A = Array("A", eatINTEGER, 3);
    // Only element 2 of the three gets a value here, 7.
    A->ValueArray().SetAsString("7", 2);
  }

  TDataSingle* Single(const std::string& name, TExpAttType type, const std::string& value) {
    // Each single is created on B with size 1 under its name, and the cast takes the list's result
    // to be a TDataSingle.
    auto* v = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, type, 1, name));
    v->Value().SetAsString(value);
    return v;
  }
  TDataArray* Array(const std::string& name, TExpAttType type, std::int32_t size) {
    return static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, type, size, name));
  }

  // Parses text for owner into a math list and its text form.
  void Parse(const std::string& text, bool radians, TMathExpression& expression, TVORKMathList& list) {
    TVORKMathTokenList parser(&X);
    TMathPostfix postfix;
    // The parse fills expression and postfix together, and Build needs the finished postfix form,
    // so it must come after Parse.
    parser.Parse(radians, text, expression, postfix);
    list.Build(postfix);
  }
  // The text Calculate would store for text.
  std::string Eval(const std::string& text, bool radians = false) {
    // Neither part has an owning command, so the value is computed without touching any script.
    TMathExpression expression(nullptr);
    TVORKMathList list(nullptr);
    Parse(text, radians, expression, list);
    return list.EvaluateText();
  }

  // A Calculate at the end of the block storing text's value into variable.
  TCalculateScript* AddCalculate(const std::string& text, TData* variable, bool radians = false) {
    auto* calc = static_cast<TCalculateScript*>(B->AddScript(CALCULATE));
    // calc is passed as the owner of both parts; SetCalculation then takes both by move, together
    // with the target variable.
    auto expression = std::make_unique<TMathExpression>(calc);
    auto list = std::make_unique<TVORKMathList>(calc);
    Parse(text, radians, *expression, *list);
    calc->SetCalculation(std::move(list), std::move(expression), variable);
    return calc;
  }
  TIncrementScript* AddIncrement(TDataSingle* variable, const std::string& amount) {
    auto* inc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
    inc->SetIncrement(variable, amount);
    return inc;
  }

  THeadlessHost Host;
  TExperiment X{Host};
  TBlock* B = nullptr;
  TDataSingle *T, *I, *N, *F, *Z, *AB, *SIN, *STATUS, *S;
  TDataArray *OFFSET, *A;
};

} // namespace vork::test
