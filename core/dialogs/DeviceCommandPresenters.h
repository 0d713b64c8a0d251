#pragma once
// The dialogs of the device commands that need no more than a device, a few check boxes and
// at most one variable: Send GPIB ("Send GPIB Commands"), Send RS232, Serial Poll and Clear
// Device Buffer ("ClearDevice Buffer"), without their widgets. Each offers only the devices
// whose bus fits the command, refuses to open when there are none, checks OK in the order its
// messages come, and stores into the command (made at the blank line when new).

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"
#include "scripts/ScriptType.h"

#include <string>
#include <vector>

namespace vork {

class TBlock;
class TDevice;
class TDeviceAttributeScript;
class TDeviceCommandPresenter;
class TExperiment;

class TDeviceCommandView {
public:
  virtual ~TDeviceCommandView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TDeviceCommandPresenter& presenter) = 0;
  // The state changed under the view (a variable was made).
  virtual void Refresh() {}
};

struct TCheckItem {
  std::string Caption;
  bool Checked = false;
};

class TDeviceCommandPresenter {
public:
  explicit TDeviceCommandPresenter(TExperimentHost& host) : FHost(&host) {}
  virtual ~TDeviceCommandPresenter() = default;
  TDeviceCommandPresenter(const TDeviceCommandPresenter&) = delete;
  TDeviceCommandPresenter& operator=(const TDeviceCommandPresenter&) = delete;

  TComboBoxModel DeviceBox;        // the fitting devices, by display name
  std::vector<TCheckItem> Checks;  // the command's options
  TComboBoxModel VariableBox;      // Serial Poll only: the variable that receives the result
  bool HasVariable = false;

  virtual std::string Caption() const = 0;
  virtual std::string DeviceLabel() const = 0;
  virtual std::string VariableLabel() const { return {}; }
  bool OkEnabled() const { return !FHost->ExperimentRunning; }

  // Opens the dialog to add a command to the current block; preselected (a device of the
  // device panel) is chosen when it fits. mrNone when the dialog does not open (no block, no
  // fitting device; Clear Device Buffer may make its command without a dialog and answers
  // mrOk then), else mrOk or mrCancel.
  virtual int ExecuteAdd(TExperiment& experiment, TDeviceCommandView* view, TDevice* preselected = nullptr);
  virtual int ExecuteEdit(TDeviceAttributeScript& script, TDeviceCommandView* view);

  // "New": a variable made on the spot for the command (Serial Poll).
  virtual void NewVariableClicked() {}
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TDeviceAttributeScript* Script() const { return Pscript; }
  TDevice* ChosenDevice() const;

protected:
  virtual TScriptType Type() const = 0;
  // Whether the device's bus suits the command.
  virtual bool Fits(TDevice& device) const;
  // The message without any device, and without a fitting one.
  virtual std::string NoDevicesMessage() const = 0;
  virtual std::string NoFittingDeviceMessage() const { return NoDevicesMessage(); }
  virtual void Clear() {}
  virtual void Load(TDeviceAttributeScript& script) = 0;
  // Checks the fields; shows the first complaint and answers false.
  virtual bool Validate() = 0;
  virtual void Store(TDeviceAttributeScript& script) = 0;
  // Lists the fitting devices; false (and the message shown) when there are none.
  bool FillDevices(TExperiment& experiment);
  bool CheckDeviceChosen(const char* message);
  int Show(TDeviceCommandView* view);
  void Finish();
  TUserInterface& UI() const { return FHost->UI(); }

  TExperimentHost* FHost;
  TExperiment* FExperiment = nullptr;
  TBlock* FBlock = nullptr;
  TDeviceAttributeScript* Pscript = nullptr;
  TDeviceCommandView* FView = nullptr;
  int FModalResult = mrNone;
};

