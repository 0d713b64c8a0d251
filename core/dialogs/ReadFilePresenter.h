#pragma once
// The Read From File dialog (TReadFromFileForm, caption "Read From File") without its
// widgets: the text file, the array that receives its values, the variable that may receive
// their number, the two extra delimiters and the two options; variables made from the
// dialog; and OK with its checks in order.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"

#include <string>

namespace vork {

class TBlock;
class TData;
class TExperiment;
class TReadFilePresenter;
class TReadFileScript;

class TReadFileView {
public:
  virtual ~TReadFileView() = default;
  virtual void ShowModal(TReadFilePresenter& presenter) = 0;
  // The state changed under the view (a variable made).
  virtual void Refresh() {}
  virtual void FocusFileName() {}
  virtual void FocusDelimiter(int /*which*/) {}
  // The "..." button: the file chosen, or empty for Cancel.
  virtual std::string AskFileName() { return {}; }
};

class TReadFilePresenter {
public:
  explicit TReadFilePresenter(TExperimentHost& host) : FHost(&host) {}
  TReadFilePresenter(const TReadFilePresenter&) = delete;
  TReadFilePresenter& operator=(const TReadFilePresenter&) = delete;
  ~TReadFilePresenter();

  std::string FileName;       // "Read from file"
  TComboBoxModel VariableBox; // "into": the block's arrays as name + "[" + size + "]"
  TComboBoxModel SizeBox;     // "None", then the block's integer single variables
  std::string Ignore1, Ignore2;
  bool DoCleanString = true;  // "Change exponent symbol D to E?"
  bool WSDelimiter = true;    // "Consider whitespace a delimiter."

  std::string Caption() const { return "Read From File"; }
  int HelpContext() const { return 62; }
  bool EditsEnabled() const { return !FHost->ExperimentRunning; }
  // What the chosen array allows.
  bool CleanVisible() const;
  bool WhitespaceVisible() const;
  std::string WhiteLabel() const;

  int ExecuteAdd(TExperiment& experiment, TReadFileView* view);
  int ExecuteEdit(TReadFileScript& script, TReadFileView* view);

  void SelectVariable(int index);
  void BrowseClicked();
  void NewArrayClicked();
  void NewCountClicked();
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TReadFileScript* Script() const { return Pscript; }

private:
  void Fill(TBlock* block);
  int Show(TReadFileView* view);
  // Hiding the dialog: lists and fields emptied, a variable made here and not used destroyed.
  void Hide();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TReadFileView* FView = nullptr;
  TReadFileScript* Pscript = nullptr;
  TData* FHeldArray = nullptr;
  TData* FHeldCount = nullptr;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgNameFileToRead = "You must name a file to read";
inline constexpr const char* kMsgReadFileNoArray = "You must select/add a variable to read the data into.";
inline constexpr const char* kMsgOneCharacter = "This can only be one character long";
inline constexpr const char* kMsgNumericWhite = "All control characters and whitespace are considered to be delimiters.";
inline constexpr const char* kMsgTextWhite = "All control characters are considered to be delimiters.";

} // namespace vork
