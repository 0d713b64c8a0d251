#pragma once
// A fresh library per test: a private directory with MBX488.INI, an instrument file and the
// lock files, the library restarted on them, and the bus log in a readable form.

#include "GpibBus.h"
#include "Instrument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vork::gpib::test {

// The instruments most tests use: a meter at 5 (replies end in CR LF), a sink at 6 that takes
// anything, a silent device at 9; nothing at 7.
extern const char* const kTestInstruments;

// "C:5F" a command byte, "D:41" a data byte from the controller, "T:41" a byte the talker sent;
// "/E" marks EOI. Bytes are separated by blanks.
std::string Describe(const std::vector<sim::TBusByte>& log);

class TGpibFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the configuration (and the instruments) and restarts the library on it.
  void Start(const std::string& ini, const std::string& instruments = kTestInstruments);
  std::string Dir() const { return ADir; }
  sim::TGpibBus& Bus(int slot = 0);
  std::shared_ptr<sim::TInstrument> Device(int primary, int slot = 0);
  std::string TakeLog(int slot = 0); // the log so far, then cleared

  // The default configuration: emulated board, short time-outs, fast SRQ polling.
  static std::string DefaultIni();

private:
  std::string ADir;
};

} // namespace vork::gpib::test
