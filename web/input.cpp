#include "web/input.h"

namespace qm {
namespace {

constexpr std::int64_t LARGEST_ID_PART = 255;

}  // namespace

Strings generic_split(std::string_view text, std::string_view characters) {
  Strings runs;
  for (auto start = text.find_first_of(characters); start != std::string_view::npos;) {
    const auto end = text.find_first_not_of(characters, start);
    runs.emplace_back(text.substr(start, end - start));
    start = text.find_first_of(characters, end);
  }
  return runs;
}

std::optional<std::string> parse_number_string(std::string_view text) {
  auto runs = generic_split(text, DIGITS);
  if (runs.empty()) return std::nullopt;
  return std::move(runs.front());
}

std::optional<std::string_view> parse_hostname_string(std::string_view text) {
  if (consists_of(text, concat({HEX_DIGITS, ":."})) || is_alphanumeric(text, ".-")) return text;
  return std::nullopt;
}

std::optional<std::string_view> parse_string_pattern(std::string_view text,
                                                     std::string_view characters) {
  if (is_string_empty(text) || consists_of(trim(text), characters)) return text;
  return std::nullopt;
}

std::optional<std::string> parse_node_id(std::string_view text) {
  auto parts = split(text, '.');
  if (parts.size() == 4 && starts_with(text, "192.168.")) parts = last_items(parts, 2);
  if (parts.size() == 1) parts.insert(parts.begin(), "1");
  if (parts.size() != 2) return std::nullopt;
  for (auto& part : parts) {
    const auto number = consists_of(part, DIGITS) ? parse_integer(part).value_or(0) : 0;
    if (number < 1 || number > LARGEST_ID_PART) return std::nullopt;
    part = decimal(number);
  }
  return join(parts, ".");
}

Strings parse_module_names(std::string_view list) {
  Strings names;
  for (const auto& item : split(list, ',')) {
    const auto name = trim(item);
    // The package manager would take a leading "-" for an option.
    if (consists_of(name, concat({LOWERCASE, DIGITS, "-"})) && name.front() != '-') {
      names.emplace_back(name);
    }
  }
  return names;
}

}  // namespace qm
