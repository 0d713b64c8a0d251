/*
 * Keeps a table's data sets in its Grid and fills them from three directions. Plot commands append
 * points to the data set of the command's channel, the table record and the transfer form rebuild
 * the whole list, and imports append plain data sets. Output data sets sit first in the grid, so a
 * channel number is also their list index. Every change ends in Changed, with true when sets,
 * columns, headers or the format changed and false when only rows grew. Text exports and the copy
 * dialog read the same values through each data set's XText and YText, which follow
 * Grid.NumberFormat.
 */
#include "outputs/TableOutput.h"

#include "base/Errors.h"
#include "dialogs/CopyDataPresenter.h"
#include "outputs/Output.h"
#include "scripts/PlotScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "transfer/TransferData.h"
#include "values/NumberText.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

constexpr const char* kMsgInvalidOutput = "Invalid output file.";

// Only the bytes 0 and 1 are accepted, so a record read out of step fails at once instead of
// taking any nonzero byte as true.
bool ReadFlag(TReadFile& reader) {
  const std::uint8_t flag = reader.ReadByte();
  if (flag > 1) throw EReadError(kMsgInvalidOutput);
  return flag == 1;
}

// The smallest data-set record: a flag, three empty texts (an Int32 length each) and two flags.
constexpr std::size_t kMinDataSetBytes = 1 + 3 * 4 + 2;
// Two Float32 values, X and Y, per row; used to bound a row count by the bytes left in the file.
constexpr std::size_t kRowBytes = 8;

// Lets the copy code read the grid by data set index; an index outside the list, or a data set
// that never got values, gives empty names and texts and a row count of 0.
class TTableCopySource : public TCopySource {
public:
  explicit TTableCopySource(const TVORKGridData& grid) : FGrid(grid) {}
  std::string XName(std::int32_t index) const override { return Set(index) ? Set(index)->XHeader : std::string(); }
  std::string YName(std::int32_t index) const override { return Set(index) ? Set(index)->YHeader : std::string(); }
  std::int32_t RowCount(std::int32_t index) const override { return Set(index) ? Set(index)->DataCount() : 0; }
  std::string XText(std::int32_t index, std::int32_t row) const override {
    return Set(index) && Set(index)->DataIfAny() ? Set(index)->DataIfAny()->XText(row) : std::string();
  }
  std::string YText(std::int32_t index, std::int32_t row) const override {
    return Set(index) && Set(index)->DataIfAny() ? Set(index)->DataIfAny()->YText(row) : std::string();
  }

private:
  const TVORKGridDataSet* Set(std::int32_t index) const { return FGrid.DataSet(index); }
  const TVORKGridData& FGrid;
};

} // namespace

TTableOutput::TTableOutput() = default;

void TTableOutput::ResetRows() {
  // The window is emptied first, and the SetRowNumber below then raises the highest row to the
  // longest data set left, e.g. an imported set of 340 rows keeps 340 rows reachable after a run
  // clear.
  Grid.Rows.Reset();
  // Data sets kept through a clear (imported ones) stay reachable.
  Grid.Rows.SetRowNumber(Grid.LargestRowCount());
}

void TTableOutput::ClearForRun() {
  // Output sets are emptied before ResetRows so that LargestRowCount counts only the data sets
  // that survive the clear.
  Grid.ClearOutputDataSets();
  ResetRows();
  AutoScrolling = false;
  Changed(true);
}

void TTableOutput::ClearAll() {
  Grid.ClearAll();
  Changed(true);
}

// --- records -------------------------------------------------------------------------------

void TTableOutput::WriteRecord(TWriteFile& writer, bool withValues) const {
  // The order written here is the order ReadRecord reads back: title, decimals, notation, data set
  // count, then per set its flag, three texts and two show flags, and in an output file also the
  // row count and the (X, Y) pairs.
  writer.WriteString(Title);
  writer.WriteInt32(Decimals);
  writer.WriteInt32(Notation);
  writer.WriteInt32(Grid.DataSetCount());
  for (std::int32_t i = 0; i < Grid.DataSetCount(); ++i) {
    const TVORKGridDataSet& set = *Grid.DataSet(i);
    // An output file's data sets are all read as plain ones, so it says so itself: the file
    // then reads back and saves again to the same bytes.
    writer.WriteByte(set.IsOutputDataSet && !withValues ? 1 : 0);
    writer.WriteString(set.Name);
    writer.WriteString(set.XHeader);
    writer.WriteString(set.YHeader);
    writer.WriteByte(set.ShowX ? 1 : 0);
    writer.WriteByte(set.ShowY ? 1 : 0);
    if (!withValues) continue;
    const std::int32_t rows = set.DataCount();
    writer.WriteInt32(rows);
    for (std::int32_t r = 0; r < rows; ++r) {
      writer.WriteFloat32(set.DataIfAny()->X(r));
      writer.WriteFloat32(set.DataIfAny()->Y(r));
    }
  }
}

