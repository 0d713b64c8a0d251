/*
 * Holds table data. Each data set's points live in a flat list of floats, two per row, made on
 * first use. The grid data orders the data sets with output sets first, numbers their shown
 * columns, and tracks rows through a scrolling row window. That window keeps a fixed-size slice of
 * the rows. ScrollTo moves the slice only when the requested position falls outside it, and
 * AutoScrollTick keeps the newest row in view.
 */
#include "outputs/TableData.h"

#include "values/NumberText.h"

#include <algorithm>

namespace vork {

// --- TTableData ----------------------------------------------------------------------------

std::int32_t TTableData::Add(float x, float y) {
  // The row index is taken before the push, so the first point gets row 0.
  const std::int32_t row = DataCount();
  FValues.push_back(x);
  FValues.push_back(y);
  return row;
}

float TTableData::X(std::int32_t row) const {
  // A row out of range reads as 0 rather than failing.
  return row >= 0 && row < DataCount() ? FValues[static_cast<std::size_t>(row) * 2] : 0.0F;
}

float TTableData::Y(std::int32_t row) const {
  return row >= 0 && row < DataCount() ? FValues[static_cast<std::size_t>(row) * 2 + 1] : 0.0F;
}

namespace {
std::string Format(const TVORKGridData* grid, float value) {
  // Without a grid, the empty picture is used.
  return FormatPicture(static_cast<double>(value), grid ? grid->NumberFormat : std::string());
}
} // namespace

std::string TTableData::XText(std::int32_t row) const {
  return row >= 0 && row < DataCount() ? Format(Pgriddata, X(row)) : std::string();
}

std::string TTableData::YText(std::int32_t row) const {
  return row >= 0 && row < DataCount() ? Format(Pgriddata, Y(row)) : std::string();
}

// --- TVORKGridDataSet ----------------------------------------------------------------------

TVORKGridDataSet::TVORKGridDataSet(TVORKGridData* owner, std::string name, bool isOutput)
    : Powner(owner), Name(std::move(name)), IsOutputDataSet(isOutput) {}

TTableData& TVORKGridDataSet::Data() {
  // The table data is made on first use and shares the data set's owner for number formatting.
  if (!FTableData) FTableData = std::make_unique<TTableData>(Powner);
  return *FTableData;
}

void TVORKGridDataSet::AddPoint(float x, float y) {
  const std::int32_t row = Data().Add(x, y);
  // The owner counts rows from one, so it is told row + 1; the new row 0 makes the row number 1.
  if (Powner) Powner->Rows.SetRowNumber(row + 1);
}

// --- TTableRowWindow -----------------------------------------------------------------------

bool TTableRowWindow::ScrollTo(std::int32_t p) {
  // The window slides only when p is 150 or more past its start, or at or before the start. It
  // then starts 100 before p. Example: start 0, p = 200 gives start 100 and top row 100; start
  // 100, p = 50 gives start 0 and top row 50.
  p = std::clamp(p, 1, MaxPosition());
  bool moved = false;
  if (p - WindowStart >= 150 || p <= WindowStart) {
    WindowStart = std::max(0, p - 100);
    moved = true;
  }
  TopRow = p - WindowStart;
  return moved;
}

bool TTableRowWindow::AutoScrollTick(std::int32_t visible) {
  visible = std::max(1, visible);
  // Nothing happens before there is a row.
  if (Highest < 1) return false;
  // Rows after the window start that the grid rows from the top row on can still show.
  const std::int64_t below = static_cast<std::int64_t>(Highest) - WindowStart - (TopRow - 1);
  // The table does not scroll while the newest row still fits in the visible rows.
  if (below <= visible) return false;
  // The newest row at the bottom of the visible rows (a scroll bar stops at its maximum,
  // and a grid at its last full page).
  ScrollTo(std::max(1, Highest - visible + 1));
  return true;
}

void TTableRowWindow::MoveDataDown(std::int32_t visible) {
  // The sum is taken in 64 bits so a large position cannot overflow before it is capped at
  // MaxPosition.
  ScrollTo(std::min<std::int64_t>(static_cast<std::int64_t>(TopPosition()) + std::max(1, visible), MaxPosition()));
}

void TTableRowWindow::MoveDataUp(std::int32_t visible) { ScrollTo(std::max(1, TopPosition() - std::max(1, visible))); }

std::int32_t TTableRowWindow::ShownRows() const {
  // The count is capped at kWindowRows and never goes negative.
  return std::clamp(Highest - WindowStart, 0, kWindowRows);
}

// --- TVORKGridData -------------------------------------------------------------------------

TVORKGridDataSet* TVORKGridData::AddDataSet(const std::string& name, bool isOutput) {
  auto set = std::make_unique<TVORKGridDataSet>(this, name, isOutput);
  TVORKGridDataSet* raw = set.get();
  auto at = Pdatasets.end();
  if (isOutput)
    at = std::find_if(Pdatasets.begin(), Pdatasets.end(), [](const auto& s) { return !s->IsOutputDataSet; });
  Pdatasets.insert(at, std::move(set));
  // Every change to the set list renumbers the columns.
  RebuildColumns();
  return raw;
}

void TVORKGridData::RemoveDataSet(std::int32_t index) {
  if (index < 0 || index >= DataSetCount()) return;
  Pdatasets.erase(Pdatasets.begin() + index);
  RebuildColumns();
}

void TVORKGridData::RemoveDataSet(TVORKGridDataSet* set) { RemoveDataSet(IndexOf(set)); }

void TVORKGridData::RemoveAll() {
  Pdatasets.clear();
  Rows.Reset();
  RebuildColumns();
}

void TVORKGridData::ClearOutputDataSets() {
  for (auto& set : Pdatasets)
    if (set->IsOutputDataSet) set->Clear();
}

void TVORKGridData::ClearAll() {
  for (auto& set : Pdatasets) set->Clear();
  Rows.Reset();
}

TVORKGridDataSet* TVORKGridData::DataSet(std::int32_t index) const {
  return index >= 0 && index < DataSetCount() ? Pdatasets[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t TVORKGridData::OutputDataSetCount() const {
  return static_cast<std::int32_t>(
      std::count_if(Pdatasets.begin(), Pdatasets.end(), [](const auto& s) { return s->IsOutputDataSet; }));
}

std::int32_t TVORKGridData::IndexOf(const TVORKGridDataSet* set) const {
  for (std::size_t i = 0; i < Pdatasets.size(); ++i)
    if (Pdatasets[i].get() == set) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t TVORKGridData::LargestRowCount() const {
  std::int32_t largest = 0;
  for (const auto& set : Pdatasets) largest = std::max(largest, set->DataCount());
  return largest;
}

TVORKGridDataSet* TVORKGridData::DataSetOfColumn(std::int32_t column) const {
  if (column < 1) return nullptr;
  // Hidden columns are numbered -1, so they never match a column of 1 or more.
  for (const auto& set : Pdatasets)
    if (set->AColumnNumberX == column || set->AColumnNumberY == column) return set.get();
  return nullptr;
}

void TVORKGridData::MoveDataSet(std::int32_t from, std::int32_t to) {
  if (from < 0 || from >= DataSetCount() || to < 0 || to >= DataSetCount() || from == to) return;
  auto set = std::move(Pdatasets[static_cast<std::size_t>(from)]);
  Pdatasets.erase(Pdatasets.begin() + from);
  // After the erase, to is the set's index in the final order.
  Pdatasets.insert(Pdatasets.begin() + to, std::move(set));
  RebuildColumns();
}

std::int32_t TVORKGridData::RebuildColumns() {
  std::int32_t column = 1;
  for (auto& set : Pdatasets) {
    // Shown columns are numbered from 1 in set order, X before Y, and hidden ones get -1. Two
    // fully shown sets take columns 1 to 4, and the function returns 5.
    set->AColumnNumberX = set->ShowX ? column++ : -1;
    set->AColumnNumberY = set->ShowY ? column++ : -1;
  }
  FColumnCount = column;
  return column;
}

void TVORKGridData::CopyFrom(const TVORKGridData& other) {
  Pdatasets.clear();
  NumberFormat = other.NumberFormat;
  for (std::int32_t i = 0; i < other.DataSetCount(); ++i) {
    const TVORKGridDataSet& from = *other.DataSet(i);
    // Copies point at this grid, not the source's.
    auto set = std::make_unique<TVORKGridDataSet>(this, from.Name, from.IsOutputDataSet);
    set->PrintX = from.PrintX;
    set->PrintY = from.PrintY;
    set->XHeader = from.XHeader;
    set->YHeader = from.YHeader;
    set->ShowX = from.ShowX;
    set->ShowY = from.ShowY;
    // Data is copied only when the source has some, so an empty set stays without table data.
    if (const TTableData* data = from.DataIfAny()) {
      TTableData& to = set->Data();
      to.Reserve(data->DataCount());
      for (std::int32_t r = 0; r < data->DataCount(); ++r) to.Add(data->X(r), data->Y(r));
    }
    Pdatasets.push_back(std::move(set));
  }
  // The row state is copied whole, and the columns are then renumbered for the new sets.
  Rows = other.Rows;
  RebuildColumns();
}

} // namespace vork
