#pragma once
// The MATLAB import dialog without its widgets: the matrices of one MAT-file, the data sets
// chosen from their columns, and the transfer data they become.

#include "matlab/MatFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TTransferData;
class TUserInterface;

// One matrix of the opened file. Its values are read on first use.
class TImportMatLab {
public:
  TImportMatLab(std::string fileName, std::string arrayName);

  // Reads the matrix once. An empty matrix, or one that holds no real numbers, is reported
  // through ui and leaves the matrix without data; a listed variable that cannot be read
  // gives no data without a message.
  void Load(TUserInterface& ui, std::size_t maxElements);
  bool IsLoaded() const { return Loaded; }
  bool HasData() const { return !AData.empty(); }
  double Value(std::int32_t column, std::int32_t row) const {
    return AData[static_cast<std::size_t>(column) * static_cast<std::size_t>(ANumRows) + static_cast<std::size_t>(row)];
  }
  // The preview cell: the row-th value (from 0) of the column in general number format,
  // empty beyond the column's end.
  std::string PreviewCell(std::int32_t column, std::int32_t row) const;

  std::int32_t ANumRows = 0; // M
  std::int32_t ANumCols = 0; // N
  std::string AFileName;
  std::string AArrayName;
  std::vector<double> AData; // M x N, column after column; empty until loaded with data

private:
  bool Loaded = false;
};

// One chosen data set: two columns of a matrix over a range of rows.
class TMatLabData {
public:
  std::int32_t AXCol = 0;     // 0-based
  std::int32_t AYCol = 0;     // 0-based
  std::int32_t ARowStart = 0; // 0-based
  std::int32_t ARowCount = 1;
  TImportMatLab* Pcreator = nullptr;

  // array + " :" + (X + 1) + " vs " + (Y + 1) + ": Rows " + first + " to " + last (1-based).
  std::string Text() const;
};

class TImportMatLabPresenter {
public:
  enum class TReadAs { Pairs, ColumnOneIsX, Individually };

  explicit TImportMatLabPresenter(TUserInterface& ui) : FUi(ui) {}

  std::string Caption() const { return "Import MATLAB Data"; }
  int HelpContext() const { return 47; }

  // What OpenMatFile does once the user has picked fileName: forgets the previous file,
  // lists the new one's matrices and chooses the first. False (after the message) when the
  // file cannot be opened or holds no variable.
  bool OpenFile(const std::string& fileName);
  // Loads the matrix (once) and resets the column and row choices to it.
  void ChooseArray(std::int32_t index);
  TImportMatLab* CurrentArray() const;

  // Column choices: 0-based, -1 for none.
  std::int32_t XColumn = -1;
  std::int32_t YColumn = -1;
  // 0 is "All"; otherwise the 1-based start row.
  std::int32_t StartRow = 0;
  // 0 is "End"; otherwise the 1-based end row (s + 1 ... M). Shown only for a numbered start.
  std::int32_t EndRow = 0;
  TReadAs ReadAs = TReadAs::Pairs;
  bool EndRowShown() const { return StartRow > 0; }
  bool ColumnsShown() const { return ReadAs == TReadAs::Individually; }

  // Adds the sets the "Read As" choice makes from the current matrix.
  void AddClicked();
  void Remove(std::int32_t index);
  void Clear() { Sets.clear(); }
  // True when the dialog may close with OK.
  bool OkClicked();
  // Built once per OK: one series per chosen set, in list order; the list is emptied.
  // Null when there is nothing (left) to take.
  std::unique_ptr<TTransferData> TakeTransferData();

  std::vector<std::unique_ptr<TImportMatLab>> Arrays;
  std::vector<std::unique_ptr<TMatLabData>> Sets;
  std::int32_t ArrayIndex = -1;
  // Matrices with more elements are refused (tests and the fuzz target lower it).
  std::size_t MaxElements = kMatMaxElements;

private:
  void AddSet(TImportMatLab& array, std::int32_t x, std::int32_t y, std::int32_t first, std::int32_t count);

  TUserInterface& FUi;
  bool Taken = false;
};

} // namespace vork
