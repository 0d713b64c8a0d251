#pragma once
// The MATLAB export dialog without its widgets: series offered by a graph or table window,
// the ones chosen for one matrix, and the checks and messages of saving it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TUserInterface;

// One series or data set the window offers, with the range of rows chosen from it. The
// window hands over its values as doubles; the entry never refers back to the window.
class TExportEntry {
public:
  TExportEntry(std::string name, std::vector<double> x, std::vector<double> y);

  // Accepted from 0 up to, not including, the last possible index; a last index that then
  // lies before the first becomes the last possible index. False when refused.
  bool SetFirst(std::int32_t first);
  // Accepted above the first index and not above the last possible index.
  bool SetLast(std::int32_t last);
  std::int32_t First() const { return AFirst; }
  std::int32_t Last() const { return ALast; }
  std::int32_t LastPossible() const { return ALastPossible; }
  std::int32_t Rows() const { return ALast - AFirst + 1; }
  // name + " " + (first + 1) + " to " + (last + 1) + " (" + rows + " rows)".
  std::string Text() const;

  std::string Name;
  std::vector<double> X;
  std::vector<double> Y;

private:
  std::int32_t ALastPossible;
  std::int32_t AFirst = 0;
  std::int32_t ALast;
};

// More rows x chosen series than this are not written into one matrix.
inline constexpr std::int64_t kMatLabMaxPoints = 500000;

class TExportMatLabPresenter {
public:
  explicit TExportMatLabPresenter(TUserInterface& ui) : FUi(ui) {}

  std::string Caption() const { return "Export to MATLAB File"; }
  int HelpContext() const { return 41; }

  // The window's entries become the "Series" list. False (after "No data to copy") when
  // there are none, and the dialog does not open; exactly one is chosen at once.
  bool ExportSeries(std::vector<std::unique_ptr<TExportEntry>> entries);

  // Moves entries across; an entry of another number of rows than PPointSpread stays behind
  // with a message. Indexes are positions in the list the call takes from.
  void AddAll();
  void AddSelected(std::vector<std::int32_t> selected);
  void RemoveAll();
  void RemoveSelected(std::vector<std::int32_t> selected);
  // Moves the chosen entry at index one place; returns its new index.
  std::int32_t MoveUp(std::int32_t index);
  std::int32_t MoveDown(std::int32_t index);
  // "Edit Points" with the 0-based rows the row selection gave. Chosen entries keep one
  // number of rows: with two or more chosen only first counts and last follows from it.
  void EditPoints(bool chosenSide, std::int32_t index, std::int32_t first, std::int32_t last);
  // With two or more chosen entries the row selection offers only the first row.
  bool EditsOnlyFirstRow(bool chosenSide) const { return chosenSide && Chosen.size() >= 2; }

  bool SaveEnabled() const { return !Chosen.empty(); }
  // OK: true when the dialog closes. Save: writes and stays open for the next matrix.
  bool OkClicked();
  void SaveClicked();
  // Hiding empties both names and discards the entries.
  void Hidden();

  // The values of the chosen entries as one matrix, column after column: for each entry its
  // X values then its Y values over its range. False (after the message) when too many.
  bool BuildMatrix(std::vector<double>& values, std::size_t& columns, std::size_t& rows) const;
  // Writes the matrix under the trimmed array name; false after "Error creating/openning file.".
  bool WriteMatrix(const double* values, std::size_t columns, std::size_t rows);

  std::vector<std::unique_ptr<TExportEntry>> Available;
  std::vector<std::unique_ptr<TExportEntry>> Chosen;
  std::int32_t PPointSpread = -1;
  std::string ArrayName;
  std::string FileName;
  // Which field a message was about, for the view to focus: 1 array name, 2 file name.
  int FocusField = 0;

private:
  void MoveAcross(std::vector<std::int32_t> selected, bool all);
  bool Save();

  TUserInterface& FUi;
};

} // namespace vork
