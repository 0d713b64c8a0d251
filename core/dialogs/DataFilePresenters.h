#pragma once
// The Single File and Multiple File dialogs without their widgets: the fields, the checks of
// OK and Add with their messages, adding one file or many, and editing a file. A relative
// path is made absolute against the experiment file's folder when OK or Add is pressed, so
// the file does not depend on where the program is started later.

#include "experiment/ExperimentHost.h"

#include <cstdint>
#include <string>

namespace vork {

class TExperiment;
class TSingleExpFile;
class TMultiExpFile;
class TSingleExpFilePresenter;
class TMultiExpFilePresenter;

class TSingleExpFileView {
public:
  virtual ~TSingleExpFileView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TSingleExpFilePresenter& presenter) = 0;
  virtual void FocusFileName() {}
};

class TSingleExpFilePresenter {
public:
  explicit TSingleExpFilePresenter(TExperimentHost& host) : FHost(&host) {}

  std::string FileName;
  bool Overwrite = true;
  bool CloseBetweenWrites = true;
  bool WriteFileName = false;
  bool AddVisible() const { return FAddMany; }
  std::string Caption() const { return "Single File"; }
  int HelpContext() const { return 73; }

  // mrNone when refused (a run is going on).
  int ExecuteAdd(TExperiment& experiment, TSingleExpFileView* view, bool many = false);
  int ExecuteEdit(TSingleExpFile& file, TSingleExpFileView* view);
  void OkClicked();
  void AddClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }

private:
  // The checks; the resolved path on success, empty (after the message) on failure.
  std::string Check();
  void Reset();
  int Show(TSingleExpFileView* view);

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TSingleExpFile* FFile = nullptr;
  TSingleExpFileView* FView = nullptr;
  bool FAddMany = false;
  int FModalResult = mrNone;
};

class TMultiExpFileView {
public:
  virtual ~TMultiExpFileView() = default;
  virtual void ShowModal(TMultiExpFilePresenter& presenter) = 0;
  virtual void FocusDirectory() {}
  virtual void FocusBaseName() {}
  virtual void FocusExtension() {}
  // The fields changed under the view (the directory normalised, Add emptied them).
  virtual void Refresh(TMultiExpFilePresenter& /*presenter*/) {}
};

class TMultiExpFilePresenter {
public:
  explicit TMultiExpFilePresenter(TExperimentHost& host) : FHost(&host) {}

  std::string Directory;
  std::string BaseName;
  std::string Extension;
  std::string StartFileNumber = "0";
  std::int32_t FileAction = 0; // "Make a new file", "Append to the file", "Overwrite the file"
  bool CloseBetweenWrites = true;
  bool WriteFileName = false;
  bool AddVisible() const { return FAddMany; }
  std::string Caption() const { return "Multiple File"; }
  int HelpContext() const { return 74; }

  int ExecuteAdd(TExperiment& experiment, TMultiExpFileView* view, bool many = false);
  int ExecuteEdit(TMultiExpFile& file, TMultiExpFileView* view);
  void OkClicked();
  void AddClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }

private:
  bool Check();
  void Reset();
  int Show(TMultiExpFileView* view);
  void Apply(TMultiExpFile& file);

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TMultiExpFile* FFile = nullptr;
  TMultiExpFileView* FView = nullptr;
  bool FAddMany = false;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgFileNameEmpty = "The filename cannot be empty.";
inline constexpr const char* kMsgFileNameInUse = "This filename is already is use.";
inline constexpr const char* kMsgDirectoryEmpty = "The directory cannot be empty.";
inline constexpr const char* kMsgBaseNameBlank = "The base file name cannot be blank.";
inline constexpr const char* kMsgExtensionLetters = "The extension must be three letters.";
inline constexpr const char* kMsgFileRunning = "You cannot change a data file while an experiment is running.";

} // namespace vork
