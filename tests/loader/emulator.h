// An emulated RouterBOARD M11G: a MIPS32 core, RAM and the UART.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

constexpr uint32_t LOAD_ADDRESS = 0x80001000;
constexpr uint32_t LINK_ADDRESS = 0x82000000;
constexpr std::array<uint32_t, 4> FIRMWARE_ARGUMENTS = {0xA0A0A0A0, 0xA1, 0x80000A20, 0xFFFFFFA3};
/// What RAM holds where nothing has been written.
constexpr char UNTOUCHED = '\xA5';

/// Consecutive cache lines, each written back from the data cache and then dropped from the
/// instruction cache.
struct CacheSweep {
  uint32_t begin;
  uint32_t end;
  size_t console_bytes_before;

  bool operator==(const CacheSweep& other) const {
    return begin == other.begin && end == other.end &&
           console_bytes_before == other.console_bytes_before;
  }
};

/// What a boot has left behind.
struct Boot {
  enum class End { lost, halted, entered_kernel } end = End::lost;
  std::string console;
  std::vector<CacheSweep> cache_sweeps;
  std::array<uint32_t, 4> arguments = {};
  uint32_t stack_pointer = 0;
  uint32_t status_register = 0;
  std::string ram;

  std::string bytes_at(uint32_t address, size_t size) const;
  uint32_t word_at(uint32_t address) const;
};

/// Places the image's segment at `address` and runs it, with interrupts on, until it halts or
/// enters the kernel. Misuse of the UART or the caches fails the running test.
Boot boot(const std::string& segment, uint32_t address = LOAD_ADDRESS);

}  // namespace qm
