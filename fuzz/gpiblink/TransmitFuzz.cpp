// Arbitrary transmit texts: the scanner's tokens must cover the text exactly, and the whole
// call on the emulated board must end with a status made only of the documented bits.
#include "GpibBus.h"
#include "Instrument.h"
#include "Library.h"
#include "TransmitScanner.h"
#include "gpiblink.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

vork::sim::TGpibBus& Bus() {
  static vork::sim::TGpibBus* bus = [] {
    ::setenv("MBX488_INI", "/nonexistent/MBX488.INI", 1);
    ::setenv("MBX488_LOCKDIR", "/tmp", 1);
    ieee488_initialize(21, 0);
    ieee488_settimeout(2);
    auto* b = vork::gpib::TLibrary::Get().EmulatedBus(0);
    vork::sim::TDeviceDef listener;
    vork::sim::TDialogueDef query;
    query.Q = "Q?";
    query.R = "A";
    query.SetStatus = 0x01;
    listener.Dialogues.push_back(query);
    b->Attach(5, std::make_shared<vork::sim::TInstrument>(listener));
    b->SetLogLimit(4096);
    return b;
  }();
  return *bus;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  vork::gpib::TTransmitScanner scanner(text, size);
  vork::gpib::TToken token;
  std::size_t covered = 0;
  while (scanner.Next(token)) {
    const std::size_t quotes = token.Kind == vork::gpib::TTokenKind::tkSTRING ? 2 : 0;
    if (token.Text.empty() && quotes == 0)
      std::abort(); // a token that takes nothing would loop forever
    covered += token.Text.size() + quotes;
  }
  const void* nul = std::memchr(text, 0, size);
  const std::size_t expected = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
  if (covered != expected)
    std::abort();

  Bus().ClearLog();
  int status = -1;
  const int result = ieee488_transmit(text, static_cast<int>(size), &status);
  if (result != status || (status & ~0x5F) != 0) // bits 1, 2, 4, 8, 16 and 64 only
    std::abort();
  return 0;
}
