// One line of the status dump, read with a JSON reader that knows only strings and objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

constexpr std::size_t LONGEST_LINE_BYTES = 9999;

/// The texts of a line that travel through the mesh: the table's name, then the values of its
/// members from the second to the next-to-last. It allocates nothing.
class Record {
 public:
  /// Takes the texts of {"<table>":{<three or more members>}}, and ignores what follows that
  /// object. False for any other line, which leaves no usable texts.
  bool read(std::string_view line);

  std::size_t size() const { return size_; }
  std::string_view operator[](std::size_t index) const;

 private:
  friend class RecordReader;

  /// No member is shorter than "":"", and no text grows when its escapes are decoded.
  static constexpr std::size_t MOST_TEXTS = LONGEST_LINE_BYTES / 5;

  char bytes_[LONGEST_LINE_BYTES];
  std::uint16_t ends_[MOST_TEXTS];
  std::size_t size_ = 0;
};

}  // namespace qm
