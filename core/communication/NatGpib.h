#pragma once
// GPIB through a National Instruments board: NI-488.2 device-level calls on a device handle
// (TNiBinding). The handle is opened on the first transfer. Each transfer applies the
// channel's time-out itself and waits in slices, so that Stop ends it and "no limit" (code 0)
// still ends on Stop.

#include "communication/Gpib.h"

namespace vork {

class TNATGPIB : public TGPIB {
public:
  TNATGPIB();
  // A channel at board:address made from the channel that was there before (may be null).
  TNATGPIB(const TCommunication* old, int board, int address);
  ~TNATGPIB() override;

  int Pdevicenum = -1;

  std::string MakeSendBuffer(const std::string& text, int term1, int term2, bool endWithEOI) override;
  std::vector<std::string> Describe() const override;
  std::string GetName() const override;
  std::int64_t GetTimeout() const override;

  // Whether NI-488.2 has board "GPIB<board>" (taken offline again at once).
  static bool IsBoardPresent(int board);

protected:
  void DoSend(const std::string& buffer, bool endWithEOI, TTraceLines* log) override;
  void DoSendBinary(const std::string& bytes, TTraceLines* log) override;
  bool DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) override;
  void DoClose() override;
  void DoSetTimeout(std::int64_t microseconds) override;
  std::uint8_t DoSerialPoll(TTraceLines* log) override;
  void LoadTimeout(std::int32_t value) override;
  int MaxBoard() const override { return 99; }

private:
  void Open();
  // Writes in slices; returns the final status. Bytes a slice sent are not sent again.
  int Write(const std::string& bytes);
};

} // namespace vork
