// MATLAB import and export over real MAT-files: what matio reads back from an export, what
// every class of matrix gives on import, the update of an existing file through a copy, and
// Octave's view of both directions when Octave is installed.

#include "ScriptedUI.h"
#include "matlab/ExportMatLab.h"
#include "matlab/ImportMatLab.h"
#include "matlab/MatFile.h"
#include "transfer/TransferData.h"

#include <gtest/gtest.h>
#include <matio.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as raw bytes, so tests can compare a file before and after an export byte for
// byte; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A MAT-file written directly with matio, as another program would write it.
class TMatWriter {
public:
  // A failed creation is only recorded, not fatal, so the object still exists with a null Mat; the
  // version test relies on this to skip a format this matio build cannot write.
  TMatWriter(const fs::path& path, mat_ft version) : Mat(Mat_CreateVer(path.c_str(), nullptr, version)) {
    EXPECT_NE(Mat, nullptr);
  }
  // The file is closed only here, which is why each writer lives in its own block that ends before
  // the presenter opens the file.
  ~TMatWriter() { Mat_Close(Mat); }
  // Writes one two-dimensional variable. Element must match the matio type t, e.g. std::uint16_t
  // for the char class stored as MAT_T_UINT16. An empty vector passes a null data pointer, which
  // is how the 0 x 0 and 3 x 0 variables are written. Without MAT_F_DONT_COPY_DATA in flags matio
  // keeps its own copy, so freeing the variable after the write leaves the caller's vector alone.
  template <class Element>
  void Put(const char* name, matio_classes c, matio_types t, std::size_t rows, std::size_t columns,
           std::vector<Element> data, int flags = 0, matio_compression compression = MAT_COMPRESSION_NONE) {
    std::size_t dims[2] = {rows, columns};
    matvar_t* v = Mat_VarCreate(name, c, t, 2, dims, data.empty() ? nullptr : data.data(), flags);
    // ASSERT inside a void member returns from Put only, so a failed creation skips the write for
    // that name while the test goes on.
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(Mat_VarWrite(Mat, v, compression), 0) << name;
    Mat_VarFree(v);
  }
  mat_t* Mat;
};

// What matio itself sees of one variable; the defaults (0 x 0, MAT_C_EMPTY, no values) stand for a
// file or variable matio could not read.
struct TReadBack {
  std::size_t Rows = 0, Columns = 0;
  matio_classes Class = MAT_C_EMPTY;
  std::vector<double> Values;
};

// Opens read-only and reads the whole variable. Values is filled only for a real double matrix and
// holds it column by column, so row i of column j is Values[j * Rows + i].
TReadBack ReadWithMatio(const fs::path& path, const char* name) {
  TReadBack r;
  mat_t* mat = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
  if (!mat) return r;
  if (matvar_t* v = Mat_VarRead(mat, name)) {
    r.Rows = v->dims[0];
    r.Columns = v->dims[1];
    r.Class = v->class_type;
    if (v->class_type == MAT_C_DOUBLE && !v->isComplex) {
      const auto* d = static_cast<const double*>(v->data);
      r.Values.assign(d, d + r.Rows * r.Columns);
    }
    Mat_VarFree(v);
  }
  Mat_Close(mat);
  return r;
}

// Lists variable names in the order they are stored, reading only each variable's header, so tests
// can tell whether an export appended a variable or replaced one in place.
std::vector<std::string> NamesWithMatio(const fs::path& path) {
  std::vector<std::string> names;
  mat_t* mat = Mat_Open(path.c_str(), MAT_ACC_RDONLY);
  if (!mat) return names;
  while (matvar_t* v = Mat_VarReadNextInfo(mat)) {
    names.emplace_back(v->name);
    Mat_VarFree(v);
  }
  Mat_Close(mat);
  return names;
}

// Each test gets its own directory named after the process id and the test, so parallel runs and
// other tests cannot share files; removing it first means the directory-entry counts below see
// only what this test made.
class MatLabTest : public ::testing::Test {
protected:
  MatLabTest() {
    Dir = fs::temp_directory_path() / ("vork-mat-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~MatLabTest() override { fs::remove_all(Dir); }

  // An entry like a graph series: X = i, Y = f(i) with values that show any rounding.
  static std::unique_ptr<TExportEntry> Series(const std::string& name, int n, double scale) {
    // X steps by 0.1 and Y adds 1e-7 * i to scale * sin(i), values single precision cannot hold,
    // so any narrowing on the way to the file fails the exact comparisons; for i = 1 and scale 1,
    // Y is about 0.8414711.
    std::vector<double> x, y;
    for (int i = 0; i < n; ++i) {
      x.push_back(i * 0.1);
      y.push_back(scale * std::sin(i) + 1e-7 * i);
    }
    return std::make_unique<TExportEntry>(name, x, y);
  }

  // Exports the entries as one matrix; the messages are in Ui.
  bool Export(std::vector<std::unique_ptr<TExportEntry>> entries, const std::string& array, const fs::path& file) {
    // The steps run in the order a user takes them: the entries are offered, all are moved to the
    // chosen list, then the names are set and OK writes the file. A refusal by ExportSeries, such
    // as for an empty list, returns before any name is set.
    TExportMatLabPresenter p(Ui);
    if (!p.ExportSeries(std::move(entries))) return false;
    p.AddAll();
    p.ArrayName = array;
    p.FileName = file.string();
    return p.OkClicked();
  }

  fs::path Dir;
  test::TScriptedUI Ui;
};

TEST_F(MatLabTest, ExportWritesOneVersionFiveDoubleMatrixColumnsXThenYPerEntry) {
  std::vector<std::unique_ptr<TExportEntry>> entries;
  entries.push_back(Series("a", 100, 1.0));
  entries.push_back(Series("b", 100, 3.0));
  const std::vector<double> x1 = entries[0]->X, y1 = entries[0]->Y, x2 = entries[1]->X, y2 = entries[1]->Y;
  const fs::path file = Dir / "out.mat";
  // The array name is given with spaces around it; the expected message shows it trimmed to volts.
  ASSERT_TRUE(Export(std::move(entries), " volts ", file));
  EXPECT_EQ(Ui.Texts(), std::vector<std::string>{"Data saved to " + file.string() + " array volts."});

  // Opening with matio directly checks the written format without going through the project's own
  // reader.
  mat_t* mat = Mat_Open(file.c_str(), MAT_ACC_RDONLY);
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(Mat_GetVersion(mat), MAT_FT_MAT5);
  Mat_Close(mat);
  // Uncompressed: the values stand in the file as they are.
  const std::string bytes = ReadAll(file);
  // 800 bytes are the 100 doubles of the last Y column in memory order; finding them as one run
  // shows they are stored unchanged and contiguous.
  EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(y2.data()), 800)), std::string::npos);

  const TReadBack r = ReadWithMatio(file, "volts");
  EXPECT_EQ(r.Class, MAT_C_DOUBLE);
  ASSERT_EQ(r.Rows, 100u);
  ASSERT_EQ(r.Columns, 4u);
  // Columns follow one another, so with 100 rows column c starts at 100 * c: X then Y of the first
  // entry, then X and Y of the second.
  for (std::size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(r.Values[i], x1[i]);
    EXPECT_EQ(r.Values[100 + i], y1[i]);
    EXPECT_EQ(r.Values[200 + i], x2[i]);
    EXPECT_EQ(r.Values[300 + i], y2[i]);
  }
}

