// A package of the configuration store as plain values, and its text form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm {

/// An option's name with a value: a condition of a search, or something to set.
struct UciSetting {
  std::string option;
  std::string value;
};
using UciSettings = std::vector<UciSetting>;

struct UciOption {
  std::string name;
  Strings values;
  bool is_list = false;
};

struct UciSection {
  /// "<package>.<name>". An anonymous section's internal name may change at the next commit.
  std::string path;
  std::string name;
  std::string type;
  std::vector<UciOption> options;

  const UciOption* find(std::string_view option) const;

  /// The option's value, a list's items joined by blanks; empty when it is missing.
  std::string get(std::string_view option) const;

  /// The option's words, however they are stored: as a list or in one text.
  Strings list(std::string_view option) const;

  /// Whether every condition names a single-valued option with exactly that value.
  bool matches(const UciSettings& conditions) const;

  /// "<package>.<name>.<option>".
  std::string path_of(std::string_view option) const;
};
using UciSections = std::vector<UciSection>;

/// An operation that yields a section prints its path.
inline const std::string& to_text(const UciSection& section) { return section.path; }

/// The sections in the output of `uci -n export <package>`, in the order of the file.
UciSections parse_uci_export(std::string_view package, std::string_view text);

/// The section that a name or a position such as "@zone[-1]" selects, if any.
const UciSection* select_section(const UciSections& sections, std::string_view selector);

/// The text as one word of a configuration file or of a batch.
std::string uci_quote(std::string_view text);

/// The one rule for boolean settings: false is "0", "no", "n", "off" or "false", nothing else.
bool uci_is_false(std::string_view text);
bool uci_is_true(std::string_view text);

}  // namespace qm
