#include "runtime/config_package.h"

#include <algorithm>
#include <utility>

namespace qm {
namespace {

/// Cuts one statement off `rest` and returns its words, unquoted. A quoted word may span lines.
Strings take_statement(std::string_view& rest) {
  Strings words;
  bool in_word = false;
  while (!rest.empty()) {
    const char c = rest.front();
    rest.remove_prefix(1);
    if (c == '\n') break;
    if (c == ' ' || c == '\t') {
      in_word = false;
      continue;
    }
    if (!std::exchange(in_word, true)) words.emplace_back();
    if (c == '\'') {
      words.back() += before(rest, "'");
      rest = after(rest, "'");
    } else if (c == '\\' && !rest.empty()) {
      words.back() += rest.front();
      rest.remove_prefix(1);
    } else {
      words.back() += c;
    }
  }
  return words;
}

void add_value(UciSection& section, std::string name, std::string value, bool is_list) {
  // The items of a list are exported one after the other.
  if (!is_list || section.options.empty() || section.options.back().name != name) {
    section.options.push_back({std::move(name), {}, is_list});
  }
  section.options.back().values.push_back(std::move(value));
}

const UciSection* select_by_position(const UciSections& sections, std::string_view type,
                                     std::int64_t position) {
  const auto has_type = [type](const UciSection& section) { return section.type == type; };
  if (position < 0) position += std::count_if(sections.begin(), sections.end(), has_type);
  for (const auto& section : sections) {
    if (has_type(section) && position-- == 0) return &section;
  }
  return nullptr;
}

}  // namespace

const UciOption* UciSection::find(std::string_view option) const {
  for (const auto& candidate : options) {
    if (candidate.name == option) return &candidate;
  }
  return nullptr;
}

std::string UciSection::get(std::string_view option) const {
  const auto* found = find(option);
  return found != nullptr ? join(found->values, " ") : "";
}

Strings UciSection::list(std::string_view option) const { return split_words(get(option)); }

bool UciSection::matches(const UciSettings& conditions) const {
  return std::all_of(conditions.begin(), conditions.end(), [this](const UciSetting& condition) {
    const auto* found = find(condition.option);
    return found != nullptr && !found->is_list && found->values.front() == condition.value;
  });
}

std::string UciSection::path_of(std::string_view option) const {
  return concat({path, ".", option});
}

UciSections parse_uci_export(std::string_view package, std::string_view text) {
  UciSections sections;
  while (!text.empty()) {
    auto words = take_statement(text);
    words.resize(3);
    if (words[0] == "config") {
      sections.push_back({concat({package, ".", words[2]}), words[2], words[1], {}});
    } else if ((words[0] == "option" || words[0] == "list") && !sections.empty()) {
      add_value(sections.back(), std::move(words[1]), std::move(words[2]), words[0] == "list");
    }
  }
  return sections;
}

const UciSection* select_section(const UciSections& sections, std::string_view selector) {
  if (starts_with(selector, "@") && ends_with(selector, "]")) {
    const auto position = parse_integer(before(after(selector, "["), "]"));
    if (!position) return nullptr;
    return select_by_position(sections, before(selector.substr(1), "["), *position);
  }
  for (const auto& section : sections) {
    if (section.name == selector) return &section;
  }
  return nullptr;
}

std::string uci_quote(std::string_view text) {
  return concat({"'", replace_all(text, "'", "'\\''"), "'"});
}

bool uci_is_false(std::string_view text) { return is_in_list(text, "0 no n off false"); }

bool uci_is_true(std::string_view text) { return !uci_is_false(text); }

}  // namespace qm
