// What the login banner tells of the node's life: the firmware that it runs, and each restart.
#pragma once

#include <chrono>
#include <string_view>

#include "runtime/clock.h"

namespace qm {

using ClockOffset = std::chrono::milliseconds;

/// The word by which the firmware's header is found in the banner.
constexpr std::string_view BANNER_MARKER = "quelmar";
/// How far the clock may lag behind the servers to be trusted.
constexpr ClockOffset ACCEPTABLE_TIME_OFFSET{180};
/// From this uptime on, the restart is logged even without a time.
constexpr Seconds MAX_UPTIME_SECONDS{360};

/// The first-boot step `45-qm-version-banner`.
void write_firmware_header();

/// The boot job `log_restart_timestamp`. The board has no clock of its own, so the job queues
/// itself again until the time has been set.
void log_restart_timestamp();

}  // namespace qm
