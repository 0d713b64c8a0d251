// Data files and their commands in experiment and block files: byte-exact round trips,
// blocks whose files merge with those present, names unique by canonical path (case
// counts), the listing, and what deleting a variable or a file does to the commands.

#include "HeadlessHost.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "files/ExperimentFiles.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/ReadFileScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Reads the whole file in binary so byte-exact comparisons are possible.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataFileRecordTest : public ::testing::Test {
protected:
  // The folder name includes the process and test name, so tests don't share files. Any leftover
  // from an earlier run is removed before use.
  DataFileRecordTest() {
    Dir = fs::temp_directory_path() / ("vork-datafile-record-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir / "data");
  }
  ~DataFileRecordTest() override { fs::remove_all(Dir); }

  // The experiment is owned by Files, which also does the saving and reading.
  TExperiment& X() { return Files.Experiment(); }
  std::string P(const std::string& name) const { return (Dir / name).string(); }

  TOutputToFileScript* Output(TBlock& b, TExperimentFile* file, std::vector<std::unique_ptr<TVarListObject>> entries) {
    std::vector<const TVarListObject*> pointers;
    for (const auto& e : entries) pointers.push_back(e.get());
    // Selects the block before each Output To File script is added to it.
    X().SelectBlock(b.AExpNode);
    auto* out = static_cast<TOutputToFileScript*>(b.AddScript(OUTPUTTOFILE));
    out->SetFromDialog(file, pointers, true, true, ";", ntFIXED, 3);
    return out;
  }

  // One block writing every kind of data file with every kind of entry.
  void Build() {
    B = X().AddBlock(X().Diagram().AddBlock("b", 10, 10));
    N = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatINTEGER, 1, "N"));
    F = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(B, eatFLOAT, 1, "F"));
    A = static_cast<TDataArray*>(X().DataArrayList->CreateNamed(B, eatINTEGER, 3, "A"));
    // Lower and Upper differ only in case and are registered as two files. No command uses Upper.
    Lower = SingleFilesOf(X()).AddFile(P("data/out.txt"), false, true, true);
    Upper = SingleFilesOf(X()).AddFile(P("data/OUT.txt"), true, false, false);
    TMultiExpFileList::TFields f;
    f.Directory = P("data");
    f.BaseName = "run";
    f.Extension = "dat";
    f.FileAction = faOVERWRITE;
    f.StartFileNumber = 5;
    Multi = MultiFilesOf(X()).AddFile(f);
    std::vector<std::unique_ptr<TVarListObject>> entries;
    entries.push_back(std::make_unique<TVarListObject>(N));
    entries.push_back(std::make_unique<TVarListObject>(F));
    entries.push_back(std::make_unique<TVarListObject>(A));
    // A is listed three ways: the whole array, A[N] and A[2].
    entries.back()->SetEntireArray();
    entries.push_back(std::make_unique<TVarListObject>(A));
    entries.back()->SetIndexVariable(N);
    entries.push_back(std::make_unique<TVarListObject>(A));
    entries.back()->SetIndex(2);
    // Out writes five entries to Lower, and the second output writes only F to Multi.
    Out = Output(*B, Lower, std::move(entries));
    std::vector<std::unique_ptr<TVarListObject>> one;
    one.push_back(std::make_unique<TVarListObject>(F));
    Output(*B, Multi, std::move(one));
    // Multi is also used by the Create New File command, which gives it two users.
    static_cast<TCreateNewFileScript*>(B->AddScript(CREATENEWFILE))->SetExperimentFile(Multi);
    auto* read = static_cast<TReadFileScript*>(B->AddScript(READFILE));
    read->SetReadFile(P("data/in.txt"), A, false, false, ":", ";", N);
  }
  std::string Listing() {
    TListing l;
    // Every listing section is switched on.
    X().ListExperiment(l, true, true, true, true, true, true);
    return l.PlainText();
  }

  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  fs::path Dir;
  TBlock* B = nullptr;
  TDataSingle* N = nullptr;
  TDataSingle* F = nullptr;
  TDataArray* A = nullptr;
  TSingleExpFile* Lower = nullptr;
  TSingleExpFile* Upper = nullptr;
  TMultiExpFile* Multi = nullptr;
  TOutputToFileScript* Out = nullptr;
};

TEST_F(DataFileRecordTest, SaveLoadSaveGivesTheSameBytes) {
  Build();
  const std::string before = Listing();
  EXPECT_NE(before.find("Output To File (out.txt)"), std::string::npos) << before;
  EXPECT_NE(before.find("Create New File(run_X.dat)"), std::string::npos) << before;
  EXPECT_NE(before.find("Read in.txt into A SC(N)"), std::string::npos) << before;
  // Lower's listing line shows Overwrite N, Close Y and one command using it.
  EXPECT_NE(before.find("Overwrite? N\tClose? Y\tCommands using: 1"), std::string::npos) << before;
  // Multi's listing line shows start index 5 and its two commands.
  EXPECT_NE(before.find("Overwrite\tClose ? Y\tStart Index: 5\tCommands using: 2"), std::string::npos) << before;
  fs::create_directories(Dir / "a");
  fs::create_directories(Dir / "b");
  const fs::path first = Dir / "a" / "demo.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(first.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(first.string())) << ::testing::PrintToString(Host.User.Texts());
  // Reading the saved file back gives the same listing.
  EXPECT_EQ(Listing(), before);
  const fs::path second = Dir / "b" / "demo.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(second.string()));
  // Saving from a different folder gives identical bytes, so nothing in the file depends on where
  // it is saved.
  EXPECT_EQ(Bytes(first), Bytes(second));

  std::vector<TExperimentFile*> files;
  SingleFilesOf(X()).GetAllFiles(files);
  ASSERT_EQ(files.size(), 2u);
  auto* lower = dynamic_cast<TSingleExpFile*>(files[0]);
  ASSERT_NE(lower, nullptr);
  EXPECT_FALSE(lower->Overwrite);
  EXPECT_TRUE(lower->WriteFileName);
  EXPECT_EQ(lower->UseCount(), 1);
  // The reloaded files keep their flags: Lower has no overwrite and writes its name, and Upper is
  // still unused.
  EXPECT_EQ(files[1]->UseCount(), 0);
}

