#pragma once
// An experiment that holds every command kind, for the debugger's tests headless and in the
// window. Its instruments are those of kEveryCommandInstruments: a meter on GPIB board 0
// (address 7), a source on COM1 and an identity-answering box on a socket of 127.0.0.1.
//
//   Start Block  Comment; Calculate x = 2*3+1; Concatenate label = "x={x}"
//              Label loop { Increment n; Wait 1 ms } Repeat loop 3 times          n = 3
//              Label again { Increment m by 2 } Repeat from again Until m>=4     m = 4
//              If n>2 { Increment high } Else { Increment low } End If
//              Clear Output Levels; Plot x to Levels
//              Output To File levels.csv (n, x); Create New File run; Output To File run (label)
//              Read File input.txt into points (its count into count)
//              Decision: If n>=3 goto Instruments, else Never
//   Instruments  Send GPIB REN; Send DUMP?; Clear Device Buffer; Send MEAS?; Read reading
//              Serial Poll status; Send Binary points (3 floats)
//              Send RS232 (clear both); Send VSET x; Read ack
//              Send *IDN?; Read idn
//   Never      Comment (not reached)

#include <string>

namespace vork::test {

inline constexpr const char* kEveryCommandInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      GPIB INSTR: {q: "\n", r: "\n"}
    dialogues:
      - q: "MEAS?"
        r: "2.5"
        vork: {status: 0x01}
      - q: "DUMP?"
        r: "stale"
        vork: {repeat: 3}
  source:
    eom:
      ASRL INSTR: {q: "\n", r: "\n"}
    properties:
      voltage:
        default: 0.0
        getter: {q: "VSET?", r: "{:.3f}"}
        setter: {q: "VSET {:.3f}", r: "OK", e: "ERR RANGE"}
        specs: {min: 0, max: 30, type: float}
  box:
    eom:
      TCPIP SOCKET: {q: "\n", r: "\n"}
    dialogues:
      - q: "*IDN?"
        r: "VORK,BOX,1"
resources:
  GPIB0::7::INSTR: {device: meter}
  ASRL1::INSTR: {device: source}
  TCPIP::127.0.0.1::5025::SOCKET: {device: box}
)";
inline constexpr const char* kEveryCommandSocket = "TCPIP::127.0.0.1::5025::SOCKET";

// Writes dir/every-command.vke (and the file its Read File reads, dir/input.txt); its data
// files go to dir. socketPort: where the socket instrument listens. False when a file could
// not be written.
bool WriteEveryCommandExperiment(const std::string& dir, int socketPort);

} // namespace vork::test
