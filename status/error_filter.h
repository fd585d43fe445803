// Picks the lines of the system log that may point to a problem.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The lines that speak of an error or a crash, without those that are known to be harmless.
Strings find_potential_errors(std::string_view log);

/// Those of the system log: all of them, or the last `max_lines`.
Strings get_potential_error_messages(std::optional<int> max_lines = {});

}  // namespace qm
