#pragma once
// What one simulated instrument is: its message terminators, its dialogues and properties in
// the usual simulated-VISA definition format, and our own additions (reply delays, status byte
// and service requests, device clear, counters, noise, binary blocks, silence).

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

struct TDialogueDef {
  std::string Q;
  std::string R;                // empty: no reply
  int DelayMs = -1;             // -1: the device's delay
  std::uint8_t SetStatus = 0;   // status byte bits raised when this query arrives
  std::optional<TBlockDef> Block;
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
};

} // namespace vork::sim
