#pragma once
// Real port input and output on x86 Linux. Port permission is per thread under Linux, so each
// thread asks for it on its first access; a thread that is refused sees Available() false.

#include "PortAccess.h"

namespace vork::gpib {

class TX86Ports final : public TPortAccess {
public:
  // Asks the kernel for access to every port; answers 0 on success (ioperm's convention).
  using TGrantFn = int (*)();
  explicit TX86Ports(TGrantFn grant = nullptr);

  bool Available() override;
  std::uint8_t In8(std::uint16_t port) override;
  void Out8(std::uint16_t port, std::uint8_t value) override;
  std::uint16_t In16(std::uint16_t port) override;
  void Out16(std::uint16_t port, std::uint16_t value) override;

  static int GrantAllPorts(); // the real request (ioperm over the whole port space)

private:
  TGrantFn AGrant;
};

} // namespace vork::gpib