// The range is set on each entry while it is still in the available list, and the first chosen
// entry fixes the row count every other one must match.
TEST_F(MatLabTest, ExportTakesTheChosenRowRangeOfEachEntry) {
  TExportMatLabPresenter p(Ui);
  std::vector<std::unique_ptr<TExportEntry>> entries;
  entries.push_back(Series("a", 10, 1.0));
  entries.push_back(Series("b", 20, 2.0));
  ASSERT_TRUE(p.ExportSeries(std::move(entries)));
  ASSERT_EQ(p.Available.size(), 2u);
  // The list text counts rows from 1, while EditPoints below takes 0-based first and last rows,
  // both included.
  EXPECT_EQ(p.Available[0]->Text(), "a 1 to 10 (10 rows)");
  // Rows 3..7 of the first (5 rows) fix the length; the second is cut to 5 rows from row 11.
  p.EditPoints(false, 0, 2, 6);
  p.EditPoints(false, 1, 10, 14);
  p.AddAll();
  ASSERT_EQ(p.Chosen.size(), 2u);
  // PPointSpread is the row count every chosen entry shares, here 5 from rows 2 to 6.
  EXPECT_EQ(p.PPointSpread, 5);
  p.ArrayName = "part";
  p.FileName = (Dir / "part.mat").string();
  ASSERT_TRUE(p.OkClicked());
  const TReadBack r = ReadWithMatio(Dir / "part.mat", "part");
  ASSERT_EQ(r.Rows, 5u);
  ASSERT_EQ(r.Columns, 4u);
  // Each chosen entry keeps its full X and Y and only the range goes to the file: with 5 rows,
  // Values[15] is row 0 of column 3, the second entry's Y at its row 10, and Values[19] its row
  // 14.
  EXPECT_EQ(r.Values[0], p.Chosen[0]->X[2]);
  EXPECT_EQ(r.Values[4], p.Chosen[0]->X[6]);
  EXPECT_EQ(r.Values[15], p.Chosen[1]->Y[10]);
  EXPECT_EQ(r.Values[19], p.Chosen[1]->Y[14]);
}

// Entries of 10, 20 and 10 rows show that AddAll takes only those whose length matches the first
// chosen one and leaves the rest in the available list with one message.
TEST_F(MatLabTest, ChosenEntriesKeepOneNumberOfRows) {
  TExportMatLabPresenter p(Ui);
  std::vector<std::unique_ptr<TExportEntry>> entries;
  entries.push_back(Series("a", 10, 1.0));
  entries.push_back(Series("b", 20, 1.0));
  entries.push_back(Series("c", 10, 1.0));
  ASSERT_TRUE(p.ExportSeries(std::move(entries)));
  // Nothing is chosen yet, so saving is off; with a single offered entry, as in the refusal test,
  // it is on at once.
  EXPECT_FALSE(p.SaveEnabled());
  p.AddAll();
  ASSERT_EQ(p.Chosen.size(), 2u);
  EXPECT_EQ(p.Chosen[1]->Name, "c");
  ASSERT_EQ(p.Available.size(), 1u);
  EXPECT_EQ(Ui.Texts(), std::vector<std::string>{"The remaining items cannot be moved because MatLab arrays\r"
                                                 "require that all series have the same number of rows"});
  // With two chosen only the start moves; the range keeps its 10 rows.
  EXPECT_TRUE(p.EditsOnlyFirstRow(true));
  // The true first argument picks the chosen list; only the start moves, so the range still spans
  // 10 rows.
  p.EditPoints(true, 0, 0, 3);
  EXPECT_EQ(p.Chosen[0]->Rows(), 10);
  // Cutting b, still in the available list, to rows 5 to 14 gives it 10 rows, so it can now join
  // the others.
  p.EditPoints(false, 0, 5, 14);
  p.AddSelected({0});
  EXPECT_EQ(p.Chosen.size(), 3u);
  // MoveUp returns the entry's new index, 1 here, so b ends up between a and c.
  EXPECT_EQ(p.MoveUp(2), 1);
  EXPECT_EQ(p.Chosen[1]->Name, "b");
  // Removing every chosen entry puts all three back and resets PPointSpread to -1, meaning no row
  // count is fixed any more.
  p.RemoveSelected({0, 1, 2});
  EXPECT_EQ(p.PPointSpread, -1);
  EXPECT_EQ(p.Available.size(), 3u);
}

