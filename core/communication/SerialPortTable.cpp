/*
 * Keeps a mutex-guarded map from port index to device path. Indexes without an entry fall back to
 * /dev/ttyS<index>. The map is filled by SetPath or by LoadFile, which merges what Parse reads
 * from a port-table file. Instance loads the file named by VORK_PORT_TABLE once, on its first
 * call. IsPresent checks the resolved path with stat and sysfs and never opens it.
 */
#include "communication/SerialPortTable.h"

#include <cstdlib>
#include <fstream>
#include <libserialport.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vork {

namespace {

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadSmallFile(const std::string& name, std::string& text) {
  std::ifstream in(name);
  if (!in)
    return false;
  std::getline(in, text);
  return true;
}

// Unix 98 pseudo-terminal slaves have majors 136 to 143.
bool IsPseudoTerminal(const struct stat& st) {
  const unsigned major = ::major(st.st_rdev);
  return major >= 136 && major <= 143;
}

} // namespace

TSerialPortTable& TSerialPortTable::Instance() {
  static TSerialPortTable table;
  // A function-local static is initialised only once, even when first calls race, so the
  // environment file is read a single time. A missing or unreadable file leaves the table empty.
  static const bool loaded = [] {
    const char* file = std::getenv("VORK_PORT_TABLE");
    return file && *file && table.LoadFile(file);
  }();
  (void)loaded;
  return table;
}

std::string TSerialPortTable::DefaultPath(int index) { return "/dev/ttyS" + std::to_string(index); }

std::string TSerialPortTable::Path(int index) const {
  std::lock_guard lock(FMutex);
  const auto it = FPaths.find(index);
  return it != FPaths.end() ? it->second : DefaultPath(index);
}

void TSerialPortTable::SetPath(int index, const std::string& path) {
  std::lock_guard lock(FMutex);
  if (path.empty())
    FPaths.erase(index);
  else
    FPaths[index] = path;
}

void TSerialPortTable::Clear() {
  std::lock_guard lock(FMutex);
  FPaths.clear();
}

std::map<int, std::string> TSerialPortTable::Entries() const {
  std::lock_guard lock(FMutex);
  return FPaths;
}

bool TSerialPortTable::InTable(const std::string& path) const {
  std::lock_guard lock(FMutex);
  for (const auto& [index, p] : FPaths)
    if (p == path)
      return true;
  return false;
}

std::map<int, std::string> TSerialPortTable::Parse(const std::string& text) {
  std::map<int, std::string> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Trailing CR, blanks and tabs are cut, so files with CRLF line ends parse too.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#')
      continue;
    const auto eq = line.find('=');
    // eq < 4 rejects "COM=" with no digits. The match is case-sensitive and must start in the
    // first column.
    if (eq == std::string::npos || eq < 4 || line.compare(0, 3, "COM") != 0)
      continue;
    const std::string number = line.substr(3, eq - 3);
    // At most three digits, so stoi cannot overflow. Example: "COM12=/dev/ttyUSB0 # adapter" gives
    // index 11 and path /dev/ttyUSB0. A later line for the same port replaces an earlier one.
    if (number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const int n = std::stoi(number);
    if (n < 1)
      continue;
    // The path ends at the first blank; a comment may follow it.
    std::string path = line.substr(eq + 1);
    path = path.substr(0, path.find_first_of(" \t"));
    if (!path.empty())
      entries[n - 1] = path;
  }
  return entries;
}

// Entries for other indexes stay and listed indexes are replaced. Parsing happens before the lock
// is taken.
bool TSerialPortTable::LoadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream text;
  text << in.rdbuf();
  const auto entries = Parse(text.str());
  std::lock_guard lock(FMutex);
  for (const auto& [index, path] : entries)
    FPaths[index] = path;
  return true;
}

bool TSerialPortTable::IsPresent(int index) const {
  if (index < 0)
    return false;
  const std::string path = Path(index);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
    return false;
  // A pseudo-terminal counts only when the table names it, since nothing in sysfs shows whether
  // anything holds its other end.
  if (IsPseudoTerminal(st))
    return InTable(path);
  const std::string sys = "/sys/class/tty/" + BaseName(path);
  struct stat dev {};
  if (::stat((sys + "/device").c_str(), &dev) != 0)
    return false; // a virtual terminal or other tty without hardware
  // 8250-style ports exist for every possible UART; "type" 0 means none answered.
  std::string type;
  // A type of "0" or an empty type means no UART. When there is no type file, the device link
  // alone counts as present.
  if (ReadSmallFile(sys + "/type", type))
    return !type.empty() && type != "0";
  return true;
}

// Returns an empty list when libserialport cannot list the ports. The names are copied before the
// list is freed, because they point into it.
std::vector<std::string> ListMachineSerialPorts() {
  std::vector<std::string> names;
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) != SP_OK)
    return names;
  for (sp_port** p = ports; *p; ++p)
    if (const char* name = sp_get_port_name(*p))
      names.emplace_back(name);
  sp_free_port_list(ports);
  return names;
}

} // namespace vork
