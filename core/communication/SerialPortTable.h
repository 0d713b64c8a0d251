#pragma once
// Which device file a serial port index stands for. Index 0 is COM1. Without an entry an
// index is /dev/ttyS<index>; entries name USB adapters (/dev/ttyUSB0), pseudo-terminals of a
// simulator, or anything else. The program keeps the table in its settings; tests and the
// simulator override it.
//
// Port-table file (written by vork-sim, read with LoadFile; also named by the environment
// variable VORK_PORT_TABLE at first use of Instance()): one entry per line,
//   COM<n>=<path>        e.g. COM1=/dev/pts/4   (a comment may follow after a blank)
// blank lines, lines starting with ';' or '#' and lines of other kinds (the simulator's
// socket lines) are ignored.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vork {

class TSerialPortTable {
public:
  // The table the program's channels use.
  static TSerialPortTable& Instance();

  std::string Path(int index) const;
  void SetPath(int index, const std::string& path); // empty path: back to the default
  void Clear();
  std::map<int, std::string> Entries() const;
  bool InTable(const std::string& path) const;
  // Adds the file's entries; false when it cannot be read. Malformed lines are skipped.
  bool LoadFile(const std::string& fileName);
  // Parses the text of a port-table file into entries (index -> path).
  static std::map<int, std::string> Parse(const std::string& text);

  // A port is present when its path is a serial device with real hardware behind it (not a
  // /dev/ttyS* node without a UART), or a pseudo-terminal named in this table. Nothing is
  // opened, so the port's lines stay as they are.
  bool IsPresent(int index) const;

  static std::string DefaultPath(int index);

private:
  mutable std::mutex FMutex;
  std::map<int, std::string> FPaths;
};

// The serial ports of this machine as the system lists them (e.g. /dev/ttyUSB0), for the
// device dialog to offer by name.
std::vector<std::string> ListMachineSerialPorts();

} // namespace vork
