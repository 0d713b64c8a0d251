#pragma once
// The page plan of a printed table, free of any printer: which columns print, how many rows
// a page holds, and which rows the next page takes. Printing runs a page at a time while a
// run may still plot or clear, so the rows are bounded by what exists when each page is
// drawn, never by a count taken when the dialog opened.

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TVORKGridData;

struct TPrintColumn {
  std::int32_t DataSet = 0;
  bool IsX = true;
};

class TTablePrintJob {
public:
  // rowsAtOpen: the rows the table had when printing was chosen.
  TTablePrintJob(const TVORKGridData& grid, std::int32_t rowsAtOpen);

  // Rows on a page of pageHeight with rows of rowHeight (printer units): the title band, the
  // header and the footer take ten row heights, and a page holds one row less than the
  // rest, but never less than one row, so that a small page cannot print forever.
  static std::int32_t RowsPerPage(std::int64_t pageHeight, std::int64_t rowHeight);

  // The columns whose print flags are set, in grid order.
  const std::vector<TPrintColumn>& Columns() const { return FColumns; }
  std::string Header(const TPrintColumn& column) const;
  // The cell text, empty where the data set has no such row (any more).
  std::string CellText(const TPrintColumn& column, std::int32_t row) const;

  // Starts the next page of at most rowsPerPage rows: false when printing is over (all
  // rows printed, no rows left in the table, or cancelled). Page counts from 1.
  bool NextPage(std::int32_t rowsPerPage, std::int32_t& first, std::int32_t& end);
  // Whether row may still be printed now (cancel stops after the current row).
  bool RowAvailable(std::int32_t row) const;
  void Cancel() { FCancelled = true; }
  bool Cancelled() const { return FCancelled; }
  // The page being printed, -1 when idle or done.
  std::int32_t Page() const { return FPage; }
  void Finish() { FPage = -1; }

private:
  std::int32_t RowsNow() const;

  const TVORKGridData* FGrid;
  std::vector<TPrintColumn> FColumns;
  std::int32_t FRowsAtOpen;
  std::int32_t FNextRow = 0;
  std::int32_t FPage = 0;
  bool FCancelled = false;
};

} // namespace vork
