#pragma once
// TCoreDevice: what a device is apart from its bus — its name, icon, the characters that end
// what is sent to it and what is read from it, and its stored device commands, which it owns.

#include "devices/DeviceScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TListing;
class TReadFile;
class TWriteFile;

class TCoreDevice {
public:
  TCoreDevice() = default;
  TCoreDevice(const TCoreDevice&) = delete;
  TCoreDevice& operator=(const TCoreDevice&) = delete;
  ~TCoreDevice();

  std::string DeviceName = "None";
  std::int32_t SendTerm1 = 0; // 0..255, 0 none
  std::int32_t SendTerm2 = 0;
  std::int32_t ReadTerm1 = 0;
  std::int32_t ReadTerm2 = 0; // non-zero only with ReadTerm1
  // The icon as PNG bytes; empty for the default device icon. IconIndex() is 0 then.
  std::vector<std::uint8_t> Icon;
  int IconIndex() const { return Icon.empty() ? 0 : 1; }

  // Whether a command list exists (even an empty one: the record says so).
  bool HasCommandList() const { return Pscriptlist != nullptr; }
  void AddCommand(std::unique_ptr<TDeviceScript> command);
  // Appends an existing command unless present (the command editor's OK). Takes ownership.
  void AdoptCommand(TDeviceScript* command);
  // Takes the command out of the list (the caller owns it then); the list goes when empty.
  std::unique_ptr<TDeviceScript> RemoveCommand(TDeviceScript* command);
  TDeviceScript* NewCommand(const std::string& text);
  TDeviceScript* CommandAt(int index) const;
  int CommandCount() const { return Pscriptlist ? static_cast<int>(Pscriptlist->size()) : 0; }
  std::vector<TDeviceScript*> Commands() const;
  void SetIcon(const std::vector<std::uint8_t>* icon);
  // Called by a command being destroyed while still in the list.
  void ForgetCommand(TDeviceScript* command);

  // Record: String name, Int32 x4 terminators, Byte has list [Int32 count, commands],
  // Byte has icon [IconImage]. Reading refuses terminators outside 0..255 and a count that
  // cannot fit the bytes left.
  void Write(TWriteFile& writer) const;
  void Read(TReadFile& reader);
  // The report lines of the core device: EOI for GPIB, the terminators, the commands.
  void ListSyntax(TListing& listing, bool gpib, bool eoi, bool listCommands) const;

private:
  std::unique_ptr<std::vector<std::unique_ptr<TDeviceScript>>> Pscriptlist;
};

// "None", "\n", "\r" or "0x" and three upper-case hexadecimal digits (0x009).
std::string TerminatorReportText(int code);

} // namespace vork
