/*
 * Builds and holds the process-wide library state: a board lock per slot, the board table read
 * from the profile file, the port back end and each thread's selected slot. Get creates the single
 * instance on first use. Its constructor reads the configuration, picks the emulated or x86 back
 * end, then runs discovery, which fills slots from configured ports, an optional Micro Channel
 * scan, PCI devices and the NI library, in that order. UsePorts swaps the back end and repeats
 * discovery. Restart discards the instance so the next Get builds a new one, and Lock and Unlock
 * guard a slot across processes.
 */
#include "Library.h"

#include "BoardLock.h"
#include "EmulatedBoard.h"
#include "NiLibrary.h"
#include "PciDiscovery.h"
#include "PortAccess.h"
#include "WaitPacer.h"
#include "X86Ports.h"
#include "gpiblink.h"

#include "GpibBus.h"
#include "InstrumentSet.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vork::gpib {

namespace {

// Guards creation and destruction of the instance. ForgetThread also takes it, so the instance
// cannot be destroyed while a thread entry is being removed.
std::mutex gLibraryMutex;
std::unique_ptr<TLibrary> gOwner;      // owns the state; gLibrary is the lock-free view of it
std::atomic<TLibrary*> gLibrary{nullptr};

std::string Section(int slot) { return "GPIB" + std::to_string(slot); }

std::string Hex(unsigned v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", v);
  return buffer;
}

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Gives the thread's entry of the thread table back when the thread ends, so that the table
// holds live threads only and a new thread (which may reuse a dead one's identifier) starts on
// slot 0.
struct TThreadExit {
  bool Registered = false;
  ~TThreadExit() {
    if (Registered)
      TLibrary::ForgetThread(std::this_thread::get_id());
  }
};
// Each thread has its own marker, whose destructor runs when that thread ends.
thread_local TThreadExit tThreadExit;

} // namespace

std::string ConfigFilePath() {
  // A set but empty MBX488_INI is treated as unset.
  if (const char* path = std::getenv("MBX488_INI"); path && *path)
    return path;
  return "/etc/MBX488.INI";
}

TLibrary& TLibrary::Get() {
  // Once the instance is published, callers read it without the mutex. This acquire load pairs
  // with the release store below, so a caller sees a fully built object.
  TLibrary* lib = gLibrary.load(std::memory_order_acquire);
  if (lib)
    return *lib;
  std::lock_guard lock(gLibraryMutex);
  // Checked again under the mutex, because another thread may have built the instance between the
  // first load and taking the lock.
  lib = gLibrary.load(std::memory_order_relaxed);
  if (!lib) {
    gOwner.reset(new TLibrary()); // the constructor is private: only Get starts the library
    lib = gOwner.get();
    gLibrary.store(lib, std::memory_order_release);
  }
  return *lib;
}

void TLibrary::ForgetThread(std::thread::id id) {
  std::lock_guard lock(gLibraryMutex); // the library is not restarted meanwhile
  TLibrary* lib = gOwner.get();
  if (!lib)
    return;
  // The mutexes are always taken in this order: library mutex first, then thread mutex.
  std::lock_guard threads(lib->AThreadMutex);
  std::erase_if(lib->AThreads, [&](const TThreadEntry& e) { return e.Id == id; });
}

void TLibrary::Restart() {
  std::lock_guard lock(gLibraryMutex);
  // Unpublished before destruction, so a later Get builds a new instance instead of returning the
  // destroyed one.
  gLibrary.store(nullptr, std::memory_order_release);
  gOwner.reset();
  // The flag and RARR arrays live outside the instance, so they are zeroed here for the next
  // instance to start clean.
  std::memset(IEEE488_FLAGS, 0, sizeof IEEE488_FLAGS);
  std::memset(IEEE488_RARRTCSE, 0, sizeof IEEE488_RARRTCSE);
  std::memset(IEEE488_RARRHOLDOFF, 0, sizeof IEEE488_RARRHOLDOFF);
}

TLibrary::TLibrary() {
  // 1. One lock per slot, shared by every process.
  const std::string lockDir = DefaultLockDirectory();
  for (int slot = 0; slot < kSlots; ++slot) {
    ALocks[slot] = std::make_unique<TBoardLock>(lockDir, "MBX488MUTEX" + std::to_string(slot));
    if (!ALocks[slot]->SharedAcrossProcesses())
      Note("lock file " + ALocks[slot]->Path() + " cannot be opened: the board lock holds only inside this process");
  }
  // 2. The thread table starts empty; the first thread to call gets the first entry.
  AThreads.reserve(32);
  // 3.-4. Configuration, back end, boards.
  AConfigPath = ConfigFilePath();
  // Must come before ReadConfig, MakeBackEnd and Discover, which all read AIni. MakeBackEnd must
  // also come before Discover, which uses APorts.
  AIni = TIniFile::FromFile(AConfigPath);
  ReadConfig();
  MakeBackEnd();
  Discover();
}

