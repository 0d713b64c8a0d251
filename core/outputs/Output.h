#pragma once
// TOutput: one output of the experiment (a text list, table, graph or big number) and
// TOutputList, the experiment's "Outputs" branch. The model never draws: it owns the window
// behind the TOutputForm contract, decides which window and channel a Plot goes to, and
// keeps the output records of experiment and block files.

#include "experiment/ExpAttribute.h"
#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TOutputForm;
class TPlotScript;

class TOutput : public TExpAttribute {
public:
  // A new output of a known kind.
  TOutput(TTreeNode* node, TExperiment& experiment, const std::string& name, TExpAttType kind,
          std::int32_t channels);
  // An output about to be read from a file: kind not defined yet, one channel.
  TOutput(TTreeNode* node, TExperiment& experiment);
  ~TOutput() override;

  int AddVariable(TVariable* ref) override;
  void RemoveVariable(TVariable* ref) override;
  int Edit() override;
  void SetName(const std::string& text) override;
  TAttributeType AttributeType() const override { return OUTPUT; }

  // The window, made on first use; null only for a kind this build cannot show.
  TOutputForm* OutputForm();
  TOutputForm* OutputFormIfAny() const { return Poutputform.get(); }
  void Show();
  void Hide();
  bool IsShowing() const;
  // Hands the window over to go offline. The output keeps the window's copy when the
  // window makes one (graphs and tables), else has none until it next needs one.
  std::unique_ptr<TOutputForm> DetachWindow();
  // Position of the command among this output's Plot commands, -1 when absent.
  int IndexOfPlotScript(const TPlotScript* script) const;
  const std::vector<TPlotScript*>& PlotScripts() const { return Pplotscriptlist; }

  // The texts of the Plot commands whose channel would not exist with count channels.
  std::vector<std::string> PlotsOutsideChannels(std::int32_t count) const;
  // A new kind (the users have accepted it): the window is replaced by one of the new kind
  // that keeps the number format; a graph or table plots commands without an X against the
  // counter, a text or big number puts every command on channel 0.
  void ChangeKind(TExpAttType kind);
  // A new channel count: the Plot commands on channels that go are deleted.
  void SetChannels(std::int32_t count);

  // The output record.
  void Write(TWriteFile& writer);
  // Reads the record into an output made for reading. Throws EReadError on any fault; the
  // caller destroys the output then.
  void Read(TReadFile& reader);

  TExpAttType Poutputtype = eatNOTDEFINED;
  std::int32_t NumberOfChannels = 1;

private:
  std::unique_ptr<TOutputForm> Poutputform;
  std::vector<TPlotScript*> Pplotscriptlist; // not owned
};

class TOutputList : public TExpAttList {
public:
  using TExpAttList::TExpAttList;

  int OutputCount() const { return Count(); }
  // The output at index in tree order; null out of range.
  TOutput* Output(int index) const;
  void Outputs(std::vector<TOutput*>& list) const;
  // Makes a new output at the end of the list.
  TOutput* AddOutput(const std::string& name, TExpAttType kind, std::int32_t channels);

  // The output list record: Int32 count, then every output in tree order.
  void WriteAll(TWriteFile& writer);
  // Only the outputs that the block's Plot commands (the writer's BlockScriptList) use.
  void WriteUsedByBlock(TWriteFile& writer);
  // Reads the list record; any fault destroys every output this read made and raises
  // EReadError "Error opening output.".
  void ReadAll(TReadFile& reader);
  // The run is over: every window hears RunFinished.
  void RunFinished();
  // "Name\t\tType\tCommands Using", then one line per output.
  void ListAttributes(TListing& listing) override;
};

} // namespace vork

namespace vork {
// The experiment's output list (its OutputList is always a TOutputList).
TOutputList& OutputListOf(TExperiment& experiment);
} // namespace vork
