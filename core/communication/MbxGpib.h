#pragma once
// GPIB through an own board and libgpiblink. Everything put on the bus is a text of gpiblink's
// transmit language ("UNT UNL MTA LISTEN 5 DATA 'text' END"), plus array transfers and
// serial polls.
//
// A board holds one output end-of-string and one time-out for every device on it, and gpiblink
// keeps the selected board per thread, so each transfer selects its board and applies its own
// EOS and time-out under the board's lock. A board is initialised (IFC UNT UNL DCL) once per
// run, by whichever channel uses it first; closing a channel leaves the shared bus alone.
// Reads wait in slices so that Stop ends them.

#include "communication/Gpib.h"

namespace vork {

inline constexpr int kMbxBoardCount = 4;
inline constexpr int kMbxDefaultTimeoutMs = 10000;

class TMBXGPIB : public TGPIB {
public:
  TMBXGPIB();
  // A channel at board:address made from the channel that was there before (may be null).
  TMBXGPIB(const TCommunication* old, int board, int address);
  ~TMBXGPIB() override;

  std::uint8_t AInitialized = 0;
  int AStatus = 0;
  int AReadCount = 0;

  std::string MakeSendBuffer(const std::string& text, int term1, int term2, bool endWithEOI) override;
  std::string MakeBusCommand(int flags) const override;
  std::string GetTalkCommand() const override;
  std::vector<std::string> Describe() const override;
  bool CanRead(int count) const override { return count < 65536; }
  std::string GetName() const override;

  // A new run: every board is initialised again at its first use.
  static void StartRun();
  // Whether gpiblink has board `board` (the device dialog's presence test).
  static bool IsBoardPresent(int board);

protected:
  void DoSend(const std::string& buffer, bool endWithEOI, TTraceLines* log) override;
  void DoSendBinary(const std::string& bytes, TTraceLines* log) override;
  bool DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) override;
  void DoClose() override;
  std::uint8_t DoSerialPoll(TTraceLines* log) override;
  void LoadTimeout(std::int32_t value) override;
  int MaxBoard() const override { return kMbxBoardCount - 1; }

private:
  class TBoardSession;
  // The device's address as transmit-language tokens ("5", or "5 SEC 12" for 512).
  std::string AddressTokens() const;
  // The output EOS the last MakeSendBuffer asked for; applied by the next send.
  int AOutputEOS1 = 0;
  int AOutputEOS2 = 0;
};

// The data tokens of a text in the transmit language: runs of plain bytes between quotes,
// every quote, NUL and control byte as a number, so that nothing in the text can end the
// string and run as bus keywords. An empty text gives an empty string.
std::string MbxDataTokens(const std::string& text);

} // namespace vork
