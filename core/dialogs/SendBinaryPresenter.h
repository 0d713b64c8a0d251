#pragma once
// The Send Binary Data dialog (TSendBinaryForm) without its widgets: the device, the array
// ("New" makes one on the spot), how its values go (two- or four-byte integers for an integer
// array, IEEE floats for a float array), and the number of points: the entire array, an
// integer single variable, or a typed number. OK checks in the order of its messages and
// stores into the command.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"

#include <cstdint>
#include <string>

namespace vork {

class TBlock;
class TDataArray;
class TDevice;
class TExperiment;
class TSendBinaryPresenter;
class TSendBinaryScript;

class TSendBinaryView {
public:
  virtual ~TSendBinaryView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TSendBinaryPresenter& presenter) = 0;
  virtual void Refresh() {}
  virtual void FocusPoints() {}
};

class TSendBinaryPresenter {
public:
  explicit TSendBinaryPresenter(TExperimentHost& host) : FHost(&host) {}
  TSendBinaryPresenter(const TSendBinaryPresenter&) = delete;
  TSendBinaryPresenter& operator=(const TSendBinaryPresenter&) = delete;

  TComboBoxModel DeviceBox; // "Send data to"
  TComboBoxModel ArrayBox;  // "Using": name + "[" + size + "]"
  TComboBoxModel PointsBox; // "Entire Array", the integer single variables, or typed
  bool FourByte = true;     // "4 byte" checked, else "2 byte" (integer arrays)

  std::string Caption() const { return "Send Binary Data"; }
  bool OkEnabled() const { return !FHost->ExperimentRunning; }
  // The integer choice shows for an integer array, the float label for a float one.
  bool IntegerChoiceVisible() const;
  bool FloatLabelVisible() const;
  static std::string FloatLabel() { return "IEEE Floating Poing Data"; }

  int ExecuteAdd(TExperiment& experiment, TSendBinaryView* view, TDevice* preselected = nullptr);
  int ExecuteEdit(TSendBinaryScript& script, TSendBinaryView* view);

  void SelectArray(int index);
  void NewArrayClicked();
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TSendBinaryScript* Script() const { return Pscript; }
  TDataArray* ChosenArray() const;

private:
  bool Fill(TExperiment& experiment);
  void FillArrays();
  int Show(TSendBinaryView* view);

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TSendBinaryScript* Pscript = nullptr;
  TSendBinaryView* FView = nullptr;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgNoDevicesForSend = "Can only send commands to devices.  There are no devices defined.";
inline constexpr const char* kMsgSelectArrayToSend = "You must select an array to send";
inline constexpr const char* kMsgTextArrayNotBinary = "A text array has no binary form: choose an integer or float array.";
inline constexpr const char* kMsgPointsEmpty = "The number of points cannot be empth";
inline constexpr const char* kMsgPointsNotValid = "You must enter a valid number of points (greater than zero)";
inline constexpr const char* kMsgPointsExceedSize = "Number of points exceeds array size.";
inline constexpr const char* kEntireArray = "Entire Array";

} // namespace vork
