#pragma once
// The channel a device command talks through, checked before a run: a device that was never
// placed on a bus has no channel, and a device moved to a bus of another kind no longer fits
// a command that needs a GPIB or a serial channel. Each check raises the command's own
// message rather than failing inside the transfer.

#include <string>

namespace vork {

// The read error of a command record whose fields are out of range.
inline constexpr const char* kMsgErrorReadingData = "Error reading data";

class TCommunication;
class TDeviceAttributeScript;
class TGPIB;
class TRS232;

// The device's channel; raises EExperimentError(missingMessage) without device or channel.
TCommunication& ChannelOf(const TDeviceAttributeScript& script, const std::string& missingMessage);
// The device's channel as a GPIB channel; raises missingMessage as above, and
// "<device> is not a GPIB device: <what> needs one." for a device on another bus.
TGPIB& GpibChannelOf(const TDeviceAttributeScript& script, const std::string& missingMessage,
                     const std::string& what);
// The same for a serial port.
TRS232& SerialChannelOf(const TDeviceAttributeScript& script, const std::string& missingMessage,
                        const std::string& what);

} // namespace vork
