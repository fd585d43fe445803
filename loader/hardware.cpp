#include "loader/hardware.h"

namespace qm {
namespace {

// The UART_ macros come from the board's description in loader/boards/.
#if UART_REGISTER_BYTES == 4
using UartRegister = volatile uint32_t;
#elif UART_REGISTER_BYTES == 1
using UartRegister = volatile uint8_t;
#else
#error "UART_REGISTER_BYTES must be 1 or 4"
#endif

struct Uart {
  UartRegister transmit;
  UartRegister unused[4];
  UartRegister line_status;
};

constexpr uint8_t TRANSMITTER_EMPTY = 0x40;

void wait_until_empty(const Uart& uart) {
  while ((uart.line_status & TRANSMITTER_EMPTY) == 0) {
  }
}

}  // namespace

void uart_putc(uint8_t byte) {
  Uart& uart = *reinterpret_cast<Uart*>(UART_ADDRESS);
  wait_until_empty(uart);
  uart.transmit = byte;
  wait_until_empty(uart);
}

void halt() {
  // A compiler may drop an endless loop that has no side effect.
  for (;;) __atomic_signal_fence(__ATOMIC_SEQ_CST);
}

}  // namespace qm
