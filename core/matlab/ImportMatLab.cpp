/*
 * Lists the variables of a MAT-file as TImportMatLab entries, each reading its values only when
 * first chosen. The presenter turns the current matrix, the "Read As" choice and the row range
 * into TMatLabData sets. Each set points back at its matrix, so Arrays must outlive Sets, and
 * OpenFile clears Sets before Arrays. TakeTransferData converts the sets into series once per OK:
 * Taken blocks a second build until OkClicked resets it.
 */
#include "matlab/ImportMatLab.h"

#include "base/UserInterface.h"
#include "transfer/TransferData.h"
#include "values/NumberText.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace vork {

namespace {

// Series hold single precision. A double beyond its range becomes an infinity of the same
// sign, as the hardware conversion would (the plain cast is undefined there).
float ToSingle(double v) {
  // NaN fails both comparisons and goes to the plain cast.
  constexpr double big = std::numeric_limits<float>::max();
  if (v > big) return std::numeric_limits<float>::infinity();
  if (v < -big) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

} // namespace

TImportMatLab::TImportMatLab(std::string fileName, std::string arrayName)
    : AFileName(std::move(fileName)), AArrayName(std::move(arrayName)) {}

void TImportMatLab::Load(TUserInterface& ui, std::size_t maxElements) {
  if (Loaded) return;
  // Loaded is set before reading, so a file that fails to open or a refused matrix is never read
  // again.
  Loaded = true;
  auto file = TMatFile::Open(AFileName, TMatAccess::Read);
  if (!file) return;
  TMatMatrix m = file->ReadMatrix(AArrayName, maxElements);
  switch (m.Status) {
  case TMatReadStatus::Ok:
    // ReadMatrix refuses more than INT32_MAX rows or columns, so these casts keep the values.
    ANumRows = static_cast<std::int32_t>(m.Rows);
    ANumCols = static_cast<std::int32_t>(m.Columns);
    AData = std::move(m.Values);
    return;
  // A variable that cannot be read gives no data and no message.
  case TMatReadStatus::Missing:
    return;
  case TMatReadStatus::Empty:
    ui.Message("Array " + AArrayName + " is empty");
    return;
  case TMatReadStatus::NotNumeric:
    ui.Message("Array " + AArrayName + " does not hold real numbers and cannot be imported");
    return;
  case TMatReadStatus::TooLarge:
    ui.Message("Array " + AArrayName + " is too large to import");
    return;
  }
}

std::string TImportMatLab::PreviewCell(std::int32_t column, std::int32_t row) const {
  // An empty cell is shown before data is loaded and outside the matrix.
  if (!HasData() || column < 0 || column >= ANumCols || row < 0 || row >= ANumRows) return {};
  return FormatGeneral(Value(column, row), 15);
}

std::string TMatLabData::Text() const {
  // Example: array A with X column 0, Y column 1, start 4 and count 3 gives "A :1 vs 2: Rows 5 to
  // 7".
  return Pcreator->AArrayName + " :" + std::to_string(AXCol + 1) + " vs " + std::to_string(AYCol + 1) + ": Rows " +
         std::to_string(ARowStart + 1) + " to " + std::to_string(ARowStart + ARowCount);
}

bool TImportMatLabPresenter::OpenFile(const std::string& fileName) {
  Sets.clear();
  Arrays.clear();
  ArrayIndex = -1;
  Taken = false;
  {
    // The inner block closes the file before ChooseArray, which reopens it by name to load the
    // chosen matrix.
    auto file = TMatFile::Open(fileName, TMatAccess::Read);
    if (!file) {
      FUi.Message("This file is not a MAT 5.3 compatible file and cannot be openned.");
      return false;
    }
    for (const std::string& name : file->Names()) Arrays.push_back(std::make_unique<TImportMatLab>(fileName, name));
  }
  if (Arrays.empty()) {
    FUi.Message("No arrays to import");
    return false;
  }
  ChooseArray(0);
  return true;
}

TImportMatLab* TImportMatLabPresenter::CurrentArray() const {
  return ArrayIndex >= 0 && ArrayIndex < static_cast<std::int32_t>(Arrays.size())
             ? Arrays[static_cast<std::size_t>(ArrayIndex)].get()
             : nullptr;
}

void TImportMatLabPresenter::ChooseArray(std::int32_t index) {
  // An out-of-range index still becomes ArrayIndex, but CurrentArray then gives null and the
  // choices stay as they were.
  ArrayIndex = index;
  TImportMatLab* a = CurrentArray();
  if (!a) return;
  a->Load(FUi, MaxElements);
  // By default the first two columns are chosen, and -1 marks a column the matrix lacks.
  XColumn = a->ANumCols >= 1 ? 0 : -1;
  YColumn = a->ANumCols >= 2 ? 1 : -1;
  StartRow = 0;
  EndRow = 0;
}

void TImportMatLabPresenter::AddSet(TImportMatLab& array, std::int32_t x, std::int32_t y, std::int32_t first,
                                    std::int32_t count) {
  auto set = std::make_unique<TMatLabData>();
  set->AXCol = x;
  set->AYCol = y;
  set->ARowStart = first;
  set->ARowCount = count;
  set->Pcreator = &array;
  Sets.push_back(std::move(set));
}

void TImportMatLabPresenter::AddClicked() {
  TImportMatLab* a = CurrentArray();
  if (!a || !a->HasData()) return;
  const std::int32_t m = a->ANumRows;
  const std::int32_t n = a->ANumCols;
  // The row range: "All", s to "End", or s to e with both ends included.
  std::int32_t first = 0;
  std::int32_t last = m - 1;
  // Example with M = 10: start 3 and "End" give rows 2 to 9, a count of 8. Start 3 and end 6 give
  // rows 2 to 5. Start 15 becomes row 9 alone, and an end below the start clamps to the start.
  if (StartRow > 0) {
    first = std::min(StartRow, m) - 1;
    if (EndRow > 0) last = std::clamp(EndRow - 1, first, m - 1);
  }
  const std::int32_t count = last - first + 1;
  switch (ReadAs) {
  case TReadAs::Pairs:
    // Pairs: 4 columns give the sets (0,1) and (2,3).
    if (n % 2 != 0) {
      FUi.Message("Uneven number of columns, please choose another method.");
      return;
    }
    for (std::int32_t c = 0; c + 1 < n; c += 2) AddSet(*a, c, c + 1, first, count);
    return;
  case TReadAs::ColumnOneIsX:
    // Each column after the first becomes a Y column against column 0, so n columns give n - 1
    // sets.
    for (std::int32_t c = 1; c < n; ++c) AddSet(*a, 0, c, first, count);
    return;
  case TReadAs::Individually:
    if (XColumn < 0 || XColumn >= n) {
      FUi.Message("You must select a X Column.");
      return;
    }
    if (YColumn < 0 || YColumn >= n) {
      FUi.Message("You must select a YColumn.");
      return;
    }
    if (XColumn == YColumn &&
        !FUi.YesNo("Import Data Warning", "The X column and Y column are the same, do you really wish to do this?"))
      return;
    AddSet(*a, XColumn, YColumn, first, count);
    return;
  }
}

void TImportMatLabPresenter::Remove(std::int32_t index) {
  if (index >= 0 && index < static_cast<std::int32_t>(Sets.size())) Sets.erase(Sets.begin() + index);
}

bool TImportMatLabPresenter::OkClicked() {
  if (Sets.empty()) {
    FUi.Message("You have not selected any data to import.  Select data or press cancel.");
    return false;
  }
  // Clearing Taken lets the next TakeTransferData build the series.
  Taken = false;
  return true;
}

std::unique_ptr<TTransferData> TImportMatLabPresenter::TakeTransferData() {
  if (Taken) return nullptr;
  Taken = true;
  auto data = std::make_unique<TTransferData>();
  for (const auto& set : Sets) {
    const TImportMatLab& a = *set->Pcreator;
    // A set whose matrix has no data is skipped.
    if (!a.HasData()) continue;
    TTransferSeries* s = data->AddSeries(set->Text(), set->ARowCount);
    // The axis names carry the 0-based column numbers, while Text shows them 1-based.
    s->XName = a.AArrayName + " :" + std::to_string(set->AXCol);
    s->YName = a.AArrayName + " :" + std::to_string(set->AYCol);
    for (std::int32_t i = 0; i < set->ARowCount; ++i)
      s->SetPoint(i, ToSingle(a.Value(set->AXCol, set->ARowStart + i)), ToSingle(a.Value(set->AYCol, set->ARowStart + i)));
  }
  Sets.clear();
  return data;
}

} // namespace vork
