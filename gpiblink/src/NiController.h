#pragma once
// A board slot that is an NI-488.2 board: every bus operation mapped onto NI-488.2 calls on
// the board's handle, NI status mapped onto the library's (ERR with the addressing error 3
// gives 2, any other ERR 8; END gives 32 where the operation reports END).

#include "BusOperations.h"

namespace vork::gpib {

class TNiLibrary;
struct TBoard;

class TNiController final : public TBusOperations {
public:
  TNiController(TLibrary& lib, int slot);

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
  int BoardPresent() override { return 1; }
  std::uint8_t RawIn(int reg) override;
  void RawOut(int reg, std::uint8_t value) override;

  // The status bits of the last NI call: 0, 2 or 8 (ERR), plus 32 for END when asked.
  int LastStatus(bool withEnd) const;

private:
  int Command(const void* bytes, long count);
  int Data(const void* bytes, long count, int endMode);
  int Trimmed(char* buffer, int maxlen, long count);

  TLibrary& ALib;
  int ASlot;
  TBoard& B;
  const TNiLibrary& Ni;
  int AHandle;
};

} // namespace vork::gpib
