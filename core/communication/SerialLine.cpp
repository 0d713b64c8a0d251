#include "communication/SerialLine.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vork {

namespace {
// Unix 98 pseudo-terminals (majors 136 to 143) take any settings and drop the parity bits.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::major(st.st_rdev) >= 136 && ::major(st.st_rdev) <= 143;
}
} // namespace

unsigned SerialParityFlags(int parity) {
  // With CMSPAR the parity bit is fixed: PARODD makes it 1 (mark), without it 0 (space).
  switch (parity) {
  case 1: return PARENB | PARODD;
  case 2: return PARENB;
  case 3: return PARENB | CMSPAR;
  case 4: return PARENB | CMSPAR | PARODD;
  default: return 0;
  }
}

bool ApplySerialLine(int fd, const TSerialLineSettings& s) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0)
    return false;
  t.c_iflag = IGNBRK;
  if (s.XonXoffOut)
    t.c_iflag |= IXON;
  if (s.XonXoffIn)
    t.c_iflag |= IXOFF;
  if (s.Parity != 0)
    t.c_iflag |= INPCK;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER;
  if (s.StopBits == 2)
    t.c_cflag |= CSTOPB;
  t.c_cflag |= SerialParityFlags(s.Parity);
  if (s.RtsCts)
    t.c_cflag |= CRTSCTS;
  t.c_ispeed = static_cast<speed_t>(s.BaudRate);
  t.c_ospeed = static_cast<speed_t>(s.BaudRate);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &t) != 0)
    return false;
  struct termios2 back {};
  if (::ioctl(fd, TCGETS2, &back) != 0)
    return false;
  // A port that cannot do what was asked (mark or space parity on many UARTs) clears the bits.
  const tcflag_t kept = CSTOPB | CSIZE | (IsPseudoTerminal(fd) ? 0 : PARENB | PARODD | CMSPAR);
  return (back.c_cflag & kept) == (t.c_cflag & kept);
}

bool MakeSerialExclusive(int fd) { return ::ioctl(fd, TIOCEXCL) == 0; }

void ReleaseSerialExclusive(int fd) { ::ioctl(fd, TIOCNXCL); }

void FlushSerial(int fd, bool transmit, bool receive) {
  if (transmit && receive)
    ::ioctl(fd, TCFLSH, TCIOFLUSH);
  else if (transmit)
    ::ioctl(fd, TCFLSH, TCOFLUSH);
  else if (receive)
    ::ioctl(fd, TCFLSH, TCIFLUSH);
}

} // namespace vork
