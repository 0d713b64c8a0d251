#pragma once
// A USB-TMC instrument through the Linux kernel driver: /dev/usbtmc<n>. Each write is one
// message (the driver marks its end), each read takes one reply. The driver's own time-out is
// set to short slices so that Stop ends a wait; the channel's time-out bounds the whole read.
//
// Record (communication kind USB_TMC = 4, after the kind code in the device record):
//   Int32 device number n (0..255, for /dev/usbtmc<n>), Int32 time-out in milliseconds
//   (0 = no limit, at most 2147483).

#include "communication/Communication.h"

namespace vork {

class TUSBTMC : public TCommunication {
public:
  TUSBTMC();
  TUSBTMC(const TCommunication* old, int number);
  ~TUSBTMC() override;

  std::int32_t ANumber = 0;
  // Another device file in place of /dev/usbtmc<n> (tests use a pseudo-terminal). Not stored.
  std::string PathOverride;

  std::string DevicePath() const;
  std::string MakeSendBuffer(const std::string& text, int term1, int term2, bool endWithEOI) override;
  void Save(TWriteFile& file) const override;
  void Load(TReadFile& file) override;
  std::vector<std::string> Describe() const override;
  std::string GetName() const override { return "USBTMC" + std::to_string(ANumber); }
  int GetBoard() const override { return ANumber; }

  // Present when the device file exists and is a character device.
  static bool IsPresent(int number);

protected:
  void DoSend(const std::string& buffer, bool endWithEOI, TTraceLines* log) override;
  void DoSendBinary(const std::string& bytes, TTraceLines* log) override;
  bool DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) override;
  void DoClose() override;

private:
  void Open();
  void Transmit(const std::string& bytes, TTraceLines* log);
  int AFd = -1;
  std::string APending; // bytes that came after the last reply's terminator
  bool ADriver = false; // the kernel driver answers (else a plain stream, read with poll)
};

} // namespace vork
