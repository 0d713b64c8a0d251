#pragma once
// An own board at register level: the controller steps (take control, standby, command and
// data bytes, the waits) and every bus operation built from them. One object per call, made
// and used under the slot's board lock.

#include <cstdint>

namespace vork::gpib {

class TLibrary;
class TPortAccess;
struct TBoard;

class TController {
public:
  TController(TLibrary& lib, int slot);

  void Initialize(int ownAddress, int level);
  int Transmit(const char* text, int length);
  int Send(int address, const char* text, int length);
  int Enter(char* buffer, int maxlen, int& length, int address);
  int Receive(char* buffer, int maxlen, int& length);
  int Spoll(int address, std::uint8_t& pollByte);
  std::uint8_t Ppoll();
  int Tarray(const char* buffer, int count, bool eoi);
  int Rarray(char* buffer, int count, int& received);
  int Commands(const unsigned char* bytes, int count);
  int Atn(bool assert);
  void Ren(bool on);
  int ListenerPresent(int address);
  int Srq();
  int SrqEvent();
  int BoardPresent();
  std::uint8_t RawIn(int reg);
  void RawOut(int reg, std::uint8_t value);
  void WriteFifoControl();

  // Controller steps.
  bool TakeControl();
  void GoStandby();
  bool PutCommand(std::uint8_t byte);
  bool PutData(std::uint8_t byte);
  void SendEoiWithNext();
  bool WaitOut();
  bool WaitIn();
  void BoardListen();
  void LocalUnlisten();
  std::uint8_t AddressStatus();

private:
  std::uint8_t In(unsigned reg);
  void Out(unsigned reg, std::uint8_t value);
  void Aux(std::uint8_t command) { Out(5, command); }
  bool Command(std::uint8_t byte) { return TakeControl() && PutCommand(byte); }
  bool ListenAddress(int address);
  bool TalkAddress(int address);
  bool Cic() { return (AddressStatus() & 0x80) != 0; }
  bool TalkerActive() { return (AddressStatus() & 0x02) != 0; }
  bool ListenerActive() { return (AddressStatus() & 0x04) != 0; }
  std::uint8_t OwnAddress() { return In(6); }
  void Settle();

  TLibrary& ALib;
  int ASlot;
  TBoard& B;
  TPortAccess& Io;
  std::uint16_t& AFlags;
  std::uint32_t& AStatus;
};

} // namespace vork::gpib
