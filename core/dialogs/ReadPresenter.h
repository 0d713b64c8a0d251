#pragma once
// The Read dialog (TReadScriptForm, caption "Read") without its widgets: the device, the
// variable that receives the data, and the read properties (read as text or binary, the
// byte-count variable, the number of points, bytes per value, byte order, delimiter and the
// two text options), shown as the chosen variable and read type need them; variables made
// from the dialog; and OK with its checks in order. The view shows the public state, writes
// the user's edits back and forwards the buttons until ModalResult() is not mrNone.

#include "devices/ReadResponse.h"
#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"

#include <string>

namespace vork {

class TBlock;
class TData;
class TDataSingle;
class TDevice;
class TExperiment;
class TReadPresenter;
class TReadScript;

class TReadView {
public:
  virtual ~TReadView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TReadPresenter& presenter) = 0;
  // The state changed under the view (a variable made, the panel refreshed).
  virtual void Refresh() {}
  virtual void FocusVariables() {}
  virtual void FocusPoints() {}
  virtual void FocusBytes() {}
  virtual void FocusDelimiter() {}
};

class TReadPresenter {
public:
  explicit TReadPresenter(TExperimentHost& host);
  TReadPresenter(const TReadPresenter&) = delete;
  TReadPresenter& operator=(const TReadPresenter&) = delete;
  ~TReadPresenter();

  // The controls.
  TComboBoxModel DeviceBox;     // "Device": every device's display name
  TComboBoxModel VariableBox;   // "Read Data Into Variable:": the block's writable variables
  bool SingleButton = true;     // "Single or" checked, else "Array variable" (for "Add")
  bool ReadBinary = false;      // "Read As": ASCII or Binary
  bool StoreByteCount = false;  // "Store the number of bytes read?"
  TComboBoxModel ByteCountBox;  // the block's writable integer single variables
  TComboBoxModel PointsBox;     // "Number of Points": every integer single variable, or a number
  std::string BytesPerPoint;    // "Number of Bytes/Point"
  bool LeftToRight = true;      // "Read bytes from": "Left to Right" or "Right to Left"
  bool BlockHeader = false;     // binary: the answer starts with a "#<n><length>" block header
  std::string Delimiter;        // "Delimiter"
  bool DoCleanString = false;   // "Change exponent symbol D to E?"
  bool WSDelimiter = true;      // "Consider whitespace a delimiter."
  TReadResponse Response;       // the working recipe

  std::string Caption() const { return "Read"; }
  bool Running() const { return FHost->ExperimentRunning; }
  // "Add", the radio buttons, both "New" buttons and OK.
  bool EditsEnabled() const { return !Running(); }

  // Which parts of the panel are shown.
  bool PropertiesVisible() const { return ChosenVariable() != nullptr; }
  bool PointsVisible() const;
  bool ByteOrderVisible() const { return PropertiesVisible() && ReadBinary; }
  bool DelimiterVisible() const;
  bool CleanVisible() const;
  bool WhitespaceVisible() const;

  // Opens the dialog to add a Read to the current block: mrNone when it does not open (no
  // block, no devices), else mrOk or mrCancel.
  // preselected: the device chosen in the device panel, or null for the first.
  int ExecuteAdd(TExperiment& experiment, TReadView* view, TDevice* preselected = nullptr);
  int ExecuteEdit(TReadScript& script, TReadView* view);
  // The same in steps, for a dialog that holds this one as a page: BeginAdd fills it for a new
  // command of the current block (false, after the message, when it cannot open), CheckOk runs
  // OK's checks, CommitOk makes the command, EndAdd lets go of the view and of variables made
  // and not used.
  bool BeginAdd(TExperiment& experiment, TReadView* view, TDevice* preselected = nullptr);
  bool CheckOk();
  void CommitOk();
  void EndAdd();

  // Edits from the view.
  void SelectVariable(int index);
  void SetReadBinary(bool binary);
  // "Add": a variable of the kind SingleButton says, made in the current block.
  void AddVariableClicked();
  // The two "New" buttons: an integer single variable for the byte count or the points.
  void NewByteCountClicked();
  void NewPointsClicked();

  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }

  TReadScript* Script() const { return Pscript; }
  TData* ChosenVariable() const;

private:
  void Fill(TBlock* block);
  int Show(TReadView* view);
  void Hide();
  // Puts the response's values into the fields; with checkShown, every option box shown
  // becomes checked.
  void ShowResponse(bool checkShown);
  // Takes the fields into the response without messages (invalid entries get defaults).
  void ApplyPoints();
  void ApplyFields();
  TData* MakeVariable(bool array, bool allowReadOnly, bool integerOnly);
  void DestroyUnused();

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TReadView* FView = nullptr;
  TReadScript* Pscript = nullptr;
  TData* FHeldData = nullptr;     // made by "Add"
  TData* FHeldCount = nullptr;    // made by the byte-count "New"
  TData* FHeldPoints = nullptr;   // made by the points "New"
  // What CheckOk found, for CommitOk.
  std::int32_t FOkPoints = 1;
  std::int32_t FOkBytes = 1;
  TDataSingle* FOkCounter = nullptr;
  TDataSingle* FOkByteCounter = nullptr;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgNoDevicesToRead = "There are no devices to read from.";
inline constexpr const char* kMsgReadNoVariable = "You must select/add a variable to read the data into";
inline constexpr const char* kMsgReadPointsUndefined =
    "Invalid number of points:  The number of points must be defined when reading in an array.";
inline constexpr const char* kMsgReadPointsInvalid =
    "Invalid number of points:  The number of points must be\r an integer greater than one or a variable in the list.";
inline constexpr const char* kMsgReadBytesInvalid =
    "Byte Count invalid:  The number of bytes/point must be an integer value greater than zero.";
inline constexpr const char* kMsgReadBinaryBytesTooMany =
    "Byte Count invalid:  A binary value has at most 4 bytes/point.";
inline constexpr const char* kMsgReadTooManyBytes =
    "Byte Count invalid:  The number of points times the number of bytes/point is too large to read.";
inline constexpr const char* kMsgReadDelimiterEmpty =
    "Delimiter Text Invalid:  The delimiter must be set to a single character when reading in an ASCII array";
inline constexpr const char* kMsgReadDelimiterLong =
    "Delimiter Text Invalid:  The delimiter cannot be more than one character in length.";
inline constexpr const char* kMsgReadNoByteCountVariable = "You must select/add a variable to read the byte count into";

} // namespace vork
