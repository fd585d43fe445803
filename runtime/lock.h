// Advisory lock files with a maximum age, so that a dead holder blocks nobody for long.
#pragma once

#include <string_view>

#include "runtime/clock.h"

namespace qm {

/// Whether the file is missing or older than `max_age`.
bool is_lock_available(std::string_view path, Minutes max_age);

/// Takes a free or aged lock, trying for `wait`; of several takers exactly one gets it. Logs a
/// failure. The holder releases the lock by removing the file.
bool acquire_lock(std::string_view path, Minutes max_age, Seconds wait);

}  // namespace qm
