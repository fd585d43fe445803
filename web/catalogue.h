// The texts of the pages in the operator's language, from the framework's compiled catalogues.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The number under which a catalogue files a source text.
std::uint32_t catalogue_key(std::string_view text);

/// The text that a catalogue's bytes hold under the key. A damaged catalogue holds none.
std::optional<std::string_view> find_in_catalogue(std::string_view catalogue, std::uint32_t key);

/// The text in the language that `QM_WEB_LANGUAGE` names; the English source when no catalogue has
/// it. Each run of white space in the source counts as one blank.
std::string translate(std::string_view source);

/// Puts the values in the places of "%s" and "%d", in order.
std::string fill(std::string_view pattern, const Strings& values);

}  // namespace qm
