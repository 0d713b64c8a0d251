#pragma once
// The device dialog ("Add or Edit a Device") without its widgets: the name, the icon, the
// address chosen in the communication tree, the time-out, EOI and terminators, the serial line
// and, for TCP sockets, host and port.
//
// Every check runs before anything changes. In particular, when the chosen address is taken
// by another device and the user agrees to overwrite it, that device is replaced only once
// OK (or Add) has passed every check; a later refusal or Cancel leaves it and its commands
// alone.

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TDevice;
class TDeviceAttributeScript;
class TDeviceList;
class THolderDevice;

class TDeviceFormPresenter {
public:
  explicit TDeviceFormPresenter(TDeviceList& list);

  enum TMode { dmAdd, dmEdit };
  enum TTimeUnit { tuMilliseconds = 0, tuSeconds = 1 };

  std::string Caption() const { return "Add or Edit a Device"; }
  TMode Mode() const { return FMode; }
  TDeviceList& List() const { return *FList; }
  TDevice* Editing() const { return FEditing; }
  bool Running() const;
  // OK, the terminator lists and "Change Icon" are off while an experiment runs; "Change
  // Settings" also while a device is edited.
  bool CanChange() const { return !Running(); }
  bool CanChangeGpibSettings() const { return !Running() && FMode == dmAdd; }

  // Fields.
  std::string DeviceName;
  std::vector<std::uint8_t> Icon; // empty: the default icon
  THolderDevice* Holder = nullptr;
  bool TimeOutEnabled = true;
  int TimeOutPosition = 1;  // 1..1000
  TTimeUnit TimeOutUnit = tuSeconds;
  int NiTimeoutCode = 11;   // 0..17
  bool EOI = true;
  int SendTerm1 = 0, SendTerm2 = 0, ReadTerm1 = 0, ReadTerm2 = 0;
  bool ViewHex = false;
  std::string BaudRate = "19200";
  int StopBits = 1;
  int Parity = 0, InHand = 0, OutHand = 0;
  std::string Host = "localhost";
  std::string Port = "5025";

  // The dialog in add mode (fresh fields) and in edit mode (the device's values).
  void ShowAdd();
  void ShowEdit(TDevice& device);
  void Hide();
  // Chooses an address node: a free one takes the defaults of its bus, an occupied one
  // shows its device's values.
  void ChooseHolder(THolderDevice* holder);
  bool IsGpib() const;
  bool IsSerial() const;
  bool IsNational() const;
  bool IsSocket() const;
  // "No device address" or the node's text.
  std::string AddressText() const;
  // "Timeout 5 seconds", "Timeout disabled".
  std::string TimeOutLabel() const;
  // The pending time-out in microseconds from the time-out tab of the chosen bus.
  std::int64_t PendingTimeout() const;
  // The 256 captions of the terminator lists in the chosen view.
  std::vector<std::string> TerminatorCaptions() const;
  bool SecondReadTermEnabled() const { return ReadTerm1 != 0; }
  void SetReadTerm1(int code);

  // Add: checks, creates the device, marks the experiment modified, resets for the next one.
  // False when a check failed (the dialog stays).
  bool AddClicked();
  // OK: add mode with neither name nor address closes without creating anything; otherwise
  // as Add (add mode) or checks and applies to the edited device (edit mode). True closes.
  bool OkClicked();
  // Cancel: nothing changes.
  void CancelClicked() { Hide(); }

private:
  // Every check, in order; on a taken address asks "Communication is already in use...".
  // Changes nothing. replace receives the device to replace on success (or null).
  bool Validate(TDevice*& replace);
  // Replaces the device the user agreed to overwrite, keeping its commands when asked.
  void Replace(TDevice* other);
  void Apply(TDevice& device);
  void Reset();
  // The holder the device goes to: a new TCP socket gets its own holder.
  THolderDevice* TargetHolder() const;
  void ShowTimeout(std::int64_t microseconds);

  TDeviceList* FList;
  TMode FMode = dmAdd;
  TDevice* FEditing = nullptr;
  std::vector<TDeviceAttributeScript*> Pscriptlist; // commands of a replaced device
};

// "None", the decimal code or "Ox" and two upper-case hexadecimal digits, with "  (\n)" for
// 10 and "  (\r)" for 13.
std::string TerminatorCaption(int code, bool hex);
// "The baud rate must be an integer value between 10 and 115200." unless text is one.
bool IsValidBaudRate(const std::string& text);

} // namespace vork