void TTableOutput::ReadRecord(TReadFile& reader, bool withValues) {
  // Every data set goes before anything is read, so a read that throws part way leaves only the
  // sets read so far.
  Grid.RemoveAll();
  std::string title = reader.ReadString();
  const std::int32_t decimals = reader.ReadInt32();
  const std::int32_t notation = reader.ReadInt32();
  // Decimals must be non-negative and the notation within ntSTANDARD..ntSCIENTIFIC; anything else
  // refuses the whole record.
  if (decimals < 0 || notation < ntSTANDARD || notation > ntSCIENTIFIC) throw EReadError(kMsgInvalidOutput);
  Decimals = decimals;
  Notation = static_cast<TNotationType>(notation);
  const std::int32_t count = reader.ReadInt32();
  // A count is trusted only as far as the bytes left could hold its records.
  if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / kMinDataSetBytes)
    throw EReadError(kMsgInvalidOutput);
  // With 150 bytes left, at most 10 data sets of 15 bytes each pass the count check above.
  for (std::int32_t i = 0; i < count; ++i) {
    // In an output file every set is read as plain whatever its flag says; only an experiment
    // record keeps output sets.
    const bool isOutput = ReadFlag(reader) && !withValues;
    std::string name = reader.ReadString();
    TVORKGridDataSet* set = Grid.AddDataSet(name, isOutput);
    set->XHeader = reader.ReadString();
    set->YHeader = reader.ReadString();
    set->ShowX = ReadFlag(reader);
    set->ShowY = ReadFlag(reader);
    if (!withValues) continue;
    const std::int32_t rows = reader.ReadInt32();
    // Each row needs 8 bytes, so with 80 bytes left any count above 10 is refused before Reserve
    // can allocate for it.
    if (rows < 0 || static_cast<std::size_t>(rows) > reader.Remaining() / kRowBytes) throw EReadError(kMsgInvalidOutput);
    set->Data().Reserve(rows);
    for (std::int32_t r = 0; r < rows; ++r) {
      const float x = reader.ReadFloat32();
      const float y = reader.ReadFloat32();
      set->AddPoint(x, y);
    }
  }
  // Columns are assigned only once all sets and their show flags are in; the title and number
  // format follow.
  Grid.RebuildColumns();
  SetTitle(title);
  ApplyNumberFormat();
  Changed(true);
}

void TTableOutput::WriteToExperiment(TWriteFile& writer) { WriteRecord(writer, false); }
void TTableOutput::ReadFromExperiment(TReadFile& reader) { ReadRecord(reader, false); }
void TTableOutput::WriteToOutputFile(TWriteFile& writer) { WriteRecord(writer, true); }

void TTableOutput::ReadFromOutputFile(TReadFile& reader) {
  ReadRecord(reader, true);
  // Set only after a read that did not throw.
  LastFileName = reader.FileName();
}

// --- plotting ------------------------------------------------------------------------------

TVORKGridDataSet* TTableOutput::ChannelDataSet(TPlotScript& script) {
  // Output data sets come first in channel order, so a channel index from 0 to
  // OutputDataSetCount() - 1 is the list index of its set.
  const std::int32_t channel = script.PlotIndex().GetIndex();
  if (channel < 0 || channel >= Grid.OutputDataSetCount()) return nullptr;
  return Grid.DataSet(channel);
}

void TTableOutput::Plotted() {
  ClearedForRun = false;
  // Follows the data only while the menu setting is on and the table is attached to an output;
  // Changed(false) because only rows were added.
  if (AutoScroll && Poutput) AutoScrolling = true;
  Changed(false);
}

void TTableOutput::PlotValue(TPlotScript& script) {
  if (TVORKGridDataSet* set = ChannelDataSet(script)) {
    double x = 0;
    double y = 0;
    script.PlotValues(x, y);
    // Values are stored in single precision, so the doubles from the script lose digits here.
    set->AddPoint(static_cast<float>(x), static_cast<float>(y));
  }
  Plotted();
}

void TTableOutput::PlotValueLogged(TPlotScript& script, std::vector<std::string>& lines) {
  PlotValue(script);
  // The log line is taken from the script even when the channel had no data set and nothing was
  // added.
  lines.push_back(script.PlotText(ntSTANDARD, 0));
}

