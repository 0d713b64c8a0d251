#pragma once
// Increment: adds a fixed amount to a numeric single variable. Every run starts by resetting
// the variable to its initial value, so that the command serves as a loop counter.

#include "clipboard/CopyScript.h"
#include "scripts/AttributeScript.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TDataSingle;
class TTreeNode;
class TValueNum;
class TVariableDataSingle;

class TIncrementScript : public TAttributeScript {
public:
  TIncrementScript(TTreeNode* node, TBlock* block);
  ~TIncrementScript() override;

  std::unique_ptr<TVariableDataSingle> Pvariable; // the incremented variable
  TValueNum* Pvaluevar = nullptr;                 // its current value during a run; not owned
  std::unique_ptr<TValueNum> Pvalue;              // the amount, of the variable's type

  TScript* Execute() override;
  // "name=old+amount", then "Current value of name=new".
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Links the next command and resets the variable to its initial value.
  bool SetUpForRun() override;
  // Int32 amount type, String amount, the reference, then the common record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* /*node*/) override { return block != nullptr && block == Pblock; }
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return INCREMENT; }
  TData* GetResultData() override;

  bool CanAcceptType(TVariable* ref, TExpAttType type) override { (void)ref; return type != eatSTRING; }
  // A numeric change converts the amount; a change to text deletes the command.
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable* ref) override { (void)ref; return true; }

  // Binds the variable (numeric) and sets the amount from text; bad text raises the value's
  // error and keeps the previous amount.
  void SetIncrement(TDataSingle* variable, const std::string& increment);
  // Binds the variable; an amount of another type is replaced by a zero of the variable's.
  void SetVariable(TDataSingle* variable);
  // The amount in standard notation; empty without one.
  std::string GetIncrementText() const;

  // A new zero amount of a numeric type: 0, or 0.0 with ntSTANDARD and 1 decimal place.
  static std::unique_ptr<TValueNum> NewAmount(TExpAttType type);

private:
  TValueNum& CurrentValue();
  // Adds the amount to value; an integer overflow raises EExperimentError naming the variable.
  void AddAmount(TValueNum& value);
};

// The clipboard copy of an Increment: the variable and the amount's text. It pastes only
// into the copied command's block.
class TCopyIncrement : public TBlockCopyScript {
public:
  TCopyIncrement(TBlock* block, TDataSingle* variable, std::string increment);
  ~TCopyIncrement() override;

  TScriptType ScriptType() const override { return INCREMENT; }
  void Disable() override;
  void Enable() override;

  TDataSingle* AVariable;
  std::string Increment;
};

} // namespace vork
