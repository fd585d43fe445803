// POSIX regular expressions.
#pragma once

#include <regex.h>

#include <string>
#include <string_view>

namespace qm {

class Pattern {
 public:
  enum Syntax { basic = 0, extended = REG_EXTENDED };

  /// Fails when the expression is malformed.
  Pattern(const std::string& expression, Syntax syntax);
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  ~Pattern();

  /// Whether the expression matches anywhere in the text.
  bool occurs_in(const std::string& text) const;

  /// The text without the lines in which the expression occurs.
  std::string drop_lines_of(std::string_view text) const;

 private:
  regex_t compiled_{};
};

}  // namespace qm
