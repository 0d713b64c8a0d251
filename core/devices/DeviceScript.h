#pragma once
// TDeviceScript: a stored device command — a text to send and, optionally, how to read the
// answer. The device panel's menu inserts it into the current block as a Send command (and a
// Read command when it has a response).

#include "base/Object.h"
#include "devices/ReadResponse.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

class TCoreDevice;

class TDeviceScript : public TObject {
public:
  TDeviceScript() = default;
  explicit TDeviceScript(std::string command) : Command(std::move(command)) {}
  ~TDeviceScript() override;

  std::string Command;
  std::uint8_t SendEndChars = 1; // always 1 with a response
  std::unique_ptr<TReadResponse> Response;
  TCoreDevice* PownerList = nullptr; // the core device holding it; it leaves that list when destroyed

  // "Send(" + Command + ")", then "+" and the response's description.
  std::string DisplayText() const;

  // Record: String command, Byte send ending characters, Byte has response, the response.
  void Write(TWriteFile& writer) const;
  void Read(TReadFile& reader);
};

} // namespace vork
