// The Output To File, Create a New File and Read From File dialogs without widgets: what
// keeps each from opening, every check of OK in order with its message and the field it
// returns to, and what OK makes (a new command, or the edited one unchanged when nothing
// was changed).

#include "ActingView.h"
#include "HeadlessHost.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "diagram/DrawParts.h"
#include "dialogs/FileCommandPresenters.h"
#include "dialogs/ReadFilePresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/ReadFileScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

// Records each focus request as a short name, so a case can compare which field a failed check
// returned to.
class TOutputView : public test::TActingView<TOutputToFileView, TOutputToFilePresenter> {
public:
  void FocusFile() override { Focus.push_back("file"); }
  void FocusDecimals() override { Focus.push_back("decimals"); }
  void FocusVariable() override { Focus.push_back("variable"); }
};

// File is the only field of Create a New File that takes focus.
class TNewFileView : public test::TActingView<TCreateNewFileView, TCreateNewFilePresenter> {
public:
  void FocusFile() override { Focus.push_back("file"); }
};

class TReadView : public test::TActingView<TReadFileView, TReadFilePresenter> {
public:
  void FocusFileName() override { Focus.push_back("file"); }
  // The two delimiter fields are told apart as "delimiter 1" and "delimiter 2".
  void FocusDelimiter(int which) override { Focus.push_back("delimiter " + std::to_string(which)); }
};

class FileCommandDialogTest : public ::testing::Test {
protected:
  FileCommandDialogTest() {
    // The experiment's file name sits in a folder named with the process id. Relative file names
    // and written files land there, and separate test processes each get their own folder.
    Dir = fs::temp_directory_path() / ("vork-file-command-dialog-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    X.ExperimentFileName = (Dir / "e.vke").string();
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    // The block is selected, so commands the dialogs add go into it.
    X.SelectBlock(B->AExpNode);
  }
  // Removes the folder and everything the tests wrote into it.
  ~FileCommandDialogTest() override { fs::remove_all(Dir); }

  TDataSingle* Single(const char* name, TExpAttType type = eatINTEGER) {
    return static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, type, 1, name));
  }
  TDataArray* Array(const char* name, TExpAttType type = eatFLOAT) {
    // Arrays here always have four elements, so their highest index is 3, the value the Output To
    // File message quotes.
    return static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, type, 4, name));
  }
  // This single file is the one Output To File offers at index 0, as the later check on the
  // command's file shows.
  TSingleExpFile* SingleFile() { return SingleFilesOf(X).AddFile((Dir / "out.txt").string(), true, false, false); }
  // Create a New File needs a multiple file of this kind before it will open.
  TMultiExpFile* MultiFile() {
    TMultiExpFileList::TFields fields;
    fields.Directory = Dir.string();
    fields.BaseName = "run";
    fields.Extension = "txt";
    return MultiFilesOf(X).AddFile(fields);
  }
  // Each OK in turn: the messages it showed (none: it closed the dialog) and the focus.
  struct TOkCase {
    const char* Name;
    std::function<void()> Set;
    std::string Message; // empty: accepted
    std::string Focus;
    bool PressOk = true; // false: the step is an Add, refused with the message
  };
  template <class Presenter, class View>
  static void RunCases(Presenter& presenter, View& view, test::TScriptedUI& user, const std::vector<TOkCase>& cases) {
    for (const TOkCase& c : cases) {
      SCOPED_TRACE(c.Name);
      user.Clear();
      view.Focus.clear();
      c.Set();
      if (c.PressOk) presenter.OkClicked();
      EXPECT_EQ(user.Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
      EXPECT_EQ(view.Focus, c.Focus.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Focus});
      if (c.PressOk) {
        EXPECT_EQ(presenter.ModalResult(), c.Message.empty() ? mrOk : mrNone);
      }
    }
  }

  test::THeadlessHost Host;
  TExperiment X{Host};
  TBlock* B = nullptr;
  fs::path Dir;
};

TEST_F(FileCommandDialogTest, OutputToFileNeedsVariablesAndFilesToOpen) {
  TOutputToFilePresenter p(Host);
  TOutputView view;
  view.Act = [](TOutputToFilePresenter&) { ADD_FAILURE() << "the dialog opened"; };
  // With no variables the dialog is refused before files are looked at.
  EXPECT_EQ(p.ExecuteAdd(X, &view), mrNone);
  Single("n");
  // With one variable but no files, the refusal now comes from the file check, so two messages
  // have piled up.
  EXPECT_EQ(p.ExecuteAdd(X, &view), mrNone);
  EXPECT_EQ(Host.User.Texts(), (std::vector<std::string>{kMsgNoVariablesToOutput, kMsgNoFilesToWrite}));
  TCreateNewFilePresenter c(Host);
  TNewFileView newView;
  newView.Act = [](TCreateNewFilePresenter&) { ADD_FAILURE() << "the dialog opened"; };
  SingleFile();
  // Clears the two earlier messages so only the Create a New File refusal is compared.
  Host.User.Clear();
  EXPECT_EQ(c.ExecuteAdd(X, &newView), mrNone);
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgNoMultipleFiles});
}