std::size_t TTableOutput::AppendArray(TPlotScript& script, TVariableData& y, std::vector<std::string>* lines) {
  TVORKGridDataSet* set = ChannelDataSet(script);
  auto* array = dynamic_cast<TVariableDataArray*>(&y);
  std::size_t added = 0;
  // Anything other than an array variable holding an array adds nothing, yet Plotted below still
  // runs.
  if (set && array && array->Array()) {
    const TValueArray& values = array->Array()->ValueArray();
    const auto* numbers = dynamic_cast<const TValueNumberArray*>(&values);
    // Only number arrays give rows; any other value array yields a size of 0.
    const std::int32_t size = numbers ? values.GetSize() : 0;
    set->Data().Reserve(set->DataCount() + size);
    for (std::int32_t i = 0; i < size; ++i) {
      // X is the element index, counted from 0 on every call rather than from the rows already
      // there: a 3-element array appended to a set of 5 rows adds X values 0, 1, 2 as rows 5 to 7.
      set->AddPoint(static_cast<float>(i), static_cast<float>(numbers->GetAsFloat(i)));
      if (lines) lines->push_back(std::to_string(i) + ", " + values.GetFormattedString(ntSTANDARD, 0, i));
    }
    added = static_cast<std::size_t>(size);
  }
  Plotted();
  return added;
}

void TTableOutput::PlotArray(TPlotScript& script, TVariableData& y) { AppendArray(script, y, nullptr); }

void TTableOutput::PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) {
  AppendArray(script, y, &lines);
}

// --- settings and channels -----------------------------------------------------------------

void TTableOutput::ApplyNumberFormat() {
  // Every XText and YText reads this picture afterwards, so changing Notation or Decimals shows
  // only after this call.
  Grid.NumberFormat = TTransferData::PictureFor(Notation, Decimals);
  Changed(true);
}

void TTableOutput::CreateChannels() {
  if (!Poutput) return;
  // Adds only the channels past the output sets already there, named by channel number: with 2
  // output sets and 4 channels it adds Series3 and Series4.
  for (std::int32_t k = Grid.OutputDataSetCount() + 1; k <= Poutput->NumberOfChannels; ++k) {
    TVORKGridDataSet* set = Grid.AddDataSet("Series" + std::to_string(k), true);
    set->XHeader = "X S" + std::to_string(k);
    set->YHeader = "Y S" + std::to_string(k);
  }
  Grid.RebuildColumns();
  Changed(true);
}

void TTableOutput::SetNumberOfChannels(std::int32_t count) {
  if (!Poutput || count < 0) return;
  const std::int32_t current = Grid.OutputDataSetCount();
  // New sets are numbered from the current output count upward, e.g. going from 2 to 4 adds
  // "Series 2" and "Series 3".
  for (std::int32_t k = current; k < count; ++k) {
    TVORKGridDataSet* set = Grid.AddDataSet("Series " + std::to_string(k), true);
    set->XHeader = "X S" + std::to_string(k);
    set->YHeader = "Y S" + std::to_string(k);
  }
  // Output sets fill list positions 0 .. current - 1, so removing position count again and again
  // drops the trailing ones: going from 5 to 3 removes position 3 twice.
  for (std::int32_t gone = 0; gone < current - count; ++gone) Grid.RemoveDataSet(count);
  Changed(true);
}

void TTableOutput::RunFinished() {
  AutoScrolling = false;
  // Raises the highest row to the longest data set so a scroll can reach every row plotted in the
  // run.
  Grid.Rows.SetRowNumber(Grid.LargestRowCount());
  Changed(false);
}

void TTableOutput::CopyFrom(const TTableOutput& other) {
  Grid.CopyFrom(other.Grid);
  Notation = other.Notation;
  Decimals = other.Decimals;
  AutoScroll = other.AutoScroll;
  // Poutput is copied before SetTitle, which builds the caption from it.
  Poutput = other.Poutput;
  SetTitle(other.Title);
  Changed(true);
}

std::unique_ptr<TOutputForm> TTableOutput::CopyForOutput() {
  auto copy = std::make_unique<TTableOutput>();
  copy->CopyFrom(*this);
  return copy;
}

void TTableOutput::GoOffline() {
  for (std::int32_t i = 0; i < Grid.DataSetCount(); ++i) Grid.DataSet(i)->IsOutputDataSet = false;
  AutoScroll = false;
  AutoScrolling = false;
  Changed(true);
}

// --- transfer ------------------------------------------------------------------------------

void TTableOutput::GetTransferData(TTransferData& data) const {
  for (std::int32_t i = 0; i < Grid.DataSetCount(); ++i) {
    const TVORKGridDataSet& set = *Grid.DataSet(i);
    // The series is sized by the row count, then filled row by row with the stored
    // single-precision values.
    TTransferSeries* series = data.AddSeries(set.Name, set.DataCount());
    series->XName = set.XHeader;
    series->YName = set.YHeader;
    for (std::int32_t r = 0; r < set.DataCount(); ++r) series->SetPoint(r, set.DataIfAny()->X(r), set.DataIfAny()->Y(r));
  }
}

