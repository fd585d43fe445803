/*
 * Walks a format string from left to right and sends it to the console piece by piece, a literal
 * run and then a conversion. A conversion is parsed into a small record, and a known one is built
 * as a padded field in a buffer on the stack before it is written. Lengths that the caller
 * controls are checked against that buffer first, and one that is too long halts the machine.
 */
#include "loader/print.h"

#include "loader/console.h"
#include "loader/hardware.h"

namespace qm {
namespace {

constexpr int MAX_FIELD_LENGTH = 256;

struct Conversion {
  bool left_justify = false;
  char pad = ' ';
  int width = 0;
  char letter = '\0';
};

void write(const char* text, int length) { console_write(0, text, length); }

// Must run before a field is built, because the code that fills the buffer checks no bounds. The
// message goes straight to `write`, so that reporting the error cannot lead back here.
void require_room_for(int length) {
  if (length <= MAX_FIELD_LENGTH) return;
  static constexpr char MESSAGE[] = "fatal error in lp_Print!";
  write(MESSAGE, sizeof MESSAGE - 1);
  halt();
}

/// The number of characters before the first `stop`, or before the text's end.
int length_up_to(char stop, const char* text) {
  int length = 0;
  while (text[length] != '\0' && text[length] != stop) ++length;
  return length;
}

bool skip(const char*& format, char expected) {
  if (*format != expected) return false;
  ++format;
  return true;
}

/// Stops counting once no field can be that wide, so that a long number never wraps around.
int parse_width(const char*& format) {
  int width = 0;
  for (; *format >= '0' && *format <= '9'; ++format) {
    // The last value extended is at most 256, so the result never exceeds 2569, which is still
    // wide enough to make `require_room_for` halt. Further digits are passed over.
    if (width <= MAX_FIELD_LENGTH) width = width * 10 + (*format - '0');
  }
  return width;
}

/// Reads what follows a "%", and leaves `format` on the conversion's letter.
Conversion parse_conversion(const char*& format) {
  Conversion conversion;
  // The flags are accepted in this order only. In "%-08x" the minus is taken and then the zero,
  // but in "%0-8x" the minus ends up as the conversion's letter.
  skip(format, 'l');
  conversion.left_justify = skip(format, '-');
  if (skip(format, '0')) conversion.pad = '0';
  conversion.width = parse_width(format);
  if (skip(format, '.')) parse_width(format);
  conversion.letter = *format;
  return conversion;
}

int format_text(char* buffer, const char* text, int length, int width, bool left_justify,
                char pad) {
  // A smaller width, even a negative one, is raised to the length, so text is never cut off. For
  // length 2 and width 5, `start` is 3 and the text fills cells 3 and 4.
  if (width < length) width = length;
  const int start = left_justify ? 0 : width - length;
  for (int i = 0; i < width; ++i) {
    buffer[i] = i >= start && i < start + length ? text[i - start] : pad;
  }
  return width;
}

/// 0 for a letter that converts no number.
uint32_t base_of(char letter) {
  switch (letter) {
    case 'b': return 2;
    case 'o':
    case 'O': return 8;
    case 'd':
    case 'D':
    case 'u':
    case 'U': return 10;
    case 'x':
    case 'X': return 16;
    default: return 0;
  }
}

void print_number(const Conversion& conversion, uint32_t word) {
  // Checking the width is enough, since a sign and the digits of a word take 33 characters at
  // most.
  require_room_for(conversion.width);
  const bool is_signed = conversion.letter == 'd' || conversion.letter == 'D';
  const bool negative = is_signed && static_cast<int32_t>(word) < 0;
  char field[MAX_FIELD_LENGTH];
  write(field, format_number(field, negative ? 0 - word : word, base_of(conversion.letter),
                             negative, conversion.width, conversion.left_justify, conversion.pad,
                             conversion.letter == 'X'));
}

void print_text(const Conversion& conversion, const char* text, int length) {
  require_room_for(length > conversion.width ? length : conversion.width);
  char field[MAX_FIELD_LENGTH];
  write(field, format_text(field, text, length, conversion.width, conversion.left_justify, ' '));
}

}  // namespace

int format_number(char* buffer, uint32_t value, uint32_t base, bool negative, int width,
                  bool left_justify, char pad, bool upper_case) {
  const char* digits = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[1 + 32];  // a sign and the binary digits of a word
  char* const end = text + sizeof text;
  char* first = end;
  // The lowest digit comes first, so the text is filled from its end. The body runs at least once,
  // which makes 0 print as "0".
  do {
    *--first = digits[value % base];
    value /= base;
  } while (value != 0);

  if (left_justify) pad = ' ';
  int sign_length = 0;
  // Zeros must follow the sign, so it goes into the buffer first and takes one off the width: -42
  // at width 6 becomes "-" and then "00042". With blanks the sign joins the digits instead and is
  // padded along with them.
  if (negative && pad == '0') {
    buffer[sign_length++] = '-';
  } else if (negative) {
    *--first = '-';
  }
  return sign_length + format_text(buffer + sign_length, first, static_cast<int>(end - first),
                                   width - sign_length, left_justify, pad);
}

void lp_Print(const char* format, va_list arguments) {
  for (;; ++format) {
    const int literal_length = length_up_to('%', format);
    require_room_for(literal_length);
    write(format, literal_length);
    format += literal_length;
    if (!skip(format, '%')) return;

    const Conversion conversion = parse_conversion(format);
    // A format that ends inside a conversion has to stop here, since the loop's own step would
    // move past the terminator.
    if (conversion.letter == '\0') return;
    if (conversion.letter == 's') {
      const char* text = va_arg(arguments, const char*);
      print_text(conversion, text, length_up_to('\0', text));
    } else if (conversion.letter == 'c') {
      const char character = static_cast<char>(va_arg(arguments, int));
      print_text(conversion, &character, 1);
    } else if (base_of(conversion.letter) != 0) {
      print_number(conversion, va_arg(arguments, uint32_t));
    } else {
      write(&conversion.letter, 1);
    }
  }
}

void loader_printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  lp_Print(format, arguments);
  va_end(arguments);
}

}  // namespace qm
