/*
 * Runs the four-page import wizard over plain string state. SetSource resets everything, and page
 * 1 copies a row range into Pimportselected. Page 2 (DelimitClicked) or page 3 (breaks in
 * Plinelist, cut by CutFixedColumns) turns those lines into columns in Plistofstrings, and page 4
 * builds TTransferSeries sets from chosen columns. NextClicked moves forward, and on reaching page
 * 4 it clears the sets and rebuilds them from the current columns. PreviousClicked only changes
 * the page, so columns and breaks survive going back. OkClicked moves the sets into a new
 * ATransferData and leaves Sets empty.
 */
#include "dialogs/ImportPresenter.h"

#include "base/UserInterface.h"
#include "transfer/TransferData.h"
#include "values/NumberText.h"

#include <algorithm>
#include <cstdlib>

namespace vork {

TImportPresenter::TImportPresenter(TUserInterface& ui) : FUi(ui) {}
TImportPresenter::~TImportPresenter() = default;

// A terminator always closes a line, even an empty one, so "a\n\nb" gives "a", "", "b". CR LF
// counts once because the LF is skipped. Only unterminated trailing text is added at the end, so
// "a\n" gives just "a".
std::vector<std::string> TImportPresenter::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Every derived list and the previous result are cleared, so nothing from an earlier source
// reaches the new pages.
void TImportPresenter::SetSource(std::vector<std::string> lines) {
  Source = std::move(lines);
  Page = 1;
  StartRow = 0;
  EndRow = 0;
  Kind = TKind::Delimited;
  Plinelist.clear();
  Pimportselected.clear();
  Plistofstrings.clear();
  Sets.clear();
  ATransferData.reset();
}

// The start is clamped to 0..line count, with 0 meaning All. The end goes back to "End" because an
// old end row may no longer lie after the new start.
void TImportPresenter::SetStartRow(std::int32_t row) {
  StartRow = std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(Source.size()));
  EndRow = 0;
}

void TImportPresenter::TakeChosenLines() {
  const auto n = static_cast<std::int32_t>(Source.size());
  const std::int32_t s = StartRow > 0 ? StartRow : 1;
  // A numbered end row k ends the range before line k itself.
  const std::int32_t end = StartRow > 0 && EndRow > s ? std::min(EndRow - 1, n) : n;
  Pimportselected.clear();
  for (std::int32_t i = s; i <= end; ++i) Pimportselected.push_back(Source[static_cast<std::size_t>(i - 1)]);
}

void TImportPresenter::NextClicked() {
  switch (Page) {
  case 1:
    TakeChosenLines();
    // Until Delimit is pressed the whole lines are the one column.
    Plistofstrings.assign(1, Pimportselected);
    Page = Kind == TKind::Delimited ? 2 : 3;
    return;
  // Page 2 keeps whatever columns DelimitClicked made, or the single column set on page 1 if
  // Delimit was never pressed.
  case 2:
    break;
  case 3:
    CutFixedColumns();
    break;
  default:
    return;
  }
  // Entering page 4 discards earlier sets and rebuilds them: XY pairs when the column count is
  // even, otherwise column 1 as X.
  Page = 4;
  Sets.clear();
  ChooseMethod(PairsEnabled() ? TMethod::XYPairs : TMethod::ColumnOneIsX);
}

void TImportPresenter::PreviousClicked() {
  if (Page == 2 || Page == 3)
    Page = 1;
  else if (Page == 4)
    Page = Kind == TKind::Delimited ? 2 : 3;
}