TLibrary::~TLibrary() = default;

void TLibrary::Note(std::string line) {
  // MBX488_DIAGNOSTICS=1 shows the start-up findings of any program that loads the library.
  if (const char* show = std::getenv("MBX488_DIAGNOSTICS"); show && *show == '1')
    std::fprintf(stderr, "gpiblink: %s\n", line.c_str());
  std::lock_guard lock(ANotesMutex);
  ANotes.push_back(std::move(line));
}

std::vector<std::string> TLibrary::Diagnostics() const {
  std::lock_guard lock(ANotesMutex);
  return ANotes;
}

std::uint16_t& TLibrary::Flags(int slot) { return IEEE488_FLAGS[slot]; }
std::uint16_t TLibrary::RarrTcse(int slot) const { return IEEE488_RARRTCSE[slot]; }
std::uint16_t TLibrary::RarrHoldoff(int slot) const { return IEEE488_RARRHOLDOFF[slot]; }

void TLibrary::ReadConfig() {
  for (int slot = 0; slot < kSlots; ++slot) {
    TBoard& b = ABoards[slot];
    const std::string s = Section(slot);
    // Values are cut to the field's width, so ATNMODE=0x1FF stores 0xFF.
    b.atn_mode = static_cast<std::uint8_t>(AIni.Number(s, "ATNMODE", 0));
    b.force_addr = static_cast<std::uint16_t>(AIni.Number(s, "FORCEADDR", 0));
    b.no_fifo = static_cast<std::uint8_t>(AIni.Number(s, "NOFIFO", 0));
  }
  Delay = AIni.Number("CONFIG", "DELAY", 0);
  SrqPoll = AIni.Number("CONFIG", "SRQPOLL", 10);
  OldSpoll = AIni.Number("CONFIG", "OLDSPOLL", 0);
  NewBi = AIni.Number("CONFIG", "NEWBI", 1);
  UseNi = AIni.Number("CONFIG", "NI", 1);
  AMcaScan = AIni.Number("CONFIG", "MCASCAN", 0) != 0;
}

void TLibrary::MakeBackEnd() {
  // A missing BACKEND key means the emulated board.
  const std::string backEnd = Upper(AIni.Text("CONFIG", "BACKEND").value_or("EMULATED"));
  if (backEnd == "X86") {
    APorts = std::make_unique<TX86Ports>();
    AEmulated = nullptr;
    Note("back end: x86 ports");
    return;
  }
  if (backEnd != "EMULATED")
    Note("unknown BACKEND " + backEnd + ": using the emulated board");
  auto emulated = std::make_unique<TEmulatedPorts>();
  AEmulated = emulated.get();
  APorts = std::move(emulated);

  sim::TInstrumentSet instruments;
  std::string simFile = AIni.Text("CONFIG", "SIMFILE").value_or("");
  if (!simFile.empty()) {
    // A relative name is taken from the INI file's folder, wherever the program was started.
    const std::filesystem::path path(simFile);
    if (path.is_relative())
      simFile = (std::filesystem::path(AConfigPath).parent_path() / path).string();
    try {
      instruments = sim::TInstrumentSet::FromFile(simFile);
    } catch (const std::exception& e) {
      Note(std::string("instrument file not read: ") + e.what());
    }
  }
  // One set of instruments for every board, so that an instrument linked to another (a meter
  // following a source) follows it even when the two hang on different buses.
  const sim::TInstruments made = instruments.Instantiate();
  bool any = false;
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string s = Section(slot);
    const std::uint32_t io = AIni.Number(s, "IO", 0);
    // SIMIO defaults to the IO value, so one key can place both a real and an emulated chip. A
    // zero value, or one above 0xFFFF, gives the slot no chip.
    const std::uint32_t at = AIni.Number(s, "SIMIO", io);
    if (at == 0 || at > 0xFFFF)
      continue;
    auto bus = std::make_shared<sim::TGpibBus>();
    const int attached = instruments.AttachTo(*bus, slot, made);
    Note("emulated chip at " + Hex(at) + " with " + std::to_string(attached) + " instrument(s)");
    AEmulated->AddChip(static_cast<std::uint16_t>(at),
                       static_cast<std::uint16_t>(AIni.Number(s, "IOSTEP", 1)), bus,
                       static_cast<int>(std::min<std::uint32_t>(AIni.Number(s, "SIMFIFO", 0), 1024)),
                       AIni.Number(s, "SIMPAGED", 0) != 0);
    any = true;
  }
  // When no chip is configured, one emulated chip is still made at the fallback base with step 1,
  // carrying the slot-0 instruments.
  if (!any) {
    auto bus = std::make_shared<sim::TGpibBus>();
    const int attached = instruments.AttachTo(*bus, 0, made);
    Note("emulated chip at " + Hex(kFallbackBase) + " with " + std::to_string(attached) + " instrument(s)");
    AEmulated->AddChip(kFallbackBase, 1, bus,
                       static_cast<int>(std::min<std::uint32_t>(AIni.Number("GPIB0", "SIMFIFO", 0), 1024)));
  }
  Note("back end: emulated board");
}

