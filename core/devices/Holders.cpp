/*
 * Builds and queries the device dialog's communication tree. TCommunicationTree owns the roots
 * (THolderCommunication), and each root owns its address children (THolderDevice), which point
 * back to their root for the board number. Build probes serial ports, GPIB boards and USB-TMC
 * numbers through Present and adds roots in that order, ending with a TCP root whose only initial
 * child is the free socket entry. AddGpibBoards and RemoveGpibRoots later change the GPIB roots
 * alone and keep that order. FindHolder and SocketHolder map a channel back to its holder, and a
 * holder's CreateCommunication makes a channel for its own address.
 */
#include "devices/Holders.h"

#include "communication/CommunicationFactory.h"
#include "communication/Gpib.h"
#include "communication/MbxGpib.h"
#include "communication/NatGpib.h"
#include "communication/Rs232.h"
#include "communication/TcpSocket.h"
#include "communication/UsbTmc.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"

#include <algorithm>

namespace vork {

THolderDevice::THolderDevice(THolderCommunication& root, int number, std::string host)
    : THolder(root.CommunicationType, number), Host(std::move(host)), Proot(&root) {}

std::string THolderDevice::FreeText() const {
  switch (CommunicationType) {
  // Number is the zero-based port index, so port 0 shows as "COM 1".
  case RS232: return "COM " + std::to_string(Number + 1);
  case MBX_GPIB:
  case NAT_GPIB: return "GPIB Address " + std::to_string(Number);
  case USB_TMC: return "USBTMC " + std::to_string(Number);
  // The free socket entry has no host, so it shows a placeholder instead of host:port.
  case TCP_SOCKET: return IsNewSocket() ? "New TCP socket" : "TCP " + Host + ":" + std::to_string(Number);
  }
  return {};
}

std::string THolderDevice::Text() const {
  // An occupied holder names its device: "Current location of" while IsCurrent is set, otherwise
  // "IN USE BY:".
  if (!ADevice) return FreeText();
  const std::string name = ADevice->CoreDevice().DeviceName;
  return IsCurrent ? "Current location of " + name : "IN USE BY: " + name;
}

std::unique_ptr<TCommunication> THolderDevice::CreateCommunication(const TCommunication* old) const {
  switch (CommunicationType) {
  case RS232: return std::make_unique<TRS232>(old, Number);
  // GPIB channels need both the root's board number and this child's primary address.
  case MBX_GPIB: return std::make_unique<TMBXGPIB>(old, Proot->Number, Number);
  case NAT_GPIB: return std::make_unique<TNATGPIB>(old, Proot->Number, Number);
  case USB_TMC: return std::make_unique<TUSBTMC>(old, Number);
  case TCP_SOCKET: return std::make_unique<TTCPSocket>(old, Host, Number);
  }
  return nullptr;
}

bool THolderDevice::Matches(const TCommunication& channel) const {
  // The type is compared first, so the static_cast to TTCPSocket below only ever sees socket
  // channels.
  if (channel.Type != CommunicationType) return false;
  switch (CommunicationType) {
  case RS232:
  case USB_TMC: return channel.GetBoard() == Number;
  case MBX_GPIB:
  case NAT_GPIB: return channel.GetBoard() == Proot->Number && channel.GetAddress() == Number;
  case TCP_SOCKET: {
    const auto& socket = static_cast<const TTCPSocket&>(channel);
    // The free socket entry never matches a channel, so FindHolder falls through to SocketHolder
    // for a host:port not yet in the tree.
    return !IsNewSocket() && socket.AHost == Host && socket.APort == Number;
  }
  }
  return false;
}

std::string THolderCommunication::Text() const {
  switch (CommunicationType) {
  case RS232: return "RS232";
  // GPIB roots carry their board number, e.g. "MBX_GPIB0"; the other buses have a single root
  // each.
  case MBX_GPIB: return "MBX_GPIB" + std::to_string(Number);
  case NAT_GPIB: return "NATIONAL_GPIB" + std::to_string(Number);
  case USB_TMC: return "USB_TMC";
  case TCP_SOCKET: return "TCP_SOCKET";
  }
  return {};
}

THolderDevice* THolderCommunication::AddChild(int number, std::string host) {
  // The child keeps this root as its parent, and CreateCommunication and Matches read the board
  // number from it.
  Children.push_back(std::make_unique<THolderDevice>(*this, number, std::move(host)));
  return Children.back().get();
}

// Free means that no device sits there, whatever IsCurrent says.
std::vector<THolderDevice*> THolderCommunication::FreeChildren() const {
  std::vector<THolderDevice*> out;
  for (auto& c : Children)
    if (!c->ADevice) out.push_back(c.get());
  return out;
}

// Present defaults to the real probe; tests may swap it.
TCommunicationTree::TCommunicationTree() : Present(IsCommunicationPresent) {}

THolderCommunication* TCommunicationTree::AddRoot(TCommunicationType type, int number) {
  FRoots.push_back(std::make_unique<THolderCommunication>(type, number));
  return FRoots.back().get();
}

// A board that is not present adds nothing. One that is present adds a root with children for
// addresses 1 to 29.
bool TCommunicationTree::TryBoard(TCommunicationType type, int board) {
  if (!Present(type, board)) return false;
  THolderCommunication* root = AddRoot(type, board);
  for (int address = 1; address <= kGpibAddressesInTree; ++address) root->AddChild(address);
  return true;
}

// The old roots go first, and every holder goes with them. Roots are then added in the order
// serial, MBX, National, USB-TMC, TCP.
void TCommunicationTree::Build(TGPIBSettings& settings) {
  FRoots.clear();
  THolderCommunication* serial = nullptr;
  for (int port = 0; port < kSerialPortsInTree; ++port) {
    if (!Present(RS232, port)) continue;
    // The serial root is made at the first port found, so a machine without ports gets no empty
    // RS232 root. With ports 0 and 2 present, one root holds "COM 1" and "COM 3".
    if (!serial) serial = AddRoot(RS232, -1);
    serial->AddChild(port);
  }
  // Auto-detect tries board 0 of each kind only and leaves the counts untouched.
  if (settings.AutoDetect) {
    TryBoard(MBX_GPIB, 0);
    TryBoard(NAT_GPIB, 0);
  } else {
    for (int n = 0; n < settings.NumberofMBXCards; ++n)
      if (!TryBoard(MBX_GPIB, n)) {
        if (Report) Report("MBX board " + std::to_string(n) + " not found.");
        settings.NumberofMBXCards = n;
        break;
      }
    for (int n = 0; n < settings.NumberofNationalCards; ++n)
      if (!TryBoard(NAT_GPIB, n)) {
        if (Report) Report("National board " + std::to_string(n) + " not found.");
        settings.NumberofNationalCards = n;
        break;
      }
  }
  THolderCommunication* usb = nullptr;
  for (int n = 0; n < kUsbTmcInTree; ++n) {
    if (!Present(USB_TMC, n)) continue;
    if (!usb) usb = AddRoot(USB_TMC, -1);
    usb->AddChild(n);
  }
  // The TCP root is always present, starting with just the free "New TCP socket" child.
  AddRoot(TCP_SOCKET, -1)->AddChild(0);
}

void TCommunicationTree::AddGpibBoards(TGPIBSettings& settings, bool nationalFirst) {
  // The new roots go before the USB-TMC and TCP roots, where Build puts them.
  std::vector<std::unique_ptr<THolderCommunication>> tail;
  // The trailing USB-TMC and TCP roots are lifted off in order, so the new GPIB roots land where
  // Build puts them; the loop at the end puts them back.
  while (!FRoots.empty() && (FRoots.back()->CommunicationType == USB_TMC || FRoots.back()->CommunicationType == TCP_SOCKET)) {
    tail.insert(tail.begin(), std::move(FRoots.back()));
    FRoots.pop_back();
  }
  if (settings.AutoDetect) {
    // Auto-detect here rewrites the counts to 0 or 1, depending on whether board 0 of each kind is
    // found.
    settings.NumberofMBXCards = TryBoard(MBX_GPIB, 0) ? 1 : 0;
    settings.NumberofNationalCards = TryBoard(NAT_GPIB, 0) ? 1 : 0;
  } else {
    auto tryKind = [&](TCommunicationType type, int& count, const char* name) {
      const int wanted = count;
      // A missing board does not stop this loop: each miss lowers the count by one and later
      // boards are still tried. With 3 wanted and board 1 missing, roots for boards 0 and 2 are
      // added and the count ends at 2.
      for (int n = 0; n < wanted; ++n)
        if (!TryBoard(type, n)) {
          if (Report) Report(std::string(name) + std::to_string(n) + " not found.");
          --count;
        }
    };
    // nationalFirst decides only the order of the new roots and of the reports.
    if (nationalFirst) {
      tryKind(NAT_GPIB, settings.NumberofNationalCards, "National board ");
      tryKind(MBX_GPIB, settings.NumberofMBXCards, "MBX board ");
    } else {
      tryKind(MBX_GPIB, settings.NumberofMBXCards, "MBX board ");
      tryKind(NAT_GPIB, settings.NumberofNationalCards, "National board ");
    }
  }
  for (auto& r : tail) FRoots.push_back(std::move(r));
}

std::vector<TDevice*> TCommunicationTree::RemoveGpibRoots() {
  std::vector<TDevice*> devices;
  for (auto it = FRoots.begin(); it != FRoots.end();) {
    const auto type = (*it)->CommunicationType;
    if (type != MBX_GPIB && type != NAT_GPIB) {
      ++it;
      continue;
    }
    // Devices on the removed addresses lose their holder link before their holders are destroyed
    // by the erase.
    for (auto& c : (*it)->Children)
      if (c->ADevice) {
        c->ADevice->Pholderdevice = nullptr;
        devices.push_back(c->ADevice);
      }
    it = FRoots.erase(it);
  }
  return devices;
}

THolderCommunication* TCommunicationTree::FindRoot(TCommunicationType type, int board) const {
  for (auto& r : FRoots)
    if (r->CommunicationType == type && (type != MBX_GPIB && type != NAT_GPIB ? true : r->Number == board)) return r.get();
  return nullptr;
}

THolderDevice* TCommunicationTree::FindHolder(const TCommunication& channel, bool addSocket) {
  for (auto& r : FRoots) {
    // Only roots of the channel's type are searched. A socket that is not found gets a holder made
    // for it unless addSocket is false.
    if (r->CommunicationType != channel.Type) continue;
    for (auto& c : r->Children)
      if (c->Matches(channel)) return c.get();
  }
  if (addSocket && channel.Type == TCP_SOCKET) {
    const auto& socket = static_cast<const TTCPSocket&>(channel);
    return SocketHolder(socket.AHost, socket.APort);
  }
  return nullptr;
}

THolderDevice* TCommunicationTree::SocketHolder(const std::string& host, int port) {
  // The TCP root, with its free child, is recreated if it is missing.
  THolderCommunication* root = FindRoot(TCP_SOCKET, -1);
  if (!root) {
    root = AddRoot(TCP_SOCKET, -1);
    root->AddChild(0);
  }
  for (auto& c : root->Children)
    if (!c->IsNewSocket() && c->Host == host && c->Number == port) return c.get();
  // Before the "New TCP socket" entry, which stays last.
  auto holder = std::make_unique<THolderDevice>(*root, port, host);
  THolderDevice* raw = holder.get();
  // Inserting one before the end keeps the free socket child last; with no children at all, the
  // new holder is simply appended.
  root->Children.insert(root->Children.end() - (root->Children.empty() ? 0 : 1), std::move(holder));
  return raw;
}

// Children in root order, occupied or free.
std::vector<THolderDevice*> TCommunicationTree::AllHolders() const {
  std::vector<THolderDevice*> out;
  for (auto& r : FRoots)
    for (auto& c : r->Children) out.push_back(c.get());
  return out;
}

} // namespace vork
