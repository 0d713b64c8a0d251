#pragma once
// Line settings of an open serial port, through termios2 so that any baud rate works
// (BOTHER), with mark and space parity (CMSPAR), RTS/CTS and XON/XOFF. Kept apart from
// <termios.h>, whose definitions clash with the kernel's termios2.

namespace vork {

struct TSerialLineSettings {
  int BaudRate = 19200;
  int StopBits = 1;  // 1 or 2
  int Parity = 0;    // 0 none, 1 odd, 2 even, 3 space, 4 mark
  bool RtsCts = false;
  bool XonXoffIn = false;  // we send XOFF when our buffer fills
  bool XonXoffOut = false; // we stop on the instrument's XOFF
};

// The termios c_cflag parity bits (PARENB, PARODD, CMSPAR) of a parity index. Pseudo-terminals
// drop these bits, so the mapping is checked on its own.
unsigned SerialParityFlags(int parity);
// Puts the port in raw 8-bit mode with these settings. False when the port refuses them
// (the settings read back differ).
bool ApplySerialLine(int fd, const TSerialLineSettings& settings);
// Takes the port for this process only (TIOCEXCL); false when the port refuses.
bool MakeSerialExclusive(int fd);
// Gives the port back (TIOCNXCL) before it is closed: the kernel clears the exclusive mode
// only at the last close, and a pseudo-terminal held open by a simulator would otherwise stay
// closed to everyone else.
void ReleaseSerialExclusive(int fd);
// Drops the bytes waiting to go out, to come in, or both.
void FlushSerial(int fd, bool transmit, bool receive);

} // namespace vork
