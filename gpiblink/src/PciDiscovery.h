#pragma once
// Finding the maker's PCI boards (vendor 0x1B4D, device 0x7D31) the Linux way: through the
// kernel's description of the PCI devices in sysfs, instead of writing to the configuration
// ports 0xCF8/0xCFC, which is unsafe on a machine whose kernel owns the PCI bus.

#include <cstdint>
#include <string>
#include <vector>

namespace vork::gpib {

struct TPciBoard {
  int Bus = 0;
  int Device = 0;
  std::uint16_t ConfigPort = 0; // BAR 1 (configuration offset 0x14): the bridge's registers
  std::uint16_t ChipPort = 0;   // BAR 3 (configuration offset 0x1C): the GPIB chip
};

constexpr std::uint16_t kPciVendor = 0x1B4D;
constexpr std::uint16_t kPciDevice = 0x7D31;

// The boards under root (normally /sys/bus/pci/devices), function 0 only, in bus and device
// order, at most `limit`. Boards whose port ranges are not I/O ranges are skipped.
std::vector<TPciBoard> FindPciBoards(const std::string& root, std::size_t limit = 4);

} // namespace vork::gpib
