// vork-sim: serves the serial and socket instruments of an instrument file until SIGINT or
// SIGTERM, so that the program (or any VISA client) talks to them as to real ones. Serial
// instruments get pseudo-terminals, socket instruments loopback ports; a port table tells the
// program which device file each serial port index stands for.

#include "InstrumentServer.h"
#include "InstrumentSet.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace {

const char* const kUsage =
    "usage: vork-sim [--port-table FILE] [--any-port] INSTRUMENTS.yaml\n"
    "Serves the file's ASRL<n>::INSTR and USB...::INSTR instruments on pseudo-terminals\n"
    "and its TCPIP::<host>::<port>::SOCKET instruments on 127.0.0.1 until interrupted.\n"
    "  --port-table FILE  where to write the port table (default vork-sim-ports.ini);\n"
    "                     removed again on exit\n"
    "  --any-port         serve every socket instrument on a free port\n";

// One line per served resource; the program reads the COM<n> lines, the others say where the
// socket instruments are. Written beside the target and renamed, so a reader never sees half.
bool WritePortTable(const std::string& path, const vork::sim::TInstrumentServer& server) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "; vork-sim port table: COM<n>=<device path> for serial port index n-1 (ASRL<n>),\n"
           "; USBTMC<n>=<device path> standing in for /dev/usbtmc<n>,\n"
           "; <socket resource>=<port on 127.0.0.1>\n";
    for (const auto& s : server.Served())
      if (s.Interface == "ASRL")
        out << "COM" << s.SerialPort << '=' << s.Path << '\n';
    for (const auto& s : server.Served())
      if (s.Interface == "USB")
        out << "USBTMC" << s.UsbTmc << '=' << s.Path << '\n';
    for (const auto& s : server.Served())
      if (s.Interface == "TCPIP")
        out << s.Resource << '=' << s.Port << '\n';
    out.flush();
    if (!out)
      return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string table = "vork-sim-ports.ini";
  vork::sim::TServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port-table" && i + 1 < argc) {
      table = argv[++i];
    } else if (arg == "--any-port") {
      options.AnyFreePort = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (file.empty()) {
    std::cerr << kUsage;
    return 2;
  }

  // The serving threads inherit this mask, so the signals reach only the sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    const auto set = vork::sim::TInstrumentSet::FromFile(file);
    vork::sim::TInstrumentServer server(set, options);
    for (const auto& s : server.Served()) {
      if (s.Interface == "ASRL")
        std::cout << s.Resource << ' ' << s.Path << " (COM" << s.SerialPort << ")\n";
      else if (s.Interface == "USB")
        std::cout << s.Resource << ' ' << s.Path << " (usbtmc" << s.UsbTmc << ")\n";
      else
        std::cout << s.Resource << " 127.0.0.1:" << s.Port << '\n';
    }
    for (const auto& r : set.Resources())
      if (r.Interface == "GPIB")
        std::cout << r.Name << " not served here: the program's emulated board reads this file\n";
    if (!WritePortTable(table, server)) {
      std::cerr << "vork-sim: cannot write the port table " << table << '\n';
      return 1;
    }
    std::cout << "port table " << table << "\nready" << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    std::remove(table.c_str());
  } catch (const vork::sim::ESimConfigError& e) {
    std::cerr << "vork-sim: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "vork-sim: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