// Each occurrence of the delimiter splits the line, so "a,,b" gives "a", "", "b", and a line
// without it stays one cell. The grid is as wide as the widest row, so shorter rows keep empty
// strings in their later columns.
bool TImportPresenter::DelimitClicked() {
  std::string delimiter = Delimiter == TDelimiter::Comma ? "," : Delimiter == TDelimiter::Tab ? "\t" : OtherDelimiter;
  if (delimiter.empty()) {
    FUi.Message("need delimiter");
    return false;
  }
  std::vector<std::vector<std::string>> pieces;
  std::size_t columns = 0;
  for (const std::string& line : Pimportselected) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(delimiter, from)) != std::string::npos; from = at + delimiter.size())
      cells.push_back(line.substr(from, at - from));
    cells.push_back(line.substr(from));
    columns = std::max(columns, cells.size());
    pieces.push_back(std::move(cells));
  }
  Plistofstrings.assign(columns, std::vector<std::string>(Pimportselected.size()));
  for (std::size_t row = 0; row < pieces.size(); ++row)
    for (std::size_t c = 0; c < pieces[row].size(); ++c) Plistofstrings[c][row] = std::move(pieces[row][c]);
  return true;
}

// With Pcharwidth 8, x 21 snaps to 16 and a negative x snaps to 0. A width below 1 is treated as
// 1, so the division cannot fail.
std::int32_t TImportPresenter::Snap(std::int32_t x) const {
  const std::int32_t w = std::max<std::int32_t>(Pcharwidth, 1);
  return w * (std::max<std::int32_t>(x, 0) / w);
}

std::int32_t TImportPresenter::PlaceBreak(std::int32_t x) {
  const std::int32_t at = Snap(x);
  // A break is added only once, so the list never holds the same position twice.
  if (std::find(Plinelist.begin(), Plinelist.end(), at) == Plinelist.end()) Plinelist.push_back(at);
  return at;
}

// An unknown from is ignored. Dropping onto another existing break erases the dragged one instead
// of creating a duplicate.
void TImportPresenter::MoveBreak(std::int32_t from, std::int32_t x) {
  const auto it = std::find(Plinelist.begin(), Plinelist.end(), from);
  if (it == Plinelist.end()) return;
  const std::int32_t to = Snap(x);
  if (to != from && std::find(Plinelist.begin(), Plinelist.end(), to) != Plinelist.end())
    Plinelist.erase(it);
  else
    *it = to;
}

// The first break in placement order that lies within reach is removed.
bool TImportPresenter::RemoveBreakAt(std::int32_t x) {
  // The line is drawn one pixel wide: a double-click within two pixels hits it.
  const auto it = std::find_if(Plinelist.begin(), Plinelist.end(), [x](std::int32_t b) { return std::abs(b - x) <= 2; });
  if (it == Plinelist.end()) return false;
  Plinelist.erase(it);
  return true;
}

std::vector<std::string> TImportPresenter::TrimmedLines() const {
  std::vector<std::string> lines;
  lines.reserve(Pimportselected.size());
  for (const std::string& line : Pimportselected) lines.emplace_back(TrimBlanks(line));
  return lines;
}

// Breaks are sorted, and each is divided by the character width to give a character index, so k
// breaks make k + 1 columns. With width 8, breaks 40 and 16 become indexes 2 and 5, and "abcdefgh"
// splits into "ab", "cde", "fgh". The max keeps the cut positions from moving backwards, and a
// line shorter than a cut gets empty cells.
void TImportPresenter::CutFixedColumns() {
  std::vector<std::int32_t> breaks = Plinelist;
  std::sort(breaks.begin(), breaks.end());
  const std::int32_t w = std::max<std::int32_t>(Pcharwidth, 1);
  const std::vector<std::string> lines = TrimmedLines();
  Plistofstrings.assign(breaks.size() + 1, std::vector<std::string>(lines.size()));
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    std::size_t from = 0;
    for (std::size_t k = 0; k < breaks.size(); ++k) {
      const auto to = std::max(from, static_cast<std::size_t>(breaks[k] / w));
      Plistofstrings[k][row] = from < line.size() ? line.substr(from, to - from) : std::string();
      from = to;
    }
    Plistofstrings[breaks.size()][row] = from < line.size() ? line.substr(from) : std::string();
  }
}

