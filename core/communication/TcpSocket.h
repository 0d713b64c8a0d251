#pragma once
// A raw TCP socket to an instrument (SCPI instruments listen on port 5025): the message is the
// text with the device's terminators, replies end at the read terminator. The connection is
// made on the first transfer and made again after the instrument hung up.
//
// Record (communication kind TCP_SOCKET = 3, after the kind code in the device record):
//   String host (1..255 bytes, no blanks or control characters), Int32 port (1..65535),
//   Int32 time-out in milliseconds (0 = no limit, at most 2147483).

#include "communication/Communication.h"

namespace vork {

class TTCPSocket : public TCommunication {
public:
  TTCPSocket();
  // A channel for host:port made from the channel that was there before (may be null): its
  // time-out carries over.
  TTCPSocket(const TCommunication* old, const std::string& host, int port);
  ~TTCPSocket() override;

  std::string AHost = "localhost";
  std::int32_t APort = 5025;

  std::string MakeSendBuffer(const std::string& text, int term1, int term2, bool endWithEOI) override;
  void Save(TWriteFile& file) const override;
  void Load(TReadFile& file) override;
  std::vector<std::string> Describe() const override;
  std::string GetName() const override { return "TCP " + AHost + ":" + std::to_string(APort); }
  int GetBoard() const override { return APort; }
  bool IsConnected() const { return AFd >= 0; }

  static bool IsValidHost(const std::string& host);

protected:
  void DoSend(const std::string& buffer, bool endWithEOI, TTraceLines* log) override;
  void DoSendBinary(const std::string& bytes, TTraceLines* log) override;
  bool DoRead(std::string& buffer, int count, int terminator, int& bytesRead, TTraceLines* log) override;
  void DoClose() override;

private:
  void Connect();
  void Transmit(const std::string& bytes, TTraceLines* log);
  int AFd = -1;
  std::string APending; // bytes that came after the last reply's terminator
};

} // namespace vork
