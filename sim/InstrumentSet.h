#pragma once
// A set of simulated instruments read from a definition file in the simulated-VISA YAML
// format (format version "1.1": devices, resources), with our own keys under "vork" (see
// README.md).

#include "DeviceDefinition.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vork::sim {

class TGpibBus;
class TInstrument;

class ESimConfigError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One entry of "resources": GPIB0::5::INSTR, GPIB0::5::2::INSTR, ASRL1::INSTR,
// TCPIP::127.0.0.1::5025::SOCKET or USB0::0x0957::0x1755::MY123::INSTR.
struct TResource {
  std::string Name;
  std::string Interface;     // "GPIB", "ASRL", "TCPIP" or "USB"
  int Board = 0;             // GPIB board number, serial port number (ASRL1 is COM1) or TCPIP board
  int Primary = -1;          // GPIB only
  int Secondary = -1;        // GPIB only, -1 none
  std::string Host;          // TCPIP only
  int Port = -1;             // TCPIP only; 0: any free port
  std::string Device;        // key into the devices
  std::map<std::string, TLinkDef> Links; // this resource's own links, over the device's
};

// Instruments made from a set, by resource name.
using TInstruments = std::map<std::string, std::shared_ptr<TInstrument>>;

class TInstrumentSet {
public:
  static TInstrumentSet FromFile(const std::string& path);  // throws ESimConfigError
  static TInstrumentSet FromText(const std::string& text);  // throws ESimConfigError

  const std::map<std::string, TDeviceDef>& Devices() const { return ADevices; }
  const std::vector<TResource>& Resources() const { return AResources; }

  // The device of a resource as that resource's interface sees it: the interface's message
  // terminators, and the resource's links over the device's.
  TDeviceDef DefinitionFor(const TResource& resource) const;

  // A fresh instrument for every resource, with the links between them joined: a sweep of one
  // instrument shows in the readings of those that follow it.
  TInstruments Instantiate() const;

  // Attaches the instruments of the GPIB<board> resources; answers how many.
  int AttachTo(TGpibBus& bus, int board, const TInstruments& instruments) const;
  // The same with fresh instruments (linked among themselves).
  int AttachTo(TGpibBus& bus, int board) const;

private:
  std::map<std::string, TDeviceDef> ADevices;
  std::vector<TResource> AResources;
};

// Parses a resource name; throws ESimConfigError for a form we do not simulate.
TResource ParseResourceName(const std::string& name);

} // namespace vork::sim