// Writes 5 and then 0x18 to register 6, and requires each to read back unchanged. The original
// value is restored before the result is returned.
bool TLibrary::ChipAnswers(std::uint16_t base, std::uint16_t step) {
  TPortAccess& io = *APorts;
  const auto reg6 = static_cast<std::uint16_t>(base + 6 * step);
  const std::uint8_t kept = io.In8(reg6);
  io.Out8(reg6, 5);
  const std::uint8_t first = io.In8(reg6);
  io.Out8(reg6, 0x18);
  const std::uint8_t second = io.In8(reg6);
  io.Out8(reg6, kept);
  return first == 5 && second == 0x18;
}

void TLibrary::Discover() {
  const bool ports = APorts->Available();
  if (!ports)
    Note("no permission for port access: own boards report status 8");
  for (int slot = 0; slot < kSlots; ++slot) {
    TBoard& b = ABoards[slot];
    const std::string s = Section(slot);
    const std::uint32_t io = AIni.Number(s, "IO", 0);
    // A configured port is used only when its chip answers. Otherwise the slot stays empty, apart
    // from its time-out.
    if (io != 0 && io <= 0xFFFF && ports) {
      const auto step = static_cast<std::uint16_t>(AIni.Number(s, "IOSTEP", 1));
      if (ChipAnswers(static_cast<std::uint16_t>(io), step)) {
        b.base_port = static_cast<std::uint16_t>(io);
        b.io_step = step;
        b.clock_mhz = static_cast<std::uint16_t>(AIni.Number(s, "CLOCK", 8));
      }
    }
    b.transfer_timeout = AIni.Number(s, "TIMEOUT", 10000);
  }
  if (ports && AMcaScan)
    ScanMicroChannel();
  FindPciBoards();
  if (UseNi != 0)
    FindNiBoards();
  bool anyBoard = false;
  for (const TBoard& b : ABoards)
    anyBoard = anyBoard || b.base_port != 0 || b.IsNi();
  // Slot 0 gets the fallback base only when no slot holds an own or NI board after all searches.
  if (!anyBoard)
    ABoards[0].base_port = kFallbackBase;
  // Runs after every search, because PCI slots are only known once FindPciBoards has filled them.
  for (int slot = 0; slot < kSlots; ++slot)
    FastModeProbe(slot);
  for (int slot = 0; slot < kSlots; ++slot)
    Note(DescribeSlot(slot));
}

std::string TLibrary::DescribeSlot(int slot) const {
  const TBoard& b = ABoards[slot];
  const std::string head = "slot " + std::to_string(slot) + ": ";
  if (b.IsNi())
    return head + "NI board " + std::to_string(b.board_code);
  if (!b.base_port)
    return head + "empty";
  return head + "own board at " + Hex(b.base_port) + ", step " + std::to_string(b.io_step) + ", " +
         (b.pci_index != -1 ? "PCI" : (b.mca_id ? "Micro Channel" : "ISA")) + ", time-out " +
         std::to_string(b.transfer_timeout.load()) + " ms";
}

