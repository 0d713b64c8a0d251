#pragma once
// What the device tests share: a host that owns a device list over a made-up machine (which
// buses are present is the test's choice), a placement view answering from a script, and a
// device command that does nothing but point to its device.

#include "HeadlessHost.h"
#include "communication/Communication.h"
#include "devices/DeviceList.h"
#include "scripts/DeviceAttributeScript.h"

#include <deque>
#include <set>
#include <utility>

namespace vork::test {

// A machine with serial ports COM1 to COM3, own board 0, National board 0 and /dev/usbtmc0.
inline bool TestMachine(TCommunicationType type, int number) {
  switch (type) {
  case RS232: return number >= 0 && number < 3;
  case MBX_GPIB:
  case NAT_GPIB:
  case USB_TMC: return number == 0;
  case TCP_SOCKET: return true;
  }
  return false;
}

class TScriptedPlacement : public TDevicePlacementView {
public:
  TOccupiedChoice DeviceOccupied(const std::string& channelName, const std::string& usedBy, bool& transfer) override {
    Asked.push_back("occupied: " + channelName + " / " + usedBy);
    transfer = Transfer;
    TOccupiedChoice c = Choices.empty() ? TOccupiedChoice::Skip : Choices.front();
    if (!Choices.empty()) Choices.pop_front();
    return c;
  }
  THolderDevice* ReassignDevice(TReassignPresenter& presenter) override {
    Asked.push_back("reassign");
    if (ReassignTo.first < 0) return nullptr;
    presenter.CheckBus(ReassignTo.first);
    presenter.ChosenAddress = ReassignTo.second;
    return presenter.Ok();
  }
  std::deque<TOccupiedChoice> Choices;
  bool Transfer = true;
  std::pair<int, int> ReassignTo{-1, -1};
  std::vector<std::string> Asked;
};

class TDeviceHost : public THeadlessHost {
public:
  TDeviceHost() : Devices(*this, TestMachine) {
    Devices.BuildTree();
    Devices.PlacementView = &Placement;
  }
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TScriptedPlacement Placement;
  TDeviceList Devices;
};

// A device command without a bus operation of its own: enough to be bound, written by id and
// destroyed with its device.
class TProbeDeviceScript : public TDeviceAttributeScript {
public:
  using TDeviceAttributeScript::TDeviceAttributeScript;
  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return Pnextscript; }
  bool CanMakeCopyScript() override { return false; }
  std::string GetText() override { return "Probe"; }
  TScriptType GetScriptType() const override { return SEND; }
  bool CanAcceptType(TVariable*, TExpAttType) override { return true; }
  bool TypeChanged(TVariable*) override { return false; }
  bool WritesVariable(TVariable*) override { return false; }
};

} // namespace vork::test
