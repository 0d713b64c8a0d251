/*
 * Gives every GPIB channel the same serial poll, bus command text, address check and saved record.
 * Both serial poll entry points take the channel lock and then hand over to the board kind's
 * DoSerialPoll, passing the trace list or null. The record is board, address, time-out and EOI,
 * read back only into a fresh channel. The board kind checks the time-out field, since its unit
 * differs by kind.
 */
#include "communication/Gpib.h"

#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

std::uint8_t TGPIB::SerialPoll() {
  std::lock_guard lock(AChannelLock);
  return DoSerialPoll(nullptr);
}

std::uint8_t TGPIB::SerialPollLogged(TTraceLines& log) {
  std::lock_guard lock(AChannelLock);
  return DoSerialPoll(&log);
}

std::string TGPIB::MakeBusCommand(int flags) const {
  std::string text;
  if (flags & bcREN)
    text += "REN";
  if (flags & bcGTL)
    text += " GTL";
  if (flags & bcDCL)
    text += " DCL";
  if (flags & bcIFC)
    text += " IFC";
  if (flags & bcLLO)
    text += " LLO";
  // Each name after the first brings a leading space, so the first one is stripped: bcGTL|bcDCL
  // gives " GTL DCL", returned as "GTL DCL". No flags gives an empty string.
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool TGPIB::IsValidAddress(std::int32_t address) {
  if (address >= 0 && address <= 30)
    return true;
  // 512 is primary 5 with secondary 12 and is valid. 3105 (primary 31) and 531 (secondary 31)
  // fail, and so does anything from 31 to 99.
  return address >= 100 && address / 100 <= 30 && address % 100 <= 30;
}

void TGPIB::Save(TWriteFile& file) const {
  file.WriteInt32(ABoardAddress);
  file.WriteInt32(ADeviceAddress);
  file.WriteInt32(ATimeOut);
  file.WriteByte(AEOI);
}

void TGPIB::Load(TReadFile& file) {
  if (ABoardAddress != -1 || ADeviceAddress != -1)
    ThrowCommunicationReadError(); // only a fresh channel takes a record
  const std::int32_t board = file.ReadInt32();
  const std::int32_t address = file.ReadInt32();
  const std::int32_t timeout = file.ReadInt32();
  const std::uint8_t eoi = file.ReadByte();
  if (board < 0 || board > MaxBoard() || !IsValidAddress(address))
    ThrowCommunicationReadError();
  // LoadTimeout may throw, so the addresses are set only after it passes, and a failed load leaves
  // the channel fresh.
  LoadTimeout(timeout);
  ABoardAddress = board;
  ADeviceAddress = address;
  AEOI = eoi;
}

} // namespace vork
