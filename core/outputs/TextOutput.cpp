/*
 * Implements the text and big-number outputs and the pieces shared by output forms: reading and
 * writing the number format, the title and caption, and the factory that makes a form for an
 * output kind. The text and big-number forms write title, component, their own fields and number
 * format in that order, read them back in the same order and apply the title last. The text output
 * appends a line per plotted value. The big-number output keeps only the latest value and can
 * write each value to a log file that is started empty at the first write of a run.
 */
#include "outputs/TextOutput.h"

#include "base/Errors.h"
#include "base/UserInterface.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/GraphOutput.h"
#include "outputs/Output.h"
#include "outputs/TableOutput.h"
#include "scripts/PlotScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "transfer/TransferData.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <chrono>

namespace vork {

namespace {

// Records of files before "VORK 1.4" end without the number format.
constexpr int kVersionNumberFormat = 5;

// Only bytes 0 and 1 are valid flags; any other byte fails the read.
bool ReadFlag(TReadFile& reader) {
  const std::uint8_t flag = reader.ReadByte();
  if (flag > 1) throw EReadError("Invalid output file.");
  return flag == 1;
}

} // namespace

void ReadNumberFormat(TReadFile& reader, TOutputForm& form) {
  // Older records carry no format, so nothing is read and the form gets 0 decimals in standard
  // notation.
  if (reader.Version < kVersionNumberFormat) {
    form.Decimals = 0;
    form.Notation = ntSTANDARD;
    return;
  }
  const std::int32_t decimals = reader.ReadInt32();
  const std::int32_t notation = reader.ReadInt32();
  if (decimals < 0 || notation < ntSTANDARD || notation > ntSCIENTIFIC) throw EReadError("Invalid output file.");
  form.Decimals = decimals;
  form.Notation = static_cast<TNotationType>(notation);
}

void ReadOutputFileNumberFormat(TReadFile& reader, TOutputForm& form) {
  if (reader.Version < kVersionNumberFormat) {
    form.Decimals = 0;
    form.Notation = ntSTANDARD;
    return;
  }
  const std::int32_t decimals = reader.ReadInt32();
  // Only the low byte of the notation is kept, which also makes it non-negative, so only the upper
  // bound is checked.
  const std::int32_t notation = reader.ReadInt32() & 0xFF;
  if (decimals < 0 || notation > ntSCIENTIFIC) throw EReadError("Invalid output file.");
  form.Decimals = decimals;
  form.Notation = static_cast<TNotationType>(notation);
}

void WriteNumberFormat(TWriteFile& writer, const TOutputForm& form) {
  writer.WriteInt32(form.Decimals);
  writer.WriteInt32(form.Notation);
}

void TOutputForm::SetTitle(const std::string& title) {
  Title = title;
  // The caption reflects whether the form is attached at the time of this call; a later change of
  // Poutput shows only at the next SetTitle.
  Caption = title + (Poutput ? " Active" : " Inactive");
}

// --- text ---------------------------------------------------------------------------------

void TTextOutput::WriteToExperiment(TWriteFile& writer) {
  writer.WriteString(Title);
  // The settings travel with the experiment, the lines do not.
  writer.WriteComponent(Control);
  WriteNumberFormat(writer, *this);
}

void TTextOutput::ReadFromExperiment(TReadFile& reader) {
  std::string title = reader.ReadString();
  Control = reader.ReadComponent();
  // Read in the order WriteToExperiment writes; the title goes through SetTitle last so the
  // caption is rebuilt.
  ReadNumberFormat(reader, *this);
  SetTitle(title);
}

// The lines travel in the text control's component, under "Lines"; whatever else the
// component holds is kept as read, so a file is saved again byte for byte.
void TTextOutput::WriteToOutputFile(TWriteFile& writer) {
  writer.WriteString(Title);
  TComponentProps control = Control;
  control.SetStrings("Lines", Lines);
  writer.WriteComponent(control);
  WriteNumberFormat(writer, *this);
}

void TTextOutput::ReadFromOutputFile(TReadFile& reader) {
  std::string title = reader.ReadString();
  TComponentProps control = reader.ReadComponent();
  ReadOutputFileNumberFormat(reader, *this);
  // Lines are taken from the component before it is moved into Control, which keeps the rest of it
  // as read.
  Lines = control.GetStrings("Lines");
  Control = std::move(control);
  SetTitle(title);
}

void TTextOutput::PlotValue(TPlotScript& script) {
  ClearedForRun = false;
  // Each value becomes one line in the form's own notation and decimals, and PlotValueLogged logs
  // that same text.
  Lines.push_back(script.PlotText(Notation, Decimals));
}

void TTextOutput::PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) {
  PlotValue(script);
  lines.push_back(Lines.back());
}

