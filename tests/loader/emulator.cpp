#include "tests/loader/emulator.h"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace qm {
namespace {

constexpr size_t RAM_BYTES = 48 << 20;
constexpr uint32_t UART_PAGE = 0x1E000000;
constexpr uint32_t TRANSMIT_REGISTER = 0xC00;
constexpr uint32_t LINE_STATUS_REGISTER = 0xC14;
constexpr uint32_t CACHE_LINE_BYTES = 32;
constexpr uint32_t INTERRUPTS_ON = 0x01;
constexpr uint64_t TIME_LIMIT_MICROSECONDS = 200'000'000;

uint32_t physical(uint32_t address) { return address & 0x1FFFFFFF; }

bool is_cache_instruction(uint32_t word) { return word >> 26 == 0x2F; }
bool is_branch_to_itself(uint32_t word) { return word == 0x1000FFFF; }

void check(uc_err error) {
  if (error != UC_ERR_OK) throw std::runtime_error(uc_strerror(error));
}

class Board {
 public:
  explicit Board(Boot& boot) : boot_(boot) {
    boot_.ram.assign(RAM_BYTES, UNTOUCHED);
    check(uc_open(UC_ARCH_MIPS, uc_mode(UC_MODE_MIPS32 | UC_MODE_LITTLE_ENDIAN), &cpu_));
    check(uc_mem_map_ptr(cpu_, 0, RAM_BYTES, UC_PROT_ALL, boot_.ram.data()));
    check(uc_mmio_map(cpu_, UART_PAGE, 0x1000, on_uart_read, this, on_uart_write, this));
  }
  Board(const Board&) = delete;
  ~Board() { uc_close(cpu_); }

  void run(const std::string& segment, uint32_t address) {
    boot_.ram.replace(physical(address), segment.size(), segment);
    watch_instructions(segment.size(), address);
    for (int i = 0; i < 4; ++i) uc_reg_write(cpu_, UC_MIPS_REG_A0 + i, &FIRMWARE_ARGUMENTS[i]);
    uc_reg_write(cpu_, UC_MIPS_REG_CP0_STATUS, &INTERRUPTS_ON);

    check(uc_emu_start(cpu_, address, 0, TIME_LIMIT_MICROSECONDS, 0));

    for (int i = 0; i < 4; ++i) boot_.arguments[i] = read_register(UC_MIPS_REG_A0 + i);
    boot_.stack_pointer = read_register(UC_MIPS_REG_SP);
    boot_.status_register = read_register(UC_MIPS_REG_CP0_STATUS);
    EXPECT_EQ(busy_polls_, 0) << "the last byte is still in the transmitter";
  }

 private:
  uint32_t read_register(int id) {
    uint32_t value = 0;
    uc_reg_read(cpu_, id, &value);
    return value;
  }

  /// Watching every instruction would slow the decoder down, so only the few that matter are.
  void watch_instructions(size_t size, uint32_t address) {
    constexpr size_t MAX_CODE_BYTES = 16 << 10;
    for (uint32_t offset = 0; offset < std::min(size, MAX_CODE_BYTES); offset += 4) {
      const uint32_t word = boot_.word_at(address + offset);
      if (!is_cache_instruction(word) && !is_branch_to_itself(word)) continue;
      watch(LINK_ADDRESS + offset);
      if (address != LINK_ADDRESS) watch(address + offset);
    }
    watch(LOAD_ADDRESS);
  }

  void watch(uint32_t address) {
    uc_hook hook = 0;
    check(uc_hook_add(cpu_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_instruction), this,
                      address, address));
  }

  static void on_instruction(uc_engine*, uint64_t address, uint32_t, void* self) {
    static_cast<Board*>(self)->observe(static_cast<uint32_t>(address));
  }

  void observe(uint32_t address) {
    const uint32_t word = boot_.word_at(address);
    if (address == LOAD_ADDRESS) {
      if (!boot_.console.empty()) stop(Boot::End::entered_kernel);
    } else if (is_cache_instruction(word)) {
      const uint32_t base = read_register(UC_MIPS_REG_0 + static_cast<int>(word >> 21 & 31));
      operate_cache(word >> 16 & 31, base + static_cast<int16_t>(word));
    } else {
      stop(Boot::End::halted);
    }
  }

  void stop(Boot::End end) {
    boot_.end = end;
    uc_emu_stop(cpu_);
  }

  void operate_cache(uint32_t operation, uint32_t line) {
    if (operation == 0x15) {
      written_back_ = line;
      return;
    }
    ASSERT_TRUE(operation == 0x10 && written_back_ == line) << std::hex << line;
    auto& sweeps = boot_.cache_sweeps;
    if (sweeps.empty() || sweeps.back().end != line) {
      sweeps.push_back({line, line, boot_.console.size()});
    }
    sweeps.back().end += CACHE_LINE_BYTES;
  }

  /// While it sends, the UART already takes another byte (0x20), but is not yet empty (0x40).
  static uint64_t on_uart_read(uc_engine*, uint64_t offset, unsigned, void* self) {
    int& busy_polls = static_cast<Board*>(self)->busy_polls_;
    EXPECT_EQ(offset, LINE_STATUS_REGISTER);
    if (busy_polls == 0) return 0x60;
    --busy_polls;
    return 0x20;
  }

  static void on_uart_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value,
                            void* self) {
    Board& board = *static_cast<Board*>(self);
    EXPECT_EQ(offset, TRANSMIT_REGISTER);
    EXPECT_EQ(size, 4U);
    EXPECT_EQ(board.busy_polls_, 0) << "written while the transmitter is busy";
    board.boot_.console += static_cast<char>(value);
    board.busy_polls_ = 2;
  }

  Boot& boot_;
  uc_engine* cpu_ = nullptr;
  int busy_polls_ = 2;  // the boot firmware's last byte
  std::optional<uint32_t> written_back_;
};

}  // namespace

std::string Boot::bytes_at(uint32_t address, size_t size) const {
  return ram.substr(physical(address), size);
}

uint32_t Boot::word_at(uint32_t address) const {
  uint32_t word = 0;
  std::memcpy(&word, &ram.at(physical(address)), sizeof word);
  return word;
}

Boot boot(const std::string& segment, uint32_t address) {
  Boot result;
  Board(result).run(segment, address);
  return result;
}

}  // namespace qm
