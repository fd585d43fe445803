// All that the loader asks of the machine.
#pragma once

#include <stdint.h>

namespace qm {

/// Sends one byte and returns once it has left the transmitter. The UART keeps the line settings
/// that the boot firmware left.
void uart_putc(uint8_t byte);

/// Stops for good: only a reset ends it.
[[noreturn]] void halt();

/// Makes the bytes in [begin, end) visible to instruction fetch. `begin` starts a cache line.
extern "C" void sync_caches(const uint8_t* begin, const uint8_t* end);

}  // namespace qm
