#pragma once
// The contract through which an output drives its window, whatever shows it: the headless
// models of this folder (vork-run, tests) or the desktop windows, which wrap those models.
// Every call arrives on the main thread. A Plot only appends to the window's data; a window
// that draws repaints on its own timer, never once per value.

#include "values/ExpAttType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TDeadOutputList;
class TOutput;
class TPlotScript;
class TReadFile;
class TVariableData;
class TWriteFile;

class TOutputForm {
public:
  virtual ~TOutputForm() = default;

  TOutput* Poutput = nullptr; // the output that owns the window; null for an offline window
  TDeadOutputList* Pdeadoutputlist = nullptr; // the offline list that owns it; null while live
  std::string Title;
  std::string Caption;      // title + " Active" (live) or " Inactive" (offline)
  std::string LastFileName; // the last output file saved to
  TNotationType Notation = ntSTANDARD;
  std::int32_t Decimals = 0;
  // Set by the run-start clearing, dropped by every plot, so that an output used by several
  // Plot commands is cleared once per run.
  bool ClearedForRun = false;

  virtual TExpAttType GetOutputType() const = 0;
  virtual void SetTitle(const std::string& title);
  // Forgets the data of the previous run.
  virtual void ClearForRun() = 0;
  virtual std::int32_t GetMaxSeries() const { return -1; }
  virtual bool CanAddSeries() const { return true; }
  // The window's settings inside the output record of experiment and block files.
  virtual void WriteToExperiment(TWriteFile& writer) = 0;
  virtual void ReadFromExperiment(TReadFile& reader) = 0;
  // The title and body of an output file (.opt), after its header and kind. A window that
  // has no output-file form refuses: writing throws EFilerError, reading EReadError.
  virtual void WriteToOutputFile(TWriteFile& writer);
  virtual void ReadFromOutputFile(TReadFile& reader);
  // A live window of the same kind that takes this one's place when this one goes offline;
  // null leaves the output without a window until it next needs one.
  virtual std::unique_ptr<TOutputForm> CopyForOutput() { return nullptr; }
  // Raises a showing window above the others.
  virtual void BringToFront() {}
  // Shows the command's current value(s).
  virtual void PlotValue(TPlotScript& script) = 0;
  // Shows a whole array; windows that cannot leave it alone.
  virtual void PlotArray(TPlotScript& /*script*/, TVariableData& /*y*/) {}
  // As PlotValue and PlotArray, appending a line for the debugger's log.
  virtual void PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) = 0;
  virtual void PlotArrayLogged(TPlotScript& /*script*/, TVariableData& /*y*/, std::vector<std::string>& /*lines*/) {}
  virtual void ApplyNumberFormat() {}
  virtual void SetNumberOfChannels(std::int32_t /*count*/) {}
  // Called once when a new window has been made for an output.
  virtual void CreateChannels() {}
  virtual void RunFinished() {}
  virtual void ShowOutput() = 0;
  virtual bool IsShowing() const { return false; }
  virtual void HideOutput() {}
  // Erases the data, as a Clear Plot command asks.
  virtual void ClearOutput() = 0;
  // The data as text (what "Save As Text" writes), one line per entry with "\r\n".
  virtual std::string DataText() const = 0;
};

// Makes the window of an output of the given kind, or null for a kind this build cannot
// show. The desktop program installs its own maker at start-up; until then (vork-run, tests)
// the headless models are made.
using TOutputFormMaker = std::function<std::unique_ptr<TOutputForm>(TExpAttType kind)>;
void SetOutputFormMaker(TOutputFormMaker maker);
std::unique_ptr<TOutputForm> MakeOutputForm(TExpAttType kind);
std::unique_ptr<TOutputForm> MakeHeadlessOutputForm(TExpAttType kind);

} // namespace vork
