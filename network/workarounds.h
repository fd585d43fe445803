// The operator's tool `qm-workarounds`: further repair jobs, which the network publishes.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The file names on the repository's directory page.
Strings parse_workaround_names(std::string_view page);

/// `qm-workarounds <command> [<argument>...]`.
bool run_workarounds_tool(const Strings& arguments);

}  // namespace qm
