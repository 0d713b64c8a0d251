/*
 * Declares the register-level controller for one own board. The bus operations override
 * TBusOperations and are built from the public controller steps. Those steps reach the chip only
 * through In, Out and Aux on byte registers, and through the 16-bit and 8-bit offset accessors for
 * the FIFO and paged blocks. Apart from the slot number, the object holds only references bound at
 * construction. Everything it changes therefore lands in the library, board record, port access
 * and status words that other objects share.
 */
#pragma once
// An own board at register level: the controller steps (take control, standby, command and
// data bytes, the waits) and every bus operation built from them. One object per call, made
// and used under the slot's board lock.

#include "BusOperations.h"

#include <cstdint>

namespace vork::gpib {

class TPortAccess;
struct TBoard;

class TController final : public TBusOperations {
public:
  TController(TLibrary& lib, int slot);

  void Initialize(int ownAddress, int level) override;
  int Transmit(const char* text, int length) override;
  int Send(int address, const char* text, int length) override;
  int Enter(char* buffer, int maxlen, int& length, int address) override;
  int Receive(char* buffer, int maxlen, int& length) override;
  int Spoll(int address, std::uint8_t& pollByte) override;
  std::uint8_t Ppoll() override;
  int Tarray(const char* buffer, int count, bool eoi) override;
  int Rarray(char* buffer, int count, int& received) override;
  int Commands(const unsigned char* bytes, int count) override;
  int Atn(bool assert) override;
  void Ren(bool on) override;
  int ListenerPresent(int address) override;
  int Srq() override;
  int SrqEvent() override;
  int BoardPresent() override;
  std::uint8_t RawIn(int reg) override;
  void RawOut(int reg, std::uint8_t value) override;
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
  // Auxiliary commands are writes to register 5. The emulated chip treats such writes as auxiliary
  // commands, including the 0x53/0x52 page switch on paged chips.
  void Aux(std::uint8_t command) { Out(5, command); }
  std::uint16_t In16At(unsigned offset);
  void Out16At(unsigned offset, std::uint16_t value);
  std::uint8_t In8At(unsigned offset);
  void Out8At(unsigned offset, std::uint8_t value);
  void InitializeFifo(int level);
  int FifoTarray(const char* buffer, int count, bool eoi);
  int FifoRarray(char* buffer, int count, int& received);
  int FifoBytesLeft();
  int FastTarray(const char* buffer, int count, bool eoi);
  int FastRarray(char* buffer, int count, int& received);
  void LoadFastCounter(std::uint32_t count);
  void LeavePages();
  // Short-circuits: if taking control fails, the byte is never written. A false return can
  // therefore come from either step.
  bool Command(std::uint8_t byte) { return TakeControl() && PutCommand(byte); }
  bool ListenAddress(int address);
  bool TalkAddress(int address);
  // Masks on the address status byte: 0x80 controller in charge, 0x02 talker, 0x04 listener. These
  // are the bits the emulated chip reports in its register 4.
  bool Cic() { return (AddressStatus() & 0x80) != 0; }
  bool TalkerActive() { return (AddressStatus() & 0x02) != 0; }
  bool ListenerActive() { return (AddressStatus() & 0x04) != 0; }
  // On the emulated chip, register 6 reads ADR0. While the pages are switched in, it reads the
  // serial poll mode register instead.
  std::uint8_t OwnAddress() { return In(6); }
  void Settle();

  TLibrary& ALib;
  int ASlot;
  TBoard& B;
  TPortAccess& Io;
  // Both are references, so writes through them change the shared words directly rather than a
  // copy kept in this object.
  std::uint16_t& AFlags;
  std::uint32_t& AStatus;
};

} // namespace vork::gpib
