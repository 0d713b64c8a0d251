#pragma once
// The data side of the text and big-number windows: what they show, their settings and
// their records. They run headless as they are (vork-run, tests); the desktop windows draw
// them.

#include "outputs/OutputForm.h"
#include "stream/ComponentProps.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace vork {

// Reads the number format that closes the text and big-number records (files before
// "VORK 1.4" have none: 0 places, "Standard"). Throws EReadError for values no window sets.
void ReadNumberFormat(TReadFile& reader, TOutputForm& form);
void WriteNumberFormat(TWriteFile& writer, const TOutputForm& form);
// The number format of an output file, where only the low byte of the notation counts.
void ReadOutputFileNumberFormat(TReadFile& reader, TOutputForm& form);

class TTransferData;

// How many lines a printed page of a text window holds below its caption: the page height
// over the line height, less four; at least one, so that a large font on a small page
// still prints every line.
std::int32_t PrintLinesPerPage(double pageHeight, double lineHeight);

// A scrolling list of lines, one per plotted value.
class TTextOutput : public TOutputForm {
public:
  TExpAttType GetOutputType() const override { return eatTEXT; }
  void ClearForRun() override { Lines.clear(); }
  // Title, the text control's settings (never its lines), number format.
  void WriteToExperiment(TWriteFile& writer) override;
  void ReadFromExperiment(TReadFile& reader) override;
  // Title, the text control with its lines, number format.
  void WriteToOutputFile(TWriteFile& writer) override;
  void ReadFromOutputFile(TReadFile& reader) override;
  void PlotValue(TPlotScript& script) override;
  void PlotArray(TPlotScript& script, TVariableData& y) override;
  void PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) override;
  void PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) override;
  void ShowOutput() override { Showing = true; }
  bool IsShowing() const override { return Showing; }
  void HideOutput() override { Showing = false; }
  void ClearOutput() override { Lines.clear(); }
  std::string DataText() const override;
  // Replaces the lines by the data's rows, numbers in the window's number format.
  void ImportTransferData(const TTransferData& data);

  std::vector<std::string> Lines;
  TComponentProps Control; // font and other display settings, kept as read
  bool Showing = false;

private:
  std::size_t AppendArray(TPlotScript& script, TVariableData& y);
};

// The latest value in a large font; can log every value to a text file.
class TBigNumOutput : public TOutputForm {
public:
  TExpAttType GetOutputType() const override { return eatBIGNUM; }
  void ClearForRun() override;
  // Title, the label's settings, the log settings, number format.
  void WriteToExperiment(TWriteFile& writer) override;
  void ReadFromExperiment(TReadFile& reader) override;
  // Title, the label with its text, number format.
  void WriteToOutputFile(TWriteFile& writer) override;
  void ReadFromOutputFile(TReadFile& reader) override;
  void PlotValue(TPlotScript& script) override;
  void PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) override;
  void ShowOutput() override { Showing = true; }
  bool IsShowing() const override { return Showing; }
  void HideOutput() override { Showing = false; }
  void ClearOutput() override { Label.clear(); }
  // Closes the log; the next run's first value starts a new log file.
  void RunFinished() override;
  std::string DataText() const override { return Label.empty() ? std::string() : Label + "\r\n"; }
  ~TBigNumOutput() override;

  // The log line of the shown value: with the date stamp "M/D/YYYY,", with the time stamp
  // "H:M:S:ms,", then the value and "\r\n".
  std::string LogLine(const std::tm& local, int milliseconds) const;

  std::string Label;
  TComponentProps Control;
  bool LogEnabled = false;
  std::string LogFileName;
  bool TimeStamp = false;
  bool DateStamp = false;
  bool CloseAfterWrite = false;
  bool Showing = false;

private:
  // Appends the shown value to the log. The first value of a run creates the file anew;
  // later ones append, also after the file was closed between writes (a remembered offset
  // could lie past the end of a file that shrank meanwhile). A failure says so once and
  // turns logging off.
  void LogValue();
  void CloseLog();

  std::FILE* FLog = nullptr;
  bool FLoggedThisRun = false;
};

} // namespace vork
