/*
 * Plans the pages of a printed table. The constructor fixes the printed columns from each data
 * set's print flags, and NextPage hands out consecutive row ranges. Each range is bounded by the
 * smaller of the rows at open and the rows the grid holds at that moment.
 */
#include "outputs/TablePrintJob.h"

#include "outputs/TableData.h"

#include <algorithm>

namespace vork {

TTablePrintJob::TTablePrintJob(const TVORKGridData& grid, std::int32_t rowsAtOpen)
    : FGrid(&grid), FRowsAtOpen(rowsAtOpen) {
  for (std::int32_t i = 0; i < grid.DataSetCount(); ++i) {
    const TVORKGridDataSet& set = *grid.DataSet(i);
    if (set.PrintX) FColumns.push_back({i, true});
    if (set.PrintY) FColumns.push_back({i, false});
  }
}

std::int32_t TTablePrintJob::RowsPerPage(std::int64_t pageHeight, std::int64_t rowHeight) {
  rowHeight = std::max<std::int64_t>(1, rowHeight);
  const std::int64_t n = (pageHeight - 10 * rowHeight) / rowHeight;
  // Page 3000 with rows of 100 gives (3000 - 1000) / 100 = 20, less one, so 19 rows; page 500
  // gives -6, raised to 1.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n - 1, 1, 1'000'000));
}

std::string TTablePrintJob::Header(const TPrintColumn& column) const {
  const TVORKGridDataSet* set = FGrid->DataSet(column.DataSet);
  return set ? (column.IsX ? set->XHeader : set->YHeader) : std::string();
}

std::string TTablePrintJob::CellText(const TPrintColumn& column, std::int32_t row) const {
  const TVORKGridDataSet* set = FGrid->DataSet(column.DataSet);
  const TTableData* data = set ? set->DataIfAny() : nullptr;
  if (!data) return {};
  return column.IsX ? data->XText(row) : data->YText(row);
}

std::int32_t TTablePrintJob::RowsNow() const { return std::min(FRowsAtOpen, FGrid->LargestRowCount()); }

bool TTablePrintJob::RowAvailable(std::int32_t row) const { return !FCancelled && row < RowsNow(); }

bool TTablePrintJob::NextPage(std::int32_t rowsPerPage, std::int32_t& first, std::int32_t& end) {
  if (FCancelled || FNextRow >= RowsNow() || FColumns.empty()) {
    FPage = -1;
    return false;
  }
  first = FNextRow;
  // With 45 rows and 19 per page, the pages take rows 0-18, 19-37 and 38-44, and the next call
  // returns false.
  end = std::min<std::int32_t>(RowsNow(), first + std::max(1, rowsPerPage));
  FNextRow = end;
  FPage = FPage < 1 ? 1 : FPage + 1;
  return true;
}

} // namespace vork
