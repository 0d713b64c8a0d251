#pragma once
// The library's process-wide state: the four board slots, the thread table, the board locks,
// the configuration of the CONFIG section and the port back end. Started on the first call of
// any export (Get), never in the load notification.

#include "Board.h"
#include "IniFile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vork::sim {
class TGpibBus;
}

namespace vork::gpib {

class TBoardLock;
class TNiLibrary;
class TEmulatedPorts;
class TPortAccess;

class TLibrary {
public:
  static TLibrary& Get();
  // For tests: drop the state so that the next Get() starts again (reads MBX488_INI anew).
  // Only when no call is running.
  static void Restart();
  ~TLibrary();

  TBoard& Board(int slot) { return ABoards[slot]; }
  std::uint16_t& Flags(int slot);
  std::uint16_t RarrTcse(int slot) const;
  std::uint16_t RarrHoldoff(int slot) const;
  int SelectedSlot();
  void Select(int board);

  TPortAccess& Ports() { return *APorts; }
  const TNiLibrary* Ni() const { return ANi.get(); } // null or loaded
  TEmulatedPorts* Emulated() { return AEmulated; }
  sim::TGpibBus* EmulatedBus(int slot);  // the bus behind a slot's emulated chip, if any

  bool Lock(int slot);
  bool LockFor(int slot, std::uint32_t timeoutMs);
  void Unlock(int slot);

  // CONFIG section.
  std::uint32_t Delay = 0;
  std::uint32_t SrqPoll = 10;
  std::uint32_t OldSpoll = 0;
  std::uint32_t NewBi = 1;
  std::uint32_t UseNi = 1;

  std::atomic<bool> Abort{false};

  const std::string& ConfigPath() const { return AConfigPath; }
  // Lines that say what start-up found (back end, boards, problems); for diagnostics.
  std::vector<std::string> Diagnostics() const;
  // "slot 0: own board at 0x2B8, step 1, ISA, time-out 10000 ms", "slot 1: empty"...
  std::string DescribeSlot(int slot) const;

  // Removes a thread's entry from the thread table (when the thread ends).
  static void ForgetThread(std::thread::id id);

  // Installs a different port back end and runs discovery again (tests of the x86 back end).
  void UsePorts(std::unique_ptr<TPortAccess> ports);

private:
  TLibrary();
  void ReadConfig();
  void MakeBackEnd();
  void Discover();
  void FindNiBoards();
  void FindPciBoards();

public:
  // Decides `fast_chip` of a PCI board (start-up and every initialisation).
  void FastModeProbe(int slot);
  // The Micro Channel adapter scan; only when CONFIG MCASCAN asks for it.
  void ScanMicroChannel();
  bool MicroChannelScan() const { return AMcaScan; }

private:
  bool ChipAnswers(std::uint16_t base, std::uint16_t step);
  void Note(std::string line);

  TBoard ABoards[kSlots];
  std::unique_ptr<TBoardLock> ALocks[kSlots];
  std::unique_ptr<TPortAccess> APorts;
  TEmulatedPorts* AEmulated = nullptr;
  std::unique_ptr<TNiLibrary> ANi;
  bool AMcaScan = false;
  std::string AConfigPath;
  TIniFile AIni;

  struct TThreadEntry {
    std::thread::id Id;
    int Slot;
  };
  std::mutex AThreadMutex;
  std::vector<TThreadEntry> AThreads;

  mutable std::mutex ANotesMutex;
  std::vector<std::string> ANotes;
};

// Where the configuration file is looked for: $MBX488_INI, else /etc/MBX488.INI.
std::string ConfigFilePath();

} // namespace vork::gpib
