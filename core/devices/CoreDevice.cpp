/*
 * Keeps a device's name, four terminator codes, an optional owned list of device commands and an
 * optional icon, and saves and loads them as one record. Write and Read use the same field order:
 * name, four Int32 terminators, a list flag with count and command records, then an icon flag and
 * icon. While a command is listed, its PownerList points back at the device. The list is dropped
 * when removals empty it, so Write then records no list. Read checks every flag, range and count
 * and raises EReadError "Error reading device" on a bad value.
 */
#include "devices/CoreDevice.h"

#include "base/Errors.h"
#include "devices/DeviceScript.h"
#include "experiment/Listing.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <algorithm>
#include <cstdio>

namespace vork {

namespace {
[[noreturn]] void BadDevice() { throw EReadError("Error reading device"); }
// The smallest device command record: an empty String (Int32 length) and two bytes.
constexpr std::size_t kMinCommandRecord = 4 + 1 + 1;
} // namespace

// Codes 0, 10 and 13 get names; any other shows its low 12 bits as three hex digits, e.g. 27 gives
// "0x01B".
std::string TerminatorReportText(int code) {
  if (code == 0) return "None";
  if (code == 10) return "\\n";
  if (code == 13) return "\\r";
  char text[8];
  std::snprintf(text, sizeof text, "0x%03X", code & 0xFFF);
  return text;
}

TCoreDevice::~TCoreDevice() {
  if (!Pscriptlist) return;
  // The commands must not reach back into a list being torn down.
  auto list = std::move(Pscriptlist);
  for (auto& c : *list) c->PownerList = nullptr;
}

void TCoreDevice::AddCommand(std::unique_ptr<TDeviceScript> command) {
  if (!Pscriptlist) Pscriptlist = std::make_unique<std::vector<std::unique_ptr<TDeviceScript>>>();
  // A command already listed is released rather than added again, so the list's existing
  // unique_ptr stays its only owner.
  for (auto& c : *Pscriptlist)
    if (c.get() == command.get()) {
      (void)command.release();
      return;
    }
  command->PownerList = this;
  Pscriptlist->push_back(std::move(command));
}

// Takes ownership of a raw pointer; one already listed is left alone so that it is never owned
// twice.
void TCoreDevice::AdoptCommand(TDeviceScript* command) {
  if (!Pscriptlist) Pscriptlist = std::make_unique<std::vector<std::unique_ptr<TDeviceScript>>>();
  for (auto& c : *Pscriptlist)
    if (c.get() == command) return;
  command->PownerList = this;
  Pscriptlist->emplace_back(command);
}

// Gives ownership back with the back link cleared, or null when the command is not listed.
std::unique_ptr<TDeviceScript> TCoreDevice::RemoveCommand(TDeviceScript* command) {
  if (!Pscriptlist) return nullptr;
  auto it = std::find_if(Pscriptlist->begin(), Pscriptlist->end(), [&](auto& c) { return c.get() == command; });
  if (it == Pscriptlist->end()) return nullptr;
  std::unique_ptr<TDeviceScript> taken = std::move(*it);
  Pscriptlist->erase(it);
  taken->PownerList = nullptr;
  if (Pscriptlist->empty()) Pscriptlist.reset();
  return taken;
}

// Unlike RemoveCommand, the entry is released without deletion and PownerList is not touched,
// since the caller is already destroying the command.
void TCoreDevice::ForgetCommand(TDeviceScript* command) {
  if (!Pscriptlist) return;
  auto it = std::find_if(Pscriptlist->begin(), Pscriptlist->end(), [&](auto& c) { return c.get() == command; });
  if (it == Pscriptlist->end()) return;
  (void)it->release(); // being destroyed by its caller
  Pscriptlist->erase(it);
  if (Pscriptlist->empty()) Pscriptlist.reset();
}

TDeviceScript* TCoreDevice::NewCommand(const std::string& text) {
  auto command = std::make_unique<TDeviceScript>(text);
  TDeviceScript* raw = command.get();
  AddCommand(std::move(command));
  return raw;
}

TDeviceScript* TCoreDevice::CommandAt(int index) const {
  // Null when there is no list or the index is negative or at least CommandCount().
  if (!Pscriptlist || index < 0 || index >= CommandCount()) return nullptr;
  return (*Pscriptlist)[static_cast<std::size_t>(index)].get();
}

std::vector<TDeviceScript*> TCoreDevice::Commands() const {
  std::vector<TDeviceScript*> out;
  if (Pscriptlist)
    for (auto& c : *Pscriptlist) out.push_back(c.get());
  return out;
}

void TCoreDevice::SetIcon(const std::vector<std::uint8_t>* icon) {
  if (icon)
    Icon = *icon;
  else
    Icon.clear();
}

void TCoreDevice::Write(TWriteFile& writer) const {
  writer.WriteString(DeviceName);
  writer.WriteInt32(SendTerm1);
  writer.WriteInt32(SendTerm2);
  writer.WriteInt32(ReadTerm1);
  writer.WriteInt32(ReadTerm2);
  writer.WriteByte(Pscriptlist ? 1 : 0);
  if (Pscriptlist) {
    writer.WriteInt32(static_cast<std::int32_t>(Pscriptlist->size()));
    for (auto& c : *Pscriptlist) c->Write(writer);
  }
  writer.WriteByte(Icon.empty() ? 0 : 1);
  if (!Icon.empty()) {
    // A filer fault in the icon becomes EWriteError, so callers see one kind of write failure.
    try {
      writer.WriteIcon(Icon);
    } catch (const EFilerError&) {
      throw EWriteError("Error writing core device");
    }
  }
}

void TCoreDevice::Read(TReadFile& reader) {
  // The old list goes first, so a read that throws midway leaves only the commands read so far.
  Pscriptlist.reset();
  reader.ReadString(DeviceName);
  for (std::int32_t* term : {&SendTerm1, &SendTerm2, &ReadTerm1, &ReadTerm2}) {
    *term = reader.ReadInt32();
    // Each terminator must fit one character code, 0 to 255.
    if (*term < 0 || *term > 255) BadDevice();
  }
  const std::uint8_t hasList = reader.ReadByte();
  if (hasList > 1) BadDevice();
  if (hasList) {
    Pscriptlist = std::make_unique<std::vector<std::unique_ptr<TDeviceScript>>>();
    const std::int32_t count = reader.ReadInt32();
    // Every command record takes at least six bytes, so a count above Remaining()/6 is refused
    // before anything is built; e.g. with 60 bytes left, 11 fails.
    if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / kMinCommandRecord) BadDevice();
    for (std::int32_t i = 0; i < count; ++i) {
      auto command = std::make_unique<TDeviceScript>();
      command->Read(reader);
      command->PownerList = this;
      Pscriptlist->push_back(std::move(command));
    }
  }
  const std::uint8_t hasIcon = reader.ReadByte();
  if (hasIcon > 1) BadDevice();
  Icon.clear();
  if (hasIcon) {
    reader.ReadIcon(Icon);
    // A present icon of no bytes would be written back as "no icon" and change the file.
    if (Icon.empty()) BadDevice();
  }
}

