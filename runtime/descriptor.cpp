#include "runtime/descriptor.h"

#include <unistd.h>

#include <cerrno>

#include "runtime/failure.h"
#include "runtime/text.h"

namespace qm {

void Descriptor::close() {
  if (number_ >= 0) ::close(std::exchange(number_, -1));
}

bool read_some(int descriptor, std::string& text) {
  char buffer[16384];
  ssize_t size = 0;
  do {
    size = ::read(descriptor, buffer, sizeof buffer);
  } while (size < 0 && errno == EINTR);
  if (size > 0) text.append(buffer, size);
  return size > 0;
}

std::string read_all(int descriptor) {
  std::string text;
  while (read_some(descriptor, text)) continue;
  return text;
}

bool write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t size = ::write(descriptor, text.data(), text.size());
    if (size < 0 && errno != EINTR) return false;
    if (size > 0) text.remove_prefix(size);
  }
  return true;
}

void print(std::string_view text) {
  if (!write_all(STDOUT_FILENO, text)) fail_with_errno("write to", "standard output");
}

void print_error(std::string_view line) { write_all(STDERR_FILENO, concat({line, "\n"})); }

}  // namespace qm
