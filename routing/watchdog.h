// The watchdog that repairs the ways in which olsrd is known to fail.
#pragma once

#include "runtime/clock.h"

namespace qm {

/// How long an olsrd that was just started needs before it can be judged.
constexpr Seconds OLSRD_READY_DELAY{5};

/// The program `olsrd_check`: restarts olsrd at the first fault, and names that in the banner.
void watch_olsrd();

}  // namespace qm