class TSendGpibPresenter : public TDeviceCommandPresenter {
public:
  explicit TSendGpibPresenter(TExperimentHost& host);
  std::string Caption() const override { return "Send GPIB Commands"; }
  std::string DeviceLabel() const override { return "Device"; }

protected:
  TScriptType Type() const override { return SENDGPIB; }
  bool Fits(TDevice& device) const override;
  std::string NoDevicesMessage() const override;
  std::string NoFittingDeviceMessage() const override;
  void Clear() override;
  void Load(TDeviceAttributeScript& script) override;
  bool Validate() override;
  void Store(TDeviceAttributeScript& script) override;
  int Flags() const;
};

class TSendRs232Presenter : public TDeviceCommandPresenter {
public:
  explicit TSendRs232Presenter(TExperimentHost& host);
  std::string Caption() const override { return "Send RS232"; }
  std::string DeviceLabel() const override { return "Device"; }

protected:
  TScriptType Type() const override { return SENDRS232; }
  bool Fits(TDevice& device) const override;
  std::string NoDevicesMessage() const override;
  std::string NoFittingDeviceMessage() const override;
  void Clear() override;
  void Load(TDeviceAttributeScript& script) override;
  bool Validate() override;
  void Store(TDeviceAttributeScript& script) override;
};

class TSerialPollPresenter : public TDeviceCommandPresenter {
public:
  explicit TSerialPollPresenter(TExperimentHost& host);
  std::string Caption() const override { return "Serial Poll"; }
  std::string DeviceLabel() const override { return "Device To Poll"; }
  std::string VariableLabel() const override { return "Assign Serial Poll  Result to:"; }
  void NewVariableClicked() override;

protected:
  TScriptType Type() const override { return SERIALPOLL; }
  bool Fits(TDevice& device) const override;
  std::string NoDevicesMessage() const override;
  std::string NoFittingDeviceMessage() const override;
  void Clear() override;
  void Load(TDeviceAttributeScript& script) override;
  bool Validate() override;
  void Store(TDeviceAttributeScript& script) override;

private:
  void FillVariables();
};

class TClearDeviceBufferPresenter : public TDeviceCommandPresenter {
public:
  using TDeviceCommandPresenter::TDeviceCommandPresenter;
  std::string Caption() const override { return "ClearDevice Buffer"; }
  std::string DeviceLabel() const override { return "Clear the read buffer of :"; }
  // From the device panel, or with a single device, the command is made on it at once.
  int ExecuteAdd(TExperiment& experiment, TDeviceCommandView* view, TDevice* preselected = nullptr) override;
  int ExecuteEdit(TDeviceAttributeScript& script, TDeviceCommandView* view) override;

protected:
  TScriptType Type() const override { return CLEARDEVICEBUFFER; }
  std::string NoDevicesMessage() const override;
  void Load(TDeviceAttributeScript&) override {}
  bool Validate() override;
  void Store(TDeviceAttributeScript& script) override;
};

inline constexpr const char* kMsgNoDevicesToSendTo = "Commands can only be sent to devices.  There are no devices.";
inline constexpr const char* kMsgNoGpibDevicesForGpib =
    "GPIB commands can only be sent to GPIB Devices. There are no GPIB devices.";
inline constexpr const char* kMsgNoRs232Devices =
    "These commands can only be sent to RS232 Devices. There are no RS232 devices.";
inline constexpr const char* kMsgNoGpibDevicesForPoll =
    "A Serial Poll can only be conducted on GPIB Devices. There are no GPIB devices.";
inline constexpr const char* kMsgSelectGpibCommand = "You must select a GPIB command";
inline constexpr const char* kMsgSelectDevice = "You must select a device";
inline constexpr const char* kMsgSelectOneOrCancel = "You must select at least one or press cancel";
inline constexpr const char* kMsgAddOrSelectVariable = "You must add or select a variable";
inline constexpr const char* kMsgNoDevicesToClear = "There are no devices to clear.";
inline constexpr const char* kMsgChooseDevice = "You must choose a device.";
inline constexpr const char* kMsgOnlyOneDeviceToClear = "There is only one device to clear, there is nothing to edit.";

} // namespace vork
