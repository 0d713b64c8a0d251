#pragma once
// One board slot of the library: where the chip is, how it was set up and the settings the
// caller made. Fields are touched under the slot's board lock, except the two time-outs (set
// from any thread while another waits) and `initialized` (looked at before the lock is taken).

#include <atomic>
#include <cstdint>

namespace vork::gpib {

constexpr int kSlots = 4;
constexpr std::uint16_t kFallbackBase = 0x2B8;

struct TBoard {
  std::uint8_t board_code = 0xFF;     // bit 7 set: own hardware; else the NI board number
  std::uint16_t base_port = 0;
  std::uint16_t io_step = 1;
  std::uint16_t clock_mhz = 8;
  std::int16_t pci_index = -1;
  std::uint16_t mca_id = 0;
  std::uint8_t mca_slot = 0;          // the adapter slot of a Micro Channel board
  std::uint16_t pci_config_port = 0;  // a PCI board's bridge registers (BAR 1)
  std::uint8_t system_controller = 1;
  std::atomic<std::uint8_t> initialized{0};
  std::atomic<std::uint32_t> transfer_timeout{10000};
  std::atomic<std::uint32_t> lock_timeout{10000};
  std::uint8_t input_eos = 0x0A;
  std::uint8_t output_eos1 = 0x0A;
  std::uint8_t output_eos2 = 0x0A;
  std::uint8_t two_char_eos = 0;
  std::uint8_t atn_mode = 0;
  std::uint16_t force_addr = 0;
  std::uint8_t no_fifo = 0;
  std::uint8_t fifo_present = 0;
  std::uint8_t fifo_enabled = 0;
  std::uint8_t fast_chip = 0;
  std::uint16_t fifo_depth = 0;
  std::uint16_t fifo_control = 0x6D00;
  std::uint8_t sd_enabled = 0;
  std::uint16_t sd_word = 0x4C00;
  std::uint32_t status_accum = 0;
  std::uint8_t auxra_bits = 0;
  std::uint8_t eos_register = 0;
  std::uint8_t eoi_pending = 0;
  int ni_handle = -1;                 // NI board handle (ibfind), once initialised

  bool IsNi() const { return (board_code & 0x80) == 0; }
};

} // namespace vork::gpib
