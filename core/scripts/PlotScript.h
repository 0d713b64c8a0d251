#pragma once
// Plot: hands the current value of a variable (against another variable or a counter) to
// an output's window, on a chosen channel. Clear Plot erases an output's data. Both run on
// the main thread, which owns the windows.

#include "clipboard/CopyScript.h"
#include "scripts/AttributeScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyVariableData;
class TData;
class TDataSingle;
class TOutput;
class TPlotScript;
class TVariableData;
class TVariableDataSingle;
class TVariableOutput;

// The channel of a Plot command: a fixed number, or the current value of an integer single
// variable. Exactly one of the two is in use.
class TPlotIndex {
public:
  explicit TPlotIndex(TPlotScript& owner);
  ~TPlotIndex();

  std::int32_t GetIndex() const;
  void SetFixedIndex(std::int32_t index);
  void SetVariable(TDataSingle* variable);
  // A variable index is checked when the command runs.
  bool ValidFor(std::int32_t count) const { return PvIndex || iIndex < count; }
  // "(" + number or variable name + ")".
  std::string GetText() const;
  // Byte 1 + single-variable reference record, or Byte 0 + Int32 index.
  void Write(TWriteFile& writer);
  void Read(TReadFile& reader);

  std::int32_t iIndex = 0;
  std::unique_ptr<TVariableDataSingle> PvIndex;

private:
  TPlotScript* FOwner;
};

class TPlotScript : public TAttributeScript {
public:
  TPlotScript(TTreeNode* node, TBlock* block);
  ~TPlotScript() override;

  std::unique_ptr<TVariableData> AVariableX; // null: against the counter or nothing
  std::unique_ptr<TVariableData> AVariableY;
  // Plots since the run started. 64 bits: as an X value it stays exact up to 2^53 plots,
  // beyond what a run reaches; the text form is exact always.
  std::int64_t Counter = 0;
  bool UseCounter = false;
  std::unique_ptr<TVariableOutput> AOutput;

  TPlotIndex& PlotIndex();
  TOutput* Output() const;
  void SetOutput(TOutput* output);
  // Binds Y (and X, or none) to the variables, replacing a reference of the other kind.
  void SetVariables(TData* y, TData* x, bool useCounter);

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Clears the output's window once per run and restarts the counter.
  bool SetUpForRun() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return PLOT; }
  bool NeedsMainThread() override { return true; }
  bool CanDropAt(TBlock* block, TTreeNode* /*node*/) override { return block != nullptr && block == Pblock; }

  bool CanAcceptType(TVariable* ref, TExpAttType type) override;
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable* /*ref*/) override { return false; }

  // Y's value, and X's value or the counter.
  void PlotValues(double& x, double& y);
  // X's text (or the counter when plotted against it) and ", ", then Y's text.
  std::string PlotText(TNotationType notation, std::int32_t decimals);

private:
  // The output and channel of this plot; raises the plot-index error for a bad channel.
  TOutput& CheckedOutput();
  bool PlotsWholeArray() const;

  std::unique_ptr<TPlotIndex> PpiPlotIndex;
};

class TClearPlotScript : public TAttributeScript {
public:
  TClearPlotScript(TTreeNode* node, TBlock* block);
  ~TClearPlotScript() override;

  std::unique_ptr<TVariableOutput> AOutput;
  TOutput* Output() const;
  void SetOutput(TOutput* output);

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return CLEARPLOT; }
  // Clearing touches the window, which only the main thread may.
  bool NeedsMainThread() override { return true; }

  bool CanAcceptType(TVariable* /*ref*/, TExpAttType /*type*/) override { return true; }
  bool TypeChanged(TVariable* /*ref*/) override { return false; }
  bool WritesVariable(TVariable* /*ref*/) override { return false; }
};

// The clipboard copy of a Plot: the output, Y (and X) with their indices, the counter flag
// and the channel, fixed (AIndex) or from a variable (APlotIndexVariable, AIndex -1). It
// pastes only into the copied command's block.
class TCopyPlot : public TBlockCopyScript {
public:
  explicit TCopyPlot(TBlock* block);
  ~TCopyPlot() override;

  TCopyAttributeLink AOutput;
  std::unique_ptr<TCopyVariableData> AVariableY;
  std::unique_ptr<TCopyVariableData> AVariableX;
  bool UseCounter = false;
  std::unique_ptr<TCopyVariableData> APlotIndexVariable;
  std::int32_t AIndex = 0;

  TScriptType ScriptType() const override { return PLOT; }
  void Disable() override;
  void Enable() override;
};

// The clipboard copy of a Clear Plot: the output. It pastes anywhere.
class TCopyClearOutput : public TBlockCopyScript {
public:
  explicit TCopyClearOutput(TBlock* block) : TBlockCopyScript(block, false) {}
  ~TCopyClearOutput() override { Disable(); }

  TCopyAttributeLink AOutput;

  TScriptType ScriptType() const override { return CLEARPLOT; }
  void Disable() override {
    AOutput.Release(*this);
    TBlockCopyScript::Disable();
  }
  void Enable() override {
    AOutput.Register(*this);
    Disabled = false;
  }
};

} // namespace vork
