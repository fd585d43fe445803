#include "dataservice_plugin/record.h"

namespace qm {
namespace {

/// The reader recurses on the daemon's stack.
constexpr int DEEPEST_NESTING = 32;

constexpr std::uint32_t HIGH_SURROGATES = 0xD800;
constexpr std::uint32_t LOW_SURROGATES = 0xDC00;
constexpr std::uint32_t SURROGATE_COUNT = 0x400;

constexpr bool is_among(std::uint32_t surrogates, std::uint32_t unit) {
  return unit >= surrogates && unit < surrogates + SURROGATE_COUNT;
}

/// -1 for anything but a hexadecimal digit.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char unescaped(char c) {
  switch (c) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;
  }
}

}  // namespace

/// Every string is decoded behind the record's last text; only `keep_string` makes it one of them.
class RecordReader {
 public:
  RecordReader(std::string_view line, Record& record)
      : next_(line.data()), end_(line.data() + line.size()), record_(record) {}

  bool read_line() {
    if (!accept('{') || !read_string()) return false;
    keep_string();
    return accept(':') && read_table() && skip_further_members(1);
  }

 private:
  bool read_table() {
    if (!accept('{') || !skip_member(2)) return false;
    while (accept(',')) {
      if (!read_string() || !accept(':')) return false;
      const bool is_object = comes('{');
      if (!skip_value(2)) return false;
      if (accept('}')) return record_.size_ > 1;
      if (is_object) return false;
      keep_string();
    }
    return false;
  }

  bool skip_member(int depth) { return read_string() && accept(':') && skip_value(depth); }

  bool skip_further_members(int depth) {
    while (accept(',')) {
      if (!skip_member(depth)) return false;
    }
    return accept('}');
  }

  bool skip_value(int depth) {
    if (!accept('{')) return read_string();
    if (depth == DEEPEST_NESTING) return false;
    return accept('}') || (skip_member(depth + 1) && skip_further_members(depth + 1));
  }

  bool read_string() {
    if (!accept('"')) return false;
    written_ = kept_;
    while (next_ != end_) {
      const char c = *next_++;
      if (c == '"') return true;
      if (c != '\\') {
        put(c);
      } else if (!read_escape()) {
        return false;
      }
    }
    return false;
  }

  void keep_string() {
    kept_ = written_;
    record_.ends_[record_.size_++] = static_cast<std::uint16_t>(kept_);
  }

  bool read_escape() {
    if (next_ == end_) return false;
    const char c = *next_++;
    if (c == 'u') return read_code_point();
    put(unescaped(c));
    return true;
  }

  /// The null character and surrogates without their partner yield nothing.
  bool read_code_point() {
    std::uint32_t first = 0;
    if (!read_code_unit(first)) return false;
    if (!is_among(HIGH_SURROGATES, first)) {
      if (first != 0 && !is_among(LOW_SURROGATES, first)) put_utf8(first);
      return true;
    }
    if (end_ - next_ < 2 || next_[0] != '\\' || next_[1] != 'u') return true;
    next_ += 2;
    std::uint32_t second = 0;
    if (!read_code_unit(second)) return false;
    if (is_among(LOW_SURROGATES, second)) {
      put_utf8(0x10000 + (first - HIGH_SURROGATES) * SURROGATE_COUNT + (second - LOW_SURROGATES));
    }
    return true;
  }

  bool read_code_unit(std::uint32_t& unit) {
    for (int digits = 0; digits < 4; ++digits) {
      const int digit = next_ == end_ ? -1 : digit_value(*next_++);
      if (digit < 0) return false;
      unit = unit * 16 + digit;
    }
    return true;
  }

  void put_utf8(std::uint32_t code) {
    constexpr std::uint8_t LEADING_BITS[] = {0x00, 0xC0, 0xE0, 0xF0};
    int further = int{code >= 0x80} + int{code >= 0x800} + int{code >= 0x10000};
    put(static_cast<char>(LEADING_BITS[further] | code >> (6 * further)));
    while (further-- > 0) put(static_cast<char>(0x80 | (code >> (6 * further) & 0x3F)));
  }

  void put(char c) { record_.bytes_[written_++] = c; }

  /// Skips white space and tells whether `token` is next.
  bool comes(char token) {
    while (next_ != end_ && *next_ >= 1 && *next_ <= ' ') ++next_;
    return next_ != end_ && *next_ == token;
  }

  bool accept(char token) {
    if (!comes(token)) return false;
    ++next_;
    return true;
  }

  const char* next_;
  const char* end_;
  Record& record_;
  std::size_t kept_ = 0;
  std::size_t written_ = 0;
};

bool Record::read(std::string_view line) {
  size_ = 0;
  return line.size() <= LONGEST_LINE_BYTES && RecordReader(line, *this).read_line();
}

std::string_view Record::operator[](std::size_t index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return {bytes_ + begin, ends_[index] - begin};
}

}  // namespace qm
