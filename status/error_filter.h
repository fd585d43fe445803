// Picks the lines of the system log that may point to a problem.
#pragma once

#include <optional>

#include "runtime/text.h"

namespace qm {

/// The lines that speak of an error or a crash, without those that are known to be harmless: all of
/// them, or the last `max_lines`.
Strings get_potential_error_messages(std::optional<int> max_lines = {});

}  // namespace qm
