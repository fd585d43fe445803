// The watchdog that repairs the ways in which olsrd is known to fail.
#pragma once

namespace qm {

/// The program `olsrd_check`: restarts olsrd at the first fault, and names that in the banner.
void watch_olsrd();

}  // namespace qm
