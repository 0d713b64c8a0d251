#pragma once
// MAT-file access for the MATLAB import and export: open, list, read a matrix as doubles,
// write a real double matrix. matio stays behind this header.
//
// Reading accepts whatever matio opens (version 4, 5 and 7.3 files). Writing makes version 5
// files without compression. An existing file is never updated in place: the update goes to
// a copy beside it, which replaces the original only once it is complete and on disk, so a
// crash or a full disk part-way leaves the old file as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

enum class TMatAccess { Read, Update };

// What reading a variable as a matrix of doubles gave.
enum class TMatReadStatus {
  Ok,         // Values holds Rows x Columns doubles, column after column
  Missing,    // no such variable, or matio could not read it
  Empty,      // a real numeric matrix with no elements
  NotNumeric, // complex, sparse, character, structure, cell, object or function data
  TooLarge,   // more elements than the caller accepts, or dimensions beyond 32 bits
};

struct TMatMatrix {
  TMatReadStatus Status = TMatReadStatus::Missing;
  std::size_t Rows = 0;
  std::size_t Columns = 0;
  std::vector<double> Values;
};

// Matrices up to this many elements are read; larger ones are refused before matio
// allocates them (a small compressed file can claim a huge matrix).
inline constexpr std::size_t kMatMaxElements = std::size_t{1} << 24;

class TMatFile {
public:
  // Null when matio cannot open the file.
  static std::unique_ptr<TMatFile> Open(const std::string& fileName, TMatAccess access);
  TMatFile(const TMatFile&) = delete;
  TMatFile& operator=(const TMatFile&) = delete;
  ~TMatFile();

  // The names of the variables, in file order; empty for a file without any (or unreadable).
  std::vector<std::string> Names();
  // Reads the variable with exactly this name. Class and size are checked before the data
  // are read; real numeric and logical classes become doubles.
  TMatMatrix ReadMatrix(const std::string& name, std::size_t maxElements = kMatMaxElements);

private:
  TMatFile(void* mat, bool cutLast) : Pmat(mat), CutLast(cutLast) {}
  void* Pmat; // mat_t*
  // The last variable of a version 5 file runs past the file's end (a copy cut short).
  // matio reads such a variable without noticing the missing bytes.
  bool CutLast;
};

// Writes values (columns x rows doubles, column after column) as the real double matrix name
// into fileName. An existing file keeps its other variables, and a variable of exactly this
// name is replaced; a new file is a version 5 MAT-file. False when the file cannot be opened,
// created or written; the original file is then untouched.
bool WriteMatFileMatrix(const std::string& fileName, const std::string& name, const double* values,
                        std::size_t columns, std::size_t rows);

// MATLAB can address a variable only through a name that starts with a letter, continues with
// letters, digits and "_" and is at most 63 characters long.
bool IsMatLabName(const std::string& name);

} // namespace vork