TEST_F(DataFileRecordTest, ABlockFileCarriesItsFilesAndMergesThemWithThoseThere) {
  Build();
  const fs::path blk = Dir / "b.blk";
  // Yes is primed for any question the block save asks.
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(B, blk.string())) << ::testing::PrintToString(Host.User.Texts());
  const std::string bytes = Bytes(blk);
  // The unused single file stays out of the block file.
  EXPECT_NE(bytes.find("out.txt"), std::string::npos);
  // The search is case-sensitive, so only Lower's name "out.txt" matches. Upper, which no command
  // uses, is left out of the block file.
  EXPECT_EQ(bytes.find("OUT.txt"), std::string::npos);
  TBlock* read = Files.ReadBlockFile(blk.string(), 200, 10);
  ASSERT_NE(read, nullptr) << ::testing::PrintToString(Host.User.Texts());
  // The read block's files merge into the ones already present, so the counts stay 2 and 1.
  EXPECT_EQ(SingleFilesOf(X()).Count(), 2);
  EXPECT_EQ(MultiFilesOf(X()).Count(), 1);
  // The copied commands add their own uses: Lower goes from 1 to 2 and Multi from 2 to 4.
  EXPECT_EQ(Lower->UseCount(), 2);
  EXPECT_EQ(Multi->UseCount(), 4);
  for (TScript* s : read->ScriptsInOrder())
    if (auto* out = dynamic_cast<TOutputToFileScript*>(s)) {
      // Every copied output points at an existing file object, not a new one.
      EXPECT_TRUE(out->ExperimentFile() == Lower || out->ExperimentFile() == Multi);
    }
}

TEST_F(DataFileRecordTest, ABlockFileCutInItsMultipleFilesLeavesNoSingleFileBehind) {
  Build();
  const fs::path blk = Dir / "b.blk";
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(Files.SaveBlockFile(B, blk.string()));
  std::string bytes = Bytes(blk);
  // Cuts the last three bytes so the block file ends early.
  bytes.resize(bytes.size() - 3);
  std::ofstream(blk, std::ios::binary | std::ios::trunc) << bytes;
  test::THeadlessHost otherHost;
  TExperimentFiles other(otherHost);
  other.Experiment().AddBlock(other.Experiment().Diagram().AddBlock("x", 10, 10));
  // The failed read returns nullptr and leaves no file of either kind in the receiving experiment.
  EXPECT_EQ(other.ReadBlockFile(blk.string(), 100, 10), nullptr);
  EXPECT_EQ(SingleFilesOf(other.Experiment()).Count(), 0);
  EXPECT_EQ(MultiFilesOf(other.Experiment()).Count(), 0);
}

TEST_F(DataFileRecordTest, FilesAreOneWhenTheirPathsLeadToOneFile) {
  fs::create_directories(Dir / "data" / "sub");
  fs::create_symlink(Dir / "data", Dir / "link");
  // Creates the experiment file in Dir, and relative names are then resolved against Dir.
  std::ofstream(Dir / "e.vke") << "";
  X().ExperimentFileName = P("e.vke");
  SingleFilesOf(X()).AddFile(P("data/a.txt"), true, true, false);
  const struct {
    std::string Name;
    bool Same;
  } cases[] = {
      {P("data/a.txt"), true},       {P("data//a.txt"), true},  {P("data/./sub/../a.txt"), true},
      {P("link/a.txt"), true},       {"data/a.txt", true},      {" " + P("data/a.txt") + " ", true},
      {P("data/A.txt"), false},      {P("DATA/a.txt"), false},  {"a.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SingleFilesOf(X()).HasFileName(c.Name), c.Same) << c.Name;
  EXPECT_EQ(ResolveDataPath(X(), "data/a.txt"), P("data/a.txt"));
  // A relative name is joined to the experiment's folder; an absolute name is returned unchanged.
  EXPECT_EQ(ResolveDataPath(X(), "/abs/x"), "/abs/x");
  // Spaces are trimmed, repeated slashes collapse and trailing slashes drop, but "/" alone stays.
  EXPECT_EQ(NormaliseDirectory("  /data//runs/// "), "/data/runs");
  EXPECT_EQ(NormaliseDirectory("/"), "/");
}

TEST_F(DataFileRecordTest, DeletingVariablesAndFilesTakesTheCommandsThatNeedThem) {
  Build();
  auto count = [&] { return static_cast<int>(B->ScriptsInOrder().size()); };
  const int all = count();
  // F was the only entry of the Multi output, so that command goes. Out loses only its F entry and
  // keeps four.
  F->Destroy();
  // The Output To File of F alone went; the other kept N and the A entries.
  EXPECT_EQ(count(), all - 1);
  EXPECT_EQ(Out->Variables().size(), 4u);
  // Deleting Lower removes Out, its one user.
  Lower->Destroy();
  EXPECT_EQ(count(), all - 2);
  // Deleting Multi removes the Create New File command. The Read File command stays because it
  // uses neither file.
  Multi->Destroy();
  EXPECT_EQ(count(), all - 3);
}

} // namespace
} // namespace vork