// Row numbers start at 0 and serve as the X column when XColumn is 0.
std::vector<std::string> TImportPresenter::CounterColumn() const {
  std::vector<std::string> counter;
  for (std::size_t i = 0; i < Pimportselected.size(); ++i) counter.push_back(std::to_string(i));
  return counter;
}

// The series is sized to the chosen line count. When loading fails, the set is dropped and false
// is returned.
bool TImportPresenter::AddSet(std::string name, const std::vector<std::string>& x, const std::vector<std::string>& y) {
  auto series = std::make_unique<TTransferSeries>(std::move(name), static_cast<std::int32_t>(Pimportselected.size()));
  if (!series->LoadFromStrings(x, y, &FUi)) return false;
  Sets.push_back(std::move(series));
  return true;
}

// XY Pairs falls back to column 1 as X when the column count is odd or zero. With 4 columns, the
// pairs are 1 vs 2 and 3 vs 4. A set that fails to load stops the loop, but the sets already made
// are kept. Individually leaves Sets unchanged and only sets the default columns.
void TImportPresenter::ChooseMethod(TMethod method) {
  if (method == TMethod::XYPairs && !PairsEnabled()) method = TMethod::ColumnOneIsX;
  Method = method;
  const std::int32_t n = ColumnCount();
  auto column = [this](std::int32_t c) -> const std::vector<std::string>& { return Plistofstrings[static_cast<std::size_t>(c - 1)]; };
  switch (method) {
  case TMethod::XYPairs:
    Sets.clear();
    for (std::int32_t k = 0; 2 * k + 2 <= n; ++k)
      if (!AddSet("Import Column " + std::to_string(2 * k + 1) + " vs Column " + std::to_string(2 * k + 2),
                  column(2 * k + 1), column(2 * k + 2)))
        return;
    return;
  case TMethod::ColumnOneIsX:
    Sets.clear();
    for (std::int32_t c = 2; c <= n; ++c)
      if (!AddSet("Import Column 1 vs" + std::to_string(c), column(1), column(c))) return;
    return;
  case TMethod::Individually:
    if (n >= 2) {
      XColumn = 1;
      YColumn = 2;
      XColumnEnabled = true;
    } else {
      XColumn = 0;
      YColumn = 1;
      XColumnEnabled = false;
    }
    return;
  }
}

// Nothing happens unless the method is Individually and both columns are in range. The counter is
// held in a local so the reference passed to AddSet stays valid during the call.
void TImportPresenter::AddClicked() {
  const std::int32_t n = ColumnCount();
  if (Method != TMethod::Individually || YColumn < 1 || YColumn > n || XColumn < 0 || XColumn > n) return;
  const std::string xpart = XColumn == 0 ? "Counter " : " Column " + std::to_string(XColumn);
  const std::vector<std::string> counter = XColumn == 0 ? CounterColumn() : std::vector<std::string>();
  AddSet("Import " + xpart + "vs Column " + std::to_string(YColumn),
         XColumn == 0 ? counter : Plistofstrings[static_cast<std::size_t>(XColumn - 1)],
         Plistofstrings[static_cast<std::size_t>(YColumn - 1)]);
}

void TImportPresenter::Remove(std::int32_t index) {
  if (index >= 0 && index < static_cast<std::int32_t>(Sets.size())) Sets.erase(Sets.begin() + index);
}

void TImportPresenter::Clear() { Sets.clear(); }

bool TImportPresenter::OkClicked() {
  if (Sets.empty()) {
    FUi.Message("Nothing to import.  Please select columns to import or press Cancel");
    return false;
  }
  ATransferData = std::make_unique<TTransferData>();
  // Each pointer moves into the transfer data, leaving a null in Sets, so the list is cleared
  // afterwards.
  for (auto& s : Sets) ATransferData->Add(std::move(s));
  Sets.clear();
  return true;
}

} // namespace vork
