// Formatted printing for a machine without a C library.
#pragma once

#include <stdarg.h>
#include <stdint.h>

namespace qm {

/// Writes `value` in `base` (2 to 16), behind a "-" if `negative`, as a field of at least `width`
/// characters, and returns the field's length. A left-justified field is always padded with
/// blanks; zeros go between the sign and the digits. `buffer` must hold the field.
int format_number(char* buffer, uint32_t value, uint32_t base, bool negative, int width,
                  bool left_justify, char pad, bool upper_case);

/// Prints to the console. A conversion is %[l][-][0][width][.precision] and one of b, o, O, d, D,
/// u, U, x, X, c and s; any other character stands for itself. Every number is 32 bits wide, and
/// the precision has no effect. A field or a literal run of more than 256 characters halts the
/// loader with a message.
void lp_Print(const char* format, va_list arguments);

/// `lp_Print` with the arguments in line.
void loader_printf(const char* format, ...);

}  // namespace qm
