#pragma once
// The data side of the table window: data sets per channel, the table record, plotting,
// text exports, the clipboard text and the transfer form. It runs headless as it is
// (vork-run, tests); the desktop window draws it.

#include "outputs/OutputForm.h"
#include "outputs/TableData.h"

#include <string>
#include <vector>

namespace vork {

class TTransferData;
struct TCopyObject;
enum class TCopyChoice;

class TTableOutput : public TOutputForm {
public:
  TTableOutput();

  TExpAttType GetOutputType() const override { return eatTABLE; }
  // Empties the output data sets and resets the row state.
  void ClearForRun() override;
  std::int32_t GetMaxSeries() const override { return TVORKGridData::kMaxDataSets; }
  bool CanAddSeries() const override { return Grid.DataSetCount() < TVORKGridData::kMaxDataSets; }
  // The table record without values.
  void WriteToExperiment(TWriteFile& writer) override;
  void ReadFromExperiment(TReadFile& reader) override;
  // The body of an output file: the table record with values, every data set plain.
  void WriteToOutputFile(TWriteFile& writer) override;
  void ReadFromOutputFile(TReadFile& reader) override;
  // The live window that takes this one's place when it goes offline: data sets, values,
  // title and settings.
  std::unique_ptr<TOutputForm> CopyForOutput() override;
  // The data set of the command's channel gets its (X, Y); a channel without a data set
  // (a channel variable gone negative or too large) is left alone.
  void PlotValue(TPlotScript& script) override;
  // The channel's data set gets (i, element i) for every element of the array.
  void PlotArray(TPlotScript& script, TVariableData& y) override;
  // The log line is in standard notation with no decimals, whatever the window shows.
  void PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) override;
  void PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) override;
  void ApplyNumberFormat() override;
  void SetNumberOfChannels(std::int32_t count) override;
  void CreateChannels() override;
  // Stops auto-scrolling.
  void RunFinished() override;
  void ShowOutput() override { Showing = true; }
  bool IsShowing() const override { return Showing; }
  void HideOutput() override { Showing = false; }
  void ClearOutput() override { ClearForRun(); }
  // The tab-delimited export.
  std::string DataText() const override { return DelimitedText("\t"); }

  // The transfer form: one series per data set (name, headers as X and Y names, rows).
  void GetTransferData(TTransferData& data) const;
  // Replaces every data set by the series (the first ones output data sets while there are
  // channels for them).
  void PutTransferData(const TTransferData& data);
  // Appends one plain data set per series.
  void ImportTransferData(const TTransferData& data);
  bool ProvidesTransferData() const;

  // "Clear": empties every data set and resets the row state.
  void ClearAll();
  // The window left its output: every data set becomes plain (movable and deletable) and
  // auto-scroll is gone.
  void GoOffline();

  // Rows 0 .. largest count - 1; per data set its X text, separator, Y text (empty texts
  // where it has no such row); data sets joined by the separator; lines end with "\r\n".
  std::string DelimitedText(const std::string& separator) const;
  // Writes DelimitedText beside path and puts it in place when complete.
  void SaveDelimited(const std::string& path, const std::string& separator) const;

  // The copy entries of the Copy Data dialog: every data set with values, its whole range.
  std::vector<TCopyObject> CopyEntries() const;
  // The clipboard text of the chosen entries; false with message set when refused.
  bool CopyText(const std::vector<TCopyObject>& entries, TCopyChoice choice, std::string& text,
                std::string& message) const;

  // Auto-scroll: the menu's setting, and whether it is following the data now.
  bool AutoScroll = true;
  bool AutoScrolling = false;
  bool Showing = false;
  TVORKGridData Grid;

protected:
  // Takes the data sets, values and settings of another table.
  void CopyFrom(const TTableOutput& other);
  // The channel's data set, null when there is none.
  TVORKGridDataSet* ChannelDataSet(TPlotScript& script);
  // A point arrived: auto-scroll follows while the setting is on.
  void Plotted();
  // Back to the first row; rows of data sets kept through a clear stay reachable.
  void ResetRows();
  // The data changed: layout when data sets, columns, headers or the format did, otherwise
  // only rows were added. A window that draws repaints on its timer.
  virtual void Changed(bool /*layout*/) {}

private:
  void ReadRecord(TReadFile& reader, bool withValues);
  void WriteRecord(TWriteFile& writer, bool withValues) const;
  std::size_t AppendArray(TPlotScript& script, TVariableData& y, std::vector<std::string>* lines);
};

} // namespace vork
