// Dictionary files: one entry per line, a key, blanks and a value. They hold the firmware's
// defaults and the service records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view QM_CORE_DEFAULTS_FILE = "/usr/share/quelmar/core.defaults";

struct DictEntry {
  std::string key;
  std::string value;
};
using DictEntries = std::vector<DictEntry>;

/// The values of all lines of the key, joined without a separator.
std::string dict_value(std::string_view text, std::string_view key);

/// The key of every line.
Strings dict_keys(std::string_view text);

/// The text with one line for each entry in the place of its key's lines, sorted.
std::string dict_with(std::string_view text, const DictEntries& entries);

/// A file that cannot be read counts as empty.
std::string get_file_dict_value(std::string_view path, std::string_view key);

/// Stores the entries with one write, or none when nothing changes. Writers wait for each other
/// and readers see the old or the new file. An entry that would forge others is left out; that and
/// a failed write are logged and are no failure.
void set_file_dict_values(std::string_view path, const DictEntries& entries);

/// The firmware's default. Readers ask anew each time, so a node follows its current firmware.
std::string get_qm_core_default(std::string_view key);

}  // namespace qm
