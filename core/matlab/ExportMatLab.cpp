/*
 * Keeps the export dialog's state. Entries from a window go into Available and move into Chosen
 * only while they share one row count, held in PPointSpread. Save checks the array and file names,
 * BuildMatrix lays the chosen ranges out as X and Y columns, and WriteMatrix hands them to the
 * MAT-file writer. PPointSpread is -1 whenever Chosen is empty and is set by the first entry moved
 * across, so every move and EditPoints keep it in step with Chosen. Hidden empties everything so
 * the next ExportSeries starts fresh.
 */
#include "matlab/ExportMatLab.h"

#include "base/Cp1252.h"
#include "base/UserInterface.h"
#include "matlab/MatFile.h"
#include "values/NumberText.h"

#include <algorithm>
#include <sys/stat.h>

namespace vork {

namespace {

// Upper-cases ASCII letters by subtracting 32 before comparing, so "Data" and "DATA" match. The
// four-iterator std::equal also requires equal lengths.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
  });
}

const char* const kNotSameRows = "The remaining items cannot be moved because MatLab arrays\r"
                                 "require that all series have the same number of rows";

} // namespace

TExportEntry::TExportEntry(std::string name, std::vector<double> x, std::vector<double> y)
    : Name(std::move(name)), X(std::move(x)), Y(std::move(y)) {
  // The range can reach only the shorter series' last index. The cap at INT32_MAX - 1 keeps Rows()
  // from overflowing. Example: X has 10 values and Y has 8, so n is 8, ALastPossible is 7 and
  // Rows() is 8.
  const std::size_t n = std::min(X.size(), Y.size());
  ALastPossible = n == 0 ? 0 : static_cast<std::int32_t>(std::min<std::size_t>(n - 1, INT32_MAX - 1));
  ALast = ALastPossible;
}

bool TExportEntry::SetFirst(std::int32_t first) {
  // The first index must stay strictly below the last possible one, so at least two rows remain;
  // an entry whose last possible index is 0 refuses every first.
  if (first < 0 || first >= ALastPossible) return false;
  AFirst = first;
  // Example: with last at 3, moving first to 5 sets last to the last possible index.
  if (ALast < AFirst) ALast = ALastPossible;
  return true;
}

bool TExportEntry::SetLast(std::int32_t last) {
  // The last index must lie above the first, so a range set here always spans at least two rows.
  if (last <= AFirst || last > ALastPossible) return false;
  ALast = last;
  return true;
}

std::string TExportEntry::Text() const {
  return Name + " " + std::to_string(AFirst + 1) + " to " + std::to_string(ALast + 1) + " (" + std::to_string(Rows()) +
         " rows)";
}

// The previous lists and spread are dropped and null entries are skipped. A lone entry goes
// straight to Chosen through AddAll, which also sets PPointSpread.
bool TExportMatLabPresenter::ExportSeries(std::vector<std::unique_ptr<TExportEntry>> entries) {
  Available.clear();
  Chosen.clear();
  PPointSpread = -1;
  for (auto& e : entries)
    if (e) Available.push_back(std::move(e));
  if (Available.empty()) {
    FUi.Message("No data to copy");
    return false;
  }
  if (Available.size() == 1) AddAll();
  return true;
}

// With all set, the selection becomes every index of Available. Sorting it is required for the
// binary_search below.
void TExportMatLabPresenter::MoveAcross(std::vector<std::int32_t> selected, bool all) {
  if (all) {
    selected.clear();
    for (std::size_t i = 0; i < Available.size(); ++i) selected.push_back(static_cast<std::int32_t>(i));
  }
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  bool leftBehind = false;
  std::vector<std::unique_ptr<TExportEntry>> stay;
  for (std::size_t i = 0; i < Available.size(); ++i) {
    auto& e = Available[i];
    const bool picked = std::binary_search(selected.begin(), selected.end(), static_cast<std::int32_t>(i));
    // The first entry picked while Chosen is empty fixes the spread. Example: picking entries of
    // 10, 10 and 5 rows moves the two 10-row entries and leaves the 5-row one behind with the
    // message.
    if (picked && Chosen.empty()) PPointSpread = e->Rows();
    if (picked && e->Rows() == PPointSpread) {
      Chosen.push_back(std::move(e));
    } else {
      leftBehind = leftBehind || picked;
      stay.push_back(std::move(e));
    }
  }
  // Entries left behind keep their relative order in Available.
  Available = std::move(stay);
  if (leftBehind) FUi.Message(kNotSameRows);
}

