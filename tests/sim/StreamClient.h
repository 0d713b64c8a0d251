#pragma once
// The client end of a served instrument, as a test uses it: the pseudo-terminal's slave opened
// like a serial port, or a loopback socket. Reads wait with a deadline, never a fixed sleep.

#include <chrono>
#include <string>

namespace vork::sim {

class TStreamClient {
public:
  static TStreamClient Serial(const std::string& path);  // raw mode, non-blocking
  static TStreamClient Tcp(int port);                     // 127.0.0.1:port
  ~TStreamClient();
  TStreamClient(TStreamClient&& other) noexcept;
  TStreamClient& operator=(TStreamClient&&) = delete;
  TStreamClient(const TStreamClient&) = delete;

  bool Ok() const { return AFd >= 0; }
  void Write(const std::string& bytes);
  // Reads until the text ends with terminator, count bytes have come, the link closes or the
  // time-out passes; answers what came.
  std::string ReadUntil(const std::string& terminator, std::chrono::milliseconds timeout);
  std::string ReadCount(std::size_t count, std::chrono::milliseconds timeout);
  // Waits until the other end closes (read gives 0 or an error); false on time-out.
  bool WaitClosed(std::chrono::milliseconds timeout);
  std::string Query(const std::string& message, const std::string& terminator,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
  explicit TStreamClient(int fd) : AFd(fd) {}
  std::string Read(const std::string& terminator, std::size_t count, std::chrono::milliseconds timeout);
  int AFd = -1;
  bool AClosed = false;
};

} // namespace vork::sim
