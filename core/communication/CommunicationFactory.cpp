/*
 * Maps each communication kind code to its channel class for making, reading, writing and presence
 * checks. A record is the Int32 kind code followed by the channel's own Save data.
 * ReadCommunication rejects an unknown code before any channel is made, so the null return after
 * the switch is not reached from there.
 */
#include "communication/CommunicationFactory.h"

#include "communication/MbxGpib.h"
#include "communication/NatGpib.h"
#include "communication/Rs232.h"
#include "communication/SerialPortTable.h"
#include "communication/TcpSocket.h"
#include "communication/UsbTmc.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

std::unique_ptr<TCommunication> MakeCommunication(TCommunicationType type) {
  switch (type) {
  case RS232: return std::make_unique<TRS232>();
  case MBX_GPIB: return std::make_unique<TMBXGPIB>();
  case NAT_GPIB: return std::make_unique<TNATGPIB>();
  case TCP_SOCKET: return std::make_unique<TTCPSocket>();
  case USB_TMC: return std::make_unique<TUSBTMC>();
  }
  return nullptr;
}

std::unique_ptr<TCommunication> ReadCommunication(TReadFile& file) {
  const std::int32_t code = file.ReadInt32();
  if (!IsCommunicationType(code))
    ThrowCommunicationReadError();
  auto channel = MakeCommunication(static_cast<TCommunicationType>(code));
  // Load runs on the fresh channel, as Load requires. If Load throws a read error, the unique_ptr
  // frees the half-loaded channel as the error propagates.
  channel->Load(file);
  return channel;
}

void WriteCommunication(TWriteFile& file, const TCommunication& channel) {
  file.WriteInt32(channel.Type);
  channel.Save(file);
}

bool IsCommunicationPresent(TCommunicationType type, int number) {
  switch (type) {
  case RS232: return TSerialPortTable::Instance().IsPresent(number);
  case MBX_GPIB: return TMBXGPIB::IsBoardPresent(number);
  case NAT_GPIB: return TNATGPIB::IsBoardPresent(number);
  case TCP_SOCKET: return true;
  case USB_TMC: return TUSBTMC::IsPresent(number);
  }
  return false;
}

} // namespace vork
