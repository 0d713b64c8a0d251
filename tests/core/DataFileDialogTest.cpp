// The Single File and Multiple File dialogs without widgets: each check of OK in order with
// its message, relative paths made absolute against the experiment's folder at OK, names
// that differ only in case allowed, Add Many, and an edit that renames the file.

#include "ActingView.h"
#include "HeadlessHost.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "dialogs/DataFilePresenters.h"
#include "experiment/Experiment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

class DataFileDialogTest : public ::testing::Test {
protected:
  // Uses a per-process temporary folder with a data subfolder. The experiment's file name points
  // into that folder so relative names resolve against it; the .vke file itself is never created.
  DataFileDialogTest() {
    Dir = fs::temp_directory_path() / ("vork-datafile-dialog-" + std::to_string(::getpid()));
    fs::create_directories(Dir / "data");
    X.ExperimentFileName = (Dir / "e.vke").string();
  }
  ~DataFileDialogTest() override { fs::remove_all(Dir); }
  test::THeadlessHost Host;
  TExperiment X{Host};
  fs::path Dir;
};

TEST_F(DataFileDialogTest, SingleFileOkChecksAndResolvesThePath) {
  // a.txt is registered first, so the cases can hit a name that is already in use.
  SingleFilesOf(X).AddFile((Dir / "data/a.txt").string(), true, true, false);
  const struct {
    std::string Name;
    std::string Message; // empty: accepted
  } cases[] = {
      {"   ", kMsgFileNameEmpty},
      {(Dir / "data/a.txt").string(), kMsgFileNameInUse},
      {"data/a.txt", kMsgFileNameInUse},
      {(Dir / "data/A.txt").string(), ""},
      {"data/b.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Host.User.Clear();
    TSingleExpFilePresenter p(Host);
    test::TActingView<TSingleExpFileView, TSingleExpFilePresenter> view;
    // The view acts once per run, so a refused OK ends the dialog as Cancel with exactly one
    // message.
    view.Act = [&](TSingleExpFilePresenter& pr) {
      pr.FileName = c.Name;
      pr.OkClicked();
    };
    const int result = p.ExecuteAdd(X, &view);
    // Blank text counts as empty, and "data/a.txt" resolves to the registered file. The "A.txt"
    // spelling differs only in case and is accepted.
    if (c.Message.empty()) {
      EXPECT_EQ(result, mrOk);
      EXPECT_TRUE(Host.User.Texts().empty());
    } else {
      EXPECT_EQ(result, mrCancel);
      EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{c.Message});
    }
  }
  std::vector<TExperimentFile*> files;
  SingleFilesOf(X).GetAllFiles(files);
  ASSERT_EQ(files.size(), 3u);
  // The relative name was made absolute against the experiment's folder.
  EXPECT_EQ(files[2]->GetLongName(), (Dir / "data/b.txt").string());
  EXPECT_EQ(files[2]->AttributeName, "b.txt");
}

TEST_F(DataFileDialogTest, MultipleFileOkChecksInOrder) {
  const struct {
    std::string Directory, Base, Ext, Message;
  } cases[] = {
      {"", "run", "dat", kMsgDirectoryEmpty},
      {"nowhere", "run", "dat", "The directory " + (Dir / "nowhere").string() + " does not exist."},
      {"data", " ", "dat", kMsgBaseNameBlank},
      {"data", "run", "", kMsgExtensionLetters},
      {"data", "run", "d1t", kMsgExtensionLetters},
      {"data//", "run", "dat", ""},
      {(Dir / "data").string(), "run", "dat", "This file name run_X.dat is already in use.  Please choose another."},
      {"data", "Run", "dat", ""},
  };
  // Each row runs a fresh presenter with the start number typed as "12".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Directory + "|" + c.Base + "|" + c.Ext);
    Host.User.Clear();
    TMultiExpFilePresenter p(Host);
    test::TActingView<TMultiExpFileView, TMultiExpFilePresenter> view;
    view.Act = [&](TMultiExpFilePresenter& pr) {
      pr.Directory = c.Directory;
      pr.BaseName = c.Base;
      pr.Extension = c.Ext;
      pr.StartFileNumber = "12";
      pr.OkClicked();
    };
    const int result = p.ExecuteAdd(X, &view);
    // A row is accepted exactly when it expects no message.
    EXPECT_EQ(result, c.Message.empty() ? mrOk : mrCancel);
    EXPECT_EQ(Host.User.Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
  }
  std::vector<TExperimentFile*> files;
  MultiFilesOf(X).GetAllFiles(files);
  ASSERT_EQ(files.size(), 2u);
  auto* first = static_cast<TMultiExpFile*>(files[0]);
  // "data//" was accepted and stored as the absolute folder without trailing slashes. The later
  // absolute spelling then collides with it, while "Run" differs only in case.
  EXPECT_EQ(first->Directory, (Dir / "data").string());
  EXPECT_EQ(first->StartFileNumber, 12);
  EXPECT_EQ(first->AttributeName, "run_X.dat");
}

TEST_F(DataFileDialogTest, AddManyAndAnEditThatRenames) {
  TSingleExpFilePresenter p(Host);
  test::TActingView<TSingleExpFileView, TSingleExpFilePresenter> view;
  view.Act = [&](TSingleExpFilePresenter& pr) {
    // The third argument true makes the Add button visible.
    EXPECT_TRUE(pr.AddVisible());
    pr.FileName = "one.txt";
    pr.Overwrite = false;
    pr.AddClicked();
    // After each Add, the name is cleared and Overwrite goes back to true.
    EXPECT_TRUE(pr.FileName.empty());
    EXPECT_TRUE(pr.Overwrite);
    pr.FileName = "two.txt";
    pr.AddClicked();
    pr.OkClicked(); // empty name: closes as Cancel
  };
  // The two files added stay registered even though the closing OK returned Cancel.
  EXPECT_EQ(p.ExecuteAdd(X, &view, true), mrCancel);
  ASSERT_EQ(SingleFilesOf(X).Count(), 2);
  auto* one = static_cast<TSingleExpFile*>(SingleFilesOf(X).Item(0));
  EXPECT_FALSE(one->Overwrite);
  view.Act = [&](TSingleExpFilePresenter& pr) {
    // The edit starts from the stored absolute name, not the relative name that was typed.
    EXPECT_EQ(pr.FileName, (Dir / "one.txt").string());
    pr.FileName = "three.txt";
    pr.OkClicked();
  };
  EXPECT_EQ(p.ExecuteEdit(*one, &view), mrOk);
  EXPECT_EQ(one->AttributeName, "three.txt");
  // Renaming replaces the old name in the list rather than adding a second entry.
  EXPECT_TRUE(SingleFilesOf(X).HasFileName((Dir / "three.txt").string()));
  EXPECT_FALSE(SingleFilesOf(X).HasFileName((Dir / "one.txt").string()));
}

} // namespace
} // namespace vork
