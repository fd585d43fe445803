#include "runtime/pattern.h"

#include "runtime/failure.h"
#include "runtime/text.h"

namespace qm {

Pattern::Pattern(const std::string& expression, Syntax syntax) {
  if (regcomp(&compiled_, expression.c_str(), syntax | REG_NOSUB) != 0) {
    fail(concat({"Malformed pattern: '", expression, "'"}));
  }
}

Pattern::~Pattern() { regfree(&compiled_); }

bool Pattern::occurs_in(const std::string& text) const {
  return regexec(&compiled_, text.c_str(), 0, nullptr, 0) == 0;
}

std::string Pattern::drop_lines_of(std::string_view text) const {
  Strings kept;
  for (const auto& line : split_lines(text)) {
    if (!occurs_in(line)) kept.push_back(line);
  }
  return join_lines(kept);
}

}  // namespace qm
