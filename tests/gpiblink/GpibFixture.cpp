/*
 * Gives each test a private temporary directory, exported as MBX488_LOCKDIR, in which Start writes
 * MBX488.INI and the instrument YAML. Start then points MBX488_INI at the INI file, restarts and
 * initialises the library, and clears every emulated bus log. Bus, Device and TakeLog reach a
 * slot's emulated bus through the library and throw when that slot has none. TearDown restarts the
 * library before it deletes the directory.
 */
#include "GpibFixture.h"

#include "Library.h"
#include "gpiblink.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vork::gpib::test {

// No resource sits at address 7, so tests use 7 as an absent listener. GPIB2::5 gives slot 2 its
// own meter.
const char* const kTestInstruments = R"(
spec: "1.1"
devices:
  meter:
    eom:
      GPIB INSTR:
        q: "\n"
        r: "\r\n"
    error: ERROR
    dialogues:
      - q: "*IDN?"
        r: "VORK,METER,1,1.0"
      - q: "VOLT?"
        r: "1.23"
      - q: "SEMI?"
        r: "1;2"
      - q: "SRQ"
        vork: {status: 0x01}
      - q: "SLOW?"
        r: "late"
        vork: {delay: 40}
    properties:
      frequency:
        default: 100.0
        getter: {q: "FREQ?", r: "{:.2f}"}
        setter: {q: "FREQ {:.2f}", r: "", e: "FREQ_ERROR"}
        specs: {min: 1, max: 100000, type: float}
    vork:
      srq_mask: 0x01
      ppoll_line: 3
  sink:
    eom:
      GPIB INSTR: {q: "", r: ""}
  mute:
    vork: {silent: true}
resources:
  GPIB0::5::INSTR: {device: meter}
  GPIB0::6::INSTR: {device: sink}
  GPIB0::9::INSTR: {device: mute}
  GPIB2::5::INSTR: {device: meter}
)";

// ATN takes precedence over FromDevice. A command 0x3F prints as "C:3F", and a controller data
// byte 0x0A sent with EOI prints as "D:0A/E".
std::string Describe(const std::vector<sim::TBusByte>& log) {
  std::string out;
  char buffer[16];
  for (const auto& b : log) {
    std::snprintf(buffer, sizeof buffer, "%c:%02X%s", b.Atn ? 'C' : (b.FromDevice ? 'T' : 'D'),
                  b.Value, b.Eoi ? "/E" : "");
    if (!out.empty())
      out += ' ';
    out += buffer;
  }
  return out;
}

void TGpibFixture::SetUp() {
  char templ[] = "/tmp/gpiblink-test-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  ADir = templ;
  ::setenv("MBX488_LOCKDIR", ADir.c_str(), 1);
}

void TGpibFixture::TearDown() {
  TLibrary::Restart();
  std::error_code ec;
  std::filesystem::remove_all(ADir, ec);
}

std::string TGpibFixture::DefaultIni() {
  return "[CONFIG]\nBACKEND=EMULATED\nSRQPOLL=1\nNI=0\n[GPIB0]\nTIMEOUT=50\n";
}

void TGpibFixture::Start(const std::string& ini, const std::string& instruments) {
  const std::string iniPath = ADir + "/MBX488.INI";
  const std::string simPath = ADir + "/instruments.yaml";
  std::ofstream(simPath) << instruments;
  // The instrument file goes into CONFIG unless the text names one itself.
  std::string text = ini;
  // An INI that names SIMFILE itself is left alone. Otherwise the entry goes right after the 9
  // characters of "[CONFIG]\n", or a new CONFIG section is prepended.
  if (text.find("SIMFILE") == std::string::npos) {
    const auto config = text.find("[CONFIG]");
    if (config == std::string::npos)
      text = "[CONFIG]\nSIMFILE=" + simPath + "\n" + text;
    else
      text.insert(config + 9, "SIMFILE=" + simPath + "\n");
  }
  std::ofstream(iniPath) << text;
  ::setenv("MBX488_INI", iniPath.c_str(), 1);
  TLibrary::Restart();
  ieee488_initialize(21, 0);
  // Clearing the logs here keeps the bytes sent during initialisation out of every later TakeLog.
  for (int slot = 0; slot < kSlots; ++slot)
    if (auto* bus = TLibrary::Get().EmulatedBus(slot))
      bus->ClearLog();
}

sim::TGpibBus& TGpibFixture::Bus(int slot) {
  auto* bus = TLibrary::Get().EmulatedBus(slot);
  if (!bus)
    throw std::runtime_error("no emulated bus behind slot " + std::to_string(slot));
  return *bus;
}

std::shared_ptr<sim::TInstrument> TGpibFixture::Device(int primary, int slot) {
  return Bus(slot).At(primary);
}

std::string TGpibFixture::TakeLog(int slot) {
  const std::string text = Describe(Bus(slot).Log());
  Bus(slot).ClearLog();
  return text;
}

} // namespace vork::gpib::test
