// Open file descriptors, and the program's own standard streams.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qm {

/// Owns one file descriptor, or none.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor() { close(); }

  int get() const { return number_; }
  explicit operator bool() const { return number_ >= 0; }
  void close();

 private:
  int number_ = -1;
};

/// Appends what one read yields to `text`. False at the end of the input, on an error, and when a
/// non-blocking descriptor has nothing ready.
bool read_some(int descriptor, std::string& text);

/// Everything up to the end of the input or the first error.
std::string read_all(int descriptor);

/// False, with errno set, when not all of the text could be written.
bool write_all(int descriptor, std::string_view text);

/// Writes to standard output, unbuffered, so that it keeps its order with the output of started
/// programs. Fails when the text cannot be written.
void print(std::string_view text);

/// Writes the line and a line end to standard error.
void print_error(std::string_view line);

}  // namespace qm
