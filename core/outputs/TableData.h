#pragma once
// The values behind a table window, free of any widget: the data sets (one per channel or
// imported series) with their X and Y values, the grid columns they occupy, and the row
// window, the at most 200 data rows that a grid shows at a time and slides over the data.

#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TVORKGridData;

// The values of one data set: (X, Y) pairs in single precision, in the order they came.
class TTableData {
public:
  explicit TTableData(TVORKGridData* owner) : Pgriddata(owner) {}

  // Returns the row index of the new pair (the number of pairs before the add).
  std::int32_t Add(float x, float y);
  // 0.0 for a row outside the data.
  float X(std::int32_t row) const;
  float Y(std::int32_t row) const;
  // The value in the grid data's number format; the empty text outside the data.
  std::string XText(std::int32_t row) const;
  std::string YText(std::int32_t row) const;
  std::int32_t DataCount() const { return static_cast<std::int32_t>(FValues.size() / 2); }
  void Clear() { FValues.clear(); }
  void Reserve(std::int32_t rows) { FValues.reserve(static_cast<std::size_t>(rows) * 2); }

  TVORKGridData* Pgriddata;

private:
  std::vector<float> FValues; // X of row 0, Y of row 0, X of row 1, ...
};

// One data set: a channel of the output or an imported series, with its two columns.
class TVORKGridDataSet {
public:
  TVORKGridDataSet(TVORKGridData* owner, std::string name, bool isOutput);

  bool PrintX = true;
  bool PrintY = true;
  TVORKGridData* Powner;
  std::string Name;
  std::string XHeader;
  std::string YHeader;
  bool IsOutputDataSet;
  std::int32_t AColumnNumberX = -1; // grid column of the X values, -1 when not shown
  std::int32_t AColumnNumberY = -1;
  bool ShowX = true;
  bool ShowY = true;

  TTableData& Data();
  const TTableData* DataIfAny() const { return FTableData.get(); }
  std::int32_t DataCount() const { return FTableData ? FTableData->DataCount() : 0; }
  // Appends the point and tells the grid data a row was written.
  void AddPoint(float x, float y);
  void Clear() {
    if (FTableData) FTableData->Clear();
  }

private:
  std::unique_ptr<TTableData> FTableData; // made on first use
};

// The row window of the grid: which data rows the at most 200 grid rows show. Rows are
// counted from 1 here (row n is data row n - 1); the grid's row 0 holds the headers.
class TTableRowWindow {
public:
  static constexpr std::int32_t kWindowRows = 200;

  // A row n was written: the highest row grows, and when the window is full it is left alone.
  void SetRowNumber(std::int32_t n) {
    if (n > Highest) Highest = n;
  }
  // Back to empty: highest 0, window start 0, top row 1.
  void Reset() {
    Highest = 0;
    WindowStart = 0;
    TopRow = 1;
  }
  // Makes row p (from 1) the top visible row: when p is not inside the window's first 150
  // rows the window jumps so that p sits 100 rows into it. Returns true when the window moved.
  bool ScrollTo(std::int32_t p);
  // One tick of auto-scroll with visible rows on screen: when the rows after the window start
  // no longer fit below the top row, scrolls to the newest row. Returns true when it scrolled.
  bool AutoScrollTick(std::int32_t visible);
  // One visible page down or up (Page Down, Page Up).
  void MoveDataDown(std::int32_t visible);
  void MoveDataUp(std::int32_t visible);

  // The data rows the grid holds: window start .. window start + ShownRows() - 1.
  std::int32_t ShownRows() const;
  // The first visible data row, counted from 1 (the scroll bar's position).
  std::int32_t TopPosition() const { return WindowStart + TopRow; }
  // The highest position a scroll can reach.
  std::int32_t MaxPosition() const { return Highest < 1 ? 1 : Highest; }

  std::int32_t Highest = 0;     // highest row written so far, 0 when empty
  std::int32_t WindowStart = 0; // the data row shown in grid row 1
  std::int32_t TopRow = 1;      // the grid row shown at the top (1 = first data row)
};

// All data sets of one table, output data sets first in channel order.
class TVORKGridData {
public:
  // The most data sets a table holds (its series limit).
  static constexpr std::int32_t kMaxDataSets = 25;

  TVORKGridData() = default;
  TVORKGridData(const TVORKGridData&) = delete;
  TVORKGridData& operator=(const TVORKGridData&) = delete;

  // An output data set goes before the first plain one; a plain one is appended.
  TVORKGridDataSet* AddDataSet(const std::string& name, bool isOutput);
  void RemoveDataSet(std::int32_t index);
  void RemoveDataSet(TVORKGridDataSet* set);
  void RemoveAll();
  // Empties every output data set's values.
  void ClearOutputDataSets();
  // Empties every data set and resets the row state.
  void ClearAll();
  // Null outside 0 .. count - 1.
  TVORKGridDataSet* DataSet(std::int32_t index) const;
  std::int32_t DataSetCount() const { return static_cast<std::int32_t>(Pdatasets.size()); }
  std::int32_t OutputDataSetCount() const;
  std::int32_t IndexOf(const TVORKGridDataSet* set) const;
  // The largest DataCount of all data sets.
  std::int32_t LargestRowCount() const;
  // The data set that owns grid column c (column 0 is the row numbers), or null.
  TVORKGridDataSet* DataSetOfColumn(std::int32_t column) const;
  // Moves a data set to another list position.
  void MoveDataSet(std::int32_t from, std::int32_t to);
  // Assigns grid columns in list order (X then Y of every data set, shown ones only) and
  // returns the number of grid columns including the row-number column (1 when none shown).
  std::int32_t RebuildColumns();
  std::int32_t ColumnCount() const { return FColumnCount; }
  // Copies the data sets of other, values included.
  void CopyFrom(const TVORKGridData& other);

  // Used by every shown, exported or copied value: "" general, "0.000", "0.000E-0".
  std::string NumberFormat;
  TTableRowWindow Rows;

private:
  std::vector<std::unique_ptr<TVORKGridDataSet>> Pdatasets;
  std::int32_t FColumnCount = 1;
};

} // namespace vork
