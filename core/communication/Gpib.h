#pragma once
// The GPIB branch of the channels: a board, a primary address, EOI with the last byte, serial
// polls and the bus commands. Own boards (TMBXGPIB) and National boards (TNATGPIB) below it.

#include "communication/Communication.h"

#include <cstdint>

namespace vork {

// Bus command flags of MakeBusCommand, in the order their names are joined.
enum TBusCommandFlag : int { bcREN = 1, bcGTL = 2, bcDCL = 4, bcIFC = 8, bcLLO = 16 };

class TGPIB : public TCommunication {
public:
  using TCommunication::TCommunication;

  std::int32_t ABoardAddress = -1;
  std::int32_t ADeviceAddress = -1; // primary 1..30, or primary x 100 + secondary
  std::uint8_t AEOI = 1;

  std::uint8_t SerialPoll();
  std::uint8_t SerialPollLogged(TTraceLines& log);
  // "REN GTL DCL IFC LLO" for the flags set, in that order.
  virtual std::string MakeBusCommand(int flags) const;

  void Save(TWriteFile& file) const override;
  void Load(TReadFile& file) override;
  int GetBoard() const override { return ABoardAddress; }
  int GetAddress() const override { return ADeviceAddress; }

  static bool IsValidAddress(std::int32_t address);

protected:
  virtual std::uint8_t DoSerialPoll(TTraceLines* log) = 0;
  // The stored time-out field: ms for own boards, the NI code for National ones.
  virtual void LoadTimeout(std::int32_t value) = 0;
  virtual int MaxBoard() const = 0;
};

} // namespace vork
