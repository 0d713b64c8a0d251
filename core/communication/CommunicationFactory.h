#pragma once
// Making channels by kind: for a device record being read (kind code, then the channel's own
// record), and the presence test of a bus or port on this machine.

#include "communication/Communication.h"

#include <memory>

namespace vork {

// A fresh channel of the kind, ready for Load.
std::unique_ptr<TCommunication> MakeCommunication(TCommunicationType type);
// Int32 kind code, then that kind's record. An unknown code is the read error.
std::unique_ptr<TCommunication> ReadCommunication(TReadFile& file);
void WriteCommunication(TWriteFile& file, const TCommunication& channel);

// Whether the bus or port is on this machine: own boards through gpiblink, National boards
// through NI-488.2, serial ports through the port table, USB-TMC device files. A TCP socket
// is always "present" (it is looked for when it is used).
bool IsCommunicationPresent(TCommunicationType type, int number);

} // namespace vork
