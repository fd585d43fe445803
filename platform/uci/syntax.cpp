#include "platform/uci/syntax.h"

#include <algorithm>
#include <cctype>

#include "platform/uci/failure.h"

namespace qm::uci {
namespace {

bool is_space(char letter) { return std::isspace(static_cast<unsigned char>(letter)) != 0; }

bool is_alphanumeric_or(std::string_view text, std::string_view others) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](unsigned char letter) {
    return std::isalnum(letter) != 0 ||
           others.find(static_cast<char>(letter)) != std::string_view::npos;
  });
}

}  // namespace

Words StatementReader::next() {
  Words words;
  while (!at_end()) {
    const char letter = text_[position_];
    if (letter == '\n' && !words.empty()) break;
    if (is_space(letter)) {
      ++position_;
    } else if (letter == '#') {
      position_ = std::min(text_.find('\n', position_), text_.size());
    } else {
      if (words.empty()) statement_start_ = position_;
      words.push_back(read_word());
    }
  }
  return words;
}

void StatementReader::reject(const char* reason) const {
  const auto line = 1 + std::count(text_.begin(), text_.begin() + statement_start_, '\n');
  throw Failure(std::string("Parse error (") + reason + ") at line " + std::to_string(line));
}

std::string StatementReader::read_word() {
  std::string word;
  while (!at_end() && !is_space(text_[position_])) {
    const char letter = text_[position_++];
    if (letter == '\'' || letter == '"') {
      read_quoted(letter, word);
    } else if (letter == '\\') {
      read_escaped(word);
    } else {
      word += letter;
    }
  }
  return word;
}

void StatementReader::read_quoted(char quote, std::string& word) {
  while (!at_end()) {
    const char letter = text_[position_++];
    if (letter == quote) return;
    if (letter == '\\' && quote == '"') {
      read_escaped(word);
    } else {
      word += letter;
    }
  }
  reject("unterminated quote");
}

void StatementReader::read_escaped(std::string& word) {
  if (at_end()) return;
  const char letter = text_[position_++];
  if (letter != '\n') word += letter;
}

std::string quoted(std::string_view text) {
  std::string word = "'";
  for (const char letter : text) {
    if (letter == '\'') word += "'\\'";
    word += letter;
  }
  return word + "'";
}

bool has_refused_byte(std::string_view text) {
  constexpr std::string_view TAKEN = "\t\n\r";
  return std::any_of(text.begin(), text.end(), [&](char letter) {
    return static_cast<unsigned char>(letter) < ' ' && TAKEN.find(letter) == std::string_view::npos;
  });
}

bool is_name(std::string_view text) { return is_alphanumeric_or(text, "_"); }
bool is_package_name(std::string_view text) { return is_alphanumeric_or(text, "_-"); }
bool is_section_type(std::string_view text) { return is_alphanumeric_or(text, "_-.:/+@"); }

}  // namespace qm::uci
