/*
 * Builds the clipboard text for copy entries and runs the copy dialog's two lists and its
 * row-range editor. CopyRowsText clamps each entry's range to the rows the source holds now,
 * refuses when the total is too large, then writes an optional header, a names line and the value
 * rows. TCopyDataPresenter moves entries between Available and ToCopy and reorders ToCopy.
 * TCopyRowSelectPresenter turns the typed 1-based start and end into the entry's 0-based First and
 * Last.
 */
#include "dialogs/CopyDataPresenter.h"

#include "base/UserInterface.h"
#include "values/NumberText.h"

#include <algorithm>
#include <cctype>

namespace vork {

std::string TCopyObject::Text() const {
  // Adding one in 64 bits avoids overflow; First 0 and Last 9 give "Name 1 to 10".
  return Name + " " + std::to_string(static_cast<std::int64_t>(First) + 1) + " to " +
         std::to_string(static_cast<std::int64_t>(Last) + 1);
}

bool CopyRowsText(const std::vector<TCopyObject>& entries, TCopyChoice choice, const TCopySource& source,
                  std::string& text, std::string& message) {
  text.clear();
  message.clear();
  const std::string sep = choice == TCopyChoice::Comma ? "," : "\t";
  // The ranges were fixed when the dialog opened; the rows that exist now bound them.
  struct TRange {
    std::int32_t Index, First, Rows;
  };
  std::vector<TRange> ranges;
  std::int64_t rows = 0;
  for (const TCopyObject& entry : entries) {
    // For example, Last 99 with only 50 rows now gives 49; an emptied series gives -1 and a count
    // of 0.
    const std::int64_t last = std::min<std::int64_t>(entry.Last, static_cast<std::int64_t>(source.RowCount(entry.Index)) - 1);
    const std::int64_t first = std::max<std::int32_t>(0, entry.First);
    const std::int64_t count = last >= first ? last - first + 1 : 0;
    ranges.push_back({entry.Index, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count)});
    // The longest range sets how many value lines are written.
    rows = std::max(rows, count);
  }
  // For example, 3 entries with a longest range of 3000 give 9000 values, so the copy is refused
  // and the text stays empty.
  if (rows * static_cast<std::int64_t>(entries.size()) > kMaxClipboardValues) {
    message = kMsgTooMuchToCopy;
    return false;
  }
  // Output uses a tab as separator, because only Comma selects ",".
  if (choice == TCopyChoice::Output)
    text += "OutputType=4\r\nNumberOfSeries=" + std::to_string(entries.size()) + "\r\n";
  for (std::size_t s = 0; s < ranges.size(); ++s) {
    if (s > 0) text += sep;
    // Each entry takes two columns, X then Y.
    text += source.XName(ranges[s].Index) + sep + source.YName(ranges[s].Index);
  }
  text += "\r\n";
  for (std::int64_t i = 0; i < rows; ++i) {
    for (std::size_t s = 0; s < ranges.size(); ++s) {
      if (s > 0) text += sep;
      const TRange& r = ranges[s];
      if (i < r.Rows) {
        const auto row = static_cast<std::int32_t>(r.First + i);
        text += source.XText(r.Index, row) + sep + source.YText(r.Index, row);
      } else {
        // A blank pair keeps the columns aligned once a shorter range runs out.
        text += " " + sep + " ";
      }
    }
    text += "\r\n";
  }
  return true;
}

// --- Copy Data -----------------------------------------------------------------------------

bool TCopyDataPresenter::Open(std::vector<TCopyObject> entries, TUserInterface& ui, bool allToCopy) {
  // Both lists and the format choice start afresh on each Open.
  Available.clear();
  ToCopy.clear();
  Choice = TCopyChoice::Output;
  if (entries.empty()) {
    ui.Message(kMsgNoDataToCopy);
    return false;
  }
  if (allToCopy || entries.size() == 1)
    ToCopy = std::move(entries);
  else
    Available = std::move(entries);
  return true;
}

