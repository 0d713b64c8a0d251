#pragma once
// A serial port through the kernel's terminal interface: opened non-blocking and exclusive,
// configured with termios2, every wait a poll() with a deadline that Stop can end.

#include "communication/Communication.h"
#include "communication/UserAccess.h"

#include <array>
#include <cstdint>

namespace vork {

struct TRS232Param {
  std::int32_t baud_rate = 19200;
  std::int32_t stop_bits = 1;
  std::uint8_t parity = 0;   // index into AParityChars
  std::uint8_t in_hand = 0;  // receiver handshaking: 0 None, 1 XOn/XOff, 2 RTS, 3 DTR, 4 CTS, 5 DSR
  std::uint8_t out_hand = 0; // transmitter handshaking, same indexes
  bool operator==(const TRS232Param&) const = default;
};

inline constexpr int CDDEF_LOWESTBAUD = 10;
inline constexpr int CDDEF_HIGHESTBAUD = 115200;
inline constexpr int kSerialHandshakeCount = 6;

class TRS232 : public TCommunication {
public:
  TRS232();
  // A channel for port index `port` made from the channel that was there before (may be null):
  // line settings and time-out from an old serial channel, else the old time-out.
  TRS232(const TCommunication* old, int port);
  ~TRS232() override;

  std::int32_t APort = 0;
  TRS232Param RS232Param;
  static constexpr std::array<char, 5> AParityChars{'N', 'O', 'E', 'S', 'M'};
  // Handshake codes of the serial layer for the six indexes (XOn/XOff passes None's code).
  static constexpr std::array<int, kSerialHandshakeCount> AHandshakeCodes{0, 0, 4, 3, 12, 13};

  std::string MakeSendBuffer(const std::string& text, int term1, int term2, bool endWithEOI) override;
  void Save(TWriteFile& file) const override;
  void Load(TReadFile& file) override;
  bool CopySettings(const TCommunication& other) override;
  std::vector<std::string> Describe() const override;
  std::string GetName() const override { return "COM" + std::to_string(APort + 1); }
  int GetBoard() const override { return APort; }

  void ClearBuffers(bool transmit, bool receive);
  // Applies the line settings to an open port. On failure shows "COM port not connected.",
  // closes the port and, when raise is set, throws "COM port not initialized". The device
  // dialog calls it without raising after a change.
  bool Configure(bool raise);
  bool IsOpen() const { return AFd >= 0; }
  // The device file behind APort (through TSerialPortTable).
  std::string DevicePath() const;

  TUserAccess User;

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
};

// Builds text + term1 (when above 0) + term2 (when above 0 and term1 is): the message form of
// the byte-stream kinds and of National boards.
std::string AppendTerminators(const std::string& text, int term1, int term2);

} // namespace vork