namespace {
void AddSeries(TVORKGridData& grid, const TTransferSeries& series, bool isOutput) {
  TVORKGridDataSet* set = grid.AddDataSet(series.SeriesName, isOutput);
  set->XHeader = series.XName;
  set->YHeader = series.YName;
  set->Data().Reserve(series.GetCount());
  // AddPoint reports each row written to the grid data, the same as a plotted point.
  for (std::int32_t r = 0; r < series.GetCount(); ++r) set->AddPoint(series.GetX(r), series.GetY(r));
}
} // namespace

void TTableOutput::PutTransferData(const TTransferData& data) {
  Grid.RemoveAll();
  const std::int32_t channels = Poutput ? Poutput->NumberOfChannels : 0;
  // Series positions below the output's channel count become output sets, the rest plain: with 3
  // channels and 5 series, series 0 to 2 are output sets and 3 and 4 plain; without an output all
  // of them are plain.
  for (std::int32_t i = 0; i < data.GetTSCount(); ++i) AddSeries(Grid, *data.GetSeries(i), i < channels);
  ApplyNumberFormat();
}

void TTableOutput::ImportTransferData(const TTransferData& data) {
  const bool wasScrolling = AutoScrolling;
  // Auto-scroll is paused while the series are appended and afterwards resumes only if it was
  // running and the setting is on.
  AutoScrolling = false;
  for (std::int32_t i = 0; i < data.GetTSCount(); ++i) AddSeries(Grid, *data.GetSeries(i), false);
  AutoScrolling = wasScrolling && AutoScroll;
  Changed(true);
}

// Without an output the table always offers data; attached, it needs at least one channel.
bool TTableOutput::ProvidesTransferData() const { return !Poutput || Poutput->NumberOfChannels >= 1; }

// --- text ----------------------------------------------------------------------------------

namespace {
void AppendRows(const TVORKGridData& grid, const std::string& separator, std::int32_t first, std::int32_t end,
                std::string& text) {
  for (std::int32_t r = first; r < end; ++r) {
    for (std::int32_t i = 0; i < grid.DataSetCount(); ++i) {
      const TTableData* data = grid.DataSet(i)->DataIfAny();
      // Each set adds X text, separator, Y text, with one more separator between sets, and a set
      // without that row still adds its separators so columns stay aligned: with a tab and two
      // sets where only the first has row r, the line is its X, tab, its Y, then two tabs.
      if (i > 0) text += separator;
      if (data) text += data->XText(r);
      text += separator;
      if (data) text += data->YText(r);
    }
    text += "\r\n";
  }
}
} // namespace

std::string TTableOutput::DelimitedText(const std::string& separator) const {
  std::string text;
  AppendRows(Grid, separator, 0, Grid.LargestRowCount(), text);
  return text;
}

void TTableOutput::SaveDelimited(const std::string& path, const std::string& separator) const {
  // Written beside the target in blocks of 100 rows, then put in place: a failure leaves
  // any earlier file untouched.
  TWriteFile writer(path);
  const std::int32_t rows = Grid.LargestRowCount();
  std::string block;
  // Rows are built in blocks of 100 so only one block's text is held at a time: 250 rows go out as
  // rows 0-99, 100-199 and 200-249.
  for (std::int32_t first = 0; first < rows; first += 100) {
    block.clear();
    AppendRows(Grid, separator, first, std::min(rows, first + 100), block);
    for (const char c : block) writer.WriteByte(static_cast<std::uint8_t>(c));
  }
  writer.Commit();
}

std::vector<TCopyObject> TTableOutput::CopyEntries() const {
  std::vector<TCopyObject> entries;
  for (std::int32_t i = 0; i < Grid.DataSetCount(); ++i) {
    const TVORKGridDataSet& set = *Grid.DataSet(i);
    // Data sets without rows get no entry; each entry spans rows 0 to DataCount() - 1.
    if (set.DataCount() > 0) entries.push_back({i, set.DataCount() - 1, 0, set.DataCount() - 1, set.Name});
  }
  return entries;
}

bool TTableOutput::CopyText(const std::vector<TCopyObject>& entries, TCopyChoice choice, std::string& text,
                            std::string& message) const {
  // The copy source is a temporary that lives until CopyRowsText returns and reads the grid as it
  // is during this call.
  return CopyRowsText(entries, choice, TTableCopySource(Grid), text, message);
}

} // namespace vork
