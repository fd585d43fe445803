// Publishing staged configuration, and the core's own reaction to it.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace qm {

/// Commits the packages that have staged changes, then runs the change hooks for each of them, in
/// byte order. A name that begins with "qm-" always counts as changed, so that a module can be
/// poked. After a commit that fails, the later packages stay staged. Never fails.
void apply_changes(const Strings& packages);

/// Lets the platform reload every service whose configuration has changed. Tells whether it did.
bool reload_config();

/// The change hook `100-qm-core`.
void run_core_hook(std::string_view package);

}  // namespace qm