// Each refusal must give exactly one message and set FocusField; in these cases it is 1 with every
// array-name message, 2 with the file-name one and 0 when the file cannot be created.
TEST_F(MatLabTest, SaveRefusesWithTheMessageOfTheMissingOrWrongField) {
  struct TCase {
    std::string Array, File, Message;
    int Focus;
  };
  const std::string file = (Dir / "x.mat").string();
  const TCase cases[] = {
      {"  ", file, "You must enter an array name", 1},
      {"ok", " ", "You must enter a file name", 2},
      // MATLAB can store these names but nobody can type them.
      {"my data", file, "The array name my data is not a valid MATLAB name: it must begin with a letter and hold only "
                        "letters, digits and _ (at most 63 characters)", 1},
      {"1st", file, "The array name 1st is not a valid MATLAB name: it must begin with a letter and hold only letters, "
                    "digits and _ (at most 63 characters)", 1},
      {"_x", file, "The array name _x is not a valid MATLAB name: it must begin with a letter and hold only letters, "
                   "digits and _ (at most 63 characters)", 1},
      {std::string(64, 'a'), file, "The array name " + std::string(64, 'a') + " is not a valid MATLAB name: it must "
                   "begin with a letter and hold only letters, digits and _ (at most 63 characters)", 1},
      {"a", (Dir / "nodir" / "x.mat").string(), "Error creating/openning file.", 0},
  };
  for (const TCase& c : cases) {
    // Clearing before each case leaves in Texts only the message of that case.
    Ui.Clear();
    TExportMatLabPresenter p(Ui);
    std::vector<std::unique_ptr<TExportEntry>> entries;
    entries.push_back(Series("a", 3, 1.0));
    ASSERT_TRUE(p.ExportSeries(std::move(entries)));
    EXPECT_TRUE(p.SaveEnabled()); // one entry is chosen at once
    p.ArrayName = c.Array;
    p.FileName = c.File;
    EXPECT_FALSE(p.OkClicked()) << c.Message;
    EXPECT_EQ(Ui.Texts(), std::vector<std::string>{c.Message});
    EXPECT_EQ(p.FocusField, c.Focus) << c.Message;
  }
  // No case got as far as writing, so the file named in them never appears; the last case fails
  // because its directory does not exist.
  EXPECT_FALSE(fs::exists(Dir / "x.mat"));
  // The accepted side of the rule: digits and _ after the first letter, and exactly 63 characters,
  // one fewer than the refused case.
  EXPECT_TRUE(IsMatLabName("a_1") && IsMatLabName(std::string(63, 'z')));

  TExportMatLabPresenter none(Ui);
  Ui.Clear();
  // An empty list is refused at once with its own message, before any field matters.
  EXPECT_FALSE(none.ExportSeries({}));
  EXPECT_EQ(Ui.Texts(), std::vector<std::string>{"No data to copy"});
}

// Two entries of 250001 rows make a 250001 x 4 matrix of 1000004 doubles; the refusal must come
// before the file is created.
TEST_F(MatLabTest, TooManyPointsAreRefusedBeforeTheFileIsTouched) {
  std::vector<std::unique_ptr<TExportEntry>> entries;
  entries.push_back(Series("a", 250001, 1.0));
  entries.push_back(Series("b", 250001, 1.0));
  EXPECT_FALSE(Export(std::move(entries), "big", Dir / "big.mat"));
  EXPECT_EQ(Ui.Texts(), std::vector<std::string>{"Too many points to save in one matlab matrix"});
  EXPECT_FALSE(fs::exists(Dir / "big.mat"));
}

