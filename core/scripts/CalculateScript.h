#pragma once
// Calculate: evaluates an expression and stores the result into a numeric single variable
// or into one element of a numeric array variable. The expression is parsed once, when the
// Calculator dialog is confirmed (or read from a file); a run only evaluates it.

#include "clipboard/CopyScript.h"
#include "scripts/AttributeScript.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyVariableData;
class TData;
class TMathExpression;
struct TMathExpressionCopy;
class TTreeNode;
class TVariableData;
class TVORKMathList;
class TVRKMathListCopy;

class TCalculateScript : public TAttributeScript {
public:
  TCalculateScript(TTreeNode* node, TBlock* block);
  ~TCalculateScript() override;

  std::unique_ptr<TMathExpression> AExpression;   // the text form; null until set
  std::unique_ptr<TVORKMathList> Pmathlist;       // the evaluable list; null until set
  std::unique_ptr<TVariableData> Pstoredvariable; // where the result goes

  // Evaluates and stores the result as text into the variable (or the element the index
  // selects now). Errors end the run; nothing is stored then.
  TScript* Execute() override;
  // "(" expression with values ")", then the stored variable's new value.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Links the next command and forgets any evaluation an error abandoned.
  bool SetUpForRun() override;
  // Common record, expression text, math list, Byte is-array, the stored reference.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* /*node*/) override { return block != nullptr && block == Pblock; }
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return CALCULATE; }
  TData* GetResultData() override;

  bool CanAcceptType(TVariable* ref, TExpAttType type) override { (void)ref; return type != eatSTRING; }
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable* ref) override;

  // Takes over the parsed list and its text (both required) and stores into variable.
  void SetCalculation(std::unique_ptr<TVORKMathList> mathlist, std::unique_ptr<TMathExpression> expression,
                      TData* variable);
  // Binds the stored reference to variable, replacing a reference of the other kind; an
  // array reference keeps its index.
  void SetStoredData(TData* variable);
  std::string GetExpressionText() const;

private:
  void EvaluateAndStore();
};

// Stores a computed single value into the variable (element) behind reference exactly as
// SetAsString of its general-format text (15 significant digits) would, without making and
// parsing the text where the outcome is plain: integer targets, single float variables.
// False when the text route must be taken (float array elements; values the variable cannot
// take, so that the value's own error message is raised by that route).
bool StoreResultNumber(TVariableData& reference, double value);

// The clipboard copy of a Calculate: the result reference, the compiled list and the text.
// It pastes only into the copied command's block.
class TCopyCalculate : public TBlockCopyScript {
public:
  explicit TCopyCalculate(TBlock* block);
  ~TCopyCalculate() override;

  TScriptType ScriptType() const override { return CALCULATE; }
  void Disable() override;
  void Enable() override;

  std::unique_ptr<TCopyVariableData> Pcopyvariable;
  std::unique_ptr<TVRKMathListCopy> Pmathlist;
  std::unique_ptr<TMathExpressionCopy> AExpression;

private:
  std::vector<TCopyVariableData*> AllVariables() const;
};

} // namespace vork