std::size_t TTextOutput::AppendArray(TPlotScript& script, TVariableData& y) {
  ClearedForRun = false;
  auto* array = dynamic_cast<TVariableDataArray*>(&y);
  if (!array || !array->Array()) return 0;
  const TValueArray& values = array->Array()->ValueArray();
  // Any value array is accepted here, not only numbers, since each element is turned into text.
  const std::int32_t size = values.GetSize();
  for (std::int32_t i = 0; i < size; ++i) {
    // With UseCounter on, element 2 becomes "2, " followed by its formatted value.
    std::string line = script.UseCounter ? std::to_string(i) + ", " : std::string();
    Lines.push_back(line + values.GetFormattedString(Notation, Decimals, i));
  }
  return static_cast<std::size_t>(size);
}

void TTextOutput::PlotArray(TPlotScript& script, TVariableData& y) { AppendArray(script, y); }

void TTextOutput::PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) {
  const std::size_t count = AppendArray(script, y);
  // Copies the last count lines, which are the ones AppendArray just pushed; a count of 0 copies
  // nothing.
  lines.insert(lines.end(), Lines.end() - static_cast<std::ptrdiff_t>(count), Lines.end());
}

std::int32_t PrintLinesPerPage(double pageHeight, double lineHeight) {
  // A non-positive or NaN height gives 1; four line heights are taken off each page, e.g. 1000 /
  // 20 gives 46 lines, truncated and held to 1 .. 1000000.
  if (!(lineHeight > 0) || !(pageHeight > 0)) return 1;
  const double lines = pageHeight / lineHeight - 4;
  return lines < 1 ? 1 : lines > 1e6 ? 1000000 : static_cast<std::int32_t>(lines);
}