void TExportMatLabPresenter::AddAll() { MoveAcross({}, true); }
void TExportMatLabPresenter::AddSelected(std::vector<std::int32_t> selected) { MoveAcross(std::move(selected), false); }

void TExportMatLabPresenter::RemoveAll() {
  for (auto& e : Chosen) Available.push_back(std::move(e));
  Chosen.clear();
  PPointSpread = -1;
}

// Indexes are positions in Chosen and out-of-range ones match nothing. Removed entries go to the
// end of Available, and the spread is forgotten only once Chosen is empty.
void TExportMatLabPresenter::RemoveSelected(std::vector<std::int32_t> selected) {
  std::sort(selected.begin(), selected.end());
  std::vector<std::unique_ptr<TExportEntry>> stay;
  for (std::size_t i = 0; i < Chosen.size(); ++i) {
    if (std::binary_search(selected.begin(), selected.end(), static_cast<std::int32_t>(i)))
      Available.push_back(std::move(Chosen[i]));
    else
      stay.push_back(std::move(Chosen[i]));
  }
  Chosen = std::move(stay);
  if (Chosen.empty()) PPointSpread = -1;
}

std::int32_t TExportMatLabPresenter::MoveUp(std::int32_t index) {
  // Index 0 or an index outside Chosen is returned unchanged, so the view's selection stays put.
  if (index <= 0 || index >= static_cast<std::int32_t>(Chosen.size())) return index;
  std::swap(Chosen[static_cast<std::size_t>(index)], Chosen[static_cast<std::size_t>(index - 1)]);
  return index - 1;
}

std::int32_t TExportMatLabPresenter::MoveDown(std::int32_t index) {
  if (index < 0 || index + 1 >= static_cast<std::int32_t>(Chosen.size())) return index;
  std::swap(Chosen[static_cast<std::size_t>(index)], Chosen[static_cast<std::size_t>(index + 1)]);
  return index + 1;
}

void TExportMatLabPresenter::EditPoints(bool chosenSide, std::int32_t index, std::int32_t first, std::int32_t last) {
  auto& list = chosenSide ? Chosen : Available;
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return;
  TExportEntry& e = *list[static_cast<std::size_t>(index)];
  if (EditsOnlyFirstRow(chosenSide)) {
    // Every chosen entry must keep PPointSpread rows: a start too late for that is refused.
    const std::int64_t newLast = std::int64_t{first} + PPointSpread - 1;
    if (first < 0 || newLast > e.LastPossible()) {
      FUi.Message("The start row must leave " + std::to_string(PPointSpread) + " rows");
      return;
    }
    // Set last first when the range moves up, first first when it moves down.
    if (first < e.First()) {
      e.SetFirst(first);
      e.SetLast(static_cast<std::int32_t>(newLast));
    } else {
      e.SetLast(static_cast<std::int32_t>(newLast));
      e.SetFirst(first);
    }
    return;
  }
  // This branch covers an Available entry or a single chosen one. Last is applied only above the
  // new first, and a lone chosen entry's rows become the new spread.
  e.SetFirst(first);
  if (last > e.First()) e.SetLast(last);
  if (chosenSide) PPointSpread = e.Rows();
}