TEST_F(FileCommandDialogTest, OutputToFileOkChecksInOrderThenMakesTheCommand) {
  TDataSingle* n = Single("n");
  TDataArray* a = Array("a");
  TSingleExpFile* file = SingleFile();
  MultiFile();
  TOutputToFilePresenter p(Host);
  TOutputView view;
  // The cases follow the order OK checks them: file, decimal places, then the variable list, with
  // Add checks in between. Fixed notation with no places fails. "two" and "-1" fail with the same
  // message, while " 3 " with spaces passes and is stored as 3. Index 4 is refused and 2 passes,
  // so the final case adds a[2] and then n.
  const std::vector<TOkCase> cases = {
      {"no file", [&] { p.FileBox.Select(-1); }, kMsgSelectFileToOutput, "file"},
      {"no places", [&] { p.FileBox.Select(0), p.SelectNotation(ntFIXED); }, kMsgEnterDecimals, "decimals"},
      {"places not a number", [&] { p.DecimalPlaces = "two"; }, kMsgDecimalsPositive, "decimals"},
      {"places below zero", [&] { p.DecimalPlaces = "-1"; }, kMsgDecimalsPositive, "decimals"},
      {"no variables", [&] { p.DecimalPlaces = " 3 "; }, kMsgSpecifyVariables, "variable"},
      {"nothing chosen to add", [&] { p.SelectVariable(-1), p.AddClicked(); }, kMsgNothingToAdd, "", false},
      {"array without index", [&] { p.SelectVariable(p.VariableBox.IndexOfObject(a)), p.AddClicked(); },
       "You must enter/select and index for the array", "", false},
      {"array index past its end", [&] { p.ArrayBox.Type("4"), p.AddClicked(); }, "The maximum index for this array is 3",
       "", false},
      {"accepted",
       [&] { p.ArrayBox.Type("2"), p.AddClicked(), p.SelectVariable(p.VariableBox.IndexOfObject(n)), p.AddClicked(); }, "",
       ""},
  };
  view.Act = [&](TOutputToFilePresenter& presenter) {
    EXPECT_EQ(presenter.Caption(), "Output To File");
    // Delimiter and time stamp are set before the cases and go into the command without any OK
    // check.
    presenter.Delimiter = ";";
    presenter.TimeStamp = true;
    RunCases(presenter, view, Host.User, cases);
  };
  // mrOk follows from the last case closing the dialog.
  ASSERT_EQ(p.ExecuteAdd(X, &view), mrOk);
  TOutputToFileScript* script = p.Script();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->ExperimentFile(), file);
  EXPECT_EQ(script->Delimiter, ";");
  EXPECT_TRUE(script->TimeStamp);
  EXPECT_EQ(script->NotationType, ntFIXED);
  EXPECT_EQ(script->DecimalPlaces, 3);
  EXPECT_TRUE(Host.Modified);

  // Opened on it again and OK at once: nothing changes, the entries come back in order.
  view.Act = [&](TOutputToFilePresenter& presenter) {
    // a[2] was added before n, so the entries come back in that order.
    EXPECT_EQ(presenter.OutputTexts(), (std::vector<std::string>{"a[2]", "n"}));
    EXPECT_EQ(presenter.DecimalPlaces, "3");
    presenter.OkClicked();
  };
  // OK at once keeps the same command with its file and places, and adds no second command to the
  // block.
  ASSERT_EQ(p.ExecuteEdit(*script, &view), mrOk);
  EXPECT_EQ(p.Script(), script);
  EXPECT_EQ(script->ExperimentFile(), file);
  EXPECT_EQ(script->DecimalPlaces, 3);
  EXPECT_EQ(B->ScriptsInOrder().size(), 1u);

  // From the attribute view: a single variable is in the list at once.
  view.Act = [&](TOutputToFilePresenter& presenter) { EXPECT_EQ(presenter.OutputTexts(), std::vector<std::string>{"n"}); };
  // Opened with n from the attribute view, the list holds n already; Act never presses OK, so the
  // result is mrCancel.
  EXPECT_EQ(p.ExecuteAdd(X, &view, n), mrCancel);
}