void TLibrary::ScanMicroChannel() {
  // Each adapter slot is selected through port 0x96 and identified by ports 0x100/0x101.
  // (A user-space program cannot mask interrupts around this as the old DOS-era code did;
  // the scan only runs when the configuration asks for it.)
  TPortAccess& io = *APorts;
  int next = 0;
  // At most eight adapter slots are tried, stopping once every board slot is filled. Each board
  // found goes to the next board slot and overwrites what configuration put there.
  for (int s = 0; s < 8 && next < kSlots; ++s) {
    io.Out8(0x96, static_cast<std::uint8_t>(s + 8));
    if ((io.In8(0x96) & 7) == s) {
      const std::uint16_t id = static_cast<std::uint16_t>((io.In8(0x101) << 8) | io.In8(0x100));
      const std::uint8_t pos = io.In8(0x103);
      std::uint16_t base = 0;
      if (id == 0x7D31) {
        base = (pos & 0x01) ? 0x2A8 : 0x2A0;
        // Example for id 0x7D31 with pos 0x05: bit 0 gives 0x2A8, bit 1 is clear, and bit 2 adds
        // 0x1000, so the base is 0x12A8.
        base = static_cast<std::uint16_t>(base + ((pos & 0x02) ? 0x10 : 0) + ((pos & 0x04) ? 0x1000 : 0) +
                                          ((pos & 0x08) ? 0x2000 : 0));
      } else if (id == 0x7D32) {
        base = (pos & 0x10) ? 0x2B8 : 0x2A8;
        base = static_cast<std::uint16_t>(base + ((pos & 0x20) ? 0x100 : 0) + ((pos & 0x40) ? 0x1000 : 0) +
                                          ((pos & 0x80) ? 0x2000 : 0));
      }
      if (base) {
        TBoard& b = ABoards[next++];
        b.mca_id = id;
        b.mca_slot = static_cast<std::uint8_t>(s);
        b.base_port = base;
      }
    }
    // The selection is reset after each adapter slot, whether or not it matched.
    io.Out8(0x96, 0);
  }
}

void TLibrary::FindPciBoards() {
  const std::string root = AIni.Text("CONFIG", "PCIROOT").value_or("/sys/bus/pci/devices");
  for (const TPciBoard& pci : vork::gpib::FindPciBoards(root, kSlots)) {
    TBoard* free = nullptr;
    // Takes the first slot with no port, so PCI boards fill gaps left by configured and Micro
    // Channel boards. PCI boards left over once every slot is taken are dropped.
    for (TBoard& b : ABoards)
      if (b.base_port == 0 && !free)
        free = &b;
    if (!free)
      break;
    free->base_port = pci.ChipPort;
    // Example: bus 2, device 3 gives 2*32+3 = 67. A value of -1 marks a board that is not PCI.
    free->pci_index = static_cast<std::int16_t>(pci.Bus * 32 + pci.Device);
    free->pci_config_port = pci.ConfigPort;
    if (APorts->Available())
      APorts->Out8(static_cast<std::uint16_t>(pci.ConfigPort + 0x4C), 0); // bridge interrupts off
  }
}

void TLibrary::FastModeProbe(int slot) {
  TBoard& b = ABoards[slot];
  b.fast_chip = 0;
  // Only PCI boards with port access and no NOFIFO setting are probed. Every other slot ends with
  // fast_chip 0.
  if (b.pci_index == -1 || b.base_port == 0 || b.no_fifo || !APorts->Available())
    return;
  TPortAccess& io = *APorts;
  const auto reg = [&](unsigned n) { return static_cast<std::uint16_t>(b.base_port + n); };
  io.Out8(reg(5), 0x00);
  io.Out8(reg(5), 0x02);
  io.Out8(reg(3), 0x13);
  const std::uint8_t c = io.In8(reg(3));
  io.Out8(reg(6), static_cast<std::uint8_t>(c + 1));
  const std::uint8_t e = io.In8(reg(6));
  io.Out8(reg(5), 0x53);
  const std::uint8_t f = io.In8(reg(6));
  // The chip counts as fast when two things hold. The value read after writing 0x53 to register 5
  // must match the register-3 value, ignoring bit 0x40. It must also differ from what register 6
  // returned first.
  if ((f & ~0x40) == (c & ~0x40) && e != f) {
    io.Out8(reg(10), 0x52);
    b.fast_chip = 1;
  }
}

