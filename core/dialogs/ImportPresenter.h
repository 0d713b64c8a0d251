#pragma once
// The text import dialog (caption "Import") without its widgets: four pages that take text
// lines apart into columns and make (X, Y) data sets of chosen columns.
//   1 source lines and the row range, 2 delimited columns, 3 fixed-width columns,
//   4 the columns and the data sets made of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TTransferData;
class TTransferSeries;
class TUserInterface;

class TImportPresenter {
public:
  enum class TKind { Delimited, Fixed };
  enum class TDelimiter { Comma, Tab, Other };
  enum class TMethod { XYPairs, ColumnOneIsX, Individually };

  explicit TImportPresenter(TUserInterface& ui);
  ~TImportPresenter();

  std::string Caption() const { return "Import"; }
  int HelpContext() const { return 40; }

  // The lines become the source and the dialog starts again on page 1 with "All" chosen.
  void SetSource(std::vector<std::string> lines);
  // Splits clipboard text into lines (CR LF, LF or CR); a last empty line is dropped.
  static std::vector<std::string> SplitLines(const std::string& text);

  int Page = 1;
  bool OkShown() const { return Page == 4; }
  void NextClicked();
  void PreviousClicked();

  // Page 1. StartRow 0 is "All", otherwise 1-based; EndRow 0 is "End", otherwise 1-based
  // (s + 1 ... n) and offered only for a numbered start.
  std::vector<std::string> Source;
  std::int32_t StartRow = 0;
  std::int32_t EndRow = 0;
  TKind Kind = TKind::Delimited;
  bool EndRowEnabled() const { return StartRow > 0; }
  void SetStartRow(std::int32_t row);

  // Page 2.
  TDelimiter Delimiter = TDelimiter::Comma;
  std::string OtherDelimiter;
  bool OtherShown() const { return Delimiter == TDelimiter::Other; }
  // Splits every chosen line at the delimiter; false after "need delimiter".
  bool DelimitClicked();

  // Page 3: breaks are pixel positions, multiples of Pcharwidth, kept in the order placed.
  std::int32_t Pcharwidth = 8;
  std::vector<std::int32_t> Plinelist;
  // The character boundary at or left of pixel x.
  std::int32_t Snap(std::int32_t x) const;
  // A press at x: puts a break at the snapped position when there is none and returns it.
  std::int32_t PlaceBreak(std::int32_t x);
  // Drops the break being dragged (from) at x; a break already there absorbs it.
  void MoveBreak(std::int32_t from, std::int32_t x);
  // A double-click at x removes the break drawn there; false when there is none.
  bool RemoveBreakAt(std::int32_t x);
  // The trimmed chosen lines as page 3 draws them.
  std::vector<std::string> TrimmedLines() const;

  // Pages 2 and 4: one list of cells per column, each holding one cell per chosen line.
  std::vector<std::string> Pimportselected;
  std::vector<std::vector<std::string>> Plistofstrings;

  // Page 4.
  TMethod Method = TMethod::ColumnOneIsX;
  bool PairsEnabled() const { return ColumnCount() % 2 == 0 && ColumnCount() > 0; }
  std::int32_t ColumnCount() const { return static_cast<std::int32_t>(Plistofstrings.size()); }
  // Choosing "XY Pairs" or "Column 1 is x rest are y" makes its sets at once.
  void ChooseMethod(TMethod method);
  // "Select Individuallly": XColumn 0 is "Counter", otherwise a 1-based column; YColumn 1-based.
  std::int32_t XColumn = 0;
  std::int32_t YColumn = 1;
  bool XColumnEnabled = true;
  void AddClicked();
  void Remove(std::int32_t index);
  void Clear();
  std::vector<std::unique_ptr<TTransferSeries>> Sets;

  // True when the dialog closes with OK; the sets have moved into ATransferData.
  bool OkClicked();
  std::unique_ptr<TTransferData> ATransferData;

private:
  void TakeChosenLines();
  void CutFixedColumns();
  bool AddSet(std::string name, const std::vector<std::string>& x, const std::vector<std::string>& y);
  std::vector<std::string> CounterColumn() const;

  TUserInterface& FUi;
};

} // namespace vork
