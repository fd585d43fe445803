#include "runtime/text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace qm {
namespace {

constexpr auto NOWHERE = std::string_view::npos;

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_control_character(unsigned char c) { return c < ' ' || c == 0x7f; }

/// The length of the well-formed UTF-8 character that begins at `at`; 0 where the byte there is
/// not part of one: a stray continuation, an overlong form, a surrogate, or a sequence that breaks
/// off.
std::size_t utf8_character_length(std::string_view text, std::size_t at) {
  const auto byte = [text, at](std::size_t offset) -> unsigned char {
    return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The narrower ranges of the second byte keep out overlong forms, surrogates and code points
  // beyond U+10FFFF.
  std::size_t length = 0;
  unsigned char lowest = 0x80;
  unsigned char highest = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) lowest = 0xa0;
    if (lead == 0xed) highest = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) lowest = 0x90;
    if (lead == 0xf4) highest = 0x8f;
  } else {
    return 0;
  }
  if (byte(1) < lowest || byte(1) > highest) return 0;
  for (std::size_t offset = 2; offset < length; ++offset) {
    if ((byte(offset) & 0xc0) != 0x80) return 0;
  }
  return length;
}

double leading_number(std::string_view text) {
  text = trim_start(text);
  auto end = text.find_first_not_of(DIGITS, starts_with(text, "-") ? 1 : 0);
  if (end != NOWHERE && text[end] == '.') end = text.find_first_not_of(DIGITS, end + 1);
  return parse_number(text.substr(0, end)).value_or(0);
}

}  // namespace

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != NOWHERE; }

bool has_item(const Strings& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

bool is_in_list(std::string_view word, std::string_view list) {
  for (auto item = take_word(list); !item.empty(); item = take_word(list)) {
    if (item == word) return true;
  }
  return false;
}

bool contains_word(std::string_view text, std::string_view word) {
  for (auto at = text.find(word); at != NOWHERE; at = text.find(word, at + 1)) {
    const auto previous = at == 0 ? "" : text.substr(at - 1, 1);
    const auto next = text.substr(at + word.size(), 1);
    if (!is_alphanumeric(previous, "_") && !is_alphanumeric(next, "_")) return true;
  }
  return false;
}

bool consists_of(std::string_view text, std::string_view characters) {
  return !text.empty() && text.find_first_not_of(characters) == NOWHERE;
}

bool is_alphanumeric(std::string_view text, std::string_view further) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [further](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           further.find(c) != NOWHERE;
  });
}

bool has_control_characters(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return is_control_character(static_cast<unsigned char>(c)); });
}

std::string with_valid_utf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto length = utf8_character_length(text, at);
    if (length == 0) {
      result += "\xef\xbf\xbd";
      ++at;
    } else {
      result.append(text.substr(at, length));
      at += length;
    }
  }
  return result;
}

std::string printable(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto length = utf8_character_length(text, at);
    const auto c = static_cast<unsigned char>(text[at]);
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    // U+0080 to U+009F are the C1 controls.
    const bool is_control = length == 1 ? is_control_character(c) : c == 0xc2 && next <= 0x9f;
    if (length == 0 || is_control) {
      result += '?';
      at += std::max<std::size_t>(length, 1);
    } else {
      result.append(text.substr(at, length));
      at += length;
    }
  }
  return result;
}

std::string_view trim(std::string_view text, std::string_view characters) {
  return trim_end(trim_start(text, characters), characters);
}

std::string_view trim_start(std::string_view text, std::string_view characters) {
  return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view characters) {
  const auto last = text.find_last_not_of(characters);
  return text.substr(0, last == NOWHERE ? 0 : last + 1);
}

std::string_view before(std::string_view text, std::string_view separator) {
  return text.substr(0, text.find(separator));
}

std::string_view after(std::string_view text, std::string_view separator) {
  const auto position = text.find(separator);
  return text.substr(position == NOWHERE ? text.size() : position + separator.size());
}