// The file holds an int32 variable and a double named volts, written by matio as another program
// would write them.
TEST_F(MatLabTest, ReplacingAVariableAsksIgnoringCaseAndReplacesOnlyTheExactName) {
  const fs::path file = Dir / "lab.mat";
  {
    TMatWriter w(file, MAT_FT_MAT5);
    w.Put<std::int32_t>("keep", MAT_C_INT32, MAT_T_INT32, 1, 3, {7, 8, 9});
    w.Put<double>("volts", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 1, {42});
  }
  ::chmod(file.c_str(), 0640);
  // No: nothing is written.
  Ui.Answer(TAnswer::No);
  std::vector<std::unique_ptr<TExportEntry>> one;
  one.push_back(Series("a", 5, 1.0));
  // The bytes taken before the refused export are compared afterwards, so the No answer may change
  // nothing in the file.
  const std::string before = ReadAll(file);
  EXPECT_FALSE(Export(std::move(one), "volts", file));
  EXPECT_EQ(ReadAll(file), before);
  // Shown records each dialog; exactly one yes/no question is asked for the name already in use.
  ASSERT_EQ(Ui.Shown().size(), 1u);
  EXPECT_EQ(Ui.Shown()[0].Title, "VORK Warning");
  EXPECT_EQ(Ui.Shown()[0].Text, "The name volts is already in use.\rThe data will be overwritten if you continue.  "
                                "Do you wish to continue?");

  // A name that differs only in case is asked about too, but the old variable stays.
  Ui.Clear();
  Ui.Answer(TAnswer::Yes);
  one.push_back(Series("a", 5, 1.0));
  // VOLTS matches volts only when case is ignored, so the question is asked, yet the export
  // appends a new variable after the others.
  EXPECT_TRUE(Export(std::move(one), "VOLTS", file));
  EXPECT_EQ(Ui.Shown().front().Kind, "yesno");
  EXPECT_EQ(NamesWithMatio(file), (std::vector<std::string>{"keep", "volts", "VOLTS"}));

  // The exact name is replaced; the other variables and the file's permissions stay.
  Ui.Answer(TAnswer::Yes);
  one.push_back(Series("a", 5, 1.0));
  // Now the name matches exactly: the count stays 3 and volts holds the 5 rows of the new entry
  // instead of its single value.
  EXPECT_TRUE(Export(std::move(one), "volts", file));
  const auto names = NamesWithMatio(file);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(ReadWithMatio(file, "volts").Rows, 5u);
  // The project's own reader gives the int32 variable as doubles, so the untouched neighbour still
  // reads 7, 8, 9.
  auto keep = TMatFile::Open(file.string(), TMatAccess::Read)->ReadMatrix("keep");
  EXPECT_EQ(keep.Values, (std::vector<double>{7, 8, 9}));
  // The mode 0640 set right after the file was made must still be there, though the update goes
  // through a new file.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing is left beside the file.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

TEST_F(MatLabTest, AnUpdateNeverRewritesTheOriginalFile) {
  // A second name for the original file sees what a crash part-way would leave: the update
  // must go to a new file, and the old one stays whole until the new one replaces it.
  const fs::path file = Dir / "lab.mat";
  const fs::path witness = Dir / "witness.mat";
  {
    TMatWriter w(file, MAT_FT_MAT5);
    w.Put<double>("volts", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 2, {1, 2});
    w.Put<double>("amps", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 2, {3, 4});
  }
  // A hard link shares the file's data, so writing into lab.mat in place would show through
  // witness; replacing lab.mat with a new file leaves witness holding the old bytes.
  fs::create_hard_link(file, witness);
  const std::string before = ReadAll(file);
  Ui.Answer(TAnswer::Yes);
  std::vector<std::unique_ptr<TExportEntry>> one;
  one.push_back(Series("a", 5, 1.0));
  ASSERT_TRUE(Export(std::move(one), "volts", file));
  // Witness still holds the old bytes, while lab.mat has the new volts and keeps amps unchanged.
  EXPECT_EQ(ReadAll(witness), before);
  EXPECT_EQ(ReadWithMatio(file, "volts").Rows, 5u);
  EXPECT_EQ(ReadWithMatio(file, "amps").Values, (std::vector<double>{3, 4}));

  // A file that is not a MAT-file is reported and left as it was.
  const fs::path text = Dir / "notes.mat";
  // Text under a .mat name is refused with the open error, and its contents must stay as they
  // were.
  std::ofstream(text) << "not a MAT-file at all, but somebody's notes\n";
  const std::string notes = ReadAll(text);
  Ui.Clear();
  one.push_back(Series("a", 5, 1.0));
  EXPECT_FALSE(Export(std::move(one), "volts", text));
  EXPECT_EQ(Ui.Texts().back(), "Error creating/openning file.");
  EXPECT_EQ(ReadAll(text), notes);
  // The three entries are lab.mat, witness.mat and notes.mat, so neither export left a temporary
  // file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3);
}

// What import makes of each class matio writes.
TEST_F(MatLabTest, ImportConvertsRealNumericAndLogicalClassesAndOffersNothingForTheRest) {
  // Every variable is written straight with matio in a fixed order, and the loop below checks that
  // the presenter lists them in that same order.
  const fs::path file = Dir / "classes.mat";
  {
    TMatWriter w(file, MAT_FT_MAT5);
    // Column-major: d has 1.5 and -2.25 in its first column, 1e300 and 4 in its second; 1e300 lies
    // beyond single precision on purpose.
    w.Put<double>("d", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, 2, {1.5, -2.25, 1e300, 4});
    w.Put<float>("s", MAT_C_SINGLE, MAT_T_SINGLE, 1, 3, {0.5f, -1.0f, 3e38f});
    w.Put<std::int8_t>("i8", MAT_C_INT8, MAT_T_INT8, 1, 3, {-128, 0, 127});
    w.Put<std::uint8_t>("u8", MAT_C_UINT8, MAT_T_UINT8, 3, 1, {0, 200, 255});
    w.Put<std::int16_t>("i16", MAT_C_INT16, MAT_T_INT16, 1, 2, {-32768, 32767});
    w.Put<std::uint16_t>("u16", MAT_C_UINT16, MAT_T_UINT16, 1, 2, {0, 65535});
    w.Put<std::int32_t>("i32", MAT_C_INT32, MAT_T_INT32, 1, 2, {INT32_MIN, INT32_MAX});
    w.Put<std::uint32_t>("u32", MAT_C_UINT32, MAT_T_UINT32, 1, 2, {0, UINT32_MAX});
    w.Put<std::int64_t>("i64", MAT_C_INT64, MAT_T_INT64, 1, 2, {INT64_MIN, -5});
    w.Put<std::uint64_t>("u64", MAT_C_UINT64, MAT_T_UINT64, 1, 2, {std::uint64_t{1} << 63, 9});
    // MAT_F_LOGICAL marks the uint8 data as a logical array, which import gives as the numbers 0
    // and 1.
    w.Put<std::uint8_t>("flags", MAT_C_UINT8, MAT_T_UINT8, 1, 3, {1, 0, 1}, MAT_F_LOGICAL);
    // Characters are stored as 16-bit codes in a char-class variable, which import must refuse.
    w.Put<std::uint16_t>("text", MAT_C_CHAR, MAT_T_UINT16, 1, 4, {'V', 'O', 'R', 'K'});
    // A 0 x 0 and a 3 x 0 double, both without data; import calls both empty.
    w.Put<double>("none", MAT_C_DOUBLE, MAT_T_DOUBLE, 0, 0, {});
    w.Put<double>("nocols", MAT_C_DOUBLE, MAT_T_DOUBLE, 3, 0, {});
    {
      // Complex data is passed as separate real and imaginary arrays with MAT_F_COMPLEX; matio
      // copies them, so the stack arrays may go out of scope.
      double re[2] = {1, 2}, im[2] = {3, 4};
      mat_complex_split_t z = {re, im};
      std::size_t dims[2] = {1, 2};
      matvar_t* v = Mat_VarCreate("z", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, &z, MAT_F_COMPLEX);
      Mat_VarWrite(w.Mat, v, MAT_COMPRESSION_NONE);
      Mat_VarFree(v);
    }
    {
      // A 2 x 2 sparse matrix in compressed column form: jc gives where each of the 2 columns
      // starts in ir, so column 0 holds row 0 with 5 and column 1 holds row 1 with 6.
      mat_uint32_t ir[2] = {0, 1}, jc[3] = {0, 1, 2};
      double values[2] = {5, 6};
      mat_sparse_t sp{};
      sp.nzmax = 2;
      sp.ir = ir;
      sp.nir = 2;
      sp.jc = jc;
      sp.njc = 3;
      sp.ndata = 2;
      sp.data = values;
      std::size_t dims[2] = {2, 2};
      // MAT_F_DONT_COPY_DATA makes the variable point at the stack structure, so data is set to
      // null before freeing to keep matio from releasing it.
      matvar_t* v = Mat_VarCreate("sp", MAT_C_SPARSE, MAT_T_DOUBLE, 2, dims, &sp, MAT_F_DONT_COPY_DATA);
      Mat_VarWrite(w.Mat, v, MAT_COMPRESSION_NONE);
      v->data = nullptr;
      Mat_VarFree(v);
    }
    {
      std::size_t dims[2] = {1, 1};
      const char* fields[] = {"a"};
      // A 1 x 1 structure with one double field, another class import must refuse.
      matvar_t* st = Mat_VarCreateStruct("st", 2, dims, fields, 1);
      std::size_t one[2] = {1, 1};
      double a = 1;
      Mat_VarSetStructFieldByName(st, "a", 0, Mat_VarCreate("a", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, one, &a, 0));
      Mat_VarWrite(w.Mat, st, MAT_COMPRESSION_NONE);
      Mat_VarFree(st);
    }
  }

  // Refused arrays show as 0 x 0 with no data and one message: "empty" for no elements, "not real
  // numbers" for every other class it cannot use.
  const std::string notNumbers = " does not hold real numbers and cannot be imported";
  struct TCase {
    std::string Name;
    std::int32_t Rows, Columns;
    std::vector<double> Values;
    std::string Message;
  };
  const double big = 1e300;
  // Each expected value is the stored one converted to double: -2^63 and 2^63 are exact doubles,
  // and 3e38f goes through float first, so every comparison is exact.
  const TCase cases[] = {
      {"d", 2, 2, {1.5, -2.25, big, 4}, ""},
      {"s", 1, 3, {0.5, -1.0, static_cast<double>(3e38f)}, ""},
      {"i8", 1, 3, {-128, 0, 127}, ""},
      {"u8", 3, 1, {0, 200, 255}, ""},
      {"i16", 1, 2, {-32768, 32767}, ""},
      {"u16", 1, 2, {0, 65535}, ""},
      {"i32", 1, 2, {static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)}, ""},
      {"u32", 1, 2, {0, static_cast<double>(UINT32_MAX)}, ""},
      {"i64", 1, 2, {static_cast<double>(INT64_MIN), -5}, ""},
      {"u64", 1, 2, {9223372036854775808.0, 9}, ""},
      {"flags", 1, 3, {1, 0, 1}, ""},
      {"text", 0, 0, {}, "Array text" + notNumbers},
      {"none", 0, 0, {}, "Array none is empty"},
      {"nocols", 0, 0, {}, "Array nocols is empty"},
      {"z", 0, 0, {}, "Array z" + notNumbers},
      {"sp", 0, 0, {}, "Array sp" + notNumbers},
      {"st", 0, 0, {}, "Array st" + notNumbers},
  };
  TImportMatLabPresenter p(Ui);
  ASSERT_TRUE(p.OpenFile(file.string()));
  ASSERT_EQ(p.Arrays.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    Ui.Clear();
    // Each choice follows a Clear, so Texts holds only what that array produced.
    p.ChooseArray(static_cast<std::int32_t>(i));
    const TImportMatLab& a = *p.CurrentArray();
    EXPECT_EQ(a.AArrayName, c.Name);
    EXPECT_EQ(a.ANumRows, c.Rows) << c.Name;
    EXPECT_EQ(a.ANumCols, c.Columns) << c.Name;
    EXPECT_EQ(a.AData, c.Values) << c.Name;
    EXPECT_EQ(Ui.Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
    // A matrix without data offers no columns, so no set can be made of it.
    if (c.Values.empty()) {
      p.AddClicked();
      EXPECT_TRUE(p.Sets.empty()) << c.Name;
    }
  }
  // The preview shows general number format; beyond a column's end nothing.
  p.ChooseArray(0);
  // PreviewCell takes column then row: in d, column 0 row 1 is -2.25, column 1 row 0 is 1e300
  // shown as 1E300, and column 0 has no row 2.
  EXPECT_EQ(p.CurrentArray()->PreviewCell(0, 1), "-2.25");
  EXPECT_EQ(p.CurrentArray()->PreviewCell(1, 0), "1E300");
  EXPECT_EQ(p.CurrentArray()->PreviewCell(0, 2), "");
  // A double beyond single precision becomes an infinity in the series, not undefined.
  p.ReadAs = TImportMatLabPresenter::TReadAs::Pairs;
  // As pairs, d gives one set with X from column 0 and Y from column 1, so Y(0) is 1e300, which as
  // a float is infinity.
  p.AddClicked();
  ASSERT_TRUE(p.OkClicked());
  auto data = p.TakeTransferData();
  ASSERT_EQ(data->GetTSCount(), 1);
  EXPECT_EQ(data->GetSeries(0)->GetY(0), std::numeric_limits<float>::infinity());
}

TEST_F(MatLabTest, ImportMakesSetsByReadAsAndRowRange) {
  // A 3 x 4 matrix: value = 10 * column + row (1-based).
  const fs::path file = Dir / "m.mat";
  {
    TMatWriter w(file, MAT_FT_MAT5);
    // Stored column by column, so column 1 (counting from 1) is 11, 12, 13 and column 4 is 41, 42,
    // 43; odd has 3 columns, which cannot be paired.
    w.Put<double>("m", MAT_C_DOUBLE, MAT_T_DOUBLE, 3, 4, {11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43});
    w.Put<double>("odd", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, 3, {1, 2, 3, 4, 5, 6});
  }
  using TReadAs = TImportMatLabPresenter::TReadAs;
  TImportMatLabPresenter p(Ui);
  ASSERT_TRUE(p.OpenFile(file.string()));
  // After opening, the first array is chosen, the columns default to 0 and 1, and the end row
  // stays hidden until a start row is set.
  EXPECT_EQ(p.XColumn, 0);
  EXPECT_EQ(p.YColumn, 1);
  EXPECT_FALSE(p.EndRowShown());

  // Pairs splits the 4 columns into 1 vs 2 and 3 vs 4; the labels count columns and rows from 1.
  p.ReadAs = TReadAs::Pairs;
  p.AddClicked();
  ASSERT_EQ(p.Sets.size(), 2u);
  EXPECT_EQ(p.Sets[0]->Text(), "m :1 vs 2: Rows 1 to 3");
  EXPECT_EQ(p.Sets[1]->Text(), "m :3 vs 4: Rows 1 to 3");
  p.StartRow = 2; // with "End"
  EXPECT_TRUE(p.EndRowShown());
  p.AddClicked();
  // Starting at row 2 of 3 gives each set 2 rows.
  EXPECT_EQ(p.Sets[2]->Text(), "m :1 vs 2: Rows 2 to 3");
  EXPECT_EQ(p.Sets[3]->ARowCount, 2);
  // Clear drops all sets, so the column-one sets below start at index 0.
  p.Clear();

  p.StartRow = 1;
  p.EndRow = 2;
  // Column one as X against each other column gives three sets, 1 vs 2, 1 vs 3 and 1 vs 4, limited
  // to rows 1 and 2.
  p.ReadAs = TReadAs::ColumnOneIsX;
  p.AddClicked();
  ASSERT_EQ(p.Sets.size(), 3u);
  EXPECT_EQ(p.Sets[2]->Text(), "m :1 vs 4: Rows 1 to 2");

  // Individually uses XColumn and YColumn, both counted from 0; the same column twice asks first,
  // and the No answer adds nothing.
  p.ReadAs = TReadAs::Individually;
  p.XColumn = 2;
  p.YColumn = 2;
  Ui.Answer(TAnswer::No);
  p.AddClicked();
  EXPECT_EQ(p.Sets.size(), 3u);
  EXPECT_EQ(Ui.Shown().back().Title, "Import Data Warning");
  EXPECT_EQ(Ui.Shown().back().Text, "The X column and Y column are the same, do you really wish to do this?");
  // A column of -1 means none is chosen; each missing column gives its own message and no set.
  p.XColumn = -1;
  p.AddClicked();
  p.XColumn = 3;
  p.YColumn = -1;
  p.AddClicked();
  EXPECT_EQ(Ui.Texts().back(), "You must select a YColumn.");
  EXPECT_EQ(Ui.Texts()[Ui.Texts().size() - 2], "You must select a X Column.");
  // X column 3 and Y column 0 make the set labelled 4 vs 1; removing the first set leaves three.
  p.YColumn = 0;
  p.AddClicked();
  p.Remove(0);
  ASSERT_EQ(p.Sets.size(), 3u);

  ASSERT_TRUE(p.OkClicked());
  auto data = p.TakeTransferData();
  EXPECT_EQ(p.TakeTransferData(), nullptr); // built once per OK
  // The series name counts columns from 1, but XName and YName from 0; with rows 1 to 2, X is 41,
  // 42 from column 3 and Y is 11, 12 from column 0.
  ASSERT_EQ(data->GetTSCount(), 3);
  const TTransferSeries& last = *data->GetSeries(2);
  EXPECT_EQ(last.SeriesName, "m :4 vs 1: Rows 1 to 2");
  EXPECT_EQ(last.XName, "m :3");
  EXPECT_EQ(last.YName, "m :0");
  ASSERT_EQ(last.GetCount(), 2);
  EXPECT_EQ(last.GetX(0), 41.0f);
  EXPECT_EQ(last.GetY(1), 12.0f);

  // Choosing odd and pairing its 3 columns is refused; afterwards no sets remain, so OK has
  // nothing to import.
  p.ChooseArray(1);
  p.ReadAs = TReadAs::Pairs;
  p.AddClicked();
  EXPECT_EQ(Ui.Texts().back(), "Uneven number of columns, please choose another method.");
  EXPECT_TRUE(p.Sets.empty());
  EXPECT_FALSE(p.OkClicked());
  EXPECT_EQ(Ui.Texts().back(), "You have not selected any data to import.  Select data or press cancel.");
}

TEST_F(MatLabTest, OpenRefusesWhatIsNotAMatFileOrHoldsNothing) {
  // Four files must not open: plain text, a MAT-file with no variables, a version 4 header whose
  // size far exceeds its bytes, and a path that does not exist.
  std::ofstream(Dir / "text.mat") << "hello\n";
  { TMatWriter w(Dir / "empty.mat", MAT_FT_MAT5); }
  // 27 bytes that claim a version 4 matrix of 100000 x 100000 doubles: matio would clear
  // 80 GB for it before noticing anything.
  {
    // The five words are type, rows, columns, imaginary flag and name length; a name length of 2
    // covers "a\0", leaving 5 bytes where 100000 * 100000 doubles are claimed.
    const std::int32_t header[5] = {0, 100000, 100000, 0, 2};
    std::ofstream out(Dir / "claims.mat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write("a\0zzzzz", 7);
  }
  TImportMatLabPresenter p(Ui);
  // Checked before Clear, so its message is not among those compared below.
  EXPECT_FALSE(p.OpenFile((Dir / "claims.mat").string()));
  Ui.Clear();
  EXPECT_FALSE(p.OpenFile((Dir / "text.mat").string()));
  // The missing file gives the same message as the text file; the empty one is told apart, since
  // it opens but lists no arrays.
  EXPECT_FALSE(p.OpenFile((Dir / "missing.mat").string()));
  EXPECT_FALSE(p.OpenFile((Dir / "empty.mat").string()));
  EXPECT_EQ(Ui.Texts(), (std::vector<std::string>{"This file is not a MAT 5.3 compatible file and cannot be openned.",
                                                   "This file is not a MAT 5.3 compatible file and cannot be openned.",
                                                   "No arrays to import"}));
}

TEST_F(MatLabTest, VersionFourAndSevenThreeFilesAreReadToo) {
  // MAT73 files need matio built with HDF5; where creation fails, the loop skips that version.
  for (mat_ft version : {MAT_FT_MAT4, MAT_FT_MAT73}) {
    const fs::path file = Dir / ("v" + std::to_string(version) + ".mat");
    {
      TMatWriter w(file, version);
      if (!w.Mat) continue;
      w.Put<double>("v", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, 2, {1, 2, 3, 4});
    }
    TImportMatLabPresenter p(Ui);
    // After opening, the first array is current, so its data can be read at once.
    ASSERT_TRUE(p.OpenFile(file.string())) << version;
    EXPECT_EQ(p.CurrentArray()->AData, (std::vector<double>{1, 2, 3, 4})) << version;
  }
}

// The checks made before matio reads a file step through it as matio does (a part they
// never looked at is what matio would size its allocations from): version 4 files in either
// byte order still read, and files whose steps matio would take differently are refused. The
// fuzz seeds hold the files that made matio allocate gigabytes this way.
TEST_F(MatLabTest, FilesAreCheckedInTheByteOrderAndStepsMatioUses) {
  // Version 4: the type word's thousands digit gives the order of the other header words,
  // even where the type word itself had to be swapped.
  auto v4 = [](bool bigEndian, std::uint32_t type) {
    std::string b;
    auto put = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b += static_cast<char>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    // Header words in order: type, rows 1, columns 2, imaginary flag 0, and name length 2 for
    // "v\0".
    for (std::uint32_t v : {type, 1u, 2u, 0u, 2u}) put(v);
    b.append("v\0", 2);
    const double values[2] = {7, 8};
    for (double d : values) {
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      for (int i = 0; i < 8; ++i) b += static_cast<char>(bigEndian ? bits >> (56 - 8 * i) : bits >> (8 * i));
    }
    return b;
  };
  // Version 5: a matrix whose size is not whole 8-byte words, followed by one that the padded
  // walk would find; matio takes its next tag from the byte right after the odd size.
  std::string odd;
  {
    TMatWriter w(Dir / "two.mat", MAT_FT_MAT5);
    w.Put<double>("a", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 1, {1});
    w.Put<double>("b", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 1, {2});
  }
  odd = ReadAll(Dir / "two.mat");
  ASSERT_GE(odd.size(), 136u);
  // The version 5 header is 128 bytes, and the first tag follows with its size word at bytes 132
  // to 135; on a little-endian machine byte 132 is the size's low byte, so the first matrix claims
  // one byte less.
  odd[132] = static_cast<char>(odd[132] - 1);

  // Type 0 with little-endian words and 1000 with big-endian words agree, so both read; type 10
  // written big-endian has thousands digit 0 yet big-endian words, so it is refused, like the
  // shortened version 5 matrix.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<double> values; // empty: refused
  } cases[] = {
      {"little", v4(false, 0), {7, 8}},
      {"big", v4(true, 1000), {7, 8}},
      {"swapped type, little-endian words", v4(true, 10), {}},
      {"odd matrix size", odd, {}},
  };
  for (const auto& c : cases) {
    const fs::path file = Dir / "case.mat";
    // Each case overwrites the same file, truncating it so no bytes of an earlier case remain.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    TImportMatLabPresenter p(Ui);
    Ui.Clear();
    if (c.values.empty()) {
      EXPECT_FALSE(p.OpenFile(file.string())) << c.name;
    } else {
      ASSERT_TRUE(p.OpenFile(file.string())) << c.name;
      EXPECT_EQ(p.CurrentArray()->AData, c.values) << c.name;
    }
  }
}

// A compressed matrix is read; one whose stream is damaged (matio would read on past its end
// and size parts from whatever follows) is refused before matio sees it.
TEST_F(MatLabTest, CompressedMatricesAreReadAndADamagedOneIsRefused) {
  // A structure and a cell (each holding a matrix) beside the array, plain and compressed:
  // the checks made before matio reads them pass them by.
  for (matio_compression compression : {MAT_COMPRESSION_NONE, MAT_COMPRESSION_ZLIB}) {
    const fs::path mixed = Dir / ("mixed" + std::to_string(compression) + ".mat");
    {
      TMatWriter w(mixed, MAT_FT_MAT5);
      std::size_t one[2] = {1, 1}, two[2] = {1, 2};
      double values[2] = {5, 6};
      const char* fields[1] = {"a"};
      matvar_t* s = Mat_VarCreateStruct("s", 2, one, fields, 1);
      Mat_VarSetStructFieldByName(s, "a", 0, Mat_VarCreate("a", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, two, values, 0));
      // The cell is created without data and gets its one element through Mat_VarSetCell.
      matvar_t* c = Mat_VarCreate("c", MAT_C_CELL, MAT_T_CELL, 2, one, nullptr, 0);
      Mat_VarSetCell(c, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, two, values, 0));
      EXPECT_EQ(Mat_VarWrite(w.Mat, s, compression), 0);
      EXPECT_EQ(Mat_VarWrite(w.Mat, c, compression), 0);
      Mat_VarFree(s);
      Mat_VarFree(c);
      w.Put<double>("v", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, 2, {1, 2, 3, 4}, 0, compression);
    }
    TImportMatLabPresenter p(Ui);
    ASSERT_TRUE(p.OpenFile(mixed.string())) << compression;
    // The structure and the cell are listed beside v, which is the third array; only its data is
    // checked.
    ASSERT_EQ(p.Arrays.size(), 3u) << compression;
    p.ChooseArray(2);
    ASSERT_NE(p.CurrentArray(), nullptr);
    EXPECT_EQ(p.CurrentArray()->AData, (std::vector<double>{1, 2, 3, 4})) << compression;
  }

  const fs::path file = Dir / "zipped.mat";
  {
    TMatWriter w(file, MAT_FT_MAT5);
    // One zlib-compressed 2 x 2 double, read back unchanged before it is damaged.
    w.Put<double>("v", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, 2, {1, 2, 3, 4}, 0, MAT_COMPRESSION_ZLIB);
  }
  TImportMatLabPresenter p(Ui);
  ASSERT_TRUE(p.OpenFile(file.string()));
  EXPECT_EQ(p.CurrentArray()->AData, (std::vector<double>{1, 2, 3, 4}));

  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::uint32_t tag[2];
  ASSERT_GE(bytes.size(), 136u);
  // After the 128-byte header comes one tag: the element type, then its byte count.
  std::memcpy(tag, bytes.data() + 128, sizeof tag);
  ASSERT_EQ(tag[0], static_cast<std::uint32_t>(MAT_T_COMPRESSED));
  // The compressed element ends the file, so its last byte is the end of the stream.
  ASSERT_EQ(bytes.size(), 136u + tag[1]);
  bytes.back() = static_cast<char>(bytes.back() ^ 0x5A); // the stream's checksum
  std::ofstream(Dir / "damaged.mat", std::ios::binary) << bytes;
  Ui.Clear();
  EXPECT_FALSE(p.OpenFile((Dir / "damaged.mat").string()));
  // A damaged stream is reported with the same message as any other file that cannot be read.
  EXPECT_EQ(Ui.Texts(), std::vector<std::string>{"This file is not a MAT 5.3 compatible file and cannot be openned."});
}

