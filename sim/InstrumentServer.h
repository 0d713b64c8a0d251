#pragma once
// Serves simulated instruments over real transports, each on its own thread: every serial
// resource (ASRL<n>::INSTR) on a pseudo-terminal whose slave side (/dev/pts/N) a client opens
// like a serial port, every socket resource (TCPIP::<host>::<port>::SOCKET) on a loopback TCP
// port, and every USB-TMC resource (USB<board>::...::INSTR) on a pseudo-terminal that stands
// in for its /dev/usbtmc<n> (plain reads and writes; the driver's ioctls are not there). The instruments are the same objects a simulated GPIB bus can hold, so tests and
// programs can drive them directly while a client talks to them.

#include "InstrumentSet.h"

#include <memory>
#include <string>
#include <vector>

namespace vork::sim {

class TInstrument;

struct TServerOptions {
  // Serve every socket instrument on a free port, whatever port its resource names (tests that
  // run side by side, a file naming 5025 on a machine where it is taken).
  bool AnyFreePort = false;
};

// Where one resource is served.
struct TServedResource {
  std::string Resource;   // as named in the file
  std::string Interface;  // "ASRL", "TCPIP" or "USB"
  int SerialPort = -1;    // ASRL<n>: n (ASRL1 is COM1, the program's port index 0)
  int UsbTmc = -1;        // USB: n of the /dev/usbtmc<n> it stands for, in the file's order
  std::string Path;       // ASRL, USB: the pseudo-terminal's slave, /dev/pts/N
  int Port = -1;          // TCPIP: the bound port on 127.0.0.1
};

class TInstrumentServer {
public:
  // Starts serving at once. Throws std::system_error when a pseudo-terminal cannot be made or a
  // port cannot be bound (the message names the resource).
  explicit TInstrumentServer(const TInstrumentSet& set, TServerOptions options = {});
  // The same with instruments made beforehand (TInstrumentSet::Instantiate), so that a GPIB
  // bus in the same process holds the same, linked instruments.
  TInstrumentServer(const TInstrumentSet& set, TInstruments instruments, TServerOptions options = {});
  ~TInstrumentServer();
  TInstrumentServer(const TInstrumentServer&) = delete;
  TInstrumentServer& operator=(const TInstrumentServer&) = delete;

  // Closes every pseudo-terminal, listener and connection and joins the threads; prompt (the
  // threads wait on an event, never in a timed loop). Called by the destructor.
  void Stop();

  const std::vector<TServedResource>& Served() const { return AServed; }
  std::string SerialPath(int serialPort) const;         // for ASRL<serialPort>; "" if not served
  std::string UsbTmcPath(int number) const;            // for usbtmc<number>; "" if not served
  int TcpPort(const std::string& resource) const;      // -1 if not served
  std::shared_ptr<TInstrument> Instrument(const std::string& resource) const;
  const TInstruments& Instruments() const { return AInstruments; }

private:
  class TChannel;
  TInstruments AInstruments;
  std::vector<TServedResource> AServed;
  std::vector<std::unique_ptr<TChannel>> AChannels;
};

} // namespace vork::sim
