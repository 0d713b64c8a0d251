// The channel record reader over any bytes: a record is either refused with a read error or
// read into a channel that describes itself, names itself and converts its time-out without
// fault. Nothing is opened: a channel touches its bus only on a transfer.

#include "base/Errors.h"
#include "communication/CommunicationFactory.h"
#include "stream/ReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const auto channel = ReadCommunication(reader);
    if (!channel)
      std::abort();
    (void)channel->Describe();
    (void)channel->GetName();
    if (channel->GetTimeout() < 0)
      std::abort();
  } catch (const EFilerError&) {
    // the expected refusal: a record out of range or cut short
  }
  return 0;
}
