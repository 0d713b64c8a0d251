#include "communication/SerialLine.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vork {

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
  switch (s.Parity) {
  case 1: t.c_cflag |= PARENB | PARODD; break;
  case 2: t.c_cflag |= PARENB; break;
  case 3: t.c_cflag |= PARENB | CMSPAR; break;
  case 4: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
  }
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
  const tcflag_t kept = CSTOPB | PARENB | PARODD | CMSPAR | CSIZE;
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
