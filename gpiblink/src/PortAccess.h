#pragma once
// The one way the library reaches a board's registers: byte and word port input and output.
// Implementations: the emulated board on a simulated bus, and real x86 ports. The library picks
// one at start-up (TLibrary) and never asks which it has.

#include <cstdint>

namespace vork::gpib {

class TPortAccess {
public:
  virtual ~TPortAccess() = default;
  // False when this thread may not touch the ports (no permission); every bus operation then
  // reports a time-out instead of touching anything.
  virtual bool Available() = 0;
  virtual std::uint8_t In8(std::uint16_t port) = 0;
  virtual void Out8(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint16_t In16(std::uint16_t port) = 0;
  virtual void Out16(std::uint16_t port, std::uint16_t value) = 0;
};

} // namespace vork::gpib
