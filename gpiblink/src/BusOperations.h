#pragma once
// Every bus operation of one board, whatever drives it: an own board at register level
// (TController) or an NI-488.2 board (TNiController). MakeOperations is the one place that
// picks; the exported functions never ask which they have.

#include <cstdint>
#include <memory>

namespace vork::gpib {

class TLibrary;

class TBusOperations {
public:
  virtual ~TBusOperations() = default;
  virtual void Initialize(int ownAddress, int level) = 0;
  virtual int Transmit(const char* text, int length) = 0;
  virtual int Send(int address, const char* text, int length) = 0;
  virtual int Enter(char* buffer, int maxlen, int& length, int address) = 0;
  virtual int Receive(char* buffer, int maxlen, int& length) = 0;
  virtual int Spoll(int address, std::uint8_t& pollByte) = 0;
  virtual std::uint8_t Ppoll() = 0;
  virtual int Tarray(const char* buffer, int count, bool eoi) = 0;
  virtual int Rarray(char* buffer, int count, int& received) = 0;
  virtual int Commands(const unsigned char* bytes, int count) = 0;
  virtual int Atn(bool assert) = 0;
  virtual void Ren(bool on) = 0;
  virtual int ListenerPresent(int address) = 0;
  virtual int Srq() = 0;
  virtual int SrqEvent() = 0;
  virtual int BoardPresent() = 0;
  virtual std::uint8_t RawIn(int reg) = 0;
  virtual void RawOut(int reg, std::uint8_t value) = 0;
};

// A bus address as the exported calls take it: a primary address 0..30, or primary * 100 +
// secondary with both 0..30.
inline bool ValidBusAddress(int address) {
  if (address < 0)
    return false;
  if (address < 100)
    return address <= 30;
  return address / 100 <= 30 && address % 100 <= 30;
}

// The operations for a slot; call under the slot's board lock.
std::unique_ptr<TBusOperations> MakeOperations(TLibrary& lib, int slot);

} // namespace vork::gpib
