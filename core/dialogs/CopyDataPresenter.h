#pragma once
// The Copy Data To Clipboard dialog (TCopyDataForm) and its Row Select dialog
// (TCopyRowSelectForm) without their widgets, and the clipboard text they lead to. Table and
// graph windows both use them: a window lists its series as copy entries and answers the
// values through TCopySource.

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TUserInterface;

// One series or data set offered for copying, with the chosen range of rows (from 0).
struct TCopyObject {
  std::int32_t Index = 0;        // series or data set index in its window
  std::int32_t LastPossible = 0; // last row index that exists
  std::int32_t First = 0;
  std::int32_t Last = 0;
  std::string Name;

  // name + " " + (first + 1) + " to " + (last + 1).
  std::string Text() const;
  bool operator==(const TCopyObject&) const = default;
};

enum class TCopyChoice { Output, Comma, Tab };

// The values a window hands to the clipboard text, read when the text is built.
class TCopySource {
public:
  virtual ~TCopySource() = default;
  virtual std::string XName(std::int32_t index) const = 0;
  virtual std::string YName(std::int32_t index) const = 0;
  // The rows the series has now (a run may have cleared it since the dialog opened).
  virtual std::int32_t RowCount(std::int32_t index) const = 0;
  virtual std::string XText(std::int32_t index, std::int32_t row) const = 0;
  virtual std::string YText(std::int32_t index, std::int32_t row) const = 0;
};

// The most values (rows × series) one copy puts on the clipboard.
inline constexpr std::int64_t kMaxClipboardValues = 8000;
inline constexpr const char* kMsgTooMuchToCopy = "Too much data to put on the clipboard";
inline constexpr const char* kMsgNothingToCopy = "Nothing to copy";
inline constexpr const char* kMsgNoDataToCopy = "No data to copy";

// The clipboard text of the chosen entries. "Output" puts "OutputType=4" and
// "NumberOfSeries=" + count first and separates by tabs; the others by "," or a tab. Then the
// names line and one line per row of the longest range: per entry the X and Y texts of row
// first + i, or " ", the separator and " " where its range (cut to the rows that exist when
// the text is built) has no row i. Lines end with "\r\n". Refused (false, message set) when
// rows × entries exceed 8000.
bool CopyRowsText(const std::vector<TCopyObject>& entries, TCopyChoice choice, const TCopySource& source,
                  std::string& text, std::string& message);

class TCopyDataPresenter {
public:
  std::string Caption() const { return "Copy Data To Clipboard"; }
  int HelpContext() const { return 57; }

  // Fills "Series" with the entries; false (after "No data to copy") when there are none.
  // With a single entry, or when asked, every entry starts in "Series To Copy".
  bool Open(std::vector<TCopyObject> entries, TUserInterface& ui, bool allToCopy = false);

  std::vector<TCopyObject> Available;
  std::vector<TCopyObject> ToCopy;
  TCopyChoice Choice = TCopyChoice::Output;

  void AddAll();                                     // ">>"
  void AddSelected(std::vector<std::int32_t> rows);  // ">"
  void RemoveAll();                                  // "<<"
  void RemoveSelected(std::vector<std::int32_t> rows); // "<"
  // "Move Set Up" / "Move Set Down": the entry at row by one; returns its new row.
  std::int32_t MoveUp(std::int32_t row);
  std::int32_t MoveDown(std::int32_t row);
  // A double-click moves the entry across.
  void DoubleClickAvailable(std::int32_t row) { AddSelected({row}); }
  void DoubleClickToCopy(std::int32_t row) { RemoveSelected({row}); }
};

// "Row Select": the start and end rows (from 1) of one copy entry; "End" means its last row.
class TCopyRowSelectPresenter {
public:
  explicit TCopyRowSelectPresenter(TCopyObject& entry);

  std::string Caption() const { return "Row Select"; }
  std::string StartText;
  std::string EndText;
  // The choices of the end list: "End" and the entry's row numbers are typed.
  std::vector<std::string> EndChoices() const { return {"End"}; }

  // Checks the texts; on success the entry takes the range and true is returned.
  bool Ok(TUserInterface& ui);

private:
  TCopyObject* FEntry;
};

} // namespace vork
