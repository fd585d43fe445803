// The event log at the end of the login banner, which outlives reboots.
#pragma once

#include <cstddef>
#include <string_view>

namespace qm {

constexpr std::string_view BANNER_FILE = "/etc/banner";
constexpr std::size_t BANNER_WIDTH = 54;

/// Appends the event and gets it onto the flash. An empty time stamp means now.
void add_banner_event(std::string_view event, std::string_view timestamp = {});

/// Removes every event line.
void clean_restart_log();

}  // namespace qm
