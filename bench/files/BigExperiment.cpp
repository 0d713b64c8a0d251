/*
 * Fills an experiment with blocks laid out twenty to a row of the diagram; each block has its own
 * five variables and a given number of identical command groups, and every group increments one
 * TOTAL variable that belongs to the first block. TBigBuilder appends commands to one block, and
 * it parses Calculate text the same way the Calculator dialog does. Each group nests an inner
 * Repeat loop inside an outer one. It fills an If/Else/End If branch by moving the insertion point
 * before the Else, then before the End If, then back to the end. With three or more blocks, the
 * first block's Decision tests TOTAL.
 */
#include "BigExperiment.h"

#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "scripts/CalculateScript.h"
#include "scripts/CommentScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <memory>

namespace vork {

namespace {

class TBigBuilder {
public:
  TBigBuilder(TExperiment& x, TBlock& block) : X(x), B(block) {}

  template <class Cmd>
  Cmd* Add(TScriptType type) {
    // Appends a command of the given type and casts it to Cmd; the caller must pass a type that
    // matches Cmd.
    return static_cast<Cmd*>(B.AddScript(type));
  }

  // A Calculate parsed as the Calculator dialog does.
  TCalculateScript* Calculate(TData* target, const std::string& text) {
    auto* calc = Add<TCalculateScript>(CALCULATE);
    auto expression = std::make_unique<TMathExpression>(calc);
    auto list = std::make_unique<TVORKMathList>(calc);
    TVORKMathTokenList parser(&X);
    TMathPostfix postfix;
    parser.Parse(true, text, *expression, postfix);
    list->Build(postfix);
    // The Calculate takes ownership of the parsed expression and its list, and stores its result
    // into target.
    calc->SetCalculation(std::move(list), std::move(expression), target);
    return calc;
  }
  void Increment(TDataSingle* variable, const char* by) { Add<TIncrementScript>(INCREMENT)->SetIncrement(variable, by); }
  void Comment(const std::string& text) { Add<TCommentScript>(COMMENT)->SetCommentText(text); }

  TExperiment& X;
  TBlock& B;
};

// Creates a one-element variable owned by the given block and sets its initial value from text.
TDataSingle* Single(TExperiment& x, TBlock* owner, TExpAttType type, const std::string& name, const char* initial) {
  auto* d = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(owner, type, 1, name));
  d->SetInitialValue(initial);
  return d;
}

} // namespace

void BuildBigExperiment(TExperiment& x, int blocks, int groups) {
  TDrawParts& diagram = x.Diagram();
  TBlock* first = nullptr;
  TBlock* previous = nullptr;
  TDataSingle* total = nullptr;
  for (int b = 0; b < blocks; ++b) {
    const std::string n = std::to_string(b);
    // Positions come from the block number: block 45 goes to (5 × 90, 2 × 90) = (450, 180).
    TBlock* block = x.AddBlock(diagram.AddBlock("Block " + n, (b % 20) * 90, (b / 20) * 90));
    if (!first) {
      first = block;
      // TOTAL is created once, in the first block, and every block's groups increment it.
      total = Single(x, block, eatINTEGER, "TOTAL", "0");
    }
    // The first block links to the second and the third (its Decision picks the second),
    // every other block to the next.
    if (previous && b != 2) diagram.Connect(previous->Pdrawblock, block->Pdrawblock);
    if (b == 2) {
      diagram.Connect(first->Pdrawblock, block->Pdrawblock);
      diagram.Connect(previous->Pdrawblock, block->Pdrawblock);
    }
    previous = block;

    TDataSingle* count = Single(x, block, eatINTEGER, "C" + n, "0");
    TDataSingle* value = Single(x, block, eatFLOAT, "X" + n, "1.5");
    TDataSingle* sum = Single(x, block, eatFLOAT, "S" + n, "0.0");
    TDataSingle* index = Single(x, block, eatINTEGER, "I" + n, "0");
    auto* array = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(block, eatFLOAT, 16, "A" + n));
    array->SetInitialValue("0.5");

    x.SelectBlock(block->AExpNode);
    TBigBuilder g(x, *block);
    for (int k = 0; k < groups; ++k) {
      const std::string m = std::to_string(k);
      // Label outer { Calculate; Increment; Calculate;
      //   Label inner { Calculate array; Increment TOTAL; Calculate } Repeat inner 2 times;
      //   If C > 3 { Calculate; Comment } Else { Increment } End If;
      //   Calculate; Comment } Repeat outer 2 times: 20 commands.
      auto* outer = g.Add<TLabelScript>(LABEL);
      outer->SetLabelName("outer" + m);
      g.Calculate(value, "X" + n + "*0.5+C" + n);
      g.Increment(count, "1");
      // The index is C's low four bits, so it is always 0 to 15 and stays within the 16 elements
      // of the array.
      g.Calculate(index, "FLOAT(BINARY(C" + n + ")&0X0F)");
      auto* inner = g.Add<TLabelScript>(LABEL);
      inner->SetLabelName("inner" + m);
      // The store goes to the array element selected by the index variable; the cast assumes that
      // an array target gives a TVariableDataArray.
      static_cast<TVariableDataArray&>(*g.Calculate(array, "X" + n + "+I" + n)->Pstoredvariable)
          .ArrayIndex()
          .SetIndexVariable(index);
      g.Increment(total, "1");
      g.Calculate(sum, "S" + n + "+A" + n + "[I" + n + "]*2");
      g.Add<TRepeatScript>(REPEAT)->SetLabelAndCount(inner, 2);
      auto* branch = g.Add<TIfThenScript>(IFTHEN);
      branch->SetConstantCondition(count, "3", GREATERTHAN);
      // With true, the branch gets an Else as well as an End If; both are used below.
      branch->CreateClosing(true);
      // Commands added now go before the Else, into the part that runs when C > 3; after the next
      // move they go into the Else part, and nullptr returns to appending at the end.
      x.MoveBlankBefore(branch->Else()->AExpNode);
      g.Calculate(sum, "S" + n + "-X" + n);
      g.Comment("above three " + m);
      x.MoveBlankBefore(branch->EndIf()->AExpNode);
      g.Increment(sum, "0.25");
      x.MoveBlankBefore(nullptr);
      g.Calculate(value, "SIN(X" + n + ")+TOTAL");
      g.Comment("group " + m + " of block " + n);
      g.Add<TRepeatScript>(REPEAT)->SetLabelAndCount(outer, 2);
    }
  }
  // TOTAL ≥ 0 always holds, so the Decision picks the same way on every run; it is set only when
  // there are three or more blocks, the case in which block 0 has two links.
  if (blocks >= 3) first->PdecScript->SetConstantCondition(total, "0", GREATEREQUAL);
  // Selects the first block again, or nothing when no block was made.
  x.SelectBlock(first ? first->AExpNode : nullptr);
}

} // namespace vork
