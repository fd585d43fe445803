// One configuration package in memory: its sections, its file form and the edits made to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uci/syntax.h"

namespace qm::uci {

struct Option {
  std::string name;
  Words values;
  bool is_list = false;
};

struct Section {
  std::string name;
  std::string type;
  bool is_anonymous = false;
  std::vector<Option> options;

  Option* find(std::string_view option);
};

/// One edit. Without an option it concerns the section itself.
struct Change {
  /// Each value is the mark that starts the edit's line in the staging file.
  enum class Kind : char {
    set = '=',
    add_section = '+',
    add_item = '|',
    remove_item = '~',
    remove = '-',
    rename = '@',
  };

  Kind kind;
  std::string section;
  std::string option;
  std::string value;
};

struct Package {
  std::vector<Section> sections;

  /// The section of that name, or the one that "@type[n]" selects; a negative n counts from the
  /// end.
  Section* find(std::string_view selector);

  /// The "@type[n]" that selects the section.
  std::string selector_of(const Section& section) const;

  /// The internal name for the next anonymous section, derived from its position and type.
  std::string next_anonymous_name(std::string_view type);

  /// Makes the edit; false if it has nothing to change or its section is gone. An option that it
  /// sets to another value or extends moves to the end of its section.
  bool apply(const Change& change);
};

/// Reads the file form; throws a parse error for anything else.
Package parse_package(std::string_view text);

/// The file form. Anonymous sections get their internal names only on request.
std::string format_package(const Package& package, bool name_anonymous);

/// The whole text as a decimal number.
std::optional<int> parse_position(std::string_view text);

}  // namespace qm::uci