TEST_F(FileCommandDialogTest, CreateNewFileNeedsAMultipleFileAndTakesTheOneChosenInTheAttributeView) {
  TMultiExpFile* multi = MultiFile();
  TCreateNewFilePresenter p(Host);
  TNewFileView view;
  view.Act = [&](TCreateNewFilePresenter& presenter) {
    // With no file selected, OK shows the message and focuses the file box. Index 0 then picks the
    // one multiple file.
    presenter.FileBox.Select(-1);
    presenter.OkClicked();
    EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{kMsgSelectExperimentFile});
    EXPECT_EQ(view.Focus, std::vector<std::string>{"file"});
    presenter.FileBox.Select(0);
    presenter.OkClicked();
  };
  ASSERT_EQ(p.ExecuteAdd(X, &view), mrOk);
  ASSERT_NE(p.Script(), nullptr);
  EXPECT_EQ(p.Script()->ExperimentFile(), multi);
  // Chosen in the attribute view: no dialog.
  view.Act = [](TCreateNewFilePresenter&) { ADD_FAILURE() << "the dialog opened"; };
  // With the multiple file passed in, the command is made without the dialog, and the block now
  // holds two commands.
  ASSERT_EQ(p.ExecuteAdd(X, &view, multi), mrOk);
  EXPECT_EQ(B->ScriptsInOrder().size(), 2u);
}

TEST_F(FileCommandDialogTest, ReadFileOkChecksInOrderAndAnEditKeepsBothDelimitersInPlace) {
  TDataSingle* count = Single("count");
  // The string variable is not offered in the size box, which holds only None and count.
  Single("text", eatSTRING); // not a count
  TDataArray* a = Array("a");
  // Writes the file that the relative name in.txt should resolve to, inside the experiment's
  // folder.
  std::ofstream(Dir / "in.txt") << "1 2 3\n";
  TReadFilePresenter p(Host);
  TReadView view;
  // A blank name fails first. A missing file the user declines to use returns focus to the name.
  // No array gives a message with no focus. Each delimiter must be one character, the first
  // checked before the second. count is then chosen as the size variable.
  const std::vector<TOkCase> cases = {
      {"no name", [&] { p.FileName = "  "; }, kMsgNameFileToRead, "file"},
      {"missing file refused", [&] { p.FileName = "gone.txt", Host.User.Answer(TAnswer::No); },
       "The file gone.txt does not exist.  Do you wish to use it?", "file"},
      {"no array", [&] { p.FileName = "in.txt", p.SelectVariable(-1); }, kMsgReadFileNoArray, ""},
      {"first delimiter too long", [&] { p.SelectVariable(0), p.Ignore1 = ";;"; }, kMsgOneCharacter, "delimiter 1"},
      {"second delimiter too long", [&] { p.Ignore1 = ";", p.Ignore2 = "ab"; }, kMsgOneCharacter, "delimiter 2"},
      {"accepted", [&] { p.Ignore2 = ","; p.SizeBox.Select(p.SizeBox.IndexOfObject(count)); }, "", ""},
  };
  view.Act = [&](TReadFilePresenter& presenter) {
    // The size box and the clean option are checked once the dialog is open, before the cases run.
    EXPECT_EQ(presenter.SizeBox.Count(), 2) << "None and the integer variable";
    EXPECT_TRUE(presenter.CleanVisible());
    RunCases(presenter, view, Host.User, cases);
  };
  ASSERT_EQ(p.ExecuteAdd(X, &view), mrOk);
  TReadFileScript* script = p.Script();
  ASSERT_NE(script, nullptr);
  // A relative name is taken against the experiment's folder.
  EXPECT_EQ(script->AFileToRead, (Dir / "in.txt").string());
  EXPECT_EQ(script->GetResultData(), a);
  // count, chosen in the size box, becomes the second result.
  EXPECT_EQ(script->GetSecondResultData(), count);
  EXPECT_EQ(script->Delimiter1, ";");
  EXPECT_EQ(script->Delimiter2, ",");

  // Reopening shows each delimiter in its own field, and OK keeps both and the size variable
  // unchanged.
  view.Act = [&](TReadFilePresenter& presenter) {
    EXPECT_EQ(presenter.Ignore1, ";");
    EXPECT_EQ(presenter.Ignore2, ",");
    presenter.OkClicked();
  };
  ASSERT_EQ(p.ExecuteEdit(*script, &view), mrOk);
  EXPECT_EQ(script->Delimiter1, ";");
  EXPECT_EQ(script->Delimiter2, ",");
  EXPECT_EQ(script->GetSecondResultData(), count);

  // A missing file may be used when the user says so.
  view.Act = [&](TReadFilePresenter& presenter) {
    presenter.FileName = (Dir / "later.txt").string();
    // The Yes is queued before OK, so it answers the question about the missing file, and the
    // absolute name is kept as given.
    Host.User.Answer(TAnswer::Yes);
    presenter.OkClicked();
  };
  ASSERT_EQ(p.ExecuteEdit(*script, &view), mrOk);
  EXPECT_EQ(script->AFileToRead, (Dir / "later.txt").string());
}

} // namespace
} // namespace vork
