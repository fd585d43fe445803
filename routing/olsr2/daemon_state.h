// Whether olsrd2 runs, which follows the state of its module.
#pragma once

#include <string_view>

namespace qm {

constexpr std::string_view OLSR2_MODULE = "qm-olsr2";

bool is_olsr2_active();

/// Enables and starts or restarts olsrd2 while the module is active, else disables and stops it.
/// Fails when the start or the stop does.
void update_olsr2_daemon_state();

/// The program `olsrd2_check`: restarts a missing olsrd2, and says so in the banner.
void watch_olsrd2();

}  // namespace qm