// The EOI line appears only for GPIB devices; commands are listed only on request, each with its
// response's syntax or a no-response line.
void TCoreDevice::ListSyntax(TListing& listing, bool gpib, bool eoi, bool listCommands) const {
  if (gpib) listing.AddLine(std::string("\t\tEOI: ") + (eoi ? "Yes" : "No"));
  listing.AddLine("\t\tFirst character to append to each Send string:\t" + TerminatorReportText(SendTerm1));
  listing.AddLine("\t\tSecond character to append to each Send string:\t" + TerminatorReportText(SendTerm2));
  listing.AddLine("\t\tFirst character to end read:\t" + TerminatorReportText(ReadTerm1));
  listing.AddLine("\t\tSecond character to end read:\t" + TerminatorReportText(ReadTerm2));
  if (!listCommands) return;
  listing.AddLine("");
  listing.AddHeading("\tDevice Commands");
  listing.AddLine("");
  if (CommandCount() == 0) listing.AddLine("No device commands");
  for (TDeviceScript* c : Commands()) {
    listing.AddHeading("\t\tCommand: " + c->Command);
    if (c->Response)
      c->Response->ListSyntax(listing);
    else
      listing.AddLine("\t\t\tResponse: No response.");
  }
  listing.AddLine("");
}

} // namespace vork
