// The words and quoting that configuration files, staged changes and batch input share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::uci {

using Words = std::vector<std::string>;

/// Splits text into statements. A statement ends at a line break outside quotes, "#" at the start
/// of a word begins a comment, and quotes and backslashes work as in the shell.
class StatementReader {
 public:
  explicit StatementReader(std::string_view text) : text_(text) {}

  /// The words of the next statement; none at the end of the text.
  Words next();

  /// Throws a parse error that names the line of the last statement.
  [[noreturn]] void reject(const char* reason) const;

 private:
  bool at_end() const { return position_ >= text_.size(); }
  std::string read_word();
  void read_quoted(char quote, std::string& word);
  void read_escaped(std::string& word);

  std::string_view text_;
  size_t position_ = 0;
  size_t statement_start_ = 0;
};

/// The text in single quotes, as one word.
std::string quoted(std::string_view text);

/// A byte below the blank other than tab, line feed and carriage return: values and types must not
/// hold one.
bool has_refused_byte(std::string_view text);

bool is_name(std::string_view text);
bool is_package_name(std::string_view text);
bool is_section_type(std::string_view text);

}  // namespace qm::uci
