#include "loader/console.h"

#include "loader/hardware.h"

namespace qm {

void console_write(int /*handle*/, const char* text, int length) {
  if (length == 1 && text[0] == '\0') return;
  for (int i = 0; i < length; ++i) {
    uart_putc(text[i]);
    if (text[i] == '\n') uart_putc('\r');
  }
}

}  // namespace qm