void TTextOutput::ImportTransferData(const TTransferData& data) {
  const std::string text = data.ToText(TTransferData::PictureFor(Notation, Decimals), "\t");
  // The import replaces every line; the text is split at each "\r\n", and a trailing one adds no
  // empty line: "a\r\nb\r\n" gives "a" and "b".
  Lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    Lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

std::string TTextOutput::DataText() const {
  std::string text;
  // Every line, the last one included, ends with "\r\n".
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

// --- big number ---------------------------------------------------------------------------

void TBigNumOutput::WriteToExperiment(TWriteFile& writer) {
  writer.WriteString(Title);
  writer.WriteComponent(Control);
  writer.WriteByte(LogEnabled ? 1 : 0);
  // The log settings are written only when logging is on; ReadFromExperiment reads them under the
  // same flag, so the two must change together.
  if (LogEnabled) {
    writer.WriteString(LogFileName);
    writer.WriteByte(TimeStamp ? 1 : 0);
    writer.WriteByte(DateStamp ? 1 : 0);
    writer.WriteByte(CloseAfterWrite ? 1 : 0);
  }
  WriteNumberFormat(writer, *this);
}

void TBigNumOutput::ReadFromExperiment(TReadFile& reader) {
  std::string title = reader.ReadString();
  Control = reader.ReadComponent();
  LogEnabled = ReadFlag(reader);
  if (LogEnabled) {
    LogFileName = reader.ReadString();
    TimeStamp = ReadFlag(reader);
    DateStamp = ReadFlag(reader);
    CloseAfterWrite = ReadFlag(reader);
  }
  ReadNumberFormat(reader, *this);
  SetTitle(title);
}

void TBigNumOutput::WriteToOutputFile(TWriteFile& writer) {
  writer.WriteString(Title);
  TComponentProps label = Control;
  // The shown value travels as the component's "Caption".
  label.SetString("Caption", Label);
  writer.WriteComponent(label);
  WriteNumberFormat(writer, *this);
}

void TBigNumOutput::ReadFromOutputFile(TReadFile& reader) {
  std::string title = reader.ReadString();
  TComponentProps label = reader.ReadComponent();
  ReadOutputFileNumberFormat(reader, *this);
  Label = label.GetString("Caption");
  Control = std::move(label);
  SetTitle(title);
}

TBigNumOutput::~TBigNumOutput() { CloseLog(); }

void TBigNumOutput::ClearForRun() {
  Label.clear();
  CloseLog();
  // Clearing FLoggedThisRun makes the next log write open the file with "wb", so the new run
  // starts it empty.
  FLoggedThisRun = false;
}

void TBigNumOutput::RunFinished() {
  CloseLog();
  FLoggedThisRun = false;
}

void TBigNumOutput::CloseLog() {
  if (FLog) std::fclose(FLog);
  FLog = nullptr;
}

std::string TBigNumOutput::LogLine(const std::tm& local, int milliseconds) const {
  std::string line;
  // Fields are not zero-padded: month/day/year, then hour:minute:second:millisecond, each followed
  // by a comma, e.g. 9 h 5 min 3 s 7 ms gives "9:5:3:7,".
  if (DateStamp)
    line += std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
            std::to_string(local.tm_year + 1900) + ",";
  if (TimeStamp)
    line += std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec) +
            ":" + std::to_string(milliseconds) + ",";
  return line + Label + "\r\n";
}

void TBigNumOutput::LogValue() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds past the whole second: the epoch time in milliseconds modulo 1000.
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  const std::string line = LogLine(local, ms);
  // The first write of a run truncates the file; later writes append, including the reopen after
  // each close when CloseAfterWrite is set.
  if (!FLog) FLog = std::fopen(LogFileName.c_str(), FLoggedThisRun ? "ab" : "wb");
  bool ok = FLog && std::fwrite(line.data(), 1, line.size(), FLog) == line.size();
  if (ok && CloseAfterWrite) {
    ok = std::fclose(FLog) == 0;
    FLog = nullptr;
  }
  if (ok) {
    FLoggedThisRun = true;
    return;
  }
  // A failed open, write or close turns logging off and tells the user through the experiment's UI
  // when attached.
  CloseLog();
  LogEnabled = false;
  if (Poutput) Poutput->Experiment().Owner().UI().Message("Error Writing to log file, abort writing.");
}

void TBigNumOutput::PlotValue(TPlotScript& script) {
  ClearedForRun = false;
  Label = script.PlotText(Notation, Decimals);
  // Logs only with logging on and a file name given.
  if (LogEnabled && !LogFileName.empty()) LogValue();
}

void TBigNumOutput::PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) {
  PlotValue(script);
  lines.push_back(Label);
}

// --- makers -------------------------------------------------------------------------------

namespace {
TOutputFormMaker& Maker() {
  // A function-local static, made on first use and shared by SetOutputFormMaker and
  // MakeOutputForm.
  static TOutputFormMaker maker;
  return maker;
}
} // namespace

void SetOutputFormMaker(TOutputFormMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<TOutputForm> MakeHeadlessOutputForm(TExpAttType kind) {
  switch (kind) {
  case eatTEXT: return std::make_unique<TTextOutput>();
  case eatBIGNUM: return std::make_unique<TBigNumOutput>();
  case eatGRAPH: return std::make_unique<TGraphOutput>();
  case eatTABLE: return std::make_unique<TTableOutput>();
  case eatNOTDEFINED:
  case eatSTRING:
  case eatINTEGER:
  // Value kinds have no output form.
  case eatFLOAT: return nullptr;
  }
  // Reached only for a value outside the listed kinds.
  return nullptr;
}

std::unique_ptr<TOutputForm> MakeOutputForm(TExpAttType kind) {
  // A maker set through SetOutputFormMaker takes over; without one the headless forms are made.
  return Maker() ? Maker()(kind) : MakeHeadlessOutputForm(kind);
}

} // namespace vork
