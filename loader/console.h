// Text output on the serial console.
#pragma once

namespace qm {

/// Sends the bytes, with a carriage return after each line feed. A lone NUL is the empty text and
/// sends nothing. There is only one console, so `handle` is always 0.
void console_write(int handle, const char* text, int length);

}  // namespace qm