void TLibrary::FindNiBoards() {
  // If loading fails the object is dropped, so a later discovery tries to load it again.
  if (!ANi) { // loaded once; a later discovery (UsePorts) keeps it
    ANi = std::make_unique<TNiLibrary>(AIni.Text("CONFIG", "NILIB").value_or(""));
    Note(ANi->Diagnostic());
    if (!ANi->Loaded()) {
      ANi.reset();
      return;
    }
  }
  // A board at 0x2B8 that does not answer at its own-address register is taken to be an NI
  // board's address space: the slot is freed.
  for (TBoard& b : ABoards) {
    if (b.base_port != kFallbackBase || !APorts->Available())
      continue;
    TPortAccess& io = *APorts;
    const std::uint16_t reg6 = kFallbackBase + 6;
    const std::uint8_t kept = io.In8(reg6);
    io.Out8(reg6, 5);
    const std::uint8_t first = io.In8(reg6);
    io.Out8(reg6, 10);
    const std::uint8_t second = io.In8(reg6);
    io.Out8(reg6, kept);
    // The same echo test as ChipAnswers, but with 10 as the second value and a step of 1.
    if (first != 5 || second != 10)
      b.base_port = 0;
  }
  std::vector<int> niBoards;
  for (int n = 0; n < kSlots; ++n) {
    const std::string name = "gpib" + std::to_string(n);
    // Only the names gpib0 up to gpib(kSlots-1) are tried, and a negative result counts as not
    // found.
    if (ANi->Call().ibfind(name.c_str()) >= 0)
      niBoards.push_back(n);
  }
  // The NI boards fill the slots without an own board, from the first such slot on. (A slot
  // that has an own board keeps it.)
  int slot = 0;
  while (slot < kSlots && ABoards[slot].base_port != 0)
    ++slot;
  // Example: with own boards in slots 0 and 2, and NI boards gpib0 and gpib3 found, gpib0 goes to
  // slot 1 and gpib3 to slot 3 if it exists. NI boards left over when slots run out are unused.
  for (int n : niBoards) {
    while (slot < kSlots && ABoards[slot].base_port != 0)
      ++slot;
    if (slot >= kSlots)
      break;
    ABoards[slot].board_code = static_cast<std::uint8_t>(n);
    ++slot;
  }
  for (int s = 0; s < kSlots; ++s) {
    const auto key = AIni.Text(Section(s), "NI");
    // An explicit NI key overrides discovery: it sets the board code and removes any own board
    // from that slot.
    if (key && !key->empty()) {
      ABoards[s].board_code = static_cast<std::uint8_t>(ParseProfileNumber(*key));
      ABoards[s].base_port = 0;
    }
  }
}

void TLibrary::UsePorts(std::unique_ptr<TPortAccess> ports) {
  APorts = std::move(ports);
  // The emulated view becomes null when the new back end is not TEmulatedPorts, and EmulatedBus
  // then returns null.
  AEmulated = dynamic_cast<TEmulatedPorts*>(APorts.get());
  for (TBoard& b : ABoards) {
    // Port fields are cleared so that Discover fills the slots afresh through the new back end.
    b.base_port = 0;
    b.initialized = 0;
  }
  Discover();
}

sim::TGpibBus* TLibrary::EmulatedBus(int slot) {
  if (!AEmulated || slot < 0 || slot >= kSlots)
    return nullptr;
  // The chip is looked up by the slot's current base port, so a slot that discovery gave another
  // port finds no chip.
  TEmulatedChip* chip = AEmulated->ChipAt(ABoards[slot].base_port);
  return chip ? &chip->Bus() : nullptr;
}

int TLibrary::SelectedSlot() {
  const auto me = std::this_thread::get_id();
  std::lock_guard lock(AThreadMutex);
  for (const auto& e : AThreads)
    if (e.Id == me)
      return e.Slot;
  // An unknown thread is registered with slot 0 and marked, so its entry is removed when the
  // thread exits.
  if (AThreads.size() < 32) {
    AThreads.push_back({me, 0});
    tThreadExit.Registered = true;
    return 0;
  }
  // Once 32 threads hold entries, each further thread reads and writes the first entry's slot.
  return AThreads[0].Slot; // the table is full: later threads share the first entry
}

void TLibrary::Select(int board) {
  if (board < 0 || board >= kSlots)
    return;
  const TBoard& b = ABoards[board];
  // Selecting a slot that has neither an NI board nor a port is ignored, leaving the thread's
  // selection unchanged.
  if (!b.IsNi() && b.base_port == 0)
    return;
  const auto me = std::this_thread::get_id();
  std::lock_guard lock(AThreadMutex);
  for (auto& e : AThreads)
    if (e.Id == me) {
      e.Slot = board;
      return;
    }
  if (AThreads.size() < 32) {
    AThreads.push_back({me, board});
    tThreadExit.Registered = true;
  } else
    AThreads[0].Slot = board;
}

// Lock waits up to the board's own lock_timeout, while LockFor takes the time-out as an argument.
// Both return Acquire's result.
bool TLibrary::Lock(int slot) { return ALocks[slot]->Acquire(ABoards[slot].lock_timeout); }
bool TLibrary::LockFor(int slot, std::uint32_t timeoutMs) { return ALocks[slot]->Acquire(timeoutMs); }

void TLibrary::Unlock(int slot) {
  ALocks[slot]->Release();
  // The pause comes after the release, so other waiters can take the board while this thread
  // waits.
  if (Delay) {
    // The pause the boards' slow instruments were always given, without burning a core.
    TWaitPacer pause(Delay);
    while (!pause.Expired())
      pause.Pause();
  }
}

} // namespace vork::gpib