std::string_view take_line(std::string_view& rest) {
  const auto line = rest.substr(0, rest.find('\n'));
  rest.remove_prefix(std::min(line.size() + 1, rest.size()));
  return line;
}

std::string_view take_word(std::string_view& rest) {
  std::size_t start = 0;
  while (start < rest.size() && is_white_space(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !is_white_space(rest[end])) ++end;
  const auto word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

std::string_view nth_word(std::string_view text, std::size_t position) {
  std::string_view word;
  for (; position > 0; --position) word = take_word(text);
  return word;
}

std::string_view last_word(std::string_view text) {
  text = trim_end(text);
  return text.substr(text.find_last_of(WHITE_SPACE) + 1);
}

Strings split(std::string_view text, char separator) {
  Strings pieces;
  for (auto end = text.find(separator); end != NOWHERE; end = text.find(separator)) {
    pieces.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  pieces.emplace_back(text);
  return pieces;
}

Strings split_lines(std::string_view text) {
  Strings lines;
  while (!text.empty()) lines.emplace_back(take_line(text));
  return lines;
}

Strings split_words(std::string_view text, std::string_view separators) {
  Strings words;
  while (!(text = trim_start(text, separators)).empty()) {
    words.emplace_back(text.substr(0, text.find_first_of(separators)));
    text.remove_prefix(words.back().size());
  }
  return words;
}

std::string concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const auto piece : pieces) text += piece;
  return text;
}

std::string join(const Strings& items, std::string_view separator) {
  std::string text;
  for (const auto& item : items) {
    if (&item != &items.front()) text += separator;
    text += item;
  }
  return text;
}

std::string join_lines(const Strings& lines) {
  return lines.empty() ? std::string() : join(lines, "\n") + '\n';
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  for (auto at = text.find(from); at != NOWHERE && !from.empty(); at = text.find(from)) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  result += text;
  return result;
}

std::string with_underscores(std::string_view text, std::string_view further) {
  std::string result(text);
  for (char& c : result) {
    if (!is_alphanumeric({&c, 1}, further)) c = '_';
  }
  return result;
}

std::string format(const char* pattern, ...) {
  std::va_list values;
  va_start(values, pattern);
  const int size = std::vsnprintf(nullptr, 0, pattern, values);
  va_end(values);
  std::string text(std::max(size, 0), '\0');
  va_start(values, pattern);
  std::vsnprintf(text.data(), text.size() + 1, pattern, values);
  va_end(values);
  return text;
}

void append(Strings& items, const Strings& more) {
  for (const auto& item : more) items.push_back(item);
}

Strings last_items(Strings items, std::size_t count) {
  if (items.size() > count) items.erase(items.begin(), items.begin() + (items.size() - count));
  return items;
}

Strings sorted(Strings items) {
  std::sort(items.begin(), items.end());
  return items;
}

Strings sorted_unique(Strings items) {
  items = sorted(std::move(items));
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

Strings sorted_numerically(Strings items) {
  std::sort(items.begin(), items.end(), [](const std::string& left, const std::string& right) {
    const double difference = leading_number(left) - leading_number(right);
    return difference != 0 ? difference < 0 : left < right;
  });
  return items;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  const bool negative = starts_with(text, "-");
  if (negative || starts_with(text, "+")) text.remove_prefix(1);
  // Eighteen digits always fit, and so do the sum and the difference of two such numbers.
  if (text.size() > 18 || !consists_of(text, DIGITS)) return std::nullopt;
  std::int64_t value = 0;
  for (const char digit : text) value = value * 10 + (digit - '0');
  return negative ? -value : value;
}

std::optional<double> parse_number(std::string_view text) {
  if (!consists_of(text, "0123456789+-.eE")) return std::nullopt;
  const std::string terminated(text);
  char* end = nullptr;
  const double value = std::strtod(terminated.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string decimal(std::int64_t number) { return std::to_string(static_cast<long long>(number)); }

}  // namespace qm