TEST_F(MatLabTest, ATruncatedFileGivesNoDataAndALargeMatrixIsRefusedBeforeItIsRead) {
  const fs::path file = Dir / "cut.mat";
  // 3000 values fill the 1000 x 3 matrix big, one element more than the limit set below.
  std::vector<double> values(3000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
  {
    TMatWriter w(file, MAT_FT_MAT5);
    w.Put<double>("ok", MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 2, {5, 6});
    w.Put<double>("big", MAT_C_DOUBLE, MAT_T_DOUBLE, 1000, 3, values);
  }
  TImportMatLabPresenter large(Ui);
  // With a limit of 2999 elements, ok with 2 passes, while big with 3000 is refused when chosen,
  // with one message and no data.
  large.MaxElements = 2999;
  ASSERT_TRUE(large.OpenFile(file.string()));
  large.ChooseArray(1);
  EXPECT_FALSE(large.CurrentArray()->HasData());
  EXPECT_EQ(Ui.Texts(), std::vector<std::string>{"Array big is too large to import"});

  // ok sits right after the header, so halving the file cuts into big's values only.
  fs::resize_file(file, fs::file_size(file) / 2);
  Ui.Clear();
  // matio reads the cut matrix without noticing; the import must not take made-up values.
  TImportMatLabPresenter p(Ui);
  ASSERT_TRUE(p.OpenFile(file.string()));
  EXPECT_EQ(p.CurrentArray()->AData, (std::vector<double>{5, 6}));
  ASSERT_EQ(p.Arrays.size(), 2u);
  p.ChooseArray(1);
  EXPECT_FALSE(p.CurrentArray()->HasData());
  // A matrix without data adds no set and, unlike the size limit, gives no message.
  p.AddClicked();
  EXPECT_TRUE(p.Sets.empty());
  EXPECT_TRUE(Ui.Texts().empty());
}

TEST_F(MatLabTest, GraphSeriesRoundTripThroughExportAndImport) {
  // Series as a graph holds them: single precision values.
  std::vector<std::unique_ptr<TExportEntry>> entries;
  // Values are made as floats and widened to double for export, so reading them back and narrowing
  // to float must give them exactly.
  std::vector<float> xs, ys;
  for (int i = 0; i < 50; ++i) {
    xs.push_back(static_cast<float>(i) * 0.37f);
    ys.push_back(std::exp(static_cast<float>(i) * 0.3f) - 7.1f);
  }
  for (int k = 0; k < 2; ++k) {
    std::vector<double> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
    for (double& v : y) v *= k + 1;
    entries.push_back(std::make_unique<TExportEntry>("s" + std::to_string(k), x, y));
  }
  ASSERT_TRUE(Export(std::move(entries), "graph", Dir / "g.mat"));

  TImportMatLabPresenter p(Ui);
  ASSERT_TRUE(p.OpenFile((Dir / "g.mat").string()));
  p.ReadAs = TImportMatLabPresenter::TReadAs::Pairs;
  p.AddClicked();
  ASSERT_TRUE(p.OkClicked());
  auto data = p.TakeTransferData();
  ASSERT_EQ(data->GetTSCount(), 2);
  for (int k = 0; k < 2; ++k) {
    const TTransferSeries& s = *data->GetSeries(k);
    ASSERT_EQ(s.GetCount(), 50);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(s.GetX(i), xs[static_cast<std::size_t>(i)]);
      // The expected Y repeats the double product and its narrowing, so the comparison stays exact
      // for both scales.
      EXPECT_EQ(s.GetY(i), static_cast<float>(static_cast<double>(ys[static_cast<std::size_t>(i)]) * (k + 1)));
    }
  }
}

