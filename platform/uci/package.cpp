#include "platform/uci/package.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qm::uci {
namespace {

using Kind = Change::Kind;

/// Where an option goes that is set again or extended: a file's own lines keep their order, while
/// an edit moves the option to the end of its section.
enum class Placement { kept, moved_to_end };

template <typename Entry>
Entry* find_named(std::vector<Entry>& entries, std::string_view name) {
  for (Entry& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

template <typename Entry>
void erase(std::vector<Entry>& entries, const Entry& entry) {
  entries.erase(entries.begin() + (&entry - entries.data()));
}

/// The option of that name, moved to the end of the section when asked; a new one goes there.
Option& find_or_add(Section& section, const std::string& name, Placement placement) {
  if (Option* option = section.find(name)) {
    if (placement == Placement::kept) return *option;
    Option moved = std::move(*option);
    erase(section.options, *option);
    return section.options.emplace_back(std::move(moved));
  }
  return section.options.emplace_back(Option{name, {}, false});
}

bool set_option(Section& section, const std::string& name, const std::string& value,
                Placement placement) {
  if (const Option* option = section.find(name)) {
    if (!option->is_list && option->values == Words{value}) return false;
  }
  find_or_add(section, name, placement) = {name, {value}, false};
  return true;
}

void add_item(Section& section, const std::string& name, const std::string& item,
              Placement placement) {
  Option& option = find_or_add(section, name, placement);
  option.is_list = true;
  option.values.push_back(item);
}

/// Removes the items of a list that the change names, or else the whole option.
bool remove_values(Option& option, const Change& change) {
  Words& values = option.values;
  const size_t count = values.size();
  if (change.kind == Kind::remove_item) {
    if (!option.is_list) return false;
    values.erase(std::remove(values.begin(), values.end(), change.value), values.end());
  } else if (option.is_list && !change.value.empty()) {
    const auto position = static_cast<size_t>(parse_position(change.value).value_or(-1));
    if (position < count) erase(values, values[position]);
  } else {
    values.clear();
  }
  return values.size() != count;
}

bool apply_to_option(Section& section, const Change& change) {
  constexpr auto placement = Placement::moved_to_end;
  if (change.kind == Kind::set) return set_option(section, change.option, change.value, placement);
  if (change.kind == Kind::add_item) {
    add_item(section, change.option, change.value, placement);
    return true;
  }
  Option* option = section.find(change.option);
  if (option == nullptr) return false;
  if (change.kind == Kind::rename) {
    option->name = change.value;
    return true;
  }
  const bool changed = remove_values(*option, change);
  if (option->values.empty()) erase(section.options, *option);
  return changed;
}

/// A section that is declared twice continues where it stands.
Section& declare_section(Package& package, const std::string& type, const std::string& name) {
  if (Section* section = find_named(package.sections, name)) {
    section->type = type;
    return *section;
  }
  const bool is_anonymous = name.empty();
  return package.sections.emplace_back(
      Section{is_anonymous ? package.next_anonymous_name(type) : name, type, is_anonymous, {}});
}

/// A reader must not take a section for one of another type, so such a file is refused whole.
Section& read_section(const StatementReader& reader, Package& package, const std::string& type,
                      const std::string& name) {
  if (!is_section_type(type)) reader.reject("invalid character in type field");
  if (!name.empty() && !is_name(name)) reader.reject("invalid character in name field");
  const Section* prior = find_named(package.sections, name);
  if (prior != nullptr && prior->type != type) {
    reader.reject("section of different type overwrites prior section with same name");
  }
  return declare_section(package, type, name);
}

/// An empty option is dropped.
void read_option(const StatementReader& reader, Section& section, bool is_list,
                 const std::string& name, const std::string& value) {
  if (!is_name(name)) reader.reject("invalid character in name field");
  if (is_list) {
    add_item(section, name, value, Placement::kept);
  } else if (!value.empty()) {
    set_option(section, name, value, Placement::kept);
  }
}

}  // namespace

Option* Section::find(std::string_view option) { return find_named(options, option); }

Section* Package::find(std::string_view selector) {
  if (selector.empty() || selector.front() != '@') return find_named(sections, selector);
  const size_t bracket = selector.find('[');
  if (bracket == std::string_view::npos || selector.back() != ']') return nullptr;
  const std::string_view type = selector.substr(1, bracket - 1);
  const auto position = parse_position(selector.substr(bracket + 1, selector.size() - bracket - 2));
  if (!position) return nullptr;
  std::vector<Section*> matches;
  for (Section& section : sections) {
    if (type.empty() || section.type == type) matches.push_back(&section);
  }
  const size_t index = *position < 0 ? matches.size() + *position : *position;
  return index < matches.size() ? matches[index] : nullptr;
}

std::string Package::selector_of(const Section& section) const {
  const auto position = std::count_if(sections.data(), &section, [&](const Section& earlier) {
    return earlier.type == section.type;
  });
  return "@" + section.type + "[" + std::to_string(position) + "]";
}

std::string Package::next_anonymous_name(std::string_view type) {
  constexpr uint32_t HASH_START = 5381;
  constexpr uint32_t HASH_FACTOR = 33;
  uint32_t hash = HASH_START;
  for (const unsigned char letter : type) hash = hash * HASH_FACTOR + letter;
  std::array<char, 32> name{};
  size_t position = sections.size();
  do {
    std::snprintf(name.data(), name.size(), "cfg%02zx%04x", ++position, hash & 0xffffU);
  } while (find(name.data()) != nullptr);
  return name.data();
}

bool Package::apply(const Change& change) {
  if (change.option.empty() && (change.kind == Kind::set || change.kind == Kind::add_section)) {
    Section& section = declare_section(*this, change.value, change.section);
    if (change.kind == Kind::add_section) section.is_anonymous = true;
    return true;
  }
  Section* section = find(change.section);
  if (section == nullptr) return false;
  if (!change.option.empty()) return apply_to_option(*section, change);
  if (change.kind == Kind::rename) {
    section->name = change.value;
    section->is_anonymous = false;
  } else {
    erase(sections, *section);
  }
  return true;
}

Package parse_package(std::string_view text) {
  Package package;
  Section* section = nullptr;
  StatementReader reader(text);
  for (Words words = reader.next(); !words.empty(); words = reader.next()) {
    if (words.size() > 3) reader.reject("too many arguments");
    words.resize(3);
    const std::string& keyword = words[0];
    if (keyword == "config") {
      section = &read_section(reader, package, words[1], words[2]);
    } else if (keyword == "option" || keyword == "list") {
      if (section == nullptr) reader.reject("option/list command found before the first section");
      read_option(reader, *section, keyword == "list", words[1], words[2]);
    } else if (keyword != "package") {
      reader.reject("invalid command");
    }
  }
  return package;
}

std::string format_package(const Package& package, bool name_anonymous) {
  std::string text;
  for (const Section& section : package.sections) {
    text += "\nconfig " + (is_section_type(section.type) ? section.type : quoted(section.type));
    if (name_anonymous || !section.is_anonymous) text += " " + quoted(section.name);
    text += '\n';
    for (const Option& option : section.options) {
      for (const std::string& value : option.values) {
        text += (option.is_list ? "\tlist " : "\toption ") + option.name;
        text += " " + quoted(value) + "\n";
      }
    }
  }
  return text + "\n";
}

std::optional<int> parse_position(std::string_view text) {
  constexpr size_t MAX_DIGITS = 9;
  if (text.empty() || text.size() > MAX_DIGITS) return std::nullopt;
  const std::string digits(text);
  char* end = nullptr;
  const long number = std::strtol(digits.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return static_cast<int>(number);
}

}  // namespace qm::uci