void TCopyDataPresenter::AddAll() {
  ToCopy.insert(ToCopy.end(), Available.begin(), Available.end());
  Available.clear();
}

namespace {
// Moves the entries at the given rows of from to the end of to, keeping their order.
void MoveRows(std::vector<TCopyObject>& from, std::vector<TCopyObject>& to, std::vector<std::int32_t> rows) {
  // Sorting and removing duplicates allow the binary search; rows outside the list match nothing
  // and are ignored.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<TCopyObject> kept;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (std::binary_search(rows.begin(), rows.end(), static_cast<std::int32_t>(i)))
      to.push_back(from[i]);
    else
      kept.push_back(from[i]);
  }
  from = std::move(kept);
}
} // namespace

void TCopyDataPresenter::AddSelected(std::vector<std::int32_t> rows) { MoveRows(Available, ToCopy, std::move(rows)); }

void TCopyDataPresenter::RemoveAll() {
  Available.insert(Available.end(), ToCopy.begin(), ToCopy.end());
  ToCopy.clear();
}

void TCopyDataPresenter::RemoveSelected(std::vector<std::int32_t> rows) {
  MoveRows(ToCopy, Available, std::move(rows));
}

std::int32_t TCopyDataPresenter::MoveUp(std::int32_t row) {
  // The top row or a row out of range stays where it is, and that same row is returned.
  if (row <= 0 || row >= static_cast<std::int32_t>(ToCopy.size())) return row;
  std::swap(ToCopy[static_cast<std::size_t>(row)], ToCopy[static_cast<std::size_t>(row) - 1]);
  return row - 1;
}

std::int32_t TCopyDataPresenter::MoveDown(std::int32_t row) {
  // The bottom row or a row out of range stays where it is.
  if (row < 0 || row + 1 >= static_cast<std::int32_t>(ToCopy.size())) return row;
  std::swap(ToCopy[static_cast<std::size_t>(row)], ToCopy[static_cast<std::size_t>(row) + 1]);
  return row + 1;
}

// --- Row Select ----------------------------------------------------------------------------

namespace {
bool IsEndWord(const std::string& text) {
  static constexpr char kEnd[] = "end";
  // Matches "end" in any case, such as "END" or "End".
  if (text.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kEnd[i]) return false;
  return true;
}
} // namespace

TCopyRowSelectPresenter::TCopyRowSelectPresenter(TCopyObject& entry) : FEntry(&entry) {
  StartText = std::to_string(static_cast<std::int64_t>(entry.First) + 1);
  // A range reaching the last existing row is shown as "End".
  EndText = entry.Last >= entry.LastPossible ? "End" : std::to_string(static_cast<std::int64_t>(entry.Last) + 1);
}

bool TCopyRowSelectPresenter::Ok(TUserInterface& ui) {
  // Rows are numbered from 1; the limit is one past the last row that exists.
  const std::int64_t limit = static_cast<std::int64_t>(FEntry->LastPossible) + 2;
  const std::string start = std::string(TrimBlanks(StartText));
  const std::optional<std::int32_t> first = TextToInt32(start);
  if (!first || *first < 1 || *first >= limit) {
    ui.Message("The start row must be an integer value greater than 0 and less than " + std::to_string(limit));
    return false;
  }
  const std::string end = std::string(TrimBlanks(EndText));
  std::int64_t last = FEntry->LastPossible;
  if (!IsEndWord(end)) {
    const std::optional<std::int32_t> typed = TextToInt32(end);
    // The end may not come before the start; a start of 5 with an end of 3 is refused.
    if (!typed || *typed < *first) {
      ui.Message("The end row must be an integer value greater than " + start);
      return false;
    }
    // Rows beyond the data are never taken.
    last = std::min<std::int64_t>(*typed - 1, FEntry->LastPossible);
  }
  // The typed 1-based numbers become 0-based row indexes.
  FEntry->First = *first - 1;
  FEntry->Last = static_cast<std::int32_t>(last);
  return true;
}

} // namespace vork
