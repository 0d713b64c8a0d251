#include "X86Ports.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define GPIBLINK_HAVE_PORTS 1
#endif

namespace vork::gpib {

namespace {
// One answer per thread and per grant function: ioperm is inherited by threads created later
// but not given to threads that already run.
thread_local TX86Ports::TGrantFn tGrantedFor = nullptr;
thread_local bool tGranted = false;
} // namespace

TX86Ports::TX86Ports(TGrantFn grant) : AGrant(grant ? grant : &GrantAllPorts) {}

int TX86Ports::GrantAllPorts() {
#ifdef GPIBLINK_HAVE_PORTS
  return ioperm(0, 0x10000, 1);
#else
  return -1;
#endif
}

bool TX86Ports::Available() {
  if (tGrantedFor != AGrant) {
    tGrantedFor = AGrant;
    tGranted = AGrant() == 0;
  }
  return tGranted;
}

#ifdef GPIBLINK_HAVE_PORTS
std::uint8_t TX86Ports::In8(std::uint16_t port) { return Available() ? inb(port) : 0xFF; }
void TX86Ports::Out8(std::uint16_t port, std::uint8_t value) {
  if (Available())
    outb(value, port);
}
std::uint16_t TX86Ports::In16(std::uint16_t port) { return Available() ? inw(port) : 0xFFFF; }
void TX86Ports::Out16(std::uint16_t port, std::uint16_t value) {
  if (Available())
    outw(value, port);
}
#else
std::uint8_t TX86Ports::In8(std::uint16_t) { return 0xFF; }
void TX86Ports::Out8(std::uint16_t, std::uint8_t) {}
std::uint16_t TX86Ports::In16(std::uint16_t) { return 0xFFFF; }
void TX86Ports::Out16(std::uint16_t, std::uint16_t) {}
#endif

} // namespace vork::gpib
