/*
 * Walks the PCI device directories under a sysfs-style root and keeps function-0 entries whose
 * vendor and device files match the board's IDs. For each one it reads the I/O start of BAR 1 and
 * BAR 3 from the resource file. Entries are sorted by directory name before the limit is applied.
 * An unreadable or malformed file only skips that entry.
 */
#include "PciDiscovery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vork::gpib {

namespace {

constexpr unsigned long long kIoResource = 0x100; // IORESOURCE_IO in the resource flags

// Parses the first whitespace-separated word as hexadecimal, with or without a 0x prefix; an empty
// file or non-hex text gives false.
bool ReadHex(const std::filesystem::path& file, unsigned long& value) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text))
    return false;
  try {
    value = std::stoul(text, nullptr, 16);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The start of I/O BAR `bar` from the "resource" file (one "start end flags" line per BAR).
bool IoBar(const std::filesystem::path& file, int bar, std::uint16_t& port) {
  // The line index is the BAR number. A range counts only when its flags have the I/O bit and its
  // start is nonzero and fits in 16 bits. Bit 0 is cleared, e.g. start 0xe001 gives port 0xe000.
  std::ifstream in(file);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i != bar)
      continue;
    std::istringstream fields(line);
    std::string start, end, flags;
    if (!(fields >> start >> end >> flags))
      return false;
    try {
      const unsigned long long s = std::stoull(start, nullptr, 16);
      const unsigned long long f = std::stoull(flags, nullptr, 16);
      if (!(f & kIoResource) || s == 0 || s > 0xFFFF)
        return false;
      port = static_cast<std::uint16_t>(s & ~1ull);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  return false;
}

} // namespace

std::vector<TPciBoard> FindPciBoards(const std::string& root, std::size_t limit) {
  std::vector<std::pair<std::string, TPciBoard>> found;
  std::error_code ec;
  // With the error_code overload an unreadable root yields no entries instead of throwing, so the
  // result is simply empty.
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    // Names are "domain:bus:device.function", all hexadecimal.
    unsigned domain = 0, bus = 0, device = 0, function = 0;
    const std::string name = entry.path().filename().string();
    // Names that do not match this form, and functions other than 0, are skipped.
    if (std::sscanf(name.c_str(), "%x:%x:%x.%x", &domain, &bus, &device, &function) != 4 || function != 0)
      continue;
    unsigned long vendor = 0, id = 0;
    if (!ReadHex(entry.path() / "vendor", vendor) || !ReadHex(entry.path() / "device", id))
      continue;
    if (vendor != kPciVendor || id != kPciDevice)
      continue;
    TPciBoard board;
    board.Bus = static_cast<int>(bus);
    board.Device = static_cast<int>(device);
    if (!IoBar(entry.path() / "resource", 1, board.ConfigPort) ||
        !IoBar(entry.path() / "resource", 3, board.ChipPort))
      continue;
    found.emplace_back(name, board);
  }
  // Sorting comes before the limit, so when there are more boards than limit, the ones with the
  // lowest names are kept.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TPciBoard> boards;
  for (const auto& [name, board] : found) {
    if (boards.size() >= limit)
      break;
    boards.push_back(board);
  }
  return boards;
}

} // namespace vork::gpib
