/*
 * Finds a device command's channel before a run; a missing device, a missing channel or a bus of
 * the wrong kind becomes an EExperimentError with the command's own message.
 */
#include "scripts/DeviceChannel.h"

#include "base/Errors.h"
#include "communication/Gpib.h"
#include "communication/Rs232.h"
#include "devices/Device.h"
#include "scripts/DeviceAttributeScript.h"

namespace vork {

TCommunication& ChannelOf(const TDeviceAttributeScript& script, const std::string& missingMessage) {
  TCommunication* channel = script.Device ? script.Device->Communication() : nullptr;
  if (!channel) throw EExperimentError(missingMessage);
  return *channel;
}

TGPIB& GpibChannelOf(const TDeviceAttributeScript& script, const std::string& missingMessage,
                     const std::string& what) {
  auto* gpib = dynamic_cast<TGPIB*>(&ChannelOf(script, missingMessage));
  // dynamic_cast gives null for a channel of another kind; Device cannot be null here, since
  // ChannelOf has already thrown in that case.
  if (!gpib) throw EExperimentError(script.Device->GetDisplayName() + " is not a GPIB device: " + what + " needs one.");
  return *gpib;
}

TRS232& SerialChannelOf(const TDeviceAttributeScript& script, const std::string& missingMessage,
                        const std::string& what) {
  auto* serial = dynamic_cast<TRS232*>(&ChannelOf(script, missingMessage));
  if (!serial)
    throw EExperimentError(script.Device->GetDisplayName() + " is not an RS232 device: " + what + " needs one.");
  return *serial;
}

} // namespace vork
