#pragma once
// The communication tree of the device dialog: one root per bus present on this machine (the
// serial ports, each own and each National GPIB board, USB-TMC instruments, TCP sockets) with
// one child per address. A child's holder records which device, if any, occupies the address,
// and makes the channel of a device placed there.
//
// TCP sockets have no fixed set of addresses: their root holds one child per host:port in
// use plus one free "New TCP socket" child whose host and port the dialog fills in.

#include "base/Object.h"
#include "communication/Communication.h"
#include "dialogs/GpibSettingsPresenter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TDevice;
class THolderCommunication;

class THolder : public TObject {
public:
  THolder(TCommunicationType type, int number) : CommunicationType(type), Number(number) {}
  const TCommunicationType CommunicationType;
  // Root: the board number (-1 for the serial root). Child: the port index, GPIB primary
  // address, USB-TMC number or TCP port.
  int Number;
  virtual std::string Text() const = 0;
};

class THolderDevice : public THolder {
public:
  THolderDevice(THolderCommunication& root, int number, std::string host = {});

  THolderCommunication& Root() const { return *Proot; }
  TDevice* ADevice = nullptr;
  bool IsCurrent = false;
  std::string Host; // TCP sockets only
  // The free TCP child that stands for a socket not in the tree yet.
  bool IsNewSocket() const { return CommunicationType == TCP_SOCKET && Host.empty(); }

  // "COM 1", "GPIB Address 5", "USBTMC 0", "TCP host:5025"; "IN USE BY: name" while
  // occupied; "Current location of name" while its device is being edited.
  std::string Text() const override;
  std::string FreeText() const;
  void SetDevice(TDevice* device) { ADevice = device; }
  void MarkCurrent(bool flag) { IsCurrent = flag; }
  // A channel for this address made from the channel that was there before (may be null).
  std::unique_ptr<TCommunication> CreateCommunication(const TCommunication* old) const;
  // Same kind and place: port index, board and primary address, USB-TMC number, host:port.
  bool Matches(const TCommunication& channel) const;

private:
  THolderCommunication* Proot;
};

class THolderCommunication : public THolder {
public:
  using THolder::THolder;
  // "RS232", "MBX_GPIB0", "NATIONAL_GPIB0", "USB_TMC", "TCP_SOCKET".
  std::string Text() const override;
  std::vector<std::unique_ptr<THolderDevice>> Children;
  THolderDevice* AddChild(int number, std::string host = {});
  std::vector<THolderDevice*> FreeChildren() const;
};

class TCommunicationTree {
public:
  // Whether a bus or port is on this machine; IsCommunicationPresent unless replaced (tests).
  using TPresence = std::function<bool(TCommunicationType, int)>;
  TCommunicationTree();

  TPresence Present;
  // Called with "MBX board n not found." and the like while boards are looked for.
  std::function<void(const std::string&)> Report;

  // Rebuilds the whole tree. The settings' board counts are lowered to the boards found.
  // Every device loses its holder: the caller must have none left on the old tree.
  void Build(TGPIBSettings& settings);
  // Adds the GPIB boards only (after a change of the GPIB settings).
  void AddGpibBoards(TGPIBSettings& settings, bool nationalFirst);
  // Removes every GPIB root; returns the devices that sat on its addresses.
  std::vector<TDevice*> RemoveGpibRoots();

  const std::vector<std::unique_ptr<THolderCommunication>>& Roots() const { return FRoots; }
  THolderCommunication* FindRoot(TCommunicationType type, int board) const;
  // The holder that matches the channel, or null; TCP sockets get a holder of their own when
  // there is none yet (a socket is always "present").
  THolderDevice* FindHolder(const TCommunication& channel, bool addSocket = true);
  // The holder of a TCP socket at host:port, made when missing.
  THolderDevice* SocketHolder(const std::string& host, int port);
  std::vector<THolderDevice*> AllHolders() const;

private:
  THolderCommunication* AddRoot(TCommunicationType type, int number);
  bool TryBoard(TCommunicationType type, int board);
  std::vector<std::unique_ptr<THolderCommunication>> FRoots;
};

// Serial ports looked for in the tree (COM1 to COM9) and USB-TMC device numbers.
inline constexpr int kSerialPortsInTree = 9;
inline constexpr int kUsbTmcInTree = 16;
inline constexpr int kGpibAddressesInTree = 29;

} // namespace vork