// The row count comes from the first chosen entry, and the product is checked in 64 bits against
// kMatLabMaxPoints. Example: two entries of 3 rows give 4 columns of 3 rows, filled as X1, Y1, X2
// and Y2, 12 values in all.
bool TExportMatLabPresenter::BuildMatrix(std::vector<double>& values, std::size_t& columns, std::size_t& rows) const {
  if (Chosen.empty()) return false;
  const std::int64_t n = Chosen.front()->Rows();
  if (n * static_cast<std::int64_t>(Chosen.size()) > kMatLabMaxPoints) {
    FUi.Message("Too many points to save in one matlab matrix");
    return false;
  }
  rows = static_cast<std::size_t>(n);
  columns = 2 * Chosen.size();
  values.clear();
  values.reserve(rows * columns);
  for (const auto& e : Chosen) {
    if (e->Rows() != n) return false; // the moves keep every chosen entry at one length
    // Values are copied from each entry's own first index, so entries may start at different rows.
    const auto first = static_cast<std::size_t>(e->First());
    for (const std::vector<double>* column : {&e->X, &e->Y})
      for (std::size_t i = 0; i < rows; ++i) values.push_back((*column)[first + i]);
  }
  return true;
}

bool TExportMatLabPresenter::WriteMatrix(const double* values, std::size_t columns, std::size_t rows) {
  // The name is trimmed again so a direct call writes the same name Save checked.
  const std::string name(TrimBlanks(ArrayName));
  if (!WriteMatFileMatrix(FileName, name, values, columns, rows)) {
    FUi.Message("Error creating/openning file.");
    return false;
  }
  return true;
}

bool TExportMatLabPresenter::Save() {
  // FocusField is cleared first so a focus left by an earlier failure is not reused.
  FocusField = 0;
  if (Chosen.empty()) {
    FUi.Message("Nothing to save.");
    return false;
  }
  const std::string name(TrimBlanks(ArrayName));
  if (name.empty()) {
    FUi.Message("You must enter an array name");
    FocusField = 1;
    return false;
  }
  // Any name can be stored, but MATLAB can only address a variable through an identifier.
  if (!IsMatLabName(name)) {
    FUi.Message("The array name " + name +
                " is not a valid MATLAB name: it must begin with a letter and hold only letters, digits and _ (at "
                "most 63 characters)");
    FocusField = 1;
    return false;
  }
  if (TrimBlanks(FileName).empty()) {
    FUi.Message("You must enter a file name");
    FocusField = 2;
    return false;
  }
  struct stat st {};
  // Only an existing file is searched for the name. A file that cannot be opened gives no names,
  // so no question is asked and the writer reports the failure.
  if (::stat(FileName.c_str(), &st) == 0) {
    std::vector<std::string> names;
    if (auto file = TMatFile::Open(FileName, TMatAccess::Read)) names = file->Names();
    const bool inUse = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameIgnoringCase(n, name); });
    if (inUse && !FUi.YesNo(kTitleWarning, "The name " + name + " is already in use.\r" +
                                               "The data will be overwritten if you continue.  Do you wish to continue?"))
      return false;
  }
  std::vector<double> values;
  std::size_t columns = 0, rows = 0;
  // BuildMatrix shows a message only for too many points; an empty Chosen or an entry of another
  // length fails silently.
  if (!BuildMatrix(values, columns, rows) || !WriteMatrix(values.data(), columns, rows)) return false;
  FUi.Message("Data saved to " + PathText(FileName) + " array " + name + ".");
  return true;
}

bool TExportMatLabPresenter::OkClicked() {
  // With nothing chosen, OK closes without saving.
  if (Chosen.empty()) return true;
  return Save();
}

void TExportMatLabPresenter::SaveClicked() {
  // After a successful save the chosen entries return to Available and the array name is cleared
  // for the next matrix; the file name is kept.
  if (!Save()) return;
  RemoveAll();
  ArrayName.clear();
}

void TExportMatLabPresenter::Hidden() {
  ArrayName.clear();
  FileName.clear();
  Available.clear();
  Chosen.clear();
  PPointSpread = -1;
}

} // namespace vork
