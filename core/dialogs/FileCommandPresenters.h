#pragma once
// The Output To File dialog (TOutputToFileForm, caption "Output To File") and the Create a
// New File dialog (TCreateNewFileForm) without their widgets: the data file to write, the
// stamps, delimiter and number format, the ordered list of variables to write with their
// array indices, and OK with its checks in order.

#include "dialogs/ComboBox.h"
#include "dialogs/NumberFormatPresenter.h" // the decimal-places messages
#include "experiment/ExperimentHost.h"
#include "values/ExpAttType.h"
#include "variables/VariableArrayComboSelection.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TCreateNewFilePresenter;
class TCreateNewFileScript;
class TData;
class TExpAttribute;
class TExperiment;
class TExperimentFile;
class TOutputToFilePresenter;
class TOutputToFileScript;
class TVarListObject;

class TOutputToFileView {
public:
  virtual ~TOutputToFileView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TOutputToFilePresenter& presenter) = 0;
  // The state changed under the view (an entry added, moved or removed).
  virtual void Refresh() {}
  virtual void FocusFile() {}
  virtual void FocusDecimals() {}
  virtual void FocusVariable() {}
};

class TOutputToFilePresenter {
public:
  explicit TOutputToFilePresenter(TExperimentHost& host);
  TOutputToFilePresenter(const TOutputToFilePresenter&) = delete;
  TOutputToFilePresenter& operator=(const TOutputToFilePresenter&) = delete;
  ~TOutputToFilePresenter();

  TComboBoxModel FileBox;     // "File": the single files, then the multiple files
  bool ShowLongNames = false; // "Show Long Filenames?"
  bool TimeStamp = false;     // "Timestamp?"
  bool DateStamp = false;     // "Date Stamp?"
  std::string Delimiter = ",";
  TNotationType Notation = ntSTANDARD; // "Number Format"
  std::string DecimalPlaces;           // "Number of Dec Places"
  TComboBoxModel VariableBox; // "Variable to Output:": single variables first
  TComboBoxModel ArrayBox;    // the index of a chosen array
  int OutputIndex = -1;       // the entry picked in the output list

  std::string Caption() const { return "Output To File"; }
  int HelpContext() const { return 71; }
  bool EditsEnabled() const { return !FHost->ExperimentRunning; }
  bool DecimalsVisible() const { return Notation != ntSTANDARD; }
  bool ArrayVisible() const;
  std::vector<std::string> OutputTexts() const;
  std::size_t OutputCount() const { return FEntries.size(); }

  // A new command at the current block's blank line; attribute is what the attribute view
  // had selected (a variable goes into the list, a data file is chosen), or null. mrNone
  // when the dialog does not open.
  int ExecuteAdd(TExperiment& experiment, TOutputToFileView* view, TExpAttribute* attribute = nullptr);
  int ExecuteEdit(TOutputToFileScript& script, TOutputToFileView* view);

  void SetShowLongNames(bool show);
  void SelectNotation(TNotationType notation);
  void SelectVariable(int index);
  void AddClicked();
  void UpClicked();
  void DownClicked();
  void RemoveClicked();
  void RemoveAllClicked();
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TOutputToFileScript* Script() const { return Pouttofile; }

private:
  bool Fill(TExperiment& experiment);
  void FillFileNames();
  int Show(TOutputToFileView* view);
  void Reset();

  TExperimentHost* FHost;
  TBlock* FBlock = nullptr;
  TOutputToFileScript* Pouttofile = nullptr;
  TOutputToFileView* FView = nullptr;
  int FModalResult = mrNone;
  std::vector<TData*> FVariables;
  std::vector<TExperimentFile*> FFiles;
  std::vector<std::unique_ptr<TVarListObject>> FEntries;
  TVariableArrayComboSelection FIndex{ArrayBox};
};

class TCreateNewFileView {
public:
  virtual ~TCreateNewFileView() = default;
  virtual void ShowModal(TCreateNewFilePresenter& presenter) = 0;
  virtual void FocusFile() {}
};

class TCreateNewFilePresenter {
public:
  explicit TCreateNewFilePresenter(TExperimentHost& host) : FHost(&host) {}

  TComboBoxModel FileBox;     // the multiple files
  bool ShowLongNames = false; // "Show Long File Names"

  std::string Caption() const { return "Create a New File"; }
  int HelpContext() const { return 72; }
  bool EditsEnabled() const { return !FHost->ExperimentRunning; }

  // file: the multiple file chosen in the attribute view; then OK is pressed at once and
  // no dialog shows.
  int ExecuteAdd(TExperiment& experiment, TCreateNewFileView* view, TExperimentFile* file = nullptr);
  int ExecuteEdit(TCreateNewFileScript& script, TCreateNewFileView* view);

  void SetShowLongNames(bool show);
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TCreateNewFileScript* Script() const { return Pscript; }

private:
  bool Fill(TExperiment& experiment);
  int Show(TCreateNewFileView* view);

  TExperimentHost* FHost;
  TBlock* FBlock = nullptr;
  TCreateNewFileScript* Pscript = nullptr;
  TCreateNewFileView* FView = nullptr;
  int FModalResult = mrNone;
  std::vector<TExperimentFile*> FFiles;
};

inline constexpr const char* kMsgNoVariablesToOutput =
    "There are no variables to output, cannot create an output to file command";
inline constexpr const char* kMsgNoFilesToWrite = "There are no files to write to, cannot create an output to file command.";
inline constexpr const char* kMsgNothingToAdd = "Nothing to add";
inline constexpr const char* kMsgSelectFileToOutput = "You must select an experiment file to output to.";
inline constexpr const char* kMsgSpecifyVariables = "You must specify variables to output.";
inline constexpr const char* kMsgRemoveAllVariables = "Do you really wish to remove all the variables?";
inline constexpr const char* kMsgNoMultipleFiles = "There are no Multiple Files, cannot create this command.";
inline constexpr const char* kMsgSelectExperimentFile = "You must select an experiment file.";

} // namespace vork
