// Pure checks of what an operator has typed, and the splitting of what an operation has printed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view LOWERCASE = "abcdefghijklmnopqrstuvwxyz";

/// The longest runs of the characters, in order.
Strings generic_split(std::string_view text, std::string_view characters);

// Empty pieces vanish.
inline Strings tab_split(std::string_view text) { return split_words(text, "\t"); }
inline Strings line_split(std::string_view text) { return split_words(text, "\n"); }
inline Strings space_split(std::string_view text) { return split_words(text); }

inline bool is_string_empty(std::string_view text) { return trim(text).empty(); }

/// The first run of digits.
std::optional<std::string> parse_number_string(std::string_view text);

/// The text, if it has only the characters of an IP address or only those of a host name.
std::optional<std::string_view> parse_hostname_string(std::string_view text);

/// The text, if it has only these characters between any white space at its ends.
std::optional<std::string_view> parse_string_pattern(std::string_view text,
                                                     std::string_view characters);

/// "<major>.<minor>" from "7", "39.127" or "192.168.39.127", with both parts from 1 to 255.
std::optional<std::string> parse_node_id(std::string_view text);

/// The well-formed names of a comma-separated list.
Strings parse_module_names(std::string_view list);

}  // namespace qm
