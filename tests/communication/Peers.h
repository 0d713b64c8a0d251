#pragma once
// Instruments served by the test itself: a pseudo-terminal (the serial kinds) and a loopback
// TCP port. Each takes messages ending in a line feed and answers with Reply(message); an
// empty answer sends nothing (a silent instrument).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vork::test {

using TReplyFn = std::function<std::string(const std::string& message)>;

class TPeer {
public:
  virtual ~TPeer();
  std::vector<std::string> Messages(); // what arrived so far, each without its line feed
  // Bytes the peer sent in its last answer; set before the answer is written.
  TReplyFn Reply;

protected:
  void StartServing(int fd);
  void StopServing();
  virtual int Accept(int fd) { return fd; } // the descriptor to talk on

private:
  void Serve(int fd);
  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::vector<std::string> FMessages;
  int FWake[2] = {-1, -1};
};

// The master side of a pseudo-terminal; the channel opens SlavePath().
class TPtyPeer : public TPeer {
public:
  explicit TPtyPeer(TReplyFn reply);
  ~TPtyPeer() override;
  const std::string& SlavePath() const { return FSlave; }

private:
  int FMaster = -1;
  std::string FSlave;
};

// A listening socket on 127.0.0.1; one connection at a time.
class TTcpPeer : public TPeer {
public:
  explicit TTcpPeer(TReplyFn reply);
  ~TTcpPeer() override;
  int Port() const { return FPort; }
  // Closes the connection in use (the instrument hangs up).
  void HangUp();

protected:
  int Accept(int fd) override;

private:
  int FListen = -1;
  int FPort = 0;
  std::atomic<int> FConnection{-1};
};

} // namespace vork::test
