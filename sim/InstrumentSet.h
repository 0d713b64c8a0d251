#pragma once
// A set of simulated instruments read from a definition file in the simulated-VISA YAML
// format (format version "1.1": devices, resources), with our own keys under "vork" (see
// README.md).

#include "DeviceDefinition.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vork::sim {

class TGpibBus;

class ESimConfigError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One entry of "resources": GPIB0::5::INSTR, GPIB0::5::2::INSTR or ASRL1::INSTR.
struct TResource {
  std::string Name;
  std::string Interface;     // "GPIB" or "ASRL"
  int Board = 0;             // GPIB board number or serial port number
  int Primary = -1;          // GPIB only
  int Secondary = -1;        // GPIB only, -1 none
  std::string Device;        // key into the devices
};

class TInstrumentSet {
public:
  static TInstrumentSet FromFile(const std::string& path);  // throws ESimConfigError
  static TInstrumentSet FromText(const std::string& text);  // throws ESimConfigError

  const std::map<std::string, TDeviceDef>& Devices() const { return ADevices; }
  const std::vector<TResource>& Resources() const { return AResources; }

  // Creates a fresh instrument for every GPIB<board> resource and attaches it; answers how many.
  int AttachTo(TGpibBus& bus, int board) const;

private:
  std::map<std::string, TDeviceDef> ADevices;
  std::vector<TResource> AResources;
};

// Parses a resource name; throws ESimConfigError for a form we do not simulate.
TResource ParseResourceName(const std::string& name);

} // namespace vork::sim