// Octave, when the machine has it, reads the exports and writes a file for the import.
TEST_F(MatLabTest, OctaveReadsExportsAndWritesFilesTheImportReads) {
  // command -v exits nonzero when octave-cli is not on the path, which skips the test.
  if (std::system("command -v octave-cli >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "octave-cli is not installed; the Octave round trip is not checked";
  std::vector<std::unique_ptr<TExportEntry>> entries;
  entries.push_back(std::make_unique<TExportEntry>("a", std::vector<double>{1, 2, 3}, std::vector<double>{0.5, -4, 1e-9}));
  ASSERT_TRUE(Export(std::move(entries), "fromvork", Dir / "e.mat"));
  // Octave loads the export and checks it is 3 x 2 with X and Y as columns, then saves an int16
  // matrix in MATLAB's version 7 format.
  const std::string check = "octave-cli --no-gui --quiet --eval \"load('" + (Dir / "e.mat").string() +
                            "'); assert(size(fromvork), [3 2]); assert(fromvork, [1 0.5; 2 -4; 3 1e-9]);"
                            " m = int16([1 2; -3 4]); save('-v7', '" + (Dir / "o.mat").string() + "', 'm');\"";
  ASSERT_EQ(std::system(check.c_str()), 0);
  TImportMatLabPresenter p(Ui);
  ASSERT_TRUE(p.OpenFile((Dir / "o.mat").string()));
  // Octave stores [1 2; -3 4] column by column, so the import gives 1, -3, 2, 4.
  EXPECT_EQ(p.CurrentArray()->AData, (std::vector<double>{1, -3, 2, 4}));
}

} // namespace
} // namespace vork
