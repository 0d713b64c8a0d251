#pragma once
// What one simulated instrument is: its message terminators, its dialogues and properties in
// the usual simulated-VISA definition format, and our own additions (reply delays, status byte
// and service requests, device clear, counters, noise, binary blocks and raw binary values,
// cut and endless replies, remote/local state, unsolicited output, hang-ups, silence).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vork::sim {

// Binary block reply: an IEEE 488.2 definite-length block "#<n><length><bytes>".
struct TBlockDef {
  std::size_t Size = 0;
  std::string Pattern = "ramp"; // ramp (0,1,2,...), zeros, or text (the reply text repeated)
};

// Raw binary reply: the reply text, expanded, is a comma-separated list of numbers; each goes
// out as an integer of Size bytes (two's complement, cut to the size), with no terminator.
struct TBinaryDef {
  int Size = 4;                 // 1..4 bytes per value
  bool BigEndian = true;        // most significant byte first ("left to right")
};

// The IEEE 488.1 remote/local states a message can switch an instrument to (on links without
// the REN line: serial, socket).
enum class TRemoteMode { None, Remote, Local, Lockout };

struct TDialogueDef {
  std::string Q;
  std::string R;                // empty: no reply
  int DelayMs = -1;             // -1: the device's delay
  std::uint8_t SetStatus = 0;   // status byte bits raised when this query arrives
  std::optional<TBlockDef> Block{};
  std::optional<TBinaryDef> Binary{};
  int Cut = -1;                 // >= 0: only the first Cut bytes, no terminator, no EOI
  int Repeat = 1;               // copies of the reply sent back to back; 0: endless
  TRemoteMode Mode = TRemoteMode::None;
  bool HangUp = false;          // the instrument drops the line after this message
};

struct TPropertyDef {
  std::string Name;
  std::string Default;
  std::string GetterQ, GetterR;
  std::string SetterQ, SetterR, SetterE;
  std::string Type;             // float, int or str; empty: str
  std::optional<double> Min, Max;
  std::vector<std::string> Valid;
};

struct TCounterDef {
  long long Start = 0;
  long long Step = 1;
};

struct TNoiseDef {
  double Mean = 0.0;
  double Sd = 0.0;
};

// Output an instrument sends without being asked: once at start (EveryMs 0) or periodically.
struct TUnsolicitedDef {
  std::string Text;             // a reply template: fields expand as in replies
  int EveryMs = 0;
  int Count = 0;                // how many times at most; 0: no limit (periodic) or once
};

// A value that follows another instrument's property through a model, plus optional noise:
// the field {link:<name>} in a reply. Source names the resource of the other instrument.
struct TLinkDef {
  std::string Source;           // resource name, e.g. GPIB0::5::INSTR
  std::string Property;         // the source's property whose value is the model's input
  std::string Model = "linear"; // linear, resistor, diode
  std::map<std::string, double> Parameters; // per model (see README.md)
  std::string Noise;            // a noise of this device added to the result; empty: none
};

struct TEom {
  std::string Q = "\n";
  std::string R = "\n";
};

struct TDeviceDef {
  std::string Name;
  std::string QueryTerm = "\n";   // ends a message sent to the device (besides EOI)
  std::string ReplyTerm = "\n";   // appended to every reply; EOI goes with the last byte
  std::string CommandError;       // reply to an unknown command
  std::string QueryError;         // reply to an unknown query (text ending in '?')
  std::vector<TDialogueDef> Dialogues;
  std::vector<TPropertyDef> Properties;

  // Our own additions.
  int DelayMs = 0;                // before a reply becomes readable
  bool Silent = false;            // never talks: every read times out
  bool Busy = false;              // as a listener, never takes a byte: every send times out
  std::uint8_t Status = 0;        // status byte at power-on and after a clear
  std::uint8_t SrqMask = 0xBF;    // status bits that request service
  std::uint8_t PollClears = 0xBF; // status bits a serial poll clears
  std::uint8_t MessageAvailable = 0; // status bit set while a reply waits (0: none)
  bool ClearResetsStatus = true;  // device clear (DCL, SDC) also resets the status byte
  int ParallelPollLine = 0;       // 1..8: the DIO line answered while requesting service
  std::string OnTrigger;          // message handled as if received when triggered (GET)
  std::map<std::string, TCounterDef> Counters;
  std::map<std::string, TNoiseDef> Noise;
  std::uint32_t Seed = 1;
  std::vector<TUnsolicitedDef> Unsolicited;
  std::map<std::string, TLinkDef> Links;
  // The terminators per interface as the file gives them ("GPIB INSTR", "ASRL INSTR",
  // "TCPIP SOCKET"); QueryTerm and ReplyTerm hold the ones of the interface in use.
  std::map<std::string, TEom> InterfaceEom;
};

} // namespace vork::sim
